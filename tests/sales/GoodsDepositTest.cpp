/*
 * Checks the forms by which a member leaves goods in the shop and takes them back, two variants of
 * one base form with offered goods in one grid and chosen goods in another. Opening or searching
 * sends a listing call, choosing copies rows across, and confirming sends one movement call with a
 * new GUID and parallel lists of IDs and quantities. The answer's ERRCODE then closes the form or
 * keeps it open. Params hands over the member and search keys, and the log of sent SQL shows what
 * each step did. The last group enters through the sale window instead.
 */
#include "controls/GridView.h"
#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "foundation/FormOpen.h"
#include "platform/FieldValue.h"
#include "sales/F_Sale.h"
#include "sales/F_T_L_GOODS_IN.h"
#include "sales/F_T_L_GOODS_OUT.h"
#include "sales/SalesForms.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/DirectSession.h"
#include "tests/support/SaleFixture.h"
#include "tests/support/FakeJobPrinter.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/FakeTextMeasurer.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/RunTimeReport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using platform::FieldType;
using platform::MemDataSet;
using platform::MessageKind;

namespace {

// The two spaces at the end belong to the sent text; the argument list follows them directly.
const QString InList = QStringLiteral("exec PRO_USR_GET_T_L_GOODSLIST_FOR_SALE  ");
const QString OutList = QStringLiteral("exec PRO_USR_GET_T_L_GOODS_OUT_SUM  ");
const QString CheckFailed = QStringLiteral("数据读取失败，请联系管理员！");

// Builds the argument list as it appears in a sent call: T2 and an empty value give 'T2', ''.
// Quotes inside a value are not doubled here, so expectations spell them doubled themselves, which
// keeps the form's own escaping under test.
QString args(const QStringList &values)
{
    QStringList quoted;
    for (const QString &v : values)
        quoted << QLatin1Char('\'') + v + QLatin1Char('\'');
    return quoted.join(QStringLiteral(", "));
}

// The two movement forms on the SQL double: the four catalogued procedures with their
// parameter lists, the dictionary modules of both grids (QTY editable on the right only),
// two goods types, three goods offered for deposit and two in the member's keeping.
class GoodsDepositTest : public ::testing::Test
{
protected:
    // Prepares the answers first, since LoadSysSQLCatalog() already reads the procedure list and
    // may ask for their parameters. The log is emptied last, so a test finds only statements sent
    // by its own forms.
    void SetUp() override
    {
        RegisterSalesForms();
        SysSQLArgs->Clear();
        AccOpt->Clear();
        session.sql.on(QStringLiteral("select * from VIW_TBL_SYS_SQL"))
            .rows({{"CODE", FieldType::String}, {"SQLTYPE", FieldType::String}, {"TVPF", FieldType::String}},
                {{"PRO_USR_GET_T_L_GOODSLIST_FOR_SALE", "P", ""}, {"PRO_USR_GET_T_L_GOODS_OUT_SUM", "P", ""},
                    {"PRO_USR_MAKE_GOODS_IN", "P", ""}, {"PRO_USR_MAKE_GOODS_OUT", "P", ""}});
        // Scripts the parameter list of one procedure. The names stand in the order in which the
        // expected calls give their values, so changing the order here changes the meaning of each
        // position in the tests.
        const auto params = [this](const char *proc, const QStringList &names) {
            QList<QList<platform::Value>> rows;
            for (const QString &n : names)
                rows.append({QLatin1Char('@') + n, QStringLiteral("nvarchar")});
            session.sql.on(QStringLiteral("EXEC PRO_SYS_GetProcInfo '%1'").arg(QLatin1String(proc)))
                .rows({{"参数名", FieldType::WideString}, {"参数类型", FieldType::WideString}}, rows);
        };
        // A search for type T2 and one keyword therefore ends in 'T2', the keyword, '' and ''.
        params("PRO_USR_GET_T_L_GOODSLIST_FOR_SALE", {"T_L_GOODSTYPE_ID", "KEYWORD", "BARCODE", "T_L_GOODS_ID"});
        params("PRO_USR_GET_T_L_GOODS_OUT_SUM", {"T_L_GOODSTYPE_ID", "KEYWORD", "T_L_CLIENT_ID"});
        for (const char *make : {"PRO_USR_MAKE_GOODS_IN", "PRO_USR_MAKE_GOODS_OUT"})
            params(make, {"GUID", "T_L_CLIENT_ID", "T_L_GOODS_STR", "REMARK", "QTYSTR"});
        QString error;
        ASSERT_TRUE(LoadSysSQLCatalog(error)) << qPrintable(error);
        DictionaryFixture::setDictionaryNames(AppInfo);
        // Both grids get the same columns; just the quantity differs, being writable in the chosen
        // list, where setQty() edits it.
        for (const QString &module : {TfrmF_T_L_GOODS_IN::GoodsModName, TfrmF_T_L_GOODS_IN::SelModName}) {
            const int qtyReadOnly = module == TfrmF_T_L_GOODS_IN::SelModName ? 0 : 1;
            session.sql.on(DictionaryFixture::ColumnsSQL(module))
                .rows({{"MOD", FieldType::WideString}, {"COL", FieldType::WideString}, {"LBL", FieldType::WideString},
                          {"TYPE", FieldType::WideString}, {"READONLY", FieldType::Integer}},
                    {{module, "ID", "ID", "STR(36)", 1}, {module, "CODE", "编号", "STR(20)", 1},
                        {module, "NAME", "名称", "STR(50)", 1}, {module, "QTY", "数量", "FLOAT", qtyReadOnly}});
            QList<QList<platform::Value>> styles;
            int seq = 0;
            // ID gets no style row. A braced list is evaluated from left to right, so the later
            // seq already holds the raised value: CODE gets "1" and 1, NAME "2" and 2.
            for (const char *col : {"CODE", "NAME", "QTY"})
                styles.append({QString::number(++seq), module, col, col, 90, 0, seq, 0, 0});
            session.sql.on(DictionaryFixture::StyleSQL(module))
                .rows({{"ID", FieldType::WideString}, {"MOD", FieldType::WideString}, {"COL", FieldType::WideString},
                          {"LBL", FieldType::WideString}, {"WIDTH", FieldType::Integer}, {"HIDE", FieldType::Integer},
                          {"SEQ", FieldType::Integer}, {"FIX", FieldType::Integer}, {"FINDFIELD", FieldType::Integer}},
                    styles);
        }
        session.sql.on(QStringLiteral("select * from T_L_GOODSTYPE"))
            .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}}, {{"T1", "饮料"}, {"T2", "零食"}});
        // Matched by pattern, because the arguments change with the search; the same goods come
        // back whatever the filter, so tests judge a filter by the sent text and not by the rows.
        session.sql.onPattern(QStringLiteral("^exec PRO_USR_GET_T_L_GOODSLIST_FOR_SALE"))
            .rows(goodsFields, {{"G1", "001", "可乐", 0.0}, {"G2", "002", "雪碧", 0.0}, {"G3", "003", "薯片", 0.0}});
        session.sql.onPattern(QStringLiteral("^exec PRO_USR_GET_T_L_GOODS_OUT_SUM"))
            .rows(goodsFields, {{"G1", "001", "可乐", 4.0}, {"G3", "003", "薯片", 1.0}});
        // The chosen list is opened by the same listing call with the key xxxx, which yields no
        // rows but the right columns. These calls also match the two patterns above, so this
        // answer has to win over them.
        session.sql.onPattern(QStringLiteral("'xxxx'")).rows(goodsFields, {});
        answerMake(0, "");
        session.sql.clearTexts();
    }
    void TearDown() override
    {
        SysSQLArgs->Clear();
        AccOpt->Clear();
    }

    // Shared by both listings and the empty answer, so that the chosen grid has the same fields as
    // the offered one.
    static inline const QList<platform::FieldDef> goodsFields = {{"ID", FieldType::String}, {"CODE", FieldType::String},
        {"NAME", FieldType::WideString}, {"QTY", FieldType::Float}};

    // Sets the reply to a movement call of either form, as the pattern stops before IN or OUT.
    // Code 0 accepts, with or without a message; the refusal case uses 1 and may name the control
    // that gets the focus. A later call replaces the earlier reply.
    void answerMake(int code, const char *message, const char *control = "")
    {
        session.sql.onPattern(QStringLiteral("^exec PRO_USR_MAKE_GOODS_"))
            .rows({{"ERRCODE", FieldType::Integer}, {"ERRMSG", FieldType::WideString}, {"CONTROL", FieldType::String}},
                {{code, QString::fromUtf8(message), QString::fromUtf8(control)}});
    }
    // Sent statements with this beginning, in the order of sending, so a test can compare the
    // whole list and notice a call too many.
    QStringList sentStarting(const QString &start) const
    {
        QStringList found;
        for (const QString &t : session.sql.plainTexts())
            if (t.startsWith(start))
                found << t;
        return found;
    }
    // Shows the form without a modal loop, so the test can go on working with it. The unique_ptr
    // owns it, which is why the form is told that its caller releases it.
    template <class Form> std::unique_ptr<Form> open()
    {
        auto form = std::make_unique<Form>();
        form->setReleasedByCaller(true);
        form->show();
        return form;
    }
    // Writes the chosen rows as ID:QTY in grid order, for example G2:3, so one comparison covers
    // goods, quantities and order.
    static QStringList chosen(const TGoodsDepositForm &form)
    {
        QStringList out;
        const MemDataSet *sel = form.pSel->qry;
        for (int row = 0; row < sel->recordCount(); ++row)
            out << sel->valueAt(row, sel->findField(QStringLiteral("ID"))).toString() + QLatin1Char(':')
                    + sel->valueAt(row, sel->findField(QStringLiteral("QTY"))).toString();
        return out;
    }
    // Edits the quantity through the data set as the grid would: go to the row, edit, set, post.
    // Rows count from 0 and the row must exist; the cursor stays on it.
    static void setQty(TGoodsDepositForm &form, int row, double qty)
    {
        MemDataSet *sel = form.pSel->qry;
        sel->setRecNo(row);
        sel->edit();
        sel->setValue(QStringLiteral("QTY"), qty);
        sel->post();
    }

    DirectSession session;
    MessageRecorder boxes;
};

