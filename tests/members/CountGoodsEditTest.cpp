/*
 * Drives the count-goods and package editors against a scripted database and checks the SQL they
 * send, the boxes they show and the result they close with. A test opens an editor with open(),
 * changes its data sets or clicks its buttons, presses OK and reads the captured save transactions
 * back through batches() and saves(). The captured texts and boxes belong to the session and
 * outlive one editor, so tests that open several clear them between steps. The last test calls the
 * two row checks directly on data sets in memory, without a form.
 */
#include "controls/ButtonEdit.h"
#include "controls/GridView.h"
#include "foundation/AppVar.h"
#include "foundation/DBProbe.h"
#include "foundation/Pkg.h"
#include "foundation/SqlText.h"
#include "members/CountGoodsRules.h"
#include "members/F_T_L_GOODS_JC.h"
#include "members/F_T_L_GOODS_JC_TC.h"
#include "platform/FormRegistry.h"
#include "platform/MemDataSet.h"
#include "tests/members/CountCardDictionary.h"
#include "tests/members/CountCardFixture.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/TestText.h"

#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using platform::FieldType;
using platform::MemDataSet;
using platform::MessageKind;
using platform::Value;

namespace {

// The fixture's catalogue; each editor opened as the module's list opens it.
class CountGoodsEditTest : public CountCardTest
{
protected:
    // The catalogue has to be scripted before an editor opens, because the editors read their rows
    // when they are shown.
    void SetUp() override
    {
        CountCardTest::SetUp();
        countGoodsCatalogue();
        session.sql.clearTexts();
    }

    // The editor as the list opens it, shown.
    template <typename Form> Form *open(const QString &module, const QString &selId)
    {
        // The editor takes its module and record from Params, so both are set before it is made.
        // An empty SelID starts a new record, while G1 or P1 opens a stored one.
        Params->Insert("ModName", module);
        Params->Insert("SelID", selId);
        QString error;
        auto *form = qobject_cast<Form *>(platform::CreateFormByName(
            module == "T_L_GOODS_JC" ? "TfrmF_T_L_GOODS_JC" : "TfrmF_T_L_GOODS_JC_TC", nullptr, &error));
        EXPECT_TRUE(form) << error.toStdString();
        // m_form deletes the editor, so the editor is told that its caller releases it.
        form->setReleasedByCaller(true);
        form->show();
        // This deletes the editor of an earlier open(), so a pointer from that call must not be
        // used afterwards.
        m_form.reset(form);
        return form;
    }
    static void set(MemDataSet *ds, const char *field, const Value &v)
    {
        // A new record or a rule just added may already be open for change; only a browsing set
        // needs edit() first. Each call posts its own change, so three calls for one rule are
        // three edits of the current row.
        if (ds->state() == platform::DataSetState::Browse)
            ds->edit();
        ds->setValue(QLatin1String(field), v);
        ds->post();
    }
    // The save transactions sent, with their IDs as <ID>.
    QStringList batches() const { return sentStarting({"SET XACT_ABORT ON; BEGIN TRAN; "}); }
    // The statements of every save transaction, in order.
    QStringList saves() const
    {
        // Taking off fixed lengths works because batches() lets through only texts with this
        // opening. "SET XACT_ABORT ON; BEGIN TRAN; A; B; COMMIT" gives A and B. The split would
        // also cut inside a value holding a semicolon and a space, so test data must not contain
        // one.
        QStringList statements;
        for (QString batch : batches()) {
            batch.remove(0, int(strlen("SET XACT_ABORT ON; BEGIN TRAN; ")));
            batch.chop(int(strlen("; COMMIT")));
            for (const QString &statement : batch.split("; "))
                statements << statement.trimmed();
        }
        return statements;
    }

    // As a member of the derived class it is destroyed before the session of the base class, so
    // the editor never outlives its database.
    std::unique_ptr<TfrmBaseEdit> m_form;
};

} // namespace

