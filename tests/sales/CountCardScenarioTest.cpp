/*
 * Runs a sale of count-card uses and the visits that consume them by clicking through the
 * program's own dialogs, then checks the SQL, the SMS requests and the printed PDF. Dialogs here
 * are modal, so the code that works one is handed to RunOnNextModal before the click or key that
 * opens it, and that click returns only when the dialog is closed. runFromNavigation nests two
 * such handlers, the card dialog and the form behind it. Nothing computes a balance: the test
 * scripts the next value itself, before the form that reads it opens.
 */
#include "controls/GridView.h"
#include "controls/LineEdit.h"
#include "controls/NumberEdit.h"
#include "foundation/ReadCard.h"
#include "members/CardInputRules.h"
#include "members/F_CardInput.h"
#include "members/F_ChargeJC.h"
#include "members/F_SelGoods_JC.h"
#include "members/MemberStep.h"
#include "members/MembersForms.h"
#include "payments/F_CostCash_Sale.h"
#include "payments/PaymentsForms.h"
#include "platform/GbkCodec.h"
#include "reports/ReportPrintJob.h"
#include "sales/F_CostJC.h"
#include "sales/SalesForms.h"
#include "tests/members/CountCardDictionary.h"
#include "tests/members/MemberRows.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/HttpPeer.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/RunTimeReport.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/SimulatedCardReader.h"
#include "tests/support/TypeText.h"
#include "tests/support/TestText.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QToolButton>

#include <functional>

using platform::FieldType;

