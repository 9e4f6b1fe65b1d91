/*
 * Shows and saves the WeChat settings of the signed-in cloud account. The constructor fills the
 * two combo boxes, then loadAccount reads the account's row, selects the stored entries and puts
 * defaults where the address or token is blank. Choosing another shop refreshes two hidden boxes
 * with its phone and address, which Settings() collects along with the visible ones. OK saves when
 * a level and a shop are chosen and the account's row was found while loading.
 */
#include "payments/F_WeiXin.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/ComboUtils.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SqlText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const int TextLimit = 200;

// A maxLength of 0 leaves QLineEdit's own limit in force.
QLineEdit *Box(QWidget *parent, const char *name, int maxLength = 0)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    return box;
}

// A memo that keeps at most TextLimit characters, as the account row's columns do.
QPlainTextEdit *Memo(QWidget *parent, const char *name)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(QLatin1String(name));
    memo->setMaximumHeight(60);
    // Setting the shortened text fires textChanged again from inside this handler. The nested call
    // ends at once because the text now fits: 205 characters are cut to 200, and 200 is not above
    // the limit.
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo] {
        const QString text = memo->toPlainText();
        if (text.size() > TextLimit)
            memo->setPlainText(text.left(TextLimit));
    });
    return memo;
}

} // namespace

