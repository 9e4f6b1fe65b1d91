#pragma once

#include "foundation/BaseFormStyle.h"
#include "foundation/DBPackage.h"
#include "payments/SmsMemberPage.h"

#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace controls {
class ButtonEdit;
class DateEdit;
class GridView;
} // namespace controls

// "发送短信": one text to the numbers typed on the first page or to the ticked members
// of the second, now or at a chosen time, one gateway request per number. Params
// SmsMobile (numbers separated by ",") fills the first page; it is emptied on close.
class TfrmF_SmsSend : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_SmsSend(QWidget *parent = nullptr);

    DBPkg *pData = nullptr; // the members
    QString ModName = QStringLiteral("VIW_T_L_CLIENT_SMS");

    QTabWidget *pgcMain = nullptr;
    QWidget *tab1 = nullptr;
    QWidget *tab2 = nullptr;
    QPlainTextEdit *mmoNum = nullptr;
    QPlainTextEdit *mmoInfo = nullptr;
    controls::ButtonEdit *edtT_L_YEWUYUAN = nullptr;
    controls::ButtonEdit *edtT_L_CLIENTLEVEL = nullptr;
    controls::ButtonEdit *edtT_L_SHOP = nullptr;
    QLineEdit *edtCode = nullptr;
    QLineEdit *edtName = nullptr;
    QLineEdit *edtMOBILE = nullptr;
    QLineEdit *edtBirthday = nullptr;
    QLineEdit *edtEndDate = nullptr;
    QPushButton *btnFind = nullptr;
    controls::GridView *grdData = nullptr;
    QMenu *pmSel = nullptr;
    QPlainTextEdit *mmoSms = nullptr;
    QMenu *pmPhrase = nullptr;
    QLabel *lblCount = nullptr;
    QPlainTextEdit *mmoSend = nullptr;
    QRadioButton *rdb1 = nullptr;
    QRadioButton *rdb2 = nullptr;
    controls::DateEdit *edtDate = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QProgressBar *pro1 = nullptr;

    // The pause before each item of a send; waits while the application keeps handling
    // its events. Tests put a recorder here.
    std::function<void(int ms)> Pause;

    // The member select of the current filters (before the shop restriction).
    QString MemberSql() const;
    void btnFindClick();
    void btnOKClick();

    void FormClose(QObject *sender, bool &freeOnClose) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void loadPhrases();
    SmsMemberPage m_members;
    bool m_shown = false;
};