// The same forms opened from the sale window's tool bar, the card input stood in for.
class SaleDepositTest : public GoodsDepositTest
{
protected:
    // The base SetUp() clears AccOpt and SysSQLArgs, so anything Prepare() puts there has to come
    // after it. Load() runs before it, which makes the base's answers the later ones.
    void SetUp() override
    {
        SaleFixture::Load(session.sql);
        GoodsDepositTest::SetUp();
        SaleFixture::Prepare();
        forms.add(QStringLiteral("TfrmF_CardInput"));
    }

    FormRecorder forms;
};

} // namespace

TEST_F(GoodsDepositTest, DepositSearchUsesTheCallersKeysOnceAndKeepsTheChosenList)
{
    Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C1"));
    Params->Insert(QStringLiteral("Input"), QStringLiteral("可'乐"));
    Params->Insert(QStringLiteral("BARCODE"), QStringLiteral("69'01"));
    auto form = open<TfrmF_T_L_GOODS_IN>();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("会员寄件"));
    EXPECT_EQ(form->edtInput->text(), QStringLiteral("可'乐"));
    // Opening sends two calls with the same filter: the first fills the offered goods, the second,
    // with xxxx as the goods ID, opens the empty chosen list. Quotes in both keys arrive doubled.
    EXPECT_EQ(sentStarting(InList),
        QStringList({InList + args({"", "可''乐", "69''01", ""}), InList + args({"", "可''乐", "69''01", "xxxx"})}));
    // The keys are used up by opening, so a form opened later does not search by them again.
    EXPECT_EQ(Params->GetString(QStringLiteral("Input")), QString());
    EXPECT_EQ(Params->GetString(QStringLiteral("BARCODE")), QString());
    EXPECT_EQ(form->pGoods->qry->recordCount(), 3);
    EXPECT_TRUE(form->pSel->qry->isActive());
    EXPECT_EQ(form->pSel->qry->recordCount(), 0);
    // Two goods types and the empty item in front of them, which stands for no filter.
    ASSERT_EQ(form->cbxT_L_GOODSTYPE->count(), 3);
    EXPECT_EQ(form->cbxT_L_GOODSTYPE->itemText(0), QString());

    // Choosing the same good twice gives one row, its edited quantity kept; a later search
    // filters by the type's code and leaves the chosen rows alone.
    form->grdGoods->selectDataRow(1, false);
    form->btnRight->click();
    // A chosen good starts with quantity 1 although it is offered with 0. G2 is raised to 3 here;
    // choosing all then skips it and appends G1 and G3 with 1 each.
    setQty(*form, 0, 3);
    form->btnAllR->click();
    EXPECT_EQ(chosen(*form), QStringList({"G2:3", "G1:1", "G3:1"}));
    session.sql.clearTexts();
    form->cbxT_L_GOODSTYPE->setCurrentIndex(2);
    form->edtInput->setText(QStringLiteral("薯"));
    QTest::keyClick(form->edtInput, Qt::Key_Return);
    // One call only, since a chosen list with rows is not opened again. Index 2 is T2 because of
    // the empty first item, and the barcode is blank now that the caller's key has been used.
    EXPECT_EQ(sentStarting(InList), QStringList({InList + args({"T2", "薯", "", ""})}));
    EXPECT_EQ(chosen(*form), QStringList({"G2:3", "G1:1", "G3:1"}));
    form->cbxT_L_GOODSTYPE->setCurrentIndex(0);
    form->btnFind->click();
    EXPECT_EQ(sentStarting(InList).last(), InList + args({"", "薯", "", ""})) << "the empty item filters by no type";
}

