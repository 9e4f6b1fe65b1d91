/*
 * Keeps a report template together with the data sets and variables used to fill it. Bytes from a
 * file or a stream both go through loadBytes, which reads them into a separate ReportTemplate and
 * passes that to loadTemplate only on success, so a failed load leaves the current lines alone.
 * loadTemplate then replaces the lines, paper and margins and hands the paper to the printer. The
 * template lines are owned through bare pointers and deleted on reload, reset and destruction, so
 * pointers taken from them earlier end there. Data sets are only referred to.
 */
#include "reports/ParvelReportStyle.h"

#include "reports/ParvelReport.h"
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"
#include "reports/ReportTemplateFile.h"
#include "reports/ReportTemplateLines.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

namespace {

// Nothing the designer makes comes near this; a larger file is not a template.
constexpr qint64 MaxTemplateBytes = qint64(1) << 30;

QString loadErrorText()
{
    return QStringLiteral("从数据库中读取文件时错误!");
}

} // namespace

TParvelReportStyle::TParvelReportStyle(ReportPrinter *printer)
    : m_printer(printer ? printer : &SystemReportPrinter())
{ }

TParvelReportStyle::~TParvelReportStyle()
{
    freeLines();
}

void TParvelReportStyle::freeLines()
{
    qDeleteAll(m_lineList);
    m_lineList.clear();
}

void TParvelReportStyle::setReportFile(const QString &name)
{
    m_fileName = name;
    // A missing file is passed over without a warning, though its name is still recorded; loadfile
    // would show the error.
    if (!name.isEmpty() && QFileInfo::exists(name))
        loadfile(name);
}

bool TParvelReportStyle::loadfile(const QString &name)
{
    m_fileName = name;
    if (name.isEmpty())
        return false;
    QFile file(name);
    // The size is checked before readAll, so an oversized file is never brought into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxTemplateBytes) {
        ReportWarning(QStringLiteral("提示"), loadErrorText());
        return false;
    }
    return loadBytes(file.readAll());
}

bool TParvelReportStyle::LoadFromStream(QIODevice &TargetFile)
{
    // Reading starts at the beginning wherever the stream stood. A sequential device cannot seek
    // and is refused here.
    if (!TargetFile.seek(0) || TargetFile.size() > MaxTemplateBytes) {
        ReportWarning(QStringLiteral("提示"), loadErrorText());
        return false;
    }
    return loadBytes(TargetFile.readAll());
}

bool TParvelReportStyle::loadBytes(const QByteArray &bytes)
{
    ReportTemplate t;
    TemplateReadError error;
    // A template cut off before its last cell is refused whole: a half-read template would
    // print a report that is silently missing rows.
    if (!ReadReportTemplate(bytes, &t, &error, TemplateReadScope::Rows)) {
        // Only damage is logged, with its byte position; the user sees the same message for every
        // kind of failure.
        if (error.kind == TemplateReadError::Damaged)
            qWarning("report template refused at byte %lld: %s", error.offset, qPrintable(error.detail));
        ReportWarning(QStringLiteral("提示"), loadErrorText());
        return false;
    }
    loadTemplate(t);
    return true;
}

void TParvelReportStyle::loadTemplate(const ReportTemplate &t)
{
    m_singleColor = t.SingleColor;
    m_doubleColor = t.DoubleColor;
    freeLines();
    // Saved before the paper is overwritten: a template that states no orientation keeps the one
    // set so far.
    const int orientation = m_paper.Orientation;
    m_paper = t.Paper;
    if (!t.HasOrientation)
        m_paper.Orientation = orientation;
    m_paperLoaded = true;
    // The template's paper becomes the printer's setting, as the print that follows expects.
    if (m_printer->isInstalled())
        m_printer->setPaper(m_paper);
    m_pageWidth = t.PageWidth;
    m_pageHeight = t.PageHeight;
    LastPageWidth = t.PageWidth;
    LastPageHeight = t.PageHeight;
    m_marginPx = t.MarginPixels;
    m_marginMm = t.MarginMillimetres;
    m_newTable = t.IsNewTable;
    m_dataLine = t.DataLine;
    m_tablePerPage = t.TablePerPage;

    m_lineList = MakeTemplateLines(t.Lines, nullptr);
    LayoutReportLines(m_lineList, m_marginPx.Top);
    m_headerHeight = 0;
    for (const TReportLine *line : std::as_const(m_lineList)) {
        // One detail cell is enough to leave a line out. Lines of 40, 30 and 25 with a detail cell
        // in the last give a header height of 70; a line without cells counts as header.
        const bool holdsDetail = std::any_of(line->Cells().cbegin(), line->Cells().cend(),
            [](const TReportCell *c) { return c->CellPrintProperty() == CellBinding::Detail; });
        if (!holdsDetail)
            m_headerHeight += line->LineHeight();
    }
}

