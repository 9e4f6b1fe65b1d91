#include "controls/NumberEdit.h"
#include "members/BaseReport_JCLAST.h"
#include "members/F_AddJCDate.h"
#include "members/F_ChargeJC_TC.h"
#include "members/MembersForms.h"
#include "tests/members/MemberRows.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/SignedInMain.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

using platform::FieldType;
using platform::MessageButton;

namespace {

class PackageScenarioTest : public SignedInMain
{
};

// The navigation item opens the package charge, the card dialog names the member, the
// operator picks the second package and confirms, the checkout collects its price and
// the saving procedure runs.
TEST_F(PackageScenarioTest, NavigationItemSellsAPackageThroughTheCheckout)
{
    start();
    RegisterMembersForms();
    MemberRow member;
    member.script(sql);
    // An empty MSG means that the card may be charged; a text here would be shown as the refusal.
    sql.on(QStringLiteral("EXEC PRO_CHECKCARDID 'C1','JCCHARGE'"))
        .rows({{"MSG", FieldType::WideString}}, {{QString()}});
    const QList<platform::FieldDef> fields = {{"ID", FieldType::String}, {"CODE", FieldType::String},
        {"NAME", FieldType::WideString}, {"PRICE", FieldType::Float}};
    sql.on(QStringLiteral("select * from T_L_GOODS_JC_TC "))
        .rows(fields, {{"P1", "TC1", "洗车套餐", 300.0}, {"P2", "TC2", "理发套餐", 150.0}});
    sql.on(QStringLiteral("select * from T_L_GOODS_JC_TC where ID='P2'"))
        .rows(fields, {{"P2", "TC2", "理发套餐", 150.0}});
    forms.add(QStringLiteral("TfrmF_CardInput"));
    // The charge form asks for the card while it is being built, so this handler runs before that
    // form is on screen. Arming RunOnNextModal from in here makes the charge form the next modal
    // dialog, not the card dialog.
    forms.whileOpen(QStringLiteral("TfrmF_CardInput"), [] {
        Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C1"));
        RunOnNextModal([](QWidget *dialog) {
            auto *form = qobject_cast<TfrmF_ChargeJC_TC *>(dialog);
            ASSERT_TRUE(form);
            // Index 1 is P2 at 150 yuan. The first entry, P1 at 300, would also be sold without
            // this line, so the amounts below show that the choice took effect.
            form->cbxGoods->setCurrentIndex(1);
            form->btnOK->click();
        });
    });
    forms.add(QStringLiteral("TfrmF_CostCash_Sale"));
    forms.whileOpen(QStringLiteral("TfrmF_CostCash_Sale"), [] {
        CheckoutResult r;
        // Pays the price exactly in cash: 150 yuan is stored as 15000 fen and printed as 150 again
        // in the statement.
        r.ACTUALAMT = r.CASHCOST = YuanToFen(Params->GetValue("CostAmt").toDouble());
        r.writeTo(*Params);
    });
    auto *button = main->findChild<QToolButton *>(QStringLiteral("btnJCChargeBatch"));
    ASSERT_TRUE(button);
    button->click();
    EXPECT_EQ(forms.opened(), QStringList({"TfrmF_CardInput", "TfrmF_CostCash_Sale"}));
    const QStringList execs = sql.plainTexts().filter(QRegularExpression("^exec PRO_SAVECHARGEJC_TC "));
    ASSERT_EQ(execs.size(), 1);
    // Read in order: member, shop, user -1, package, due amount 150, empty remark, amount paid
    // 150.
    EXPECT_TRUE(execs[0].contains(QStringLiteral("'C1','S1','-1','P2',150,'',150,"))) << execs[0].toStdString();
    EXPECT_EQ(Params->GetInteger("ModalResult"), 1);
    // The member id must not stay behind in Params, or the next sale would start with this member
    // instead of asking for a card.
    EXPECT_EQ(Params->GetString("ChargeJCClientBatchID"), "");
}

// The count-balance report as a menu page: "延期[&Y]" on its row opens the real dialog,
// the operator extends by one month and confirms, and the page reads its rows again.
TEST_F(PackageScenarioTest, BalanceReportPageExtendsTheRowUnderTheCursor)
{
    RegisterMembersForms();
    DictionaryFixture::load(sql);
    // The MOD value ties three things together: the menu row below names RPT_JCLAST, this row
    // gives that module its query, and the query is answered further down.
    sql.on(QStringLiteral("select * from ") + DictionaryFixture::ModTable)
        .rows(DictionaryFixture::TextFields({"MOD", "LBL", "RPTSQL"}),
            {{"RPT_JCLAST", "会员计次余额", "select * from VIW_RPT_JCLAST"}});
    // HAVENEXT tells parents from leaves: 1 for MEMBER, which has an entry below it, and 0 for
    // JCLAST, which opens the page.
    sql.on(QStringLiteral(
               "select *,case when code in (select PARENT from T_L_MENU where isnull(PARENT,'')<>'') Then 1 else 0 "
               "end as HAVENEXT from T_L_MENU where isnull(HIDE,0)=0 order by seq"))
        .rows({{"CODE", FieldType::String}, {"NAME", FieldType::String}, {"MENULEVEL", FieldType::Integer},
                  {"PARENT", FieldType::String}, {"SEQ", FieldType::Integer}, {"TYPE", FieldType::String},
                  {"FormClass", FieldType::String}, {"Mod", FieldType::String}, {"HAVENEXT", FieldType::Integer}},
            {{"MEMBER", "会员管理", 1, "", 1, "", "", "", 1},
                {"JCLAST", "会员计次余额", 2, "MEMBER", 2, "MDILIST", "TfrmBaseReport_JCLAST", "RPT_JCLAST", 0}});
    const QList<platform::FieldDef> balance
        = {{"ID", FieldType::String}, {"TIMES", FieldType::Integer}, {"ENDDATE", FieldType::DateTime}};
    sql.on(QStringLiteral("select * from VIW_RPT_JCLAST"))
        .rows(balance, {{"L1", 7, QDateTime(QDate(2026, 3, 31), QTime())}});
    // The dialog reads its record from the table by ID, apart from the view that fills the page,
    // so both need an answer for L1.
    sql.on(QStringLiteral("SELECT * FROM T_L_JC_LAST WHERE ID='L1'"))
        .rows(balance, {{"L1", 7, QDateTime(QDate(2026, 3, 31), QTime())}});
    // Signing in comes after the scripting because the menu rows have to be there when the window
    // builds its actions. The action's name is "btn" followed by the menu code.
    start();

    main->findChild<QAction *>(QStringLiteral("btnJCLAST"))->trigger();
    QWidget *page = main->pages()->currentWidget();
    auto *report = page ? page->findChild<TfrmBaseReport_JCLAST *>() : nullptr;
    ASSERT_TRUE(report);
    ASSERT_EQ(report->pData->qry->recordCount(), 1);
    // Two boxes are answered with Ok in the course of the extension; the last one is the success
    // message checked below.
    boxes.script({MessageButton::Ok, MessageButton::Ok});
    // Must be armed before the click, which does not return while the dialog is open.
    RunOnNextModal([](QWidget *dialog) {
        auto *form = qobject_cast<TfrmF_AddJCDate *>(dialog);
        ASSERT_TRUE(form);
        form->edtDATEQTY->setValue(1);
        form->cbxENDTYPE->setCurrentText(QStringLiteral("月"));
        form->btnOK->click();
    });
    // Leaves just the statements of the extension itself, so the final one can be checked to be
    // the page's new read.
    sql.clearTexts();
    report->btnAddDate->click();
    // The month is counted from today and not from the row's old end date of 2026-03-31.
    const QString end = QDate::currentDate().addMonths(1).toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(sql.plainTexts().filter(QRegularExpression("^update ")),
        QStringList({"update T_L_JC_LAST set ENDDATE='" + end + "' where ID='L1'"}));
    EXPECT_EQ(boxes.last().text, "延期成功！");
    EXPECT_EQ(sql.plainTexts().last(), "select * from VIW_RPT_JCLAST") << "the page reads its rows again";
}

} // namespace