TEST_F(GoodsDepositTest, TakeBackListsTheMembersItemsAtEverySearch)
{
    Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C'1"));
    Params->Insert(QStringLiteral("Input"), QStringLiteral("left over"));
    auto form = open<TfrmF_T_L_GOODS_OUT>();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("会员取件"));
    EXPECT_EQ(form->edtInput->text(), QString()) << "the search box is the deposit's only";
    // The member is part of this listing, and xxxx takes the member's place when the chosen list
    // is opened.
    EXPECT_EQ(sentStarting(OutList), QStringList({OutList + args({"", "", "C''1"}), OutList + args({"", "", "xxxx"})}));
    EXPECT_EQ(sentStarting(InList), QStringList());
    EXPECT_EQ(form->pGoods->qry->recordCount(), 2);
    // The keyword is removed from Params although this form does not use it.
    EXPECT_EQ(Params->GetString(QStringLiteral("Input")), QString());

    session.sql.clearTexts();
    // Changing the member while the form is open shows that each search reads Params anew instead
    // of keeping the value from opening.
    Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C2"));
    form->cbxT_L_GOODSTYPE->setCurrentIndex(1);
    form->btnFind->click();
    EXPECT_EQ(
        sentStarting(OutList), QStringList({OutList + args({"T1", "", "C2"}), OutList + args({"T1", "", "xxxx"})}))
        << "an empty chosen list is opened again";
}