void TParvelReportStyle::SetDataset(const QString &strDatasetName, platform::MemDataSet *pDataSet)
{
    const QString name = strDatasetName.toUpper();
    // The earlier entry is removed first, so a name occurs once and the newest registration stands
    // last.
    m_dList.erase(std::remove_if(m_dList.begin(), m_dList.end(),
                      [&name](const TDatasetItem &item) { return item.strName == name; }),
        m_dList.end());
    m_dList.append({pDataSet, name});
}

void TParvelReportStyle::SetVarValue(const QString &strVarName, const QString &strVarValue)
{
    // Trimming serves this test only: a name with spaces around it is stored with them and has to
    // be asked for the same way.
    if (strVarName.trimmed().isEmpty())
        return;
    const QString name = strVarName.toUpper();
    bool found = false;
    for (TVarTableItem &item : m_varList) {
        if (item.strVarName == name) {
            item.strVarValue = strVarValue;
            found = true;
        }
    }
    if (!found)
        m_varList.append({name, strVarValue});
}

QString TParvelReportStyle::GetSystemVarText(const QString &name) const
{
    const QString key = name.toUpper();
    QString text;
    if (key == u"GROUPTABLENUM/GROUPTABLECOUNT")
        text = QStringLiteral("%1/%2").arg(m_groupTableNum).arg(m_groupTableCount);
    else if (key == u"TABLENUM/TABLECOUNT")
        text = QStringLiteral("%1/%2").arg(m_tableNum).arg(m_tableCount);
    else if (key == u"PAGECOUNT")
        text = QStringLiteral("第%1页 , 共 %2页").arg(m_pageNum + 1).arg(m_pageCount);
    else if (key == u"PAGENUM")
        text = QStringLiteral("页次：%1").arg(m_pageNum + 1);
    else if (key == u"DATE")
        text = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd "));
    else if (key == u"TIME")
        text = QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss"));
    else if (key == u"DATETIME")
        text = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    else if (key == u"ROWCOUNT")
        text = QString::number(m_rowCount);
    for (const TVarTableItem &item : m_varList) {
        if (item.strVarName == key)
            return item.strVarValue;
    }
    return text;
}

void TParvelReportStyle::Resetself()
{
    m_dList.clear();
    m_varList.clear();
    freeLines();
    m_pages.clear();
}

void TParvelReportStyle::DeleteLine(int I)
{
    if (I < 0 || I >= m_lineList.size())
        return;
    TReportLine *line = m_lineList.takeAt(I);
    for (TReportCell *cell : std::as_const(line->Cells())) {
        if (TReportCell *owner = cell->OwnerCell())
            owner->RemoveOwnedCell(cell);
        cell->RemoveAllOwnedCell();
    }
    delete line;
}

void TParvelReportStyle::DeleteCell(TReportCell *Cell)
{
    if (!Cell || !m_lineList.contains(Cell->OwnerLine()))
        return;
    // The design surface's own deletion, on a surface of no rows of its own: the cell
    // leaves its row here, and the surface's clean-up of empty rows finds none to remove.
    TParvelReport surface(nullptr, m_printer);
    surface.AddSelectedCell(Cell);
    surface.DeleteCell();
}

QList<QList<QStringList>> TParvelReportStyle::DumpPages() const
{
    QList<QList<QStringList>> out;
    out.reserve(qsizetype(m_pages.size()));
    for (const auto &page : m_pages)
        out << page->dump();
    return out;
}

QString TParvelReportStyle::StripSourcePrefix(const QString &name)
{
    if (name.startsWith(QLatin1String("D.")) || name.startsWith(QLatin1String("M.")))
        return name.mid(2);
    return QString();
}