TfrmF_WeiXin::TfrmF_WeiXin(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_WeiXin"));
    setWindowTitle(QStringLiteral("微信对接设置"));

    edtAppID = Box(this, "edtAppID", 50);
    edtAppSecret = Box(this, "edtAppSecret", 50);
    // The echo mode masks the display alone; text() still returns the real secret, which
    // Settings() needs.
    edtAppSecret->setEchoMode(QLineEdit::Password);
    edtURL = Box(this, "edtURL");
    edtURL->setReadOnly(true);
    edtToken = Box(this, "edtToken");
    edtToken->setReadOnly(true);
    chkAllowRegister = new QCheckBox(QStringLiteral("允许微信注册会员"), this);
    chkAllowRegister->setObjectName(QStringLiteral("chkAllowRegister"));
    chkCardBind = new QCheckBox(QStringLiteral("允许卡号密码绑定微信"), this);
    chkCardBind->setObjectName(QStringLiteral("chkCardBind"));
    cbxCLIENTLEVEL = new QComboBox(this);
    cbxCLIENTLEVEL->setObjectName(QStringLiteral("cbxCLIENTLEVEL"));
    cbxT_L_SHOP = new QComboBox(this);
    cbxT_L_SHOP->setObjectName(QStringLiteral("cbxT_L_SHOP"));
    edtWeiXinPhone = Box(this, "edtWeiXinPhone");
    // This box and the address box are hidden carriers: they hold the values of the account row or
    // of the newly chosen shop until Settings() reads them.
    edtWeiXinPhone->hide();
    edtWeiXinAddress = Box(this, "edtWeiXinAddress");
    edtWeiXinAddress->hide();
    mmoWeiXinPri = Memo(this, "mmoWeiXinPri");
    mmoWeiXinContactUs = Memo(this, "mmoWeiXinContactUs");
    mmoWeiXinAboutUs = Memo(this, "mmoWeiXinAboutUs");

    auto *grid = new QGridLayout;
    // The order of the entries is the order on screen, one grid line each. Labels and notes are
    // plain char literals, hence the fromUtf8 below.
    const struct
    {
        const char *label;
        QWidget *control;
        const char *note;
    } rows[] = {
        {"AppID：", edtAppID, "（填写开发者中心的AppID）"},
        {"AppSecret：", edtAppSecret, "（填写开发者中心的AppSecret）"},
        {"服务URL：", edtURL, "（复制后填进微信开发者中心URL）"},
        {"Token：", edtToken, "（复制后填进微信开发者中心Token）"},
        {"", chkAllowRegister, ""},
        {"", chkCardBind, ""},
        {"新增会员默认级别：", cbxCLIENTLEVEL, ""},
        {"新增会员默认门店：", cbxT_L_SHOP, ""},
        {"微信页面显示特权：", mmoWeiXinPri, ""},
        {"微信页面联系我们：", mmoWeiXinContactUs, ""},
        {"微信页面关于我们：", mmoWeiXinAboutUs, ""},
    };
    int line = 0;
    for (const auto &r : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(r.label), this), line, 0);
        grid->addWidget(r.control, line, 1);
        grid->addWidget(new QLabel(QString::fromUtf8(r.note), this), line, 2);
        ++line;
    }
    grid->setColumnMinimumWidth(1, 320);

    btnOK = new QPushButton(QStringLiteral("确定(&0)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    SetDialogBorder(this);
    InitFormControls(this);
    // Both combo boxes have to be filled before loadAccount, which selects the stored level and
    // shop by searching their texts. ISNULL keeps levels whose ISSTOP was never set.
    FillComboBySQL(QStringLiteral("select ID,CODE,NAME from T_L_CLIENTLEVEL WHERE ISNULL(ISSTOP,0)=0"),
        QStringLiteral("ID"), QStringLiteral("NAME"), true, cbxCLIENTLEVEL);
    FillComboBySQL(QStringLiteral("select ID,CODE,NAME from T_L_SHOP"), QStringLiteral("ID"), QStringLiteral("NAME"),
        true, cbxT_L_SHOP);
    loadAccount();

    // Connected after loadAccount so that filling the form does not count as a change of shop by
    // the user.
    connect(cbxT_L_SHOP, &QComboBox::currentIndexChanged, this, &TfrmF_WeiXin::cbxT_L_SHOPChange);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_WeiXin::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
}

// Fills the form from the account's row and records in m_found whether there is one, which
// btnOKClick depends on.
void TfrmF_WeiXin::loadAccount()
{
    m_accountId = AppInfo->GetString(BagKey::AccountID);
    // The tests run from left to right, so without an account ID no query is made, and the result
    // is looked at only after the query succeeded.
    m_found = !m_accountId.isEmpty()
        && QryPkg->DBSQL(
            QStringLiteral("select * from VI_DAZUDID.dbo.T_L_DBINFO where CODE=") + QuotedStr(m_accountId), LastErrMsg)
        && !QryPkg->qry->isEmpty();
    if (m_found) {
        // Reads from the current result of QryPkg, so it is valid until the next DBSQL. That is
        // why level is copied out before the query for its name below.
        const auto text = [](const char *field) { return QryPkg->GetStr(QLatin1String(field)); };
        edtAppID->setText(text("AppID"));
        edtAppSecret->setText(text("APPSERCET"));
        edtURL->setText(text("APPURL").toLower());
        edtToken->setText(text("APPTOKEN"));
        chkAllowRegister->setChecked(QryPkg->GetInt(QStringLiteral("APPAllowRegister")) == 1);
        chkCardBind->setChecked(QryPkg->GetInt(QStringLiteral("AppCodeBind")) == 1);
        edtWeiXinPhone->setText(text("WeiXinPhone"));
        edtWeiXinAddress->setText(text("WeiXinAddress"));
        mmoWeiXinPri->setPlainText(text("WeiXinPri"));
        mmoWeiXinContactUs->setPlainText(text("WeiXinContactUs"));
        mmoWeiXinAboutUs->setPlainText(text("WeiXinAboutUs"));
        // The shop is stored by its name and can be searched for directly, whereas the level is
        // stored by its ID and needs a query for its name first.
        const QString shop = text("WinXinShop");
        const QString level = text("AppClientLevel");
        // With signals blocked, selecting the stored shop cannot run cbxT_L_SHOPChange, which
        // would replace the phone and address just loaded from the account row with those of the
        // shop table.
        cbxT_L_SHOP->blockSignals(true);
        // findText gives -1 for a shop that has been renamed or removed; qMax turns that into 0,
        // the first entry.
        cbxT_L_SHOP->setCurrentIndex(shop.isEmpty() ? 0 : qMax(0, cbxT_L_SHOP->findText(shop)));
        cbxT_L_SHOP->blockSignals(false);
        // This query also finds stopped levels, but the combo box does not list them, so a stopped
        // level falls back to the first entry too.
        if (QryPkg->DBSQL(QStringLiteral("select * from T_L_CLIENTLEVEL where ID=") + QuotedStr(level), LastErrMsg)
            && !QryPkg->qry->isEmpty())
            cbxCLIENTLEVEL->setCurrentIndex(qMax(0, cbxCLIENTLEVEL->findText(QryPkg->GetStr(QStringLiteral("NAME")))));
    }
    // Runs with or without a found row, so there is an address and a token to fall back on. A
    // value of blanks alone counts as missing. The defaults reach the database when the user
    // confirms with OK, not before.
    if (edtURL->text().trimmed().isEmpty())
        edtURL->setText(WeiXinDefaultUrl(m_accountId));
    if (edtToken->text().trimmed().isEmpty())
        edtToken->setText(WeiXinDefaultToken());
}

// Both boxes are cleared first, so an entry without an ID or a failed query leaves them empty
// instead of keeping the phone and address of the shop chosen before.
void TfrmF_WeiXin::cbxT_L_SHOPChange()
{
    edtWeiXinPhone->clear();
    edtWeiXinAddress->clear();
    QString id;
    GetComboCode(cbxT_L_SHOP, id);
    if (id.isEmpty())
        return;
    if (QryPkg->DBSQL(QStringLiteral("select PHONE,ADDRESS from T_L_SHOP where ID=") + QuotedStr(id), LastErrMsg)
        && !QryPkg->qry->isEmpty()) {
        edtWeiXinPhone->setText(QryPkg->GetStr(QStringLiteral("PHONE")));
        edtWeiXinAddress->setText(QryPkg->GetStr(QStringLiteral("ADDRESS")));
    }
}

// Mirrors loadAccount: the level goes out as its ID and the shop as its displayed name. Changing
// either form here means changing how it is read there.
WeiXinLinkSettings TfrmF_WeiXin::Settings() const
{
    WeiXinLinkSettings s;
    s.appId = edtAppID->text();
    s.appSecret = edtAppSecret->text();
    s.appToken = edtToken->text();
    s.appUrl = edtURL->text();
    s.allowRegister = chkAllowRegister->isChecked();
    s.codeBind = chkCardBind->isChecked();
    GetComboCode(cbxCLIENTLEVEL, s.clientLevelId);
    s.shopName = cbxT_L_SHOP->currentText();
    s.shopPhone = edtWeiXinPhone->text();
    s.shopAddress = edtWeiXinAddress->text();
    s.pri = mmoWeiXinPri->toPlainText();
    s.contactUs = mmoWeiXinContactUs->toPlainText();
    s.aboutUs = mmoWeiXinAboutUs->toPlainText();
    return s;
}

void TfrmF_WeiXin::btnOKClick()
{
    QString level, shop;
    // The code behind an entry decides, not its text: an empty one counts as nothing chosen.
    GetComboCode(cbxCLIENTLEVEL, level);
    GetComboCode(cbxT_L_SHOP, shop);
    if (level.isEmpty()) {
        ShowWarn(QStringLiteral("请选择新增会员默认级别！"), TipCaption);
        cbxCLIENTLEVEL->setFocus();
        return;
    }
    if (shop.isEmpty()) {
        ShowWarn(QStringLiteral("请选择新增会员默认门店！"), TipCaption);
        cbxT_L_SHOP->setFocus();
        return;
    }
    // The settings live in the cloud account's row: without it an update would change
    // nothing while reporting success.
    if (!m_found) {
        ShowWarn(QStringLiteral("未找到当前云端账号，微信对接设置只能在云端账号下保存！"), TipCaption);
        return;
    }
    QString error;
    // The statement carries the AppSecret. When it fails, the error goes to the log file and the
    // dialog stays open with its entries, since mrOk is set after a successful save alone.
    if (!QryPkg->doSecretSQL(WeiXinLinkUpdateSQL(Settings(), m_accountId), error)) {
        WriteLogFile(ErrorLogFile, error);
        return;
    }
    ShowInfo(QStringLiteral("配置保存成功！"), TipCaption);
    setModalResult(mrOk);
}