TEST_F(GoodsDepositTest, FailedListingSaysNothing)
{
    // This beginning fits both listing procedures, so neither form gets any goods.
    session.sql.onPattern(QStringLiteral("^exec PRO_USR_GET_T_L_GOODS")).error(QStringLiteral("找不到存储过程"));
    auto in = open<TfrmF_T_L_GOODS_IN>();
    auto out = open<TfrmF_T_L_GOODS_OUT>();
    EXPECT_EQ(boxes.count(), 0);
    // Nothing could be chosen, so confirming ends in a warning before a movement call is sent.
    out->btnOK->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("无待选商品！"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(boxes.last().kind, MessageKind::Warning);
    EXPECT_TRUE(sentStarting(QStringLiteral("exec PRO_USR_MAKE")).isEmpty());
}

TEST_F(GoodsDepositTest, ConfirmationSendsTheMovementAndItsAnswerDecides)
{
    struct Case
    {
        const char *why;
        QString formClass;
        QList<double> qtys; // one per offered row, in order; fewer rows choose fewer goods
        int errCode;
        const char *errMsg;
        const char *control;
        bool failCall;
        int result; // 0: the form stays open
        const char *ids;
        const char *qtyList;
        MessageKind box;
        const char *boxText; // empty: no box
    };
    // IDs and quantities are filtered together: 2, 0, 1.5 for G1, G2, G3 gives "G1,G3" and
    // "2,1.5". If nothing is left, the call still goes out with two empty lists. In the refused
    // case the member has 4 of G1 and 5 are requested; the form sends the 5 and leaves the
    // decision to the procedure.
    const Case cases[] = {
        {"rows of quantity 0 are left out", "TfrmF_T_L_GOODS_IN", {2, 0, 1.5}, 0, "", "", false, 1, "G1,G3", "2,1.5",
            MessageKind::Information, ""},
        {"accepted with a message", "TfrmF_T_L_GOODS_OUT", {1, 0.5}, 0, "已取件", "", false, 1, "G1,G3", "1,0.5",
            MessageKind::Information, "已取件"},
        {"every quantity 0: two empty lists", "TfrmF_T_L_GOODS_IN", {0}, 0, "", "", false, 1, "", "",
            MessageKind::Information, ""},
        {"refused: the named control gets the focus", "TfrmF_T_L_GOODS_OUT", {5}, 1, "寄存数量不足", "edtRemark", false,
            0, "G1", "5", MessageKind::Warning, "寄存数量不足"},
        {"the call fails", "TfrmF_T_L_GOODS_IN", {1}, 0, "", "", true, 0, "G1", "1", MessageKind::Error,
            "数据读取失败，请联系管理员！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        boxes.clear();
        answerMake(c.errCode, c.errMsg, c.control);
        // Set after answerMake(), so that the error replaces the reply just scripted.
        if (c.failCall)
            session.sql.onPattern(QStringLiteral("^exec PRO_USR_MAKE_GOODS_")).error(QStringLiteral("连接中断"));
        Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C'1"));
        const bool deposit = c.formClass == QStringLiteral("TfrmF_T_L_GOODS_IN");
        bool stayedOpen = false;
        QStringList chosenAfter;
        QWidget *focused = nullptr;
        // Armed before ShowModalByName(), which blocks until the dialog closes. The handler runs
        // within that call, so the locals it captures by reference are still alive.
        RunOnNextModal([&](QWidget *dialog) {
            auto *form = static_cast<TGoodsDepositForm *>(dialog);
            QApplication::setActiveWindow(form);
            // The deposit keeps the member it was opened for; the take-back reads it now.
            Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C2"));
            for (int row = 0; row < c.qtys.size(); ++row) {
                form->grdGoods->selectDataRow(row, false);
                form->btnRight->click();
                // Each pass chooses a new good, which is appended, so the row in the chosen list
                // has the same number as the offered row.
                setQty(*form, row, c.qtys[row]);
            }
            form->edtRemark->setText(QStringLiteral("寄'存"));
            // Drops the listing calls, leaving the confirmation as the only source of what is
            // checked below.
            session.sql.clearTexts();
            form->btnOK->click();
            // Taken while the dialog still exists; the checks after the modal call work on these
            // copies.
            stayedOpen = form->isVisible();
            chosenAfter = chosen(*form);
            focused = form->focusWidget();
            if (stayedOpen) {
                if (*c.control) {
                    EXPECT_EQ(focused, form->edtRemark);
                }
                // A refused form would keep the modal loop running, and ShowModalByName() would
                // not return.
                form->close();
            }
        });
        ASSERT_TRUE(ShowModalByName(c.formClass));
        // 1 reports a confirmed movement, 2 a form that was closed without one.
        EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), c.result ? 1 : 2);
        EXPECT_EQ(stayedOpen, c.result == 0);
        if (!c.result) {
            EXPECT_EQ(chosenAfter.size(), c.qtys.size()) << "a refusal keeps the chosen list";
        }
        const QString make = deposit ? QStringLiteral("exec PRO_USR_MAKE_GOODS_IN  ")
                                     : QStringLiteral("exec PRO_USR_MAKE_GOODS_OUT  ");
        const QStringList sent = sentStarting(make);
        ASSERT_EQ(sent.size(), 1);
        // The GUID is new for each movement, so only its shape is checked: upper-case hex groups
        // without braces. The second group captures the remaining arguments for an exact
        // comparison.
        const QRegularExpression shape(QRegularExpression::escape(make)
            + QStringLiteral("'([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})', (.*)$"));
        const QRegularExpressionMatch m = shape.match(sent[0]);
        ASSERT_TRUE(m.hasMatch()) << qPrintable(sent[0]);
        // The deposit sends C'1, the member at opening, with its quote doubled; the take-back
        // sends C2, set while the form was open.
        EXPECT_EQ(m.captured(2),
            args({deposit ? "C''1" : "C2", QString::fromUtf8(c.ids), "寄''存", QString::fromUtf8(c.qtyList)}));
        if (!*c.boxText) {
            EXPECT_EQ(boxes.count(), 0);
            continue;
        }
        // A movement that was not recorded stays kept: closing the form asks first.
        const bool kept = c.result == 0;
        ASSERT_EQ(boxes.count(), kept ? 2 : 1);
        EXPECT_EQ(boxes.messages().first().kind, c.box);
        EXPECT_EQ(boxes.messages().first().text, QString::fromUtf8(c.boxText));
        EXPECT_EQ(boxes.messages().first().caption,
            c.box == MessageKind::Error ? QStringLiteral("错误") : QStringLiteral("提示"));
        if (kept) {
            EXPECT_EQ(
                boxes.last().text, QStringLiteral("上次操作未能确认是否已保存，关闭窗口后将无法核对，确定关闭？"));
        }
    }
}

