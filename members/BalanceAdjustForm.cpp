#include "members/BalanceAdjustForm.h"

#include "controls/LineEdit.h"
#include "controls/NumberEdit.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/OrderedID.h"
#include "members/CardInputRules.h"
#include "members/CardOpButtons.h"
#include "members/CardOpsText.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QLabel *adjustSignLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    return label;
}

} // namespace

TfrmBalanceAdjust::TfrmBalanceAdjust(const BalanceAdjustSetup &setup, QWidget *parent)
    : TfrmBaseFormStyle(parent)
    , member(this, {QString::fromLatin1(setup.operationCode), QString::fromLatin1(setup.presetKey), false})
    , m_setup(setup)
{
    setWindowTitle(QString::fromUtf8(setup.caption));
    setObjectName(QString::fromLatin1(setup.formName));
    buildControls();
}

TfrmBalanceAdjust::~TfrmBalanceAdjust() = default;

void TfrmBalanceAdjust::buildControls()
{
    grpChange = new QGroupBox(this);
    grpChange->setObjectName(QStringLiteral("grpChange"));
    m_grid = new QGridLayout(grpChange);
    controls::NumberEdit **boxes[] = {&edtNow, &edtChange, &edtLast};
    for (int i = 0; i < 3; ++i) {
        auto *box = new controls::NumberEdit(grpChange);
        box->setObjectName(QString::fromLatin1(m_setup.boxNames[i]));
        box->setDisplayFormat(QStringLiteral("0.##;-0.##"));
        box->setMinimumWidth(120);
        *boxes[i] = box;
        m_grid->addWidget(new QLabel(QString::fromUtf8(m_setup.boxCaptions[i]), grpChange), 1, 1 + 2 * i);
        m_grid->addWidget(box, 2, 1 + 2 * i);
    }
    m_grid->addWidget(new QLabel(QString::fromUtf8(m_setup.rowCaption), grpChange), 2, 0);
    m_grid->addWidget(adjustSignLabel(QStringLiteral(" + "), grpChange), 2, 2);
    m_grid->addWidget(adjustSignLabel(QStringLiteral(" = "), grpChange), 2, 4);
    edtREMARK = new QLineEdit(grpChange);
    edtREMARK->setObjectName(QStringLiteral("edtREMARK"));
    m_grid->addWidget(new QLabel(QStringLiteral("备    注："), grpChange), 3, 0);
    m_grid->addWidget(edtREMARK, 3, 1, 1, 5);
    m_row = new AdjustmentRow(m_setup.unit, edtNow, edtChange, edtLast, this);

    const CardOpButtons buttons = MakeCardOpButtons(this);
    btnReadCard = buttons.btnReadCard;
    btnOK = buttons.btnOK;
    btnCancel = buttons.btnCancel;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(member.pnlClient);
    layout->addWidget(grpChange);
    layout->addLayout(buttons.row);
    connect(btnReadCard, &QPushButton::clicked, this, &TfrmBalanceAdjust::btnReadCardClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmBalanceAdjust::btnOKClick);
}

void TfrmBalanceAdjust::begin()
{
    // The dialog border fixes the size the window has by then.
    adjustSize();
    member.Begin();
    refreshCurrent();
}

qint64 TfrmBalanceAdjust::currentFigure() const
{
    if (!member.HasClient())
        return 0;
    const double value = member.pClient->GetFloat(QString::fromLatin1(m_setup.column));
    return m_setup.unit == AdjustmentFigures::Money ? YuanToFen(value) : std::llround(value);
}

void TfrmBalanceAdjust::refreshCurrent()
{
    m_row->setCurrent(currentFigure());
}

void TfrmBalanceAdjust::btnReadCardClick()
{
    member.ReadCard();
    refreshCurrent();
}

bool TfrmBalanceAdjust::passesCardCheck() const
{
    const QString sql = CheckCardSql(member.edtCODE->text(), QString::fromLatin1(m_setup.operationCode));
    if (!QryPkg->DBSQL(sql, LastErrMsg)) {
        ShowError(QStringLiteral("数据读取失败，请联系管理员！"), QStringLiteral("错误"));
        return true;
    }
    const QString msg = QryPkg->IsNull() ? QString() : QryPkg->GetStr(QStringLiteral("MSG"));
    if (msg.isEmpty())
        return true;
    ShowWarn(msg, TipCaption);
    return false;
}

void TfrmBalanceAdjust::btnOKClick()
{
    if (!member.RequireClient() || !checkBeforeState() || !member.CheckState() || !checkAfterState())
        return;
    if (!AskOkCancel(QString::fromUtf8(m_setup.question), TipCaption))
        return;
    const BalanceBill bill = NewBalanceBill(member.ClientID(), edtREMARK->text());
    if (!QryPkg->doSQL(execText(bill), LastErrMsg)) {
        ShowError(QString::fromUtf8(m_setup.failure), QStringLiteral("错误"));
        return;
    }
    ShowInfo(QString::fromUtf8(m_setup.success), TipCaption);
    AddOpLog(OpLogBusiness, CardOpLogText(windowTitle(), member.ClientCode()));
    // The receipt and notices of a points adjustment go out before the form returns, as
    // they would once its result is set.
    afterSaved(bill.id);
    setModalResult(mrOk);
}

void TfrmBalanceAdjust::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    member.FormClose();
}
