#pragma once

#include "reports/ParvelReportStyle.h"
#include "reports/ReportTemplateFile.h"
#include "tests/support/FakeReportPrinter.h"
#include "tests/support/FakeTextMeasurer.h"

#include "platform/MemDataSet.h"
#include "tests/support/TestText.h"

#include <QBuffer>

#include <ostream>

#include <gtest/gtest.h>

// Templates for the run-time report written as code: lines of equal cells 100 pixels wide,
// each cell a plain text or a binding ("D:AMT", "M:NAME", "`:PAGENUM", "^:PAGENUM",
// "&:求和(D.AMT)").
struct RunTimeCell
{
    RunTimeCell(const QString &spec = {}, TCellType type = IsText, const QString &format = {}, bool capitals = false,
        bool valueOrText = false)
        : spec(spec)
        , type(type)
        , format(format)
        , capitals(capitals)
        , valueOrText(valueOrText)
    { }

    QString spec;
    TCellType type = IsText;
    QString format;
    bool capitals = false;
    bool valueOrText = false;
};

class RunTimeTemplate
{
public:
    RunTimeTemplate()
    {
        t.PageWidth = 600;
        t.PageHeight = 2000;
        t.MarginPixels = {10, 10, 10, 10};
        t.MarginMillimetres = {3, 3, 3, 3};
        t.IsNewTable = false;
        t.DataLine = 10;
        t.TablePerPage = 1;
        t.Paper = {9, 2100, 2970, 1};
    }

    RunTimeTemplate &cells(const QString &band, const QList<RunTimeCell> &cells, const QString &print = "Band")
    {
        TemplateLine &l = t.Lines.emplace_back();
        l.Fields.BandProPerty = band;
        l.Fields.BandPrintProPerty = print;
        for (const RunTimeCell &c : cells) {
            TemplateCell &tc = l.Cells.emplace_back();
            ReportCellFields &f = tc.Fields;
            f.CellWidth = 100;
            // As the designer stores it: one line of the fake measurer, 20 + borders + 2.
            f.MinCellHeight = 24;
            f.CellLeft = 10 + 100 * int(l.Cells.size() - 1);
            f.CellIndex = int(l.Cells.size() - 1);
            f.CellType = c.type;
            f.PrintFormat = c.format;
            f.Capitalization = c.capitals;
            f.ValueOrText = c.valueOrText;
            const qsizetype colon = c.spec.indexOf(u':');
            if (colon == 1 && QStringLiteral("DM`^&").contains(c.spec[0])) {
                f.CellPrintProperty = c.spec[0].unicode();
                f.CellPrintContain = c.spec.mid(2);
                f.CellText = u'[' + c.spec.mid(2) + u']';
            } else {
                f.CellText = c.spec;
            }
        }
        return *this;
    }
    RunTimeTemplate &line(const QString &band, const QStringList &specs, const QString &print = "Band")
    {
        QList<RunTimeCell> cells;
        for (const QString &s : specs)
            cells.append(RunTimeCell(s));
        return this->cells(band, cells, print);
    }

    QByteArray bytes() const
    {
        QByteArray out;
        EXPECT_TRUE(WriteReportTemplate(t, &out));
        return out;
    }
    // Loads the template into a report; false when it was refused.
    bool loadInto(TParvelReportStyle &report) const
    {
        QByteArray data = bytes();
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        return report.LoadFromStream(buffer);
    }

    ReportTemplate t;
};

// A detail set of KEY (text) and AMT (float) rows.
inline void FillKeyAmounts(platform::MemDataSet &ds, const QList<std::pair<QString, double>> &rows)
{
    ds.setFields({{"KEY", platform::FieldType::String, 10}, {"AMT", platform::FieldType::Float, 0}});
    for (const auto &[key, amount] : rows)
        ds.appendLoaded({key, amount});
    ds.open();
}

// Rows AMT = 1, 2, ... n under one key.
inline void FillCounting(platform::MemDataSet &ds, int n)
{
    QList<std::pair<QString, double>> rows;
    for (int i = 1; i <= n; ++i)
        rows.append({QStringLiteral("A"), double(i)});
    FillKeyAmounts(ds, rows);
}

// A run-time report over a detail set with the fake measurer (every line 24 pixels high)
// and a fake printer.
class RunTimeReportTest : public ::testing::Test
{
protected:
    // Loads the template, binds the detail set and lays out; the dump of the pages.
    QList<QList<QStringList>> layOut(const RunTimeTemplate &tpl, bool isBill = false)
    {
        EXPECT_TRUE(tpl.loadInto(report));
        report.setDataSource(&detail);
        report.SetDataset("D", &detail);
        QString error;
        ok = report.PreparePrint(isBill, &error);
        errorText = error;
        return report.DumpPages();
    }

    FakeMeasurerScope measurer {10, 20};
    FakeReportPrinter printer;
    TParvelReportStyle report {&printer};
    platform::MemDataSet detail;
    platform::MemDataSet master;
    bool ok = false;
    QString errorText;
};