TEST_F(GoodsDepositTest, ReceiptOfTheMovementByItsGuidWhenTheOptionIsOn)
{
    RunTimeTemplate tpl;
    tpl.t.IsNewTable = false;
    tpl.line("表头", {"M:NAME"});
    // The default template for the receipt, found by the name of the print view. Both forms print
    // through this same view, so one template serves them.
    session.sql.on(QStringLiteral("select * from T_F_PRINT where BDEFAULT=1 and MOD='VIW_PRINT_T_L_GOODS_IN'"))
        .rows({{"MOD", FieldType::String, 40}, {"BDEFAULT", FieldType::Integer, 0}, {"data", FieldType::Blob, 0}},
            {{DepositPrintView, 1, tpl.bytes()}});
    session.sql.onPattern(QStringLiteral("^select \\* from VIW_PRINT_T_L_GOODS_IN where GUID="))
        .rows({{"NAME", FieldType::WideString, 20}}, {{"张三"}});
    FakeMeasurerScope measurer {10, 20};
    for (const bool on : {true, false}) {
        for (const char *formClass : {"TfrmF_T_L_GOODS_IN", "TfrmF_T_L_GOODS_OUT"}) {
            SCOPED_TRACE(std::string(formClass) + (on ? " option on" : " option off"));
            // The view's name is also the name of the option that turns printing on, and with
            // TIMES added that of a second option, set to 1 here to match the single job expected.
            AccOpt->Insert(DepositPrintView, on ? 1 : 0);
            AccOpt->Insert(DepositPrintView + QStringLiteral("TIMES"), 1);
            // A new printer in each round, so the job count starts again from zero.
            FakeJobPrinter printer;
            RunOnNextModal([&](QWidget *dialog) {
                auto *form = static_cast<TGoodsDepositForm *>(dialog);
                EXPECT_EQ(form->PrintMod, DepositPrintView);
                // The form is created inside ShowModalByName(), so the handler is the place to
                // give it the printer, before the confirmation uses it.
                form->receiptPrinter = &printer;
                form->btnAllR->click();
                session.sql.clearTexts();
                form->btnOK->click();
            });
            ASSERT_TRUE(ShowModalByName(QString::fromLatin1(formClass)));
            EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 1) << "the movement stays recorded";
            const QStringList make = sentStarting(QStringLiteral("exec PRO_USR_MAKE_GOODS_"));
            ASSERT_EQ(make.size(), 1);
            // Takes the text between the first two quotes, which is the first argument. The
            // receipt must be read by exactly this GUID, which ties the printout to the movement
            // just recorded.
            const QString guid = make[0].section(QLatin1Char('\''), 1, 1);
            const QStringList receipt = sentStarting(QStringLiteral("select * from VIW_PRINT_T_L_GOODS_IN where"));
            EXPECT_EQ(receipt,
                on ? QStringList({QStringLiteral("select * from VIW_PRINT_T_L_GOODS_IN where GUID='%1'").arg(guid)})
                   : QStringList());
            EXPECT_EQ(printer.jobs, on ? 1 : 0);
        }
    }
}