// Seven statements are expected: one for the good, two for its rules, one delete of its shop rows
// and one insert for each of the three shops.
TEST_F(CountGoodsEditTest, NewGoodSavesItsRulesUnderItsIdAndWritesEveryShop)
{
    auto *form = open<TfrmF_T_L_GOODS_JC>("T_L_GOODS_JC", QString());
    EXPECT_EQ(form->pgcMain->currentIndex(), 0) << "opens on the first page";
    EXPECT_FALSE(form->btnOK->menu()) << "no save-and-new";
    // The ID is there before anything is saved, which lets the rules carry it as MID. Its 36
    // characters are 32 hex digits and four hyphens.
    const QString id = form->pData->qry->value("ID").toString();
    ASSERT_EQ(id.size(), 36);
    set(form->pData->qry, "CODE", "02");
    set(form->pData->qry, "NAME", "理发");
    for (const auto &[name, amt, number] : {std::tuple {"十次", 100.0, 10}, std::tuple {"二十五次", 200.0, 25}}) {
        // The click leaves the new rule as the current row, which the three calls below fill;
        // without it the second pass would overwrite the first rule.
        form->btnAddRule->click();
        set(form->pData1->qry, "NAME", QString::fromUtf8(name));
        set(form->pData1->qry, "AMT", amt);
        set(form->pData1->qry, "NUMBER", number);
    }
    form->btnOK->click();

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "恭喜，数据保存成功");
    EXPECT_EQ(form->result(), mrOk);
    // The good, its rules and its shops in one transaction.
    ASSERT_EQ(batches().size(), 1);
    const QStringList texts = saves();
    ASSERT_EQ(texts.size(), 7) << texts.join("\n").toStdString();
    EXPECT_TRUE(texts[0].startsWith("Insert into T_L_GOODS_JC(")) << texts[0].toStdString();
    // saves() masks the IDs and so cannot show whose ID a rule carries. The unmasked transaction
    // is split the same way here, so sentRules[0] is the statement at texts[1].
    const QStringList sentRules
        = session.sql.plainTexts().filter("BEGIN TRAN").first().split("; ").filter("T_L_GOODS_JC_DETAIL(");
    ASSERT_EQ(sentRules.size(), 2);
    for (int i : {1, 2}) {
        EXPECT_TRUE(texts[i].startsWith("Insert into T_L_GOODS_JC_DETAIL(")) << texts[i].toStdString();
        EXPECT_TRUE(sentRules[i - 1].contains(QuotedStr(id))) << "the rule carries the new good's ID as MID";
    }
    EXPECT_NE(form->pData1->qry->valueAt(0, 0), form->pData1->qry->valueAt(1, 0)) << "each rule its own ID";
    // The delete goes first, so the inserts replace the good's shop rows instead of adding to
    // them. A new good has no stored shop rows, hence 0,0 for each shop. The rows' own IDs come
    // from newid() on the server, so only the good's ID is masked.
    EXPECT_EQ(texts.mid(3),
        QStringList({"delete from T_L_GOODS_JC_SHOP where T_L_GOODS_JC_ID='<ID>'",
            "insert into T_L_GOODS_JC_SHOP(ID, T_L_GOODS_JC_ID, T_L_SHOP_ID, SHOW, JF) values(newid(),'<ID>','S1',0,0)",
            "insert into T_L_GOODS_JC_SHOP(ID, T_L_GOODS_JC_ID, T_L_SHOP_ID, SHOW, JF) values(newid(),'<ID>','S2',0,0)",
            "insert into T_L_GOODS_JC_SHOP(ID, T_L_GOODS_JC_ID, T_L_SHOP_ID, SHOW, JF) "
            "values(newid(),'<ID>','S3',0,0)"}));
    EXPECT_TRUE(sentLike("insert into T_L_LOG")) << "the operation log row";
}

// Hidden settings must still be written back as they were. G1 has a stored row for S1 alone, with
// SHOW 1 and JF 5, so S1 is saved as 1,5 and the other two shops as 0,0.
TEST_F(CountGoodsEditTest, EditedGoodKeepsSetShopsAndRightsOnlyLimitWhatIsShown)
{
    // Neither shop right is granted to user 0001.
    for (const char *right : {"T_L_GOODS_JC_SEESHOPPRI", "T_L_GOODS_JC_CONTROLSHOPPRI"})
        session.sql.on(QStringLiteral("select * from T_L_PRI where PRI='%1'").arg(right))
            .rows({{"PRI", FieldType::String}}, {{right}});
    auto *form = open<TfrmF_T_L_GOODS_JC>("T_L_GOODS_JC", "G1");
    EXPECT_FALSE(form->pgcMain->isTabVisible(1)) << "special settings hidden without SEESHOPPRI";
    EXPECT_FALSE(form->grdShop->isEnabled());
    EXPECT_FALSE(form->pnlShopTop->isEnabled());
    // The rows are loaded although their page is hidden. The save deletes every shop row of the
    // good and inserts them anew, so an empty list here would lose the 5 points of S1.
    EXPECT_EQ(form->dxmShop->recordCount(), 3);
    form->btnOK->click();

    EXPECT_EQ(form->result(), mrOk);
    // Only the last four statements are compared, because the good's own update comes before them.
    EXPECT_EQ(saves().mid(saves().size() - 4),
        QStringList({"delete from T_L_GOODS_JC_SHOP where T_L_GOODS_JC_ID='G1'",
            "insert into T_L_GOODS_JC_SHOP(ID, T_L_GOODS_JC_ID, T_L_SHOP_ID, SHOW, JF) values(newid(),'G1','S1',1,5)",
            "insert into T_L_GOODS_JC_SHOP(ID, T_L_GOODS_JC_ID, T_L_SHOP_ID, SHOW, JF) values(newid(),'G1','S2',0,0)",
            "insert into T_L_GOODS_JC_SHOP(ID, T_L_GOODS_JC_ID, T_L_SHOP_ID, SHOW, JF) "
            "values(newid(),'G1','S3',0,0)"}));
}

