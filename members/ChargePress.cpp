/*
 * Carries one press of a count-card or package charge from the first checks to the booked bill.
 * The form calls begins, then checkout, then save, and stops at the first step that answers false.
 * The kept bill links one press to the next: a failed save stores ID, checkout result and face
 * there, and the next press starts from them.
 */
#include "members/ChargePress.h"

#include "foundation/BaseFormStyle.h"
#include "foundation/DBPackage.h"
#include "foundation/LinkState.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OrderedID.h"
#include "payments/PaidFailure.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

namespace {

QStringList textsOf(const QList<QLineEdit *> &boxes)
{
    QStringList texts;
    for (const QLineEdit *box : boxes)
        texts << box->text();
    return texts;
}

} // namespace

bool ReadAgainBeforeCharge(const std::function<bool()> &readAgain, const QList<QLineEdit *> &shown)
{
    // The texts are copied before the read, since readAgain writes into these same boxes.
    const QStringList before = textsOf(shown);
    if (!readAgain()) {
        ShowReadFailure(*QryPkg);
        return false;
    }
    if (textsOf(shown) != before) {
        ShowWarn(QStringLiteral("数据已重新读取，请核对后再确定！"), TipCaption);
        return false;
    }
    return true;
}

CountChargePress::CountChargePress(
    TfrmBaseFormStyle *form, MemberStep &step, KeptBill &kept, QPushButton *btnOK, Texts texts)
    : m_form(form)
    , m_step(step)
    , m_kept(kept)
    , m_btnOK(btnOK)
    , m_texts(std::move(texts))
{ }

bool CountChargePress::begins(bool unread, const std::function<bool()> &readAgain, const QList<QLineEdit *> &shown)
{
    // A charge whose save failed may have been booked all the same: it is looked up first,
    // and saved, when it must, under its own ID, so that the uses are never credited twice.
    if (!m_kept.pressGoesOn([this](const QString &id) { afterSave(id); }) || !m_step.RequireClient())
        return false;
    // Figures that were read properly are not fetched again, so this press goes straight on.
    return !unread || ReadAgainBeforeCharge(readAgain, shown);
}

bool CountChargePress::checkout(
    Fen due, const std::function<void()> &tenders, KeptBillFace &face, CheckoutResult &result)
{
    // The tenders are announced just before the dialog runs, and only if the kept bill calls this
    // function at all.
    const auto runCheckout = [this, due, &tenders](CheckoutResult &r) {
        if (tenders)
            tenders();
        return m_step.RunCheckout(QStringLiteral("JCCZ"), FenToYuan(due), m_form->windowTitle(), r);
    };
    // The face is handed back through the reference, because save needs the same one to keep the
    // bill if it fails.
    face = m_kept.face();
    return m_kept.checkout(face, runCheckout, result);
}

void CountChargePress::save(const CheckoutResult &result, const KeptBillFace &face,
    const std::function<std::optional<QString>(const QString &id)> &execText)
{
    // A kept bill goes out again under its old ID; only a bill without one draws a new number.
    QString id = m_kept.id();
    if (id.isEmpty())
        NewOrderedID(id);
    const std::optional<QString> exec = execText(id);
    // Starts with the last general error, so that a failed read inside execText has a text to show
    // when the exec is not even sent.
    QString error = LastErrMsg;
    if (!exec || !QryPkg->doSQL(*exec, error)) {
        m_kept.keep(id, result, face);
        ShowSaveFailure(m_texts.failed, QStringLiteral("错误"), result, error);
        return;
    }
    // The kept bill is dropped only after the exec has succeeded; dropping it earlier would lose
    // the ID needed to look the charge up.
    m_kept.drop();
    ShowInfo(m_texts.saved, TipCaption);
    afterSave(id);
}

// After the booked charge: the form closes once the receipt and the notices are out.
void CountChargePress::afterSave(const QString &billId)
{
    // Disabled before the notices go out, so that the button cannot start a second charge
    // meanwhile.
    m_btnOK->setEnabled(false);
    m_step.SendNotices(billId, QStringLiteral("JCCZ"));
    m_form->setModalResult(mrOk);
}
