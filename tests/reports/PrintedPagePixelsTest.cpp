#include "reports/ParvelReportStyle.h"
#include "reports/ReportCell.h"
#include "reports/ReportPage.h"
#include "reports/TextMeasurer.h"
#include "tests/reports/LayoutBenchReport.h"
#include "tests/support/FakeReportPrinter.h"

#include "platform/Fonts.h"

#include <QCryptographicHash>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using namespace LayoutBenchReport;

// The pages of a report as they are printed (Qt's own text measuring and drawing), each
// painted into an A4 image at 96 dots per inch; the fingerprint of all their pixels.
struct Printed
{
    qsizetype pages = 0;
    QByteArray fingerprint;
};

Printed printedPages(const ReportTemplate &t, Data &data)
{
    platform::InstallFontTable();
    FakeReportPrinter printer(false);
    TParvelReportStyle report(&printer);
    EXPECT_TRUE(load(report, t, data));
    // Printed twice: the second layout's pages are made in the room the first one's held.
    Printed printed[2];
    for (Printed &p : printed) {
        QString error;
        EXPECT_TRUE(report.PreparePrint(false, &error)) << error.toStdString();
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (const auto &page : report.Pages()) {
            QImage image(t.PageWidth, t.PageHeight, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            page->paint(painter);
            painter.end();
            hash.addData(QByteArrayView(image.constBits(), image.sizeInBytes()));
        }
        p = {qsizetype(report.Pages().size()), hash.result().toHex()};
    }
    EXPECT_EQ(printed[1].pages, printed[0].pages) << "printed again";
    EXPECT_EQ(printed[1].fingerprint, printed[0].fingerprint) << "printed again";
    return printed[0];
}

// The pages were recorded with this machine's fonts; other fonts draw other pixels.
QByteArray fontFingerprint()
{
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(FontFromLogFont(DefaultCellFont()));
    painter.drawText(QRect(0, 0, 200, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("商品名称 Ab12.50"));
    painter.end();
    return QCryptographicHash::hash(QByteArrayView(image.constBits(), image.sizeInBytes()), QCryptographicHash::Sha1)
        .toHex();
}

// The layout benchmark's report with a fixed date in place of today's.
ReportTemplate benchReport()
{
    ReportTemplate t = billTemplate();
    ReportCellFields &date = t.Lines[1].Cells[1].Fields;
    date.CellPrintProperty = CellBinding::None;
    date.CellText = QStringLiteral("2024/05/01 ");
    return t;
}

// A goods name wrapped over lines, a row number merged over the row's two lines, the amount
// in the money grid under its unit heads, and a bar code (a refused one on every seventh row).
ReportTemplate mixedReport()
{
    ReportTemplate t = a4Template();
    t.DataLine = 12;
    addLine(t, QStringLiteral("标题"), {QStringLiteral("M:SHOP"), QStringLiteral("M:BILLNO")});
    addLine(t, QStringLiteral("表首"),
        {QStringLiteral("序号"), QStringLiteral("商品名称"), QStringLiteral("金额"), QStringLiteral("条码")});
    t.Lines[1].Cells[2].Fields.CellType = IsMoneyTitle;
    addLine(t, QStringLiteral("内容"),
        {QStringLiteral("D:NO"), QStringLiteral("D:GOODS"), QStringLiteral("D:AMT"), QStringLiteral("D:CODE")});
    t.Lines[2].Cells[2].Fields.CellType = IsMoney;
    t.Lines[2].Cells[3].Fields.CellType = IsBarCode;
    t.Lines[2].Cells[3].Fields.MinCellHeight = 40;
    addLine(t, QStringLiteral("内容"), {QString(), QStringLiteral("D:PRICE"), QStringLiteral("D:QTY"), QString()});
    t.Lines[2].Cells[0].Owned = {{3, 0}};
    t.Lines[3].Cells[0].Owner = {2, 0};
    t.Lines[3].Cells[1].Fields.HorzAlign = 2;
    t.Lines[3].Cells[2].Fields.BkColor = 0xE0E0E0;
    addLine(t, QStringLiteral("表尾"), {QStringLiteral("本页合计"), QStringLiteral("&:求和(D.AMT)")});
    return t;
}

void fillMixed(Data &data, int rows)
{
    using platform::FieldType;
    platform::MemDataSet &d = data.detail;
    d.close();
    d.clear();
    d.setFields({{"NO", FieldType::Integer, 0}, {"GOODS", FieldType::String, 80}, {"PRICE", FieldType::Currency, 0},
        {"QTY", FieldType::Float, 0}, {"AMT", FieldType::Currency, 0}, {"CODE", FieldType::String, 20}});
    for (int i = 1; i <= rows; ++i) {
        const double price = 12.5 + i % 9;
        const QString goods = i % 3 == 0
            ? QStringLiteral("进口特级有机高山乌龙茶叶礼盒装 %1 克，附赠紫砂茶具一套").arg(i * 50)
            : QStringLiteral("商品%1").arg(i);
        const QString code
            = i % 7 == 0 ? QStringLiteral("69#%1").arg(i) : QStringLiteral("6901%1").arg(i, 4, 10, QLatin1Char('0'));
        d.appendLoaded({i, goods, price, double(i % 4 + 1), price * (i % 4 + 1), code});
    }
    d.open();
}

// Faster filling and painting must leave every printed page as it was, pixel for pixel.
TEST(PrintedPagePixelsTest, PagesPaintAsRecorded)
{
    if (fontFingerprint() != "58403c1b2ace618fe90d1db77654dd54ece691c5")
        GTEST_SKIP() << "the pages were recorded with other fonts: " << fontFingerprint().toStdString();
    struct Case
    {
        const char *why;
        std::function<ReportTemplate()> report;
        std::function<void(Data &)> fill;
        qsizetype pages;
        const char *fingerprint;
    };
    const Case cases[] = {
        {"the layout benchmark's report", benchReport, [](Data &) {}, 25, "d9fbb910270498bfdd453f7ced1a119ddbd3c9ea"},
        {"wrapped, merged, money and bar-code cells", mixedReport, [](Data &d) { fillMixed(d, 40); }, 4,
            "a8c38ae59dec10603b0d7a8729e1997bdc6d93d5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        Data data(1000);
        c.fill(data);
        // Printed with the text breaks kept from earlier reports, and again with every text
        // laid out afresh, as on the first printing of new rows.
        for (const bool forgetBreaks : {false, true}) {
            SCOPED_TRACE(forgetBreaks ? "breaks laid out afresh" : "breaks kept");
            if (forgetBreaks)
                ForgetReportTextBreaks();
            const Printed printed = printedPages(c.report(), data);
            EXPECT_EQ(printed.pages, c.pages);
            EXPECT_EQ(printed.fingerprint.toStdString(), c.fingerprint);
        }
    }
}

} // namespace
