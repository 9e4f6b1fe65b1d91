#pragma once

#include "foundation/BaseFormStyle.h"

#include <QString>

class DBPkg;
class QAction;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class QLabel;

// The program's main window: the only window made at start-up and the frame of all
// work between sign-in and exit. Its first show runs the sign-in of the configured
// mode and then prepares the signed-in work; menus, buttons and navigation items open
// every other screen by class name.
class TfrmF_Main : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_Main(QWidget *parent = nullptr);
    ~TfrmF_Main() override;

    bool bShow = false; // the start-up after sign-in has run: the sign-out log is due
    DBPkg *pMenu = nullptr;
    DBPkg *pPrint = nullptr;
    DBPkg *pData = nullptr;
    DBPkg *pData1 = nullptr;
    DBPkg *pCall = nullptr;

    void FormInit();
    void SetSelfInfo();
    void SetCaption();
    void SetStatusBar();
    void MakeMenu();
    void mnuClick(QAction *item);
    void LoadAccopt();
    void SetBackupMenu();
    void LoadReader();
    void ClosePage(); // the active page unless it is the welcome page
    void SavePrintTemplate();

    QTabWidget *pages() const { return m_pgcMain; }
    QMenuBar *mainMenu() const { return m_barMain; }

    void FormClose(QObject *sender, bool &freeOnClose) override;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    void buildButtonBars();
    void runStartUp();
    bool signIn();
    void runEntry(int index, bool navigation);
    bool checkRight(const QString &code, const QString &refusal);
    void exitProgram();

    QMenuBar *m_barMain = nullptr;
    QToolBar *m_barMainBar1 = nullptr;
    QWidget *m_barLeft = nullptr;
    QToolButton *m_btnRoom = nullptr;
    QTabWidget *m_pgcMain = nullptr;
    QStatusBar *m_stbMain = nullptr;
    QLabel *m_panels[5] = {};
    bool m_started = false;
    bool m_closing = false;
};
