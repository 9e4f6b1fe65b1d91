#pragma once

#include "foundation/BaseFormStyle.h"
#include "platform/Workbook.h"

#include <QString>

class DBPkg;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTabWidget;

// The Excel import wizard: in three steps the user picks a module and a workbook (chosen
// in the open dialog or dropped on the steps' panel), pairs the workbook's headers with
// the module's dictionary columns, and imports the rows, one insert per row; skipped rows
// go to 导入失败行.txt. Params in: "ModName" (module to preselect), "ExcelName" /
// "ExcelFileName" (a workbook; "0" counts as none); out: "ModalResult" 1 after an import.
class TfrmF_ExcelImport : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_ExcelImport(QWidget *parent = nullptr);
    ~TfrmF_ExcelImport() override;

    QString ModName; // the module chosen
    QString LastMod, LastPath; // what the lists were last filled for
    QString MustInputCol; // COL of each required column followed by ","
    DBPkg *pDD = nullptr; // the module's column dictionary (cached, not owned)
    DBPkg *pATool = nullptr; // inserts and updates
    DBPkg *pATool1 = nullptr; // existing key values
    platform::WorkbookSheet Sheet; // the active sheet of the workbook

    QPushButton *btnPrev = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QTabWidget *pgcImport = nullptr;
    QStackedWidget *nbSet = nullptr;
    QWidget *first = nullptr;
    QWidget *second = nullptr;
    QWidget *third = nullptr;
    QComboBox *cbxModName = nullptr;
    QLineEdit *edtFileName = nullptr;
    QListWidget *lstCol = nullptr;
    QListWidget *lstExcel = nullptr;
    QListWidget *lstMatch = nullptr;
    QPushButton *btnMatch = nullptr;
    QPushButton *btn1 = nullptr;
    QMenu *pmRight = nullptr;
    QLabel *lblNowOpe = nullptr;
    QProgressBar *pro = nullptr;

    void SetCmb();
    void SetBtn();
    void VarsInit();
    bool RefreshListD();
    bool RefreshListE();
    bool CheckImport();
    bool BeginImport(int &ImportCount);
    void SendRefreshMsg();

    void btnPrevClick();
    void btnNextClick();
    void btnMatchClick();
    void btn1Click();
    void mnuN1Click();
    void mnuN2Click();
    void btnOkClick();
    void edtFileNamePropertiesButtonClick();

    void FormClose(QObject *sender, bool &freeOnClose) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildFirstPage();
    void buildSecondPage();
    void buildThirdPage();
    QString droppedWorkbook(const QEvent *event) const;
    QString m_logPath;
    QString m_startError; // why the last import could not start
};
