#pragma once

#include "reports/ParvelReportStyle.h"
#include "reports/ReportTemplateFile.h"

#include "platform/MemDataSet.h"

#include <QBuffer>
#include <QStringList>

// The master/detail report the layout benchmark prints: title, page head with the page count,
// column heads, five fields per row, table sum, summary and page foot on A4 at 96 dots per
// inch, 40 rows a table. The page tests paint the same report.
namespace LayoutBenchReport {

inline void addLine(ReportTemplate &t, const QString &band, const QStringList &specs)
{
    TemplateLine &line = t.Lines.emplace_back();
    line.Fields.BandProPerty = band;
    line.Fields.BandPrintProPerty = QStringLiteral("Band");
    const int width = (t.PageWidth - t.MarginPixels.Left - t.MarginPixels.Right) / int(specs.size());
    for (const QString &spec : specs) {
        TemplateCell &cell = line.Cells.emplace_back();
        ReportCellFields &f = cell.Fields;
        f.CellIndex = int(line.Cells.size() - 1);
        f.CellLeft = t.MarginPixels.Left + width * f.CellIndex;
        f.CellWidth = width;
        f.MinCellHeight = 22;
        if (spec.size() > 2 && spec[1] == u':') {
            f.CellPrintProperty = spec[0].unicode();
            f.CellPrintContain = spec.mid(2);
            f.CellText = u'[' + spec.mid(2) + u']';
        } else {
            f.CellText = spec;
        }
    }
}

inline ReportTemplate a4Template()
{
    ReportTemplate t;
    t.PageWidth = 794;
    t.PageHeight = 1123;
    t.MarginPixels = {40, 40, 40, 40};
    t.MarginMillimetres = {10, 10, 10, 10};
    t.IsNewTable = true;
    t.DataLine = 40;
    t.TablePerPage = 1;
    return t;
}

inline ReportTemplate billTemplate()
{
    ReportTemplate t = a4Template();
    addLine(t, QStringLiteral("标题"), {QStringLiteral("M:SHOP"), QStringLiteral("M:BILLNO")});
    addLine(t, QStringLiteral("页首"), {QStringLiteral("`:PAGECOUNT"), QStringLiteral("`:DATE")});
    addLine(t, QStringLiteral("表首"),
        {QStringLiteral("序号"), QStringLiteral("商品名称"), QStringLiteral("数量"), QStringLiteral("单价"),
            QStringLiteral("金额")});
    addLine(t, QStringLiteral("内容"),
        {QStringLiteral("D:NO"), QStringLiteral("D:GOODS"), QStringLiteral("D:QTY"), QStringLiteral("D:PRICE"),
            QStringLiteral("D:AMT")});
    addLine(t, QStringLiteral("表尾"), {QStringLiteral("本页合计"), QStringLiteral("&:求和(D.AMT)")});
    addLine(t, QStringLiteral("总结"), {QStringLiteral("总计"), QStringLiteral("&:求和(D.AMT)")});
    addLine(t, QStringLiteral("页尾"), {QStringLiteral("`:PAGENUM")});
    return t;
}

// The shop and bill number, and rows of number, goods, quantity, price and amount.
struct Data
{
    platform::MemDataSet master;
    platform::MemDataSet detail;
    explicit Data(int rows)
    {
        using platform::FieldType;
        master.setFields({{"SHOP", FieldType::String, 20}, {"BILLNO", FieldType::String, 20}});
        master.appendLoaded({QStringLiteral("东门店"), QStringLiteral("XS202405010001")});
        master.open();
        detail.setFields({{"NO", FieldType::Integer, 0}, {"GOODS", FieldType::String, 40}, {"QTY", FieldType::Float, 0},
            {"PRICE", FieldType::Currency, 0}, {"AMT", FieldType::Currency, 0}});
        for (int i = 1; i <= rows; ++i) {
            const double price = 3.5 + i % 17;
            detail.appendLoaded(
                {i, QStringLiteral("商品%1 规格%2").arg(i).arg(i % 7), double(i % 5 + 1), price, price * (i % 5 + 1)});
        }
        detail.open();
    }
};

// Loads a template into the report and binds the data as M and D; false when it was refused.
inline bool load(TParvelReportStyle &report, const ReportTemplate &t, Data &data)
{
    QByteArray bytes;
    if (!WriteReportTemplate(t, &bytes))
        return false;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    if (!report.LoadFromStream(buffer))
        return false;
    report.setMasterSource(&data.master);
    report.setDataSource(&data.detail);
    report.SetDataset(QStringLiteral("M"), &data.master);
    report.SetDataset(QStringLiteral("D"), &data.detail);
    return true;
}

} // namespace LayoutBenchReport
