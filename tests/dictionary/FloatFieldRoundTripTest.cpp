// Small and large amounts in a float field through the edit form the dictionary builds:
// the statement's literal is a plain decimal SQL Server converts, the row read back holds
// the same double, and the box, the grid cell and the .txt export show the same digits.
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "dictionary/GridViewExport.h"
#include "foundation/ClientGetServerMethord.h"
#include "foundation/ExportWriters.h"
#include "tests/dictionary/BaseEditTestBase.h"
#include "tests/support/AppServerPeer.h"
#include "tests/support/PythonReader.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QRegularExpression>

using platform::FieldType;
using platform::Value;

namespace {

struct Amount
{
    const char *why;
    double value;
    const char *text; // the literal, the box, the grid cell and the .txt cell
};

const Amount kAmounts[] = {
    {"a ten-thousandth", 0.0001, "0.0001"},
    {"its negative", -0.0001, "-0.0001"},
    {"half a thousandth", 0.0005, "0.0005"},
    {"a negative below a thousandth", -0.0009, "-0.0009"},
    {"two significant digits", 0.00012, "0.00012"},
    {"a thousandth", 0.001, "0.001"},
    {"a plain fraction", 12.5, "12.5"},
    {"a sum's binary tail", 0.1 + 0.2, "0.30000000000000004"},
    {"more than 15 significant digits", 873997263006411.75, "873997263006411.8"},
    {"the money maximum", 922337203685477.5807, "922337203685477.6"},
    {"the money minimum", -922337203685477.5808, "-922337203685477.6"},
    {"1e-5 in a float field", 1e-5, "0.00001"},
};

// T_L_AREA of the edit-form fixture with its PRICE (a float) laid out as a box.
class FloatFieldRoundTripTest : public BaseEditTestBase
{
protected:
    void SetUp() override
    {
        BaseEditTestBase::SetUp();
        module(QStringLiteral("T_L_AREA"),
            {{"ID", "编号", "STR(36)", "X"}, {"CODE", "区域编码", "STR(20)", "", "", "", 1},
                {"NAME", "区域名称", "STR(50)"}, {"REMARK", "备注", "STR(200)"}, {"QTY", "数量", "INT"},
                {"PRICE", "价格", "FLOAT"}, {"OPENDATE", "开业日期", "DT"}, {"ADDR", "地址", "STR(50)"},
                {"TEL", "电话", "STR(20)"}, {"MOBILE", "手机", "STR(20)"},
                {"T_L_GOODSTYPE_ID", "类别", "STR(36)", "", "", "T_L_GOODSTYPE"}, {"CREATEDATE", "建档日期", "DT"},
                {"CREATEUSER", "建档人", "STR(20)"}},
            {{"CODE", "区域编码", "DBEDIT", 1, 1}, {"NAME", "区域名称", "DBEDIT", 2, 1},
                {"PRICE", "价格", "DBEDIT", 1, 2}},
            areaFields(), {areaRow()});
        sql.clearTexts();
    }

    // Row A1 saved with PRICE = value: the literal its update statement carries.
    QString saved(double value)
    {
        sql.clearTexts();
        TfrmBaseEdit *form = open(QStringLiteral("T_L_AREA"), QStringLiteral("A1"));
        if (!form)
            return QString();
        set(form, "PRICE", value);
        form->mnuSaveNewClick();
        delete form;
        static const QRegularExpression price(QStringLiteral("PRICE = '([^']*)'"));
        for (const QString &text : writes()) {
            const QRegularExpressionMatch m = price.match(text);
            if (m.hasMatch())
                return m.captured(1);
        }
        return QStringLiteral("<no update of PRICE>");
    }
    // The database's row after that update: the literal converted as SQL Server converts a
    // text to float, which takes a plain decimal only ("5e-04" is refused for money and
    // decimal columns, so no literal may carry an exponent).
    bool answerReadBack(const QString &literal)
    {
        static const QRegularExpression plain(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
        if (!plain.match(literal).hasMatch())
            return false;
        QList<Value> row = areaRow();
        row[5] = literal.toDouble();
        sql.on(QStringLiteral("select * from T_L_AREA where ID='A1'")).rows(areaFields(), {row});
        return true;
    }

    // Saves every amount and reads its row back through the form; the texts the form, a
    // grid of the rows read back and its .txt export show.
    void roundTrip(const char *route)
    {
        platform::MemDataSet readBack;
        readBack.setFields({{QStringLiteral("PRICE"), FieldType::Float}});
        QStringList boxTexts;
        for (const Amount &a : kAmounts) {
            SCOPED_TRACE(std::string(route) + ", " + a.why);
            const QString literal = saved(a.value);
            EXPECT_EQ(literal.toStdString(), a.text);
            ASSERT_TRUE(answerReadBack(literal)) << literal.toStdString();
            TfrmBaseEdit *form = open(QStringLiteral("T_L_AREA"), QStringLiteral("A1"));
            ASSERT_TRUE(form);
            const Value back = value(form, "PRICE");
            EXPECT_EQ(back.toDouble(), a.value);
            auto *box = form->findChild<QLineEdit *>(QStringLiteral("edtPRICE"));
            EXPECT_TRUE(box);
            boxTexts << (box ? box->text() : QString());
            readBack.appendLoaded({back});
            delete form;
        }
        readBack.open();
        controls::GridView grid;
        grid.setDataSet(&readBack);
        controls::GridColumn column;
        column.fieldName = QStringLiteral("PRICE");
        column.caption = QStringLiteral("价格");
        column.editor = controls::EditorKind::Number; // as a list form sets up a float field
        grid.addColumn(column);
        const QString file = home.filePath(QStringLiteral("prices.txt"));
        const ExportOutcome written = WriteGridText(GridViewExport(&grid).shownRows(), file);
        ASSERT_TRUE(written.ok) << written.error.toStdString();
        QString error;
        const QJsonArray txtRows = RunPythonJson(GridFileDumpScript(), {file, QStringLiteral("txt")}, &error)
                                       .object()[QStringLiteral("rows")]
                                       .toArray();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_EQ(txtRows.size(), qsizetype(std::size(kAmounts)) + 1); // the caption row first
        for (int i = 0; i < int(std::size(kAmounts)); ++i) {
            const Amount &a = kAmounts[i];
            SCOPED_TRACE(std::string(route) + ", " + a.why);
            EXPECT_EQ(boxTexts[i].toStdString(), a.text);
            EXPECT_EQ(grid.model()->data(grid.model()->index(i, 0)).toString().toStdString(), a.text);
            EXPECT_EQ(txtRows[i + 1].toArray().at(0).toString().toStdString(), std::string("s:") + a.text);
        }
    }
};

TEST_F(FloatFieldRoundTripTest, AmountsAreWrittenAndShownAsDecimalsOnBothRoutes)
{
    roundTrip("direct");

    AppServerPeer peer;
    peer.answerFrom(sql);
    SQLConn->close();
    SQLConn->setDriverName("DataSnap");
    SQLConn->params().setValue("HostName", peer.host());
    SQLConn->params().setValue("Port", QString::number(peer.port()));
    SQLConn->params().setValue("Database", "ACC01");
    SQLConn->params().setValue("ConnectTimeout", "2000");
    SQLConn->setTag(0);
    QString error;
    ASSERT_TRUE(SQLConn->open(&error)) << error.toStdString();
    roundTrip("application server");
    SQLConn->close();
    delete ServerProxy;
    ServerProxy = nullptr;
}

} // namespace
