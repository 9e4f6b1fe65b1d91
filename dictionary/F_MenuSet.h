#pragma once

#include "dictionary/MenuSetSql.h"
#include "foundation/BaseFormStyle.h"
#include "foundation/DBPackage.h"

#include <QImage>
#include <QString>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace controls {
class GridView;
}

// "菜单控制器": the tables behind the program's screens (main menu, the two quick bars, the
// actions) and the five dictionary tables in one tabbed window, with a CREATE TABLE script
// written from a module's column dictionary and a refresh of the dictionary caches. Menu,
// bar and action rows are written at once from their side panels; dictionary grids are
// edited in place and written by their page's "保存". Shown in a page of the main window.
class TfrmF_MenuSet : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_MenuSet(QWidget *parent = nullptr);

    struct PageDef; // one page of pgcMenu

    DBPkg *pMenu = nullptr;
    DBPkg *pHeadBar = nullptr;
    DBPkg *pLeftBar = nullptr;
    DBPkg *pAction = nullptr;
    DBPkg *pTool = nullptr;
    DBPkg *pDD_MOD = nullptr;
    DBPkg *pDD_COL = nullptr;
    DBPkg *pDD_EDIT = nullptr;
    DBPkg *pDD_Find = nullptr;
    DBPkg *pDD_Style = nullptr;

    QTabWidget *pgcMenu = nullptr;
    controls::GridView *grdActName = nullptr;
    controls::GridView *grdMenu = nullptr;
    controls::GridView *grdTopBar = nullptr;
    controls::GridView *grdLeftBar = nullptr;
    controls::GridView *grdDD_MOD = nullptr;
    controls::GridView *grdDD_COL = nullptr;
    controls::GridView *grdDD_EDIT = nullptr;
    controls::GridView *grdDD_FIND = nullptr;
    controls::GridView *grdDD_STYLE = nullptr;
    QGroupBox *grpAction = nullptr;
    QGroupBox *grpMenu = nullptr;
    QGroupBox *grpHeadBar = nullptr;
    QGroupBox *grpLeftBar = nullptr;
    QLabel *imgIMG1 = nullptr;
    QLabel *imgIMG2 = nullptr;
    QPlainTextEdit *mmo1 = nullptr;
    QMenu *pmDelete = nullptr;
    QAction *mnuDelete = nullptr;

    // The pictures shown in imgIMG1 / imgIMG2 (null when none).
    QImage picture(int bar) const { return m_pictures[bar == 2 ? 1 : 0]; }
    // Loads a PNG file into a bar's picture box; its path becomes the box's hint.
    bool loadPicture(int bar, const QString &path);

    void FormClose(QObject *sender, bool &freeOnClose) override;

    void btnNewClick();
    void btnEditClick();
    void btnNEW3Click();
    void btnEDIT3Click();
    void btnNEW1Click() { newBarRow(1); }
    void btnEdit1Click() { saveBarRow(1); }
    void btnNEW2Click() { newBarRow(2); }
    void btnEDIT2Click() { saveBarRow(2); }
    void btnSelImgClick() { choosePicture(1); }
    void btnSelImg2Click() { choosePicture(2); }
    void btnSQLClick();
    void btnRefreshClick();
    void btnRefreshAllClick();
    void mnuDeleteClick();

private:
    void buildPage(const PageDef &def);
    QWidget *buildPanel(const PageDef &def);
    void showRow(MenuSetPage page);
    QString text(const QString &box) const;
    QString currentId(DBPkg *pkg) const;
    DBPkg *pageData(MenuSetPage page) const;
    void reopen(DBPkg *pkg);
    void saveDictionary(MenuSetPage page);
    void newIds(MenuSetPage page);
    void newBarRow(int bar);
    void saveBarRow(int bar);
    bool writeBarRow(int bar, bool append);
    void choosePicture(int bar);

    QImage m_pictures[2];
};
