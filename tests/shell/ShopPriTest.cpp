/*
 * Checks the dialog that grants an employee further shops: what it reads on opening, which rows it
 * ticks and what OK sends. Opening runs two selects, one for the shops on offer and one for the
 * grants already given, and the second decides the ticks. OK replaces all grants with the ticked
 * rows in a single transaction, so it must not run on ticks that come from a failed read. The SQL
 * texts are compared word for word, with an employee ID that contains a quote.
 */
#include "shell/F_SHOPPRI.h"

#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "foundation/AppVar.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QPointer>
#include <QPushButton>

#include <functional>

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MessageKind;
using platform::Value;

namespace {

// Offers every shop but the employee's own. The ID E'1 has its quote doubled, as it must inside an
// SQL literal.
const QString ShopSelect
    = QStringLiteral("select * from T_L_SHOP WHERE ID NOT IN(SELECT T_L_SHOP_ID FROM T_L_EMPLOY WHERE ID='E''1')");
const QString GrantSelect = QStringLiteral("select * from T_L_SHOP_PRI where T_L_EMPLOY_ID='E''1'");
// The delete and the inserts of the ticked shops as one text in one transaction.
QString batch(std::initializer_list<const char *> shops)
{
    // An empty list gives the delete alone between BEGIN TRAN and COMMIT; {"S03", "S04"} adds two
    // inserts in that order. XACT_ABORT makes SQL Server roll everything back on a run-time error,
    // so the old grants survive a failed insert.
    QString text = QStringLiteral("SET XACT_ABORT ON; BEGIN TRAN; delete from T_L_SHOP_PRI where T_L_EMPLOY_ID='E''1'");
    for (const char *shop : shops)
        text += QStringLiteral("; insert into T_L_SHOP_PRI(T_L_SHOP_ID, T_L_EMPLOY_ID) values ('%1','E''1')")
                    .arg(QLatin1String(shop));
    return text + QStringLiteral("; COMMIT");
}

// Opens the dialog in SetUp already, after the ID and both answers are in place, because the
// dialog reads them as it opens.
class ShopPriTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlobalObjects();
        ASSERT_TRUE(SqlDouble::connect(SQLConn));
        // A quote in the employee's ID must reach the server as data.
        Params->Insert(QStringLiteral("SelID"), QStringLiteral("E'1"));
        sql.on(ShopSelect)
            .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString}},
                {{"S02", "02", "东门店"}, {"S03", "03", "西门店"}, {"S04", "04", "南门店"}});
        // Only S03 is granted, the second of the three shops, so the ticks start as 0, 1, 0.
        sql.on(GrantSelect)
            .rows({{"T_L_SHOP_ID", FieldType::String}, {"T_L_EMPLOY_ID", FieldType::String}}, {{"S03", "E'1"}});
        reopen();
    }
    void TearDown() override { delete form; }

    // A fresh dialog, as the next opening makes it.
    void reopen()
    {
        // The old dialog goes before the boxes are cleared, so what is counted afterwards belongs
        // to the new one, its opening included.
        delete form;
        boxes.clear();
        form = new TfrmF_SHOPPRI;
        form->setReleasedByCaller(true);
        form->show();
    }

    QList<int> ticks() const
    {
        QList<int> out;
        for (int row = 0; row < form->mdShops->recordCount(); ++row)
            out << int(form->mdShops->valueAt(row, form->mdShops->findField("SEL")).toInt());
        return out;
    }
    // Gives an empty string when the last text is a select. After reopen() the two reads come
    // last, so the write of an earlier case cannot be taken for a new one.
    QString lastWrite() const
    {
        const QStringList texts = sql.plainTexts();
        return texts.isEmpty() || texts.last().startsWith(QLatin1String("select")) ? QString() : texts.last();
    }

    TempProgramDir dir;
    SqlDouble sql;
    MessageRecorder boxes;
    QPointer<TfrmF_SHOPPRI> form;
};

} // namespace

TEST_F(ShopPriTest, OffersTheOtherShopsWithTheGrantedOnesTicked)
{
    EXPECT_EQ(sql.plainTexts(), QStringList({ShopSelect, GrantSelect}));
    EXPECT_EQ(ticks(), QList<int>({0, 1, 0}));
    controls::GridModel *m = form->grdData->model();
    // Row 1 is S03; column 0 holds the tick, and the name is in column 2.
    EXPECT_EQ(m->data(m->index(1, 2), Qt::DisplayRole).toString(), QStringLiteral("西门店"));
    EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("选择"));
}

TEST_F(ShopPriTest, SaveReplacesTheGrantsByTheTickedShops)
{
    struct Case
    {
        const char *why;
        std::function<void()> act;
        QString batch;
    };
    // The actions capture the fixture and not the dialog, as reopen() puts a new one into form
    // before each action runs.
    const Case cases[] = {
        {"nothing ticked removes every extra shop", [this] { form->btnUnSel->click(); }, batch({})},
        {"all ticked", [this] { form->btnSelAll->click(); }, batch({"S02", "S03", "S04"})},
        {"one more ticked in the grid",
            [this] {
                // Record numbers count from 0, so 2 is S04. With S03 ticked from the start, the
                // batch holds both.
                form->mdShops->setRecNo(2);
                form->mdShops->edit();
                form->mdShops->setValue("SEL", Value(1));
            },
            batch({"S03", "S04"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // OK ended the dialog before, so each case needs a new one. The double stores nothing and
        // again reports S03 as the only grant.
        reopen();
        c.act();
        form->btnOK->click();
        EXPECT_EQ(lastWrite(), c.batch);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().kind, MessageKind::Information);
        EXPECT_EQ(boxes.last().text, QStringLiteral("数据保存成功！"));
        EXPECT_EQ(form->result(), mrOk);
    }
}

TEST_F(ShopPriTest, FailedSaveSaysSoAndStaysOpen)
{
    sql.onPattern(QStringLiteral("^SET XACT_ABORT ON; BEGIN TRAN; delete from T_L_SHOP_PRI"))
        .error(QStringLiteral("死锁"));
    // OK without any change still sends the full batch, which is what fails here.
    form->btnOK->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_EQ(boxes.last().text, QStringLiteral("数据读取失败，请联系管理员！"));
    EXPECT_TRUE(form->isVisible());
}

// Ticks shown after a failed read are not the employee's grants: OK must not replace them.
TEST_F(ShopPriTest, OkAfterAFailedReadIsRefusedAndDeletesNothing)
{
    // Lets each of the two reads fail in turn, since either one makes the ticks worthless.
    for (const QString &failing : {ShopSelect, GrantSelect}) {
        SCOPED_TRACE(failing.toStdString());
        // Comes before the good answer of SetUp and serves one read, so only the next opening is
        // hit.
        sql.on(failing).error(QStringLiteral("连接中断")).times(1);
        reopen();
        // Drops the selects of the opening, so any text found later was sent by OK.
        sql.clearTexts();
        form->btnOK->click();
        EXPECT_TRUE(sql.plainTexts().isEmpty()) << sql.plainTexts().join('\n').toStdString();
        // reopen() cleared the recorder before the dialog was made, so this is the only box from
        // the opening and the click together.
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().kind, MessageKind::Error);
        EXPECT_EQ(boxes.last().text, QStringLiteral("数据读取失败，请联系管理员！"));
        EXPECT_TRUE(form->isVisible());
        EXPECT_NE(form->result(), mrOk);
    }
}