// S1 is stored with SHOW 1 and JF 5. Turning all shops on and then off may touch only SHOW, so S1
// must be saved as 0,5.
TEST_F(CountGoodsEditTest, SelectAllAndNoneSetEveryShop)
{
    auto *form = open<TfrmF_T_L_GOODS_JC>("T_L_GOODS_JC", "G1");
    form->btnSelAll->click();
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(form->dxmShop->valueAt(row, form->dxmShop->findField("SHOW")).toInt(), 1);
    form->btnSelNone->click();
    form->btnOK->click();
    EXPECT_TRUE(saves().join("; ").contains("'S1',0,5)")) << "points stay, display off";
}

TEST_F(CountGoodsEditTest, RefusalsSaveNothing)
{
    // change runs on the open editor just before OK is pressed, and text is the box that must
    // answer.
    struct Case
    {
        const char *why;
        std::function<void(TfrmF_T_L_GOODS_JC *)> change;
        const char *text;
    };
    const Case cases[] = {
        {"a rule without a name", [](auto *f) { set(f->pData1->qry, "NAME", ""); }, "计次规则名称不能为空！"},
        {"a rule crediting no uses", [](auto *f) { set(f->pData1->qry, "NUMBER", 0); }, "冲入次数不能为0！"},
        {"a rule with the uses left empty", [](auto *f) { set(f->pData1->qry, "NUMBER", Value::null()); },
            "冲入次数不能为0！"},
        {"the shop list could not be read",
            [this](auto *f) {
                // The editor opened with a readable shop list, so the page change has to make it
                // read again and meet the error. Saving after such a failure would delete the
                // stored shop rows with nothing to put in their place.
                session.sql.on("select * from T_L_SHOP").error("连接中断");
                f->SetPageChangeNotify();
            },
            "门店设置读取失败，不能保存，请关闭后重新打开！"},
        {"the shop table's probe got no answer at the save",
            [this](auto *) {
                // Opening the editor has already probed the table and the answer is remembered;
                // unless it is forgotten, the save would not ask again.
                ForgetProbes(); // as a new link would
                // No answer is different from no table. Taken as no table, the good would be saved
                // and its shops silently left out, so the save has to fail.
                session.sql.on("select 1 from [sysobjects] where name='T_L_GOODS_JC_SHOP'").error("连接中断").times(1);
            },
            "数据保存失败，请联系管理员"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        boxes.clear();
        auto *form = open<TfrmF_T_L_GOODS_JC>("T_L_GOODS_JC", "G1");
        c.change(form);
        session.sql.clearTexts();
        form->btnOK->click();
        EXPECT_EQ(boxes.last().text, c.text);
        EXPECT_EQ(saves(), QStringList()) << "nothing written";
        EXPECT_NE(form->result(), mrOk);
        // Replaces the error of the unreadable shop list so that the next editor can open. The
        // answer has no rows, so the cases after the first run with an empty list of shops.
        session.sql.on("select * from T_L_SHOP")
            .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString}}, {});
    }
}

TEST_F(CountGoodsEditTest, WithoutTheShopTableOnlyGoodAndRulesAreSaved)
{
    exists("T_L_GOODS_JC_SHOP", false);
    // The shop list cannot be read here either, but with no shop table there is nothing to write
    // to it, so the refusal for an unreadable list must not stop the save.
    session.sql.on("select * from T_L_SHOP").error("对象名 'T_L_SHOP' 无效。");
    auto *form = open<TfrmF_T_L_GOODS_JC>("T_L_GOODS_JC", "G1");
    set(form->pData1->qry, "NUMBER", 12);
    form->btnOK->click();
    EXPECT_EQ(form->result(), mrOk);
    ASSERT_EQ(batches().size(), 1);
    const QStringList texts = saves();
    ASSERT_EQ(texts.size(), 2) << texts.join("\n").toStdString();
    EXPECT_TRUE(texts[0].startsWith("update T_L_GOODS_JC set CREATEDATE")) << "a missing date is stamped";
    // Only the changed column is in the update; the rule's name and amount are left alone.
    EXPECT_EQ(texts[1], "update T_L_GOODS_JC_DETAIL set NUMBER = '12' where ID = 'R1'");
}