namespace {

// A count card through the real program: the signed-in main window sells member 8001
// (read from the simulated IC card) thirty uses of the car wash through the real
// checkout, the receipt goes to a PDF file and the SMS to the HTTP peer; then two uses
// are consumed, each picked in the real count-balance picker, and the picker shows what
// is left. The database's balances are scripted step by step as the procedures would
// leave them.
class CountCardScenarioTest : public SignedInMain
{
protected:
    // The signed-in base comes first, then the real dialogs and the answers they read. The SMS
    // address and the options are left to startShop.
    void SetUp() override
    {
        SignedInMain::SetUp();
        RegisterMembersForms();
        RegisterPaymentsForms();
        RegisterSalesForms();
        MemberRow().script(sql);
        MemberRow::scriptLabels(sql);
        // The way from card to member: the reader yields 8001, and this query turns it into C1,
        // the ID that the later statements use.
        sql.on(CardInputSql(QStringLiteral("8001"))).rows({{"ID", FieldType::String}}, {{"C1"}});
        // A pattern, because further arguments follow the member, and both the sale and the
        // consumption go through this check.
        sql.onPattern(QStringLiteral("^EXEC PRO_CHECKCARDID 'C1',")).rows({{"MSG", FieldType::WideString}}, {{""}});
        // 28 zeros and the four digits make 32 hex digits, a block of 16 bytes. The zeros in front
        // must drop out, since the query above is scripted for 8001 alone.
        reader.setBlockHex(CardNoBlock, QByteArray(28, '0') + "8001");

        const QList<platform::FieldDef> goods
            = {{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString}};
        // The goods list of the sale has no member condition; the consumption form asks the second
        // statement, limited to goods of which C1 has uses left.
        sql.on(QStringLiteral("select * from VIW_T_L_GOODS_JC where isnull(ISSTOP,0)=0"))
            .rows(goods, {{"G1", "01", QStringLiteral("洗车")}});
        sql.on(CostJCGoodsSql(QStringLiteral("C1"), true)).rows(goods, {{"G1", "01", QStringLiteral("洗车")}});
        const QList<platform::FieldDef> rules = {{"ID", FieldType::String}, {"MID", FieldType::String},
            {"NAME", FieldType::WideString}, {"AMT", FieldType::Float}, {"NUMBER", FieldType::Integer}};
        // The same rule is found by its good, MID='G1', and by its own ID, R1. It gives 10 uses
        // for 50, the basis of the sums in the test.
        for (const char *where : {"MID='G1'", "ID='R1'"})
            sql.on(QStringLiteral("select * from T_L_GOODS_JC_DETAIL where ") + QLatin1String(where))
                .rows(rules, {{"R1", "G1", QStringLiteral("十次卡"), 50.0, 10}});
        // Columns but no rows: C1 has no uses yet, which the sale form shows as 0.
        sql.on(QStringLiteral("select * from VIW_T_L_ALL_LAST_JC where T_L_GOODS_JC_ID='G1' and T_L_CLIENT_ID='C1'"))
            .rows({{"TIMES", FieldType::Integer}});

        ScriptBalanceGridDictionary(sql);

        // Receipt and SMS of the charge.
        sql.on(QStringLiteral("select * from T_F_PRINT where BDEFAULT=1 and MOD='VIW_PRINT_CHARGEJC'"))
            .rows({{"data", FieldType::Blob}}, {{receiptTemplate()}});
        // The view is read by the ID of the bill just saved, which is new in each run, so the
        // start of the statement has to do as a match.
        sql.onPattern(QStringLiteral("^select \\* from VIW_PRINT_CHARGEJC where ID='"))
            .rows({{"CLIENTNAME", FieldType::WideString}, {"MOBILE", FieldType::String},
                      {"GOODSNAME", FieldType::WideString}, {"TIMES", FieldType::Integer}},
                {{QStringLiteral("王小明"), "13900000001", QStringLiteral("洗车"), 30}});
        // The names in brackets are columns of the print view. With the row above, the text
        // becomes 王小明您好，您已充值洗车30次.
        sql.on(QStringLiteral("select * from T_L_SMSTEMPLATE where MOD='VIW_PRINT_CHARGEJC'"))
            .rows({{"CONTENT", FieldType::WideString}},
                {{QStringLiteral("[CLIENTNAME]您好，您已充值[GOODSNAME][TIMES]次")}});
        // The SMS of each consumption.
        sql.onPattern(QStringLiteral("^select \\* from VIW_PRINT_JCCOST where ID='"))
            .rows({{"CLIENTNAME", FieldType::WideString}, {"MOBILE", FieldType::String}},
                {{QStringLiteral("王小明"), "13900000001"}});
        sql.on(QStringLiteral("select * from T_L_SMSTEMPLATE where MOD='VIW_PRINT_JCCOST'"))
            .rows({{"CONTENT", FieldType::WideString}}, {{QStringLiteral("[CLIENTNAME]您好，本次计次消费成功")}});
        // The company name reaches the receipt through :CORPNAME in the template's heading, and
        // the PDF check at the end looks for it.
        sql.on(QStringLiteral("select * from T_F_CORP"))
            .rows({{"NAME", FieldType::String}, {"VALUE", FieldType::WideString}},
                {{"CorpName", QStringLiteral("泰斯马会员店")}});
    }

    // Builds the receipt in memory. The heading line mixes fixed text with the company name, while
    // the M: cells take their values from the row of the print view.
    static QByteArray receiptTemplate()
    {
        RunTimeTemplate tpl;
        tpl.line("标题", {"计次充值小票", "`:CORPNAME"});
        tpl.cells("表头", {{"M:CLIENTNAME"}, {"M:GOODSNAME"}, {"M:TIMES"}});
        return tpl.bytes();
    }

    void startShop()
    {
        // The SMS address points at the local peer, so messages arrive where the test can count
        // and read them. It is written into the settings the program starts with and therefore has
        // to be known before start.
        start(("[Version]\r\nbSingle=1\r\n[MsgConfig]\r\nSendMsgURL=" + peer.url(QStringLiteral("/tx/")) + "\r\n")
                  .toUtf8());
        DictionaryFixture::setDictionaryNames(AppInfo);
        // Set on the running program, before the test opens its first form; SMS and receipt both
        // depend on options.
        for (const char *option : {"SMSCHARGE", "SMSCOST", "VIW_PRINT_CHARGEJC", "VIW_PRINT_CHARGEJCTIMES"})
            AccOpt->Insert(QString::fromLatin1(option), 1);
        AccOpt->Insert(QStringLiteral("SmsUserName"), QStringLiteral("shop1"));
        AccOpt->Insert(QStringLiteral("SmsPassword"), QStringLiteral("pw"));
    }

