/*
 * Works out a card's new expiry date from a unit, a quantity or a picked date, shows it, and saves
 * it for the member held by the member step. Every change of an input runs SetEndDate, which keeps
 * the result in m_newEndDate and in the read-only box. OK does no calculation of its own: it
 * writes m_newEndDate as last computed, so the saved date is the one on screen.
 */
#include "members/F_ChangeEndDate.h"

#include "controls/DateEdit.h"
#include "controls/NumberEdit.h"
#include "dictionary/BaseEditRules.h"
#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/MessageBoxes.h"
#include "members/CardOpButtons.h"
#include "members/CardOpsText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// These two texts are both list entries and keys: SetEndDate compares the chosen text with kChosen
// and passes kPermanent on to LevelEndDate, so a changed wording must still suit that function.
const QString kChosen = QStringLiteral("指定时间");
const QString kPermanent = QStringLiteral("永久");

// The quantity as the nearest whole number (halves to the even neighbour); a blank box
// and a figure beyond any sensible term count 0.
int wholeQuantity(const controls::NumberEdit *box)
{
    // The range is tested before the cast, because converting a double that does not fit an int is
    // undefined. 2.5 gives 2, 3.5 gives 4, and 100001 gives 0.
    bool ok = false;
    const double value = box->value().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > 100000.0)
        return 0;
    return int(std::nearbyint(value));
}

} // namespace

TfrmF_ChangeEndDate::TfrmF_ChangeEndDate(QWidget *parent)
    : TfrmBaseFormStyle(parent)
    , member(this, {QStringLiteral("CHANGEENDDATE"), QStringLiteral("ChangeCardClientID"), false})
{
    setWindowTitle(QStringLiteral("会员卡延期"));
    setObjectName(QStringLiteral("frmF_ChangeEndDate"));
    buildControls();
    member.Begin();
    // The list took its first entry before the signals were connected, so no slot has run yet;
    // this call sets the enabled states and the date for that initial choice.
    SetEndDate();
}

TfrmF_ChangeEndDate::~TfrmF_ChangeEndDate() = default;

void TfrmF_ChangeEndDate::buildControls()
{
    auto *grpEnd = new QGroupBox(QStringLiteral("延期设置"), this);
    auto *grid = new QGridLayout(grpEnd);
    cbxENDTYPE = new QComboBox(grpEnd);
    cbxENDTYPE->setObjectName(QStringLiteral("cbxENDTYPE"));
    // The order matters: SetEndDate takes entries 1 to 4 (year, month, week, day) as the ones that
    // need a quantity. An entry added or moved here must be matched there.
    cbxENDTYPE->addItems(
        {kPermanent, QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("周"), QStringLiteral("天"), kChosen});
    edtENDQTY = new controls::NumberEdit(grpEnd);
    edtENDQTY->setObjectName(QStringLiteral("edtENDQTY"));
    edtENDQTY->setIntegerOnly(true);
    edtENDQTY->setDisplayFormat(QStringLiteral("#,##0"));
    edtENDDATE1 = new controls::DateEdit(grpEnd);
    edtENDDATE1->setObjectName(QStringLiteral("edtENDDATE1"));
    edtNewENDDATE = new QLineEdit(grpEnd);
    edtNewENDDATE->setObjectName(QStringLiteral("edtNewENDDATE"));
    edtNewENDDATE->setReadOnly(true);
    grid->addWidget(new QLabel(QStringLiteral("续卡时间："), grpEnd), 0, 0);
    grid->addWidget(cbxENDTYPE, 0, 1);
    grid->addWidget(edtENDQTY, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("指定时间："), grpEnd), 1, 0);
    grid->addWidget(edtENDDATE1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("新到期时间："), grpEnd), 2, 0);
    grid->addWidget(edtNewENDDATE, 2, 1);
    grid->setColumnStretch(3, 1);

    const CardOpButtons buttons = MakeCardOpButtons(this);
    btnReadCard = buttons.btnReadCard;
    btnOK = buttons.btnOK;
    btnCancel = buttons.btnCancel;

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(member.pnlClient);
    layout->addWidget(grpEnd);
    layout->addLayout(buttons.row);

    connect(cbxENDTYPE, &QComboBox::currentIndexChanged, this, &TfrmF_ChangeEndDate::SetEndDate);
    connect(edtENDQTY, &QLineEdit::textChanged, this, &TfrmF_ChangeEndDate::SetEndDate);
    connect(edtENDDATE1, &QDateTimeEdit::dateTimeChanged, this, &TfrmF_ChangeEndDate::SetEndDate);
    connect(edtENDDATE1, &controls::DateEdit::valueEdited, this, &TfrmF_ChangeEndDate::SetEndDate);
    connect(btnReadCard, &QPushButton::clicked, this, &TfrmF_ChangeEndDate::btnReadCardClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_ChangeEndDate::btnOKClick);
}

// Enables only the input that the chosen unit uses, then recomputes the date. With 月 and a
// quantity of 3, the quantity box is open, the date box is closed, and LevelEndDate receives 月, 3
// and today's date.
void TfrmF_ChangeEndDate::SetEndDate()
{
    const QString unit = cbxENDTYPE->currentText();
    edtENDQTY->setEnabled(cbxENDTYPE->currentIndex() >= 1 && cbxENDTYPE->currentIndex() <= 4);
    edtENDDATE1->setEnabled(unit == kChosen);
    // No unit chosen at all gives no date, as a permanent card does.
    const auto end = LevelEndDate(unit.isEmpty() ? kPermanent : unit, platform::Value(wholeQuantity(edtENDQTY)),
        QDate::currentDate(), edtENDDATE1->value());
    // No result and a result without a value both become a null date, which leaves the box blank.
    m_newEndDate = end && end->hasValue() ? end->toDate() : QDate();
    edtNewENDDATE->setText(m_newEndDate.isValid() ? m_newEndDate.toString(QStringLiteral("yyyy-MM-dd")) : QString());
}

void TfrmF_ChangeEndDate::btnReadCardClick()
{
    member.ReadCard();
}

void TfrmF_ChangeEndDate::btnOKClick()
{
    // The member is required first, since the state check and the update both concern the held
    // member.
    if (!member.RequireClient() || !member.CheckState())
        return;
    // A failed update returns with the modal result unset, so the form keeps its member and
    // settings for another press.
    if (!QryPkg->doSQL(EndDateUpdateText(member.ClientID(), m_newEndDate), LastErrMsg)) {
        ShowError(QStringLiteral("卡延期失败，请联系管理员！"), QStringLiteral("错误"));
        return;
    }
    ShowInfo(QStringLiteral("恭喜，卡延期成功！"), TipCaption);
    setModalResult(mrOk);
}

void TfrmF_ChangeEndDate::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    member.FormClose();
}