// A refused detail row undoes the whole save: the record, its details and (count goods)
// its shops are one transaction, and the editor keeps every change, so a second save
// sends the same rows again. The reason goes to ErrorLog.txt (count goods in the tab form,
// packages in the bracketed form).
TEST_F(CountGoodsEditTest, FailedSaveSendsNothingApartAndTheSameRowsAgain)
{
    // refused serves twice: as the pattern the database rejects and as the filter that finds the
    // same statement in what was sent.
    struct Case
    {
        const char *why;
        bool package;
        const char *refused;
        const char *logMark;
    };
    const Case cases[] = {
        {"a count good whose new rule is refused", false, "Insert into T_L_GOODS_JC_DETAIL", "\t"},
        {"a package whose new line is refused", true, "Insert into T_L_GOODS_JC_TC_DETAIL", "["},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        boxes.clear();
        // The detail insert stands inside the transaction's single text, so the pattern refuses
        // the whole transaction. The error is used up by the first match, which lets the second OK
        // succeed with the same data.
        session.sql.onPattern(c.refused).error("违反主键约束").times(1);
        TfrmBaseEdit *form = nullptr;
        if (c.package) {
            auto *tc = open<TfrmF_T_L_GOODS_JC_TC>("T_L_GOODS_JC_TC", "P1");
            // G2 is not yet in the package, so the click adds a second line.
            tc->edtT_L_GOODS_JC->setChoice("理发", "G2");
            tc->btnAdd->click();
            set(tc->pData->qry, "PRICE", 88.0);
            form = tc;
        } else {
            auto *jc = open<TfrmF_T_L_GOODS_JC>("T_L_GOODS_JC", "G1");
            jc->btnAddRule->click();
            set(jc->pData1->qry, "NAME", "五次");
            set(jc->pData1->qry, "NUMBER", 5);
            form = jc;
        }
        session.sql.clearTexts();
        // An entry left by the case before could satisfy the check of the log's form.
        QFile::remove(session.dir.path() + "/ErrorLog.txt");
        form->btnOK->click();
        EXPECT_EQ(boxes.last().text, "数据保存失败，请联系管理员");
        EXPECT_EQ(boxes.last().kind, MessageKind::Error);
        EXPECT_NE(form->result(), mrOk);
        ASSERT_EQ(batches().size(), 1) << "nothing is sent apart from the transaction";
        // IDs are masked here and in the second save, so the comparison covers the rows and their
        // values but not the new IDs themselves.
        const QStringList first = saves();
        // This start also fits T_L_GOODS_JC_TC, so one check serves both editors.
        EXPECT_TRUE(first[0].startsWith("update T_L_GOODS_JC")) << s(first[0]);
        EXPECT_FALSE(first.filter(c.refused).isEmpty());
        QFile log(session.dir.path() + "/ErrorLog.txt");
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(log.readAll().contains(c.logMark));

        session.sql.clearTexts();
        boxes.clear();
        form->btnOK->click();
        EXPECT_EQ(boxes.last().text, "恭喜，数据保存成功");
        EXPECT_EQ(saves(), first) << "the same rows again";
        EXPECT_EQ(form->result(), mrOk);
    }
}

