/*
 * Checks the form that changes a card's expiry. A unit and a quantity give the new date, or a date
 * is picked directly, and OK writes it to T_L_CLIENT, with NULL for a permanent card. The tests
 * set the controls, then compare the computed date, the boxes enabled, the update sent and the
 * message shown.
 */
#include "controls/DateEdit.h"
#include "controls/NumberEdit.h"
#include "members/F_ChangeEndDate.h"
#include "tests/members/CardOpsFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TypeText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using platform::MessageKind;

namespace {

class ChangeEndDateTest : public CardOpsTest<TfrmF_ChangeEndDate>
{
protected:
    ChangeEndDateTest()
        : CardOpsTest("ChangeCardClientID", "CHANGEENDDATE")
    { }
    // The unit has to be set first because it switches the quantity box on or off. A new form
    // starts at 永久 with that box disabled.
    void choose(const QString &unit, const QString &quantity)
    {
        form->cbxENDTYPE->setCurrentText(unit);
        form->edtENDQTY->setFocus();
        form->edtENDQTY->selectAll();
        if (quantity.isEmpty())
            form->edtENDQTY->clear();
        else
            TypeText(form->edtENDQTY, quantity);
    }
    QStringList updates() const { return sentMatching("^update T_L_CLIENT set ENDDATE"); }
};

// The new date counts from today whatever the card's current expiry (2027-12-31 here).
TEST_F(ChangeEndDateTest, NewDateFollowsUnitAndQuantity)
{
    const QDate today = QDate::currentDate();
    struct Case
    {
        QString unit;
        QString quantity;
        QDate expected;
        bool quantityOn;
        bool dateOn;
    };
    // A year counts as twelve months, so 2 gives 24 months, and a week as seven days, so 2 gives
    // 14. A quantity of zero or none gives today. The last two units ignore the 5 and yield an
    // invalid date, whose text is empty.
    const QList<Case> cases {
        {"年", "2", today.addMonths(24), true, false},
        {"月", "3", today.addMonths(3), true, false},
        {"周", "2", today.addDays(14), true, false},
        {"天", "10", today.addDays(10), true, false},
        {"天", "0", today, true, false},
        {"天", "", today, true, false},
        {"永久", "5", {}, false, false},
        {"指定时间", "5", {}, false, true},
    };
    open();
    EXPECT_EQ(form->cbxENDTYPE->currentText(), "永久");
    EXPECT_FALSE(form->edtENDQTY->isEnabled());
    EXPECT_FALSE(form->edtENDDATE1->isEnabled());
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.unit + " " + c.quantity));
        // Each pass starts from 年, with the quantity on and the date off, so the case before
        // cannot supply the expected state. 天 comes three times in a row.
        form->cbxENDTYPE->setCurrentText(QStringLiteral("年"));
        choose(c.unit, c.quantity);
        EXPECT_EQ(form->newEndDate(), c.expected);
        EXPECT_EQ(form->edtNewENDDATE->text(), c.expected.toString("yyyy-MM-dd"));
        EXPECT_EQ(form->edtENDQTY->isEnabled(), c.quantityOn);
        EXPECT_EQ(form->edtENDDATE1->isEnabled(), c.dateOn);
    }
    // The last case left 指定时间 selected, so the picked date becomes the new one at once.
    form->edtENDDATE1->setValue(QDate(2030, 5, 1));
    EXPECT_EQ(form->edtNewENDDATE->text(), "2030-05-01");
}

TEST_F(ChangeEndDateTest, SavesTheDateOrMakesTheCardPermanent)
{
    struct Case
    {
        const char *why;
        QString unit;
        QDate chosen;
        QString update;
    };
    // An empty date is no error: it is saved as NULL, just like 永久.
    const QList<Case> cases {
        {"untouched list: permanent", "永久", {}, "update T_L_CLIENT set ENDDATE=NULL where ID='C1'"},
        {"a chosen date", "指定时间", QDate(2030, 5, 1), "update T_L_CLIENT set ENDDATE='2030-05-01' where ID='C1'"},
        {"the chosen date left empty: permanent", "指定时间", {}, "update T_L_CLIENT set ENDDATE=NULL where ID='C1'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        open();
        form->cbxENDTYPE->setCurrentText(c.unit);
        if (c.chosen.isValid())
            form->edtENDDATE1->setValue(c.chosen);
        session.sql.clearTexts();
        boxes.clear();
        form->btnOK->click();
        EXPECT_EQ(updates(), QStringList {c.update});
        EXPECT_EQ(messageTexts(), QStringList {"恭喜，卡延期成功！"});
        EXPECT_FALSE(sentLike("insert into T_L_LOG")) << "an expiry change writes no operation log";
        EXPECT_EQ(form->result(), mrOk);
        EXPECT_TRUE(Params->GetString("ChangeCardClientID").isEmpty());
        delete form.data();
    }
}

TEST_F(ChangeEndDateTest, RefusalsAndFailures)
{
    // Opened without a member, the form brings up the card dialog, which is modal and would hold
    // up open(). The cancel therefore has to be arranged beforehand.
    RunOnNextModal([](QWidget *dialog) { static_cast<TfrmBaseFormStyle *>(dialog)->setModalResult(mrCancel); });
    open(false);
    form->btnOK->click();
    EXPECT_EQ(boxes.last().text, "请先读卡！");
    close();

    cardStateAnswers("C1", "CHANGEENDDATE", "卡已挂失！");
    open();
    form->btnOK->click();
    EXPECT_EQ(boxes.last().text, "卡已挂失！");
    EXPECT_TRUE(updates().isEmpty());
    close();

    // An empty message means the card state allows the change. It replaces the refusal above,
    // which would stop OK before the update that is meant to fail.
    cardStateAnswers("C1", "CHANGEENDDATE", "");
    session.sql.onPattern("^update T_L_CLIENT set ENDDATE").error("timeout");
    open();
    form->btnOK->click();
    EXPECT_EQ(boxes.last().text, "卡延期失败，请联系管理员！");
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_TRUE(form->isVisible());
}

} // namespace