    // The member's balance of G1 as the two views show it to the consumption form.
    void balance(int times)
    {
        const QList<platform::FieldDef> f = {{"TIMES", FieldType::LargeInt}, {"ENDDATE", FieldType::TimeStamp}};
        const QList<QList<platform::Value>> rows = {{times, platform::Value::null()}};
        // Two wordings of one query, with the conditions swapped, and below them the picker's own
        // procedure. The three must carry the same number, or the label and the picker would
        // contradict each other.
        sql.on(QStringLiteral("select * from VIW_T_L_JC_LAST_USE where T_L_GOODS_JC_ID='G1' and T_L_CLIENT_ID='C1'"))
            .rows(f, rows);
        sql.on(QStringLiteral("select * from VIW_T_L_JC_LAST_USE WHERE T_L_CLIENT_ID='C1' AND T_L_GOODS_JC_ID='G1'"))
            .rows(f, rows);
        sql.on(QStringLiteral("exec PRO_GETGOODSJCTIMES 'C1','',''"))
            .rows({{"T_L_GOODS_JC_ID", FieldType::String}, {"NAME", FieldType::WideString},
                      {"TIMES", FieldType::Integer}},
                {{"G1", QStringLiteral("洗车"), times}});
    }

    // Clicks the navigation item; the member's card is read in the card dialog, then step
    // runs on the form of class T that opens for him.
    template <typename T> void runFromNavigation(const char *item, const std::function<void(T *)> &step)
    {
        // Catches a handler that was never reached. An ASSERT inside a lambda leaves only the
        // lambda, so without this flag the test would go on as if the form had been worked.
        bool ran = false;
        // Registered before button->click() at the end, which blocks until the dialogs are closed.
        // That is also why capturing locals by reference works here.
        RunOnNextModal([&](QWidget *dialog) {
            auto *card = qobject_cast<TfrmF_CardInput *>(dialog);
            ASSERT_TRUE(card) << dialog->metaObject()->className();
            // The second handler must be in place before the IC button is clicked, because reading
            // the card leads straight on to the form.
            RunOnNextModal([&](QWidget *next) {
                auto *form = qobject_cast<T *>(next);
                ASSERT_TRUE(form) << next->metaObject()->className();
                ran = true;
                // Keyboard focus needs an active window, and the steps set focus and send keys.
                QApplication::setActiveWindow(form);
                step(form);
                // A step is expected to end with the form closed. If it is still open, the last
                // message is reported as the likely reason and the form is closed, as otherwise
                // the click that opened it would never return.
                if (form->isVisible()) {
                    ADD_FAILURE() << "the form stayed open: " << (boxes.count() ? s(boxes.last().text) : "");
                    form->close();
                }
            });
            card->btnIC->click();
        });
        auto *button = main->findChild<QToolButton *>(QLatin1String(item));
        ASSERT_TRUE(button) << item;
        button->click();
        EXPECT_TRUE(ran) << item;
    }

    // The picker's rows as "good:times", through the F3 key of the consumption form; then
    // the picker takes the first row (or, with cancel, is left).
    QStringList pickWithF3(TfrmF_CostJC *form, bool cancel = false)
    {
        // Filled by the handler while the picker is up: one entry per row, then the captions as
        // the last entry, for example 洗车:30 followed by 计次商品|剩余次数.
        QStringList shown;
        RunOnNextModal([&](QWidget *dialog) {
            auto *picker = qobject_cast<TfrmF_SelGoods_JC *>(dialog);
            ASSERT_TRUE(picker);
            platform::MemDataSet *rows = picker->pData->qry;
            for (int r = 0; r < rows->recordCount(); ++r)
                shown << rows->valueAt(r, rows->findField(QStringLiteral("NAME"))).toString() + ":"
                        + rows->valueAt(r, rows->findField(QStringLiteral("TIMES"))).toString();
            QStringList captions;
            // Hidden columns are left out, so the result shows what a user would see and also
            // proves that the grid's captions came from the dictionary.
            for (int c = 0; c < picker->grdData->columnCount(); ++c)
                if (picker->grdData->isColumnVisible(c))
                    captions << picker->grdData->column(c).caption;
            shown << captions.join(QLatin1Char('|'));
            (cancel ? picker->btnCancel : picker->btnOK)->click();
        });
        form->edtQTY->setFocus();
        // Returns only after the picker has closed, by which time shown is complete.
        QTest::keyClick(form->edtQTY, Qt::Key_F3);
        return shown;
    }