TEST_F(CountGoodsEditTest, PackageAddsEachGoodOnceAndSavesItsLines)
{
    auto *form = open<TfrmF_T_L_GOODS_JC_TC>("T_L_GOODS_JC_TC", "P1");
    EXPECT_EQ(form->pData1->qry->recordCount(), 1);
    form->btnAdd->click();
    EXPECT_EQ(boxes.last().text, "请选择商品！");
    form->edtT_L_GOODS_JC->setChoice("洗车", "g1");
    form->btnAdd->click();
    EXPECT_EQ(boxes.last().text, "商品已存在！") << "the same good, letter case aside";
    form->edtT_L_GOODS_JC->setChoice("理发", "G2");
    form->edtTIMES->setValue(4);
    form->btnAdd->click();
    EXPECT_EQ(form->edtT_L_GOODS_JC->text(), "") << "the goods box empties";
    EXPECT_EQ(form->edtTIMES->value(), 1);
    // The two refused clicks added nothing: the loaded line and G2 make two.
    ASSERT_EQ(form->pData1->qry->recordCount(), 2);
    boxes.clear();
    form->btnOK->click();

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "恭喜，数据保存成功");
    ASSERT_EQ(batches().size(), 1);
    const QStringList texts = saves();
    // The loaded line L1 is unchanged and is not sent, which leaves the package's update and the
    // insert for G2.
    ASSERT_EQ(texts.size(), 2) << texts.join("\n").toStdString();
    EXPECT_TRUE(texts[0].startsWith("update T_L_GOODS_JC_TC set")) << texts[0].toStdString();
    EXPECT_TRUE(texts[1].startsWith("Insert into T_L_GOODS_JC_TC_DETAIL(")) << texts[1].toStdString();
    EXPECT_TRUE(texts[1].contains("'P1'") && texts[1].contains("'G2'") && texts[1].contains("4"));
}

TEST_F(CountGoodsEditTest, PackageGridFollowsItsDictionaryAndKeepsItsStyles)
{
    DictionaryFixture::setDictionaryNames(AppInfo);
    ScriptPackageLineDictionary(session.sql);
    FormRecorder styleDialog {{"TfrmF_SetStyle"}};
    QString styledModule;
    // ModName is read while the dialog is open, since Params is shared and may hold something else
    // once it has closed.
    styleDialog.whileOpen("TfrmF_SetStyle", [&] { styledModule = Params->GetString("ModName"); });
    auto *form = open<TfrmF_T_L_GOODS_JC_TC>("T_L_GOODS_JC_TC", "P1");
    controls::GridView *grid = form->grdDetail;
    QStringList shown;
    // Columns are counted by their place in the grid but the table's model is addressed by visible
    // place, so hidden columns are skipped and the index is translated.
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->isColumnVisible(c))
            shown << grid->column(c).caption + "="
                    + grid->table()->model()->index(0, grid->visibleIndex(c)).data().toString();
    EXPECT_EQ(shown, QStringList({"计次商品=洗车", "次数=10"})) << "the good shows by its name";

    const QString styleSql = DictionaryFixture::StyleSQL("T_L_GOODS_JC_TC_DETAIL");
    // Reads made while the editor opened must not count, so the single style query below is the
    // one that follows the dialog.
    session.sql.clearTexts();
    QTest::keyClick(grid->table(), Qt::Key_F6);
    EXPECT_EQ(styledModule, "T_L_GOODS_JC_TC_DETAIL");
    EXPECT_EQ(session.sql.plainTexts().count(styleSql), 1) << "confirmed styles are read again";

    session.sql.clearTexts();
    QTest::keyClick(grid->table(), Qt::Key_F5);
    const QStringList saved = session.sql.plainTexts().filter("T_L_STYLE");
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_TRUE(saved.first().contains("'T_L_GOODS_JC_TC_DETAIL','TIMES'")) << saved.first().toStdString();
    EXPECT_EQ(boxes.count(), 0);
}

TEST(CountGoodsRulesTest, DetailRefusalsInRowOrder)
{
    MemDataSet rules;
    rules.setFields({{"NAME", FieldType::WideString, 20}, {"NUMBER", FieldType::Integer}});
    rules.open();
    rules.appendLoaded({"十次", 10});
    EXPECT_EQ(CountRuleRefusal(rules), "");
    // This row fails both checks and the next fails only the count, so the name message shows that
    // rows are taken in order and that the name is checked before the count.
    rules.appendLoaded({"", 0});
    rules.appendLoaded({"零次", 0});
    EXPECT_EQ(CountRuleRefusal(rules), "计次规则名称不能为空！") << "the first failing row decides";

    MemDataSet lines;
    lines.setFields({{"T_L_GOODS_JC_ID", FieldType::String, 36}, {"TIMES", FieldType::Integer}});
    lines.open();
    lines.appendLoaded({"G1", 3});
    EXPECT_EQ(PackageLineRefusal(lines), "");
    lines.appendLoaded({"G2", 0});
    EXPECT_EQ(PackageLineRefusal(lines), "冲入次数不能为0！");
    lines.appendLoaded({Value::null(), 1});
    // The line of G2 above already fails and would decide first, so the missing good is tested in
    // a set of its own with a count that passes.
    MemDataSet first;
    first.setFields(lines.fields());
    first.open();
    first.appendLoaded({Value::null(), 1});
    EXPECT_EQ(PackageLineRefusal(first), "明细商品不能为空！");
}