TEST_F(SaleDepositTest, SaleButtonsOpenTheFormForTheMemberTheCardInputFound)
{
    TfrmF_Sale sale;
    sale.setReleasedByCaller(true);
    sale.show();
    struct Case
    {
        QAction *button;
        const char *modalType;
        const char *caption;
        QString list;
    };
    const Case cases[] = {
        {sale.btnJJ, "T_L_GOODS_IN", "会员寄件", InList},
        {sale.btnQJ, "T_L_GOODS_OUT", "会员取件", OutList},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.modalType);
        forms.clear();
        QString modalType;
        QString caption;
        QStringList listed;
        // Set again in each round because the callback refers to that round's variables. It plays
        // the card input: it notes the ModalType it was opened with and leaves member C7 in
        // Params.
        forms.whileOpen(QStringLiteral("TfrmF_CardInput"), [&] {
            modalType = Params->GetString(QStringLiteral("ModalType"));
            Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C7"));
            session.sql.clearTexts();
            // Armed inside the card input's callback, so the next modal window is the movement
            // form. Cancelling it ends the modal loop without sending a movement.
            RunOnNextModal([&](QWidget *dialog) {
                caption = dialog->windowTitle();
                listed = sentStarting(c.list);
                static_cast<TGoodsDepositForm *>(dialog)->btnCancel->click();
            });
        });
        c.button->trigger();
        EXPECT_EQ(forms.opened(), QStringList({QStringLiteral("TfrmF_CardInput")}));
        EXPECT_EQ(modalType, QString::fromLatin1(c.modalType));
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
        ASSERT_FALSE(listed.isEmpty());
        // Only the take-back names the member in its listing; for the deposit it is enough that a
        // listing was sent.
        if (c.list == OutList) {
            EXPECT_EQ(listed.first(), OutList + args({"", "", "C7"}));
        }
        EXPECT_EQ(boxes.count(), 0) << "the form is found by its class name";
    }
}

// The deposit form with two chosen goods, as a user sees it; run on request under a real display:
// TESMAR_SCREENSHOT=/tmp/deposit.png QT_QPA_PLATFORM=xcb xvfb-run -a tests_sales --gtest_filter=*Deposit*Screenshot*
TEST_F(GoodsDepositTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    auto form = open<TfrmF_T_L_GOODS_IN>();
    form->grdGoods->selectDataRow(0, false);
    // The second argument adds to the selection instead of replacing it, so the first and third
    // goods are chosen together and row 1 of the chosen list is the third good.
    form->grdGoods->selectDataRow(2, true);
    form->btnRight->click();
    setQty(*form, 1, 2);
    form->edtRemark->setText(QStringLiteral("周五来取"));
    // Runs the event loop for a moment so that pending painting is done before the picture is
    // taken.
    QTest::qWait(200);
    EXPECT_TRUE(form->grab().save(target));
}