    QStringList sentMasked(const QString &start) const
    {
        // IDs are new in each run; masking them lets whole statements be compared.
        static const QRegularExpression id(
            QStringLiteral("'[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}'"));
        QStringList out;
        // start becomes part of a regular expression, so characters with a special meaning would
        // need escaping. The anchor keeps out statements that merely contain the text.
        for (QString t : sql.plainTexts().filter(QRegularExpression(QLatin1Char('^') + start)))
            out << t.replace(id, QStringLiteral("'<ID>'"));
        return out;
    }

    SimulatedCardReader reader;
    HttpPeer peer;
};

// One sale of thirty uses, two visits that take one each, and a third visit that is cancelled.
// Each stage relies on the one before, with the peer's request count running on through the whole
// test.
TEST_F(CountCardScenarioTest, ChargedCardIsUsedTwiceAndThePickerShowsWhatIsLeft)
{
    startShop();
    // One answer for each expected SMS: the sale and the two visits.
    for (int sms = 0; sms < 3; ++sms)
        peer.enqueue(HttpPeerAnswer::text("100"));
    const QString pdf = dir.filePath(QStringLiteral("chargejc.pdf"));
    QtJobPrinter printer(pdf, ReportPaper {9, 2100, 2970, 1});

    // The sale: three units of the rule "十次卡" (50 a unit, 10 uses each), paid in cash.
    runFromNavigation<TfrmF_ChargeJC>("btnLTfrmF_ChargeJC", [&](TfrmF_ChargeJC *form) {
        // Replaced before the checkout, so the receipt goes to the PDF. The printer is a local of
        // the test and outlives the form.
        form->step->printer = &printer;
        EXPECT_EQ(s(form->step->edtNAME->text()), "王小明");
        auto *caption = form->step->pnlClient->findChild<QLabel *>(QStringLiteral("lblNAME"));
        EXPECT_TRUE(caption && caption->text() == QStringLiteral("姓名："))
            << "the panel is labelled by the dictionary";
        EXPECT_EQ(s(form->cbxGoods->currentText()), "[01]洗车");
        EXPECT_EQ(s(form->cbxRule->currentText()), "十次卡");
        EXPECT_EQ(s(form->lblInfo->text()), "此计次商品剩余次数：0");
        form->edtQTY->setFocus();
        // Selecting the present quantity makes the typed 3 replace it instead of being added to
        // its digits.
        form->edtQTY->selectAll();
        TypeText(form->edtQTY, QStringLiteral("3"));
        // Three units at 50 make 150, and three times 10 uses make 30; both figures return in the
        // save statement below.
        EXPECT_EQ(s(form->edtYingFu->text()), "150");
        EXPECT_EQ(s(form->edtCiShu->text()), "30");
        // Has to be registered before the Return key below, which submits the sale and opens the
        // checkout.
        RunOnNextModal([](QWidget *dialog) {
            auto *checkout = qobject_cast<TfrmF_CostCash_Sale *>(dialog);
            ASSERT_TRUE(checkout);
            EXPECT_EQ(s(Params->GetString("CallType")), "JCCZ");
            // Clicked only while cash is not selected, so the step works whichever way the
            // checkout opens.
            if (!checkout->model().state(Tender::Cash).selected)
                checkout->row(Tender::Cash).img->click();
            checkout->row(Tender::Cash).amount->setText(QStringLiteral("150"));
            checkout->btnOk->click();
        });
        form->edtRemark->setFocus();
        TypeText(form->edtRemark, QStringLiteral("春节"));
        QTest::keyClick(form->edtRemark, Qt::Key_Return);
    });
    // After the IDs come the amount 150, the quantity 3 and the uses 30, then the remark typed
    // above. The ID of the signed-in user is -1.
    EXPECT_EQ(sentMasked(QStringLiteral("exec PRO_SAVECHARGEJC ")),
        QStringList({"exec PRO_SAVECHARGEJC '<ID>','C1','S1','-1','G1','R1',150,3,30,'春节',"
                     "150,0,0,150,0,'',0,'',0,'',0,0,'',0"}));
    EXPECT_TRUE(boxes.count() > 0 && boxes.messages()[0].text == QStringLiteral("恭喜，计次充值成功！"));
    EXPECT_FALSE(sent(QStringLiteral("T_L_LOG"))) << "a charge writes no operation log";
    // Fatal, since the following lines read the last request.
    ASSERT_EQ(peer.requestCount(), 1);
    EXPECT_EQ(peer.lastRequest().param("mobile"), "13900000001");
    // The text travels in GBK, so the expected string is encoded before comparing.
    EXPECT_EQ(peer.lastRequest().param("content"), platform::ToGbk(QStringLiteral("王小明您好，您已充值洗车30次")));

    // Two visits, one use each; the balance follows each saved consumption.
    for (int left : {30, 29}) {
        SCOPED_TRACE(left);
        // Before the form opens, because its label and the picker both read these answers.
        balance(left);
        sql.clearTexts();
        boxes.clear();
        runFromNavigation<TfrmF_CostJC>("btnLJCCost1", [&](TfrmF_CostJC *form) {
            EXPECT_EQ(s(form->lblInfo->text()), "剩余次数：" + std::to_string(left) + "，到期日期：永久");
            EXPECT_EQ(pickWithF3(form), QStringList({"洗车:" + QString::number(left), "计次商品|剩余次数"}));
            EXPECT_EQ(s(form->cbxGoods->currentText()), "[01]洗车");
            // The picker has taken the focus, so it goes back to the quantity. Enter there saves
            // directly, as the form was not opened for a room.
            form->edtQTY->setFocus();
            QTest::keyClick(form->edtQTY, Qt::Key_Return);
        });
        // The quantity was never touched, so 1 is the form's own default.
        EXPECT_EQ(sentMasked(QStringLiteral("exec PRO_SAVECOSTJC ")),
            QStringList({"exec PRO_SAVECOSTJC '<ID>','C1','S1','-1','','G1',1,''"}));
        EXPECT_TRUE(sent(QStringLiteral("用户进行了[计次会员消费]操作，会员卡号为：[8001]")));
        EXPECT_TRUE(boxes.count() > 0 && boxes.messages()[0].text == QStringLiteral("恭喜，计次消费成功！"));
        EXPECT_EQ(Params->GetInteger("ModalResult"), 1);
        EXPECT_EQ(peer.lastRequest().param("content"), platform::ToGbk(QStringLiteral("王小明您好，本次计次消费成功")));
    }
    EXPECT_EQ(peer.requestCount(), 3) << "one SMS for the charge and one for each visit";

    // The next visit opens the picker on what is left and leaves it.
    balance(28);
    sql.clearTexts();
    runFromNavigation<TfrmF_CostJC>("btnLJCCost1", [&](TfrmF_CostJC *form) {
        EXPECT_EQ(pickWithF3(form, true), QStringList({"洗车:28", "计次商品|剩余次数"}));
        // Leaving the picker does not close the form; without this click runFromNavigation would
        // report it as still open.
        form->btnCancel->click();
    });
    EXPECT_TRUE(sentMasked(QStringLiteral("exec PRO_SAVECOSTJC ")).isEmpty());

    // Placed last because skipping leaves the test at once: on a machine without pdftotext the
    // checks above have already run.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    QProcess text;
    // The dash sends the extracted text to standard output instead of a file.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // Looked for one by one, since the order and spacing of extracted text depend on the layout.
    // The first two come from the heading, the others from the row of the print view.
    for (const char *part : {"计次充值小票", "泰斯马会员店", "王小明", "洗车", "30"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << s(printed);
}

} // namespace
