/*
 * Lays the template lines of a report out into pages, filling them from the detail and master data
 * sets. PreparePrint drives it: a ReportLayout is built for each pass, run walks the template once
 * per group, and each walk repeats from the top while detail rows remain. A walk decides for each
 * band whether it is printed, lays out its rows, and closes the page when the next part would not
 * fit. Finished pages take over the store holding their lines. Page, table and row counters live
 * in the report object, so passes and cell texts share them, and every pass must start them
 * afresh.
 */
#include "reports/ReportLayout.h"

#include "reports/ParvelReport.h"
#include "reports/ParvelReportStyle.h"
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"
#include "reports/ReportTemplateLines.h"

#include "platform/MemDataSet.h"

namespace {

const QString FormatErrorText = QStringLiteral("报表格式错误");

bool holdsBinding(const TReportLine *line, char16_t binding)
{
    for (const TReportCell *cell : line->Cells()) {
        if (IsPlaceholder(cell->CellText()) && cell->CellPrintProperty() == binding)
            return true;
    }
    return false;
}

// The field an expression is when it is nothing but one field in balanced brackets
// ("((D.AMT))" gives D.AMT); empty for anything else, a number among them.
QString SoleFieldOf(const QString &expression)
{
    qsizetype open = 0;
    while (open < expression.size() && expression.at(open) == u'(')
        ++open;
    qsizetype close = expression.size();
    while (close > open && expression.at(close - 1) == u')')
        --close;
    if (open != expression.size() - close)
        return QString();
    const QString name = expression.mid(open, close - open).trimmed();
    for (const QChar c : name) {
        if (QStringLiteral("+-*/()").contains(c))
            return QString();
    }
    if (std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.isDigit() || c == u'.'; }))
        return QString();
    return name;
}

} // namespace

// A counting pass normally throws its pages away; keepPages makes it hold on to them so that
// refillTotals can complete them. A pass that does not count keeps them in any case.
ReportLayout::ReportLayout(TParvelReportStyle &report, bool isBill, bool counting, bool keepPages)
    : m_r(report)
    , m_lines(report.m_lineList)
    , m_isBill(isBill)
    , m_counting(counting)
    , m_keepPages(keepPages || !counting)
{ }

ReportLayout::~ReportLayout()
{
    clearPrintLines();
}

// Only the first failure is logged, and the caller gets the fixed message rather than the detail.
// It returns false so that a failing step can be left with "return fail(...)".
bool ReportLayout::fail(const QString &detail)
{
    if (!m_failed)
        qWarning("report layout stopped: %s", qPrintable(detail));
    m_failed = true;
    m_error = FormatErrorText;
    return false;
}

// Meant for one call per object, because the footer heights and the aggregates are added to what
// is already there. A false result with an empty errorText means that the data was missing, not
// that the template was wrong.
bool ReportLayout::run(QString *errorText)
{
    platform::MemDataSet *detail = m_r.m_detail;
    collectAggregates();
    for (const TReportLine *line : m_lines) {
        const QString band = line->BandProPerty();
        // Looks for the band's name as a part of the joined list. The sum is the room layoutBand
        // holds free below the data rows for the bands that close a table.
        if (!band.isEmpty() && QStringLiteral("启下页组尾总结表尾").contains(band))
            m_footerHeights += line->LineHeight();
    }
    if (m_r.allprint) {
        bool moved = true;
        for (const TDatasetItem &item : std::as_const(m_r.m_dList)) {
            if (item.pDataset && item.pDataset->isActive())
                item.pDataset->first();
            else
                moved = false;
        }
        if (!moved && !m_counting)
            ReportWarning(QStringLiteral("提示"), QStringLiteral("DataSoure 或 MasterDataSource 没有设置"));
        // Makes refillTotals refuse the counted pages, so that PreparePrint goes on to a pass that
        // does not count, the one in which the warning is shown.
        if (!moved)
            m_totalsFixed = true;
    }
    // Starts at 1 and goes up at the end of each table, so it finishes one above the number of
    // tables; PreparePrint subtracts that one.
    m_r.m_tableNum = 1;
    m_r.m_pageNum = 0;
    m_r.m_rowCount = 0;
    m_r.m_calculateError.clear();
    m_tablesOnPage = 1;
    findGroupSource();
    const int groups = countGroups();
    if (m_groupSource == GroupSource::DetailKey) {
        m_savedFilter = detail->filter();
        m_savedFiltered = detail->filtered();
    }

    bool ok = true;
    for (int g = 0; g < groups && ok; ++g)
        ok = layoutGroup(g, groups);

    // Runs after a failed group as well, before any return, so the caller's data set gets back its
    // own filter. The filter is off while its text is replaced.
    if (m_groupSource == GroupSource::DetailKey) {
        detail->setFiltered(false);
        detail->setFilter(m_savedFilter);
        detail->setFiltered(m_savedFiltered);
    }
    if (m_failed) {
        if (errorText)
            *errorText = m_error;
        return false;
    }
    if (!ok) {
        if (errorText)
            errorText->clear();
        return false;
    }
    // Lines still open after the last group form the final page. When the last table already
    // closed its page the list is empty, and no blank page is added.
    if (!m_printLines.isEmpty()) {
        ++m_r.m_pageNum;
        savePage();
    }
    return true;
}

// Collects the formula cells of the closing bands, which need a running total while rows are laid
// out. Each entry remembers its band so that layoutBandRow can reset it once that band is printed.
void ReportLayout::collectAggregates()
{
    for (qsizetype i = m_lines.size() - 1; i >= 0; --i) {
        const TReportLine *line = m_lines.at(i);
        const QString band = line->BandProPerty();
        if (band.isEmpty() || !QStringLiteral("启下页表尾组尾页尾总结").contains(band))
            continue;
        for (const TReportCell *cell : line->Cells()) {
            if (!IsPlaceholder(cell->CellText()) || cell->CellPrintProperty() != CellBinding::Formula)
                continue;
            TCalculateCell aggregate;
            aggregate.CellField = FormulaExpression(cell->CellPrintContain());
            if (aggregate.CellField.isEmpty())
                continue;
            aggregate.ArraryProperty = AggregateBand(band);
            aggregate.SumOpen = cell->CellPrintContain().contains(QStringLiteral("求和("));
            aggregate.Field = aggregate.CellField.mid(3, aggregate.CellField.size() - 4);
            aggregate.SoleName = SoleFieldOf(aggregate.CellField);
            m_aggregates.append(aggregate);
        }
    }
}

// The first bound cell in a group head decides how the report is grouped: a master field gives one
// group per master record, a detail field one group per value of the first detail column. Later
// cells are not looked at.
void ReportLayout::findGroupSource()
{
    for (const TReportLine *line : m_lines) {
        if (line->BandProPerty() != Band::GroupHead)
            continue;
        for (const TReportCell *cell : line->Cells()) {
            if (!IsPlaceholder(cell->CellText()))
                continue;
            if (cell->CellPrintProperty() == CellBinding::Master) {
                m_groupSource = GroupSource::Master;
                return;
            }
            if (cell->CellPrintProperty() == CellBinding::Detail) {
                m_groupSource = GroupSource::DetailKey;
                return;
            }
        }
    }
}

// The result may be 0, for an active master set without records or a detail set without rows; run
// then makes no pages and still succeeds. Without allprint a master report has one group, for the
// record the master stands on.
int ReportLayout::countGroups()
{
    platform::MemDataSet *detail = m_r.m_detail;
    platform::MemDataSet *master = m_r.m_master;
    if (m_groupSource == GroupSource::Master) {
        if (!master || !master->isActive() || !m_r.allprint)
            return 1;
        return qMax(0, master->recordCount());
    }
    if (m_groupSource == GroupSource::DetailKey) {
        // Without a detail set there is nothing to group: one pass reports the missing data.
        if (!detail || !detail->isActive() || detail->fieldCount() == 0) {
            m_groupSource = GroupSource::None;
            return 1;
        }
        // Groups keep the order in which their values first appear: rows B, A, B give the two
        // groups B and A. The values compared are texts from column 0, the same column layoutGroup
        // filters on.
        QSet<QString> seen;
        for (int row = 0; row < detail->recordCount(); ++row) {
            const QString value = detail->valueAt(row, 0).toString();
            if (!seen.contains(value)) {
                seen.insert(value);
                m_groupValues << value;
            }
        }
        return int(m_groupValues.size());
    }
    return 1;
}

bool ReportLayout::layoutGroup(int g, int groups)
{
    platform::MemDataSet *detail = m_r.m_detail;
    m_skip = false;
    m_groupHeadPending = true;
    m_phase = Phase::GroupStart;
    m_pageBreakLine = true;
    if (m_groupSource == GroupSource::DetailKey) {
        const QString key = detail->fields().at(0).name;
        QString value = m_groupValues.at(g);
        // A quote inside the value is doubled so that it does not end the quoted text: O'Neil
        // becomes 'O''Neil' in the filter.
        value.replace(u'\'', QStringLiteral("''"));
        QString filter = QStringLiteral("%1 = '%2'").arg(key, value);
        // Only a filter that was in force narrows the groups further: the values were taken under it.
        if (m_savedFiltered && !m_savedFilter.trimmed().isEmpty())
            filter = m_savedFilter + QStringLiteral(" and ") + filter;
        detail->setFiltered(false);
        if (!detail->setFilter(filter) || !detail->setFiltered(true))
            return fail(QStringLiteral("group filter %1: %2").arg(filter, detail->errorString()));
        detail->first();
    }
    if (!detail || !detail->isActive()) {
        if (!m_counting)
            ReportWarning(QStringLiteral("提示"), QStringLiteral("数据集没有设置或没有打开！"));
        m_totalsFixed = true;
        return false;
    }
    // A fixed number of rows per page wins over the template's own number. It must not be 0, as it
    // divides the record count below: 25 records at 10 rows give 2 + 1 = 3 tables.
    const int rowsPerTable = m_r.m_rowsPerPage != 0 ? m_r.m_rowsPerPage : m_r.m_dataLine;
    if (rowsPerTable == 0)
        return fail(QStringLiteral("no data rows per table"));
    const int count = detail->recordCount();
    m_r.m_groupTableCount = count / rowsPerTable + (count % rowsPerTable != 0 ? 1 : 0);
    m_r.m_groupTableNum = 1;
    if (!walkLines(g, groups))
        return false;
    if (m_groupSource == GroupSource::Master && m_r.allprint && m_r.m_master)
        m_r.m_master->next();
    return true;
}

// A cell owned by a cell of an earlier line belongs to a block spanning several lines. layoutRow
// appends such a line together with the line above, so walkLines must not lay it out again.
bool ReportLayout::heldByLineAbove(int i) const
{
    for (const TReportCell *cell : m_lines.at(i)->Cells()) {
        const TReportCell *owner = cell->OwnerCell();
        if (owner && owner->OwnerLine() && m_lines.indexOf(owner->OwnerLine()) < i)
            return true;
    }
    return false;
}

bool ReportLayout::walkLines(int g, int groups)
{
    const int n = int(m_lines.size());
    // Every table lays out at least one row, so a group needs at most one table per record,
    // plus the repeats after page-break lines; a walk far beyond that would never end.
    const qint64 maxTables = 4 * (qint64(m_r.m_detail->recordCount()) + 2);
    qint64 tables = 0;
    int i = 0;
    while (i < n) {
        const TReportLine *line = m_lines.at(i);
        const QString band = line->BandProPerty();
        const bool last = i == n - 1;
        m_skip = false;
        if (i == 0)
            m_pageBreakLine = false;
        if (last) {
            ++m_r.m_tableNum;
            ++m_r.m_groupTableNum;
        }
        if (band == Band::PageBreak && !m_pageBreakLine) {
            m_pageBreakLine = true;
            // The part after a page-break line shows the same rows as the part before it. If rows
            // 10 to 19 were just laid out, resume is 20 and mark 10; the swap sends the second
            // part back to 10 and keeps 20 as the next mark. When no rows were left over, resume
            // did not move, and both end up equal.
            if (m_resumeRow > m_markRow)
                std::swap(m_resumeRow, m_markRow);
            else
                m_resumeRow = m_markRow;
        }
        const bool carriedByRow = heldByLineAbove(i)
            || (band == Band::Content && i > 0 && m_lines.at(i - 1)->BandProPerty() == Band::Content);
        if (!carriedByRow) {
            applyBandRules(i, g, groups);
            if (!layoutBand(i))
                return false;
        }
        // The end of the table also comes when its last line was laid out with the row above.
        if (last) {
            // newPage sets the count to 0 and the step below makes it 1, the number of the first
            // table on a page. If layoutBand has just closed the page, the 0 it left prevents a
            // second closing here.
            if (m_tablesOnPage >= m_r.m_tablePerPage)
                newPage();
            ++m_tablesOnPage;
            if (m_phase == Phase::AlsoData) {
                if (++tables > maxTables)
                    return fail(QStringLiteral("the tables of a group do not end"));
                m_phase = Phase::ReStart;
                i = 0;
                continue;
            }
        }
        ++i;
    }
    return true;
}

// True when no further line of the same band comes before the content. With two page-head lines
// the first finds the second and the flag stays set; the second finds content and clears it, so
// both are printed.
bool ReportLayout::lookAheadClears(int i, const QString &same) const
{
    const int n = int(m_lines.size());
    int j = i + 1;
    while (j < n - 1 && m_lines.at(j)->BandProPerty() != Band::Content && m_lines.at(j)->BandProPerty() != same)
        ++j;
    return j >= n - 1 || m_lines.at(j)->BandProPerty() == Band::Content;
}

bool ReportLayout::detailAtEnd() const
{
    return !m_r.m_detail || m_r.m_detail->eof();
}

bool ReportLayout::detailOnLastRecord() const
{
    const platform::MemDataSet *detail = m_r.m_detail;
    return detail && detail->recNo() + 1 == detail->recordCount();
}

// Expects m_skip to be false on entry, as walkLines sets it, and only raises it for bands that do
// not belong at this place. It also uses up the one-time flags for group head, page start and page
// end, so it must run once per line, before layoutBand.
void ReportLayout::applyBandRules(int i, int g, int groups)
{
    const QString band = m_lines.at(i)->BandProPerty();
    const bool firstTableOfReport = m_r.m_pageNum == 0 && m_tablesOnPage <= 1;
    if (band == Band::Title) {
        m_skip = !firstTableOfReport;
    } else if (band == Band::GroupHead) {
        if (m_groupHeadPending) {
            if (lookAheadClears(i, Band::GroupHead))
                m_groupHeadPending = false;
        } else {
            m_skip = true;
        }
    } else if (band == Band::PageHead) {
        if (m_pageStart) {
            if (lookAheadClears(i, Band::PageHead))
                m_pageStart = false;
        } else {
            m_skip = true;
        }
    } else if (band == Band::Carried) {
        m_skip = m_r.m_pageNum == 0 && m_tablesOnPage == 1;
    } else if (band == Band::GroupFoot) {
        m_skip = m_phase == Phase::AlsoData;
    } else if (band == Band::CarryOn || band == Band::PageFoot || band == Band::Summary) {
        // The end of the report: with master groups, the last group's data at its end.
        const bool lastGroup = m_groupSource != GroupSource::Master || g + 1 == groups;
        const bool end = lastGroup && detailAtEnd();
        if (band == Band::CarryOn) {
            m_skip = end;
        } else if (band == Band::Summary) {
            m_skip = !end;
        } else if (m_pageEnd) {
            m_pageEnd = false;
        } else if (m_groupSource == GroupSource::Master) {
            m_skip = !end;
        } else {
            m_skip = !detailOnLastRecord();
        }
    }
}

// The largest number of distinct lines that the cells owned by one cell of this line lie on.
// layoutRow takes it as the count of following lines to append with this one.
int ReportLayout::spannedLines(const TReportLine *line) const
{
    int span = 0;
    for (const TReportCell *cell : line->Cells()) {
        QSet<const TReportLine *> rows;
        for (const TReportCell *owned : cell->CellsList())
            rows.insert(owned->OwnerLine());
        span = qMax(span, int(rows.size()));
    }
    return span;
}

bool ReportLayout::appendLine(int i)
{
    const TReportLine *tl = m_lines.at(i);
    TReportLine *nl = m_store->newLine();
    ReportLineFields f;
    f.BandProPerty = tl->BandProPerty();
    f.BandPrintProPerty = tl->BandPrintProPerty();
    f.FixRowHeight = tl->FixRowHeight();
    f.MinHeight = tl->MinHeight();
    f.DragHeight = tl->DragHeight();
    nl->LoadFields(f);
    m_printLines.append(nl);
    return fillLineCells(tl, nl);
}

// Appends everything that repeats for one record: the line, the lines its cells span, and for
// content all content lines that follow directly. "next" is the first template line not yet
// appended, so a line already taken as part of a span is not added twice.
bool ReportLayout::layoutRow(int i)
{
    const int n = int(m_lines.size());
    m_rowFirstLine = m_lines.at(i);
    m_firstLineOfRow = true;
    bool ok = appendLine(i);
    m_firstLineOfRow = false;
    int next = i + 1;
    for (int k = 0, span = spannedLines(m_lines.at(i)); ok && k < span && next < n; ++k)
        ok = appendLine(next++);
    if (m_lines.at(i)->BandProPerty() != Band::Content)
        return ok;
    for (int j = i + 1; ok && j < n && m_lines.at(j)->BandProPerty() == Band::Content; ++j) {
        if (j < next)
            continue;
        ok = appendLine(j);
        next = j + 1;
        for (int k = 0, span = spannedLines(m_lines.at(j)); ok && k < span && next < n; ++k)
            ok = appendLine(next++);
    }
    return ok;
}

int ReportLayout::lastBottom() const
{
    if (m_printLines.isEmpty())
        return 0;
    const TReportLine *line = m_printLines.last();
    return line->LineTop() + line->LineHeight();
}

// Adds up the template lines another table would need, leaving out bands that would not be printed
// in it. With the page bottom at 1000 and a reserve of 300, a last line ending at 750 makes
// layoutBand start a new page.
int ReportLayout::reserveHeight(bool rowsRemain) const
{
    int reserve = 0;
    for (const TReportLine *line : m_lines) {
        const QString band = line->BandProPerty();
        if (band == Band::Title || band == Band::PageHead || band == Band::Summary)
            continue;
        if (band == Band::GroupHead && !m_groupHeadPending)
            continue;
        if (band == Band::GroupFoot && rowsRemain)
            continue;
        if (band == Band::CarryOn && m_r.m_master && detailOnLastRecord())
            continue;
        reserve += line->LineHeight();
    }
    return reserve;
}

int ReportLayout::prepareBandRows(int i, bool *dataBand)
{
    *dataBand = false;
    if (m_lines.at(i)->BandProPerty() != Band::Content)
        return 1;
    for (int j = i; j < m_lines.size() && (j == i || m_lines.at(j)->BandProPerty() == Band::Content); ++j) {
        if (holdsBinding(m_lines.at(j), CellBinding::Detail)) {
            *dataBand = true;
            m_lastRead = m_r.m_detail;
            // An empty detail set still gives one row, so the table is printed with a blank line;
            // layoutBandRow then sets no record for it.
            return qMax(1, m_r.m_detail->recordCount());
        }
    }
    return 1;
}

bool ReportLayout::layoutBandRow(int i, int d, bool dataBand)
{
    platform::MemDataSet *detail = m_r.m_detail;
    // Filler rows must be ruled out by the flag, not by d alone: their d may be negative but may
    // also fall on real records, which would then be printed twice.
    const bool onRecord = dataBand && !m_filler && d >= 0 && d < detail->recordCount();
    if (onRecord)
        detail->setRecNo(d);
    if (!layoutRow(i))
        return false;
    if (m_filler)
        m_firstFiller = false;
    // The cursor passes the record it showed: after the last one the data is at its end.
    if (onRecord)
        detail->next();
    static const QStringList footers {Band::TableFoot, Band::PageFoot, Band::GroupFoot, Band::CarryOn, Band::Carried};
    const QString band = m_lines.at(i)->BandProPerty();
    // A total starts again at zero only after its band was really printed. The summary band is not
    // in the list, so its totals run on through the whole report.
    if (!m_skip && footers.contains(band)) {
        for (TCalculateCell &aggregate : m_aggregates) {
            if (aggregate.ArraryProperty == band)
                aggregate.SumDate = ReportAmount();
        }
    }
    return true;
}

void ReportLayout::resumeAfter(int d, bool rowsRemain)
{
    if (rowsRemain && !m_filler) {
        m_resumeRow = d + 1;
        m_phase = Phase::AlsoData;
    }
}

// Lays out one band, row by row, until the rows, the table or the page run out. The first table of
// a group begins at row 0 and later ones at m_resumeRow. Room is checked after a row is laid out,
// because its height is known only then.
bool ReportLayout::layoutBand(int i)
{
    const TReportLine *line = m_lines.at(i);
    const QString band = line->BandProPerty();
    const bool lastLine = i == m_lines.size() - 1;
    bool dataBand = false;
    const int N = prepareBandRows(i, &dataBand);
    m_r.m_tempLineCount = N;
    const int pageBottom = m_r.m_pageHeight - m_r.m_marginPx.Bottom;

    m_filler = false;
    int rowsInTable = 0;
    int d = dataBand && m_phase != Phase::GroupStart ? m_resumeRow : 0;
    while (d <= N - 1) {
        const int rowStart = int(m_printLines.size());
        if (dataBand) {
            ++rowsInTable;
            ++m_r.m_rowCount;
        }
        // A skipped band is passed over unless its print property is "Var"; that one is laid out
        // with m_skip still set, which also keeps its totals from being reset.
        if (m_skip && line->BandPrintProPerty() != u"Var")
            m_skip = false;
        else if (!layoutBandRow(i, d, dataBand))
            return false;
        // A merge never reaches back past the row just laid out: the lines above stand.
        LayoutReportLines(m_printLines, m_r.m_marginPx.Top, rowStart);
        // Fills the last table up to m_dataLine rows by setting d back. With 3 records and 10
        // lines, d goes from 2 to 2 + 3 - 10 = -5, and the steps from -4 to 2 add the 7 missing
        // rows. m_filler stops this from starting again when d reaches N - 1 once more.
        if (dataBand && d == N - 1 && m_r.m_newTable && rowsInTable != m_r.m_dataLine && !m_filler) {
            m_filler = true;
            m_firstFiller = true;
            d = d + rowsInTable - m_r.m_dataLine;
        }
        const int bottom = lastBottom() + m_footerHeights;
        const bool rowsRemain = d < N - 1;
        if (dataBand && (pageBottom < bottom || rowsInTable >= m_r.m_dataLine)) {
            if (pageBottom - m_r.m_headerHeight < bottom || m_tablesOnPage >= m_r.m_tablePerPage)
                m_pageEnd = true;
            resumeAfter(d, rowsRemain);
            break;
        }
        if ((lastLine || band == Band::PageBreak) && pageBottom - reserveHeight(rowsRemain) < lastBottom()
            && !m_isBill) {
            resumeAfter(d, rowsRemain);
            newPage();
        }
        ++d;
    }
    return true;
}

void ReportLayout::newPage()
{
    m_pageStart = true;
    // When no number of rows was set, the first page that breaks off fixes it from the rows it
    // took, and layoutGroup counts the tables of later groups with it. PreparePrint puts the
    // starting value back before each pass.
    if (m_r.m_rowsPerPage == 0 && m_resumeRow != 0)
        m_r.m_rowsPerPage = m_resumeRow;
    m_tablesOnPage = 0;
    if (!m_printLines.isEmpty()) {
        ++m_r.m_pageNum;
        savePage();
    }
    clearPrintLines();
}

void ReportLayout::savePage()
{
    if (m_keepPages) {
        // The next store is fetched before the current one is handed over, since its size is taken
        // from the current one. The page then owns the store its lines live in. A reused store may
        // still hold old lines, which the clearPrintLines call below removes.
        std::unique_ptr<ReportPageStore> next = m_r.pageStore(m_store->lineCount(), m_store->cellCount());
        m_r.m_pages.push_back(std::make_unique<ReportPage>(m_printLines, std::exchange(m_store, std::move(next))));
        m_printLines.clear();
    }
    clearPrintLines();
}

void ReportLayout::clearPrintLines()
{
    // Lines not handed to a page (a counting pass keeps none) go, and their room serves the next.
    m_printLines.clear();
    m_store->clear();
    m_ownerCells.clear();
}

// Writes the counted totals into the pages of the counting pass. Each cell's text is made again
// with the counters that held when it was laid out, so these are put into the report for a moment
// and restored on both outcomes. It gives up at the first cell whose height changes, because page
// breaks could then move.
bool ReportLayout::refillTotals()
{
    if (m_totalsFixed || !m_keepPages)
        return false;
    const auto saved
        = std::tuple(m_r.m_pageNum, m_r.m_tableNum, m_r.m_groupTableNum, m_r.m_groupTableCount, m_r.m_rowCount);
    bool heightsKept = true;
    for (const TotalsCell &t : m_totalsCells) {
        std::tie(m_r.m_pageNum, m_r.m_tableNum, m_r.m_groupTableNum, m_r.m_groupTableCount, m_r.m_rowCount)
            = std::tuple(t.pageNum, t.tableNum, t.groupTableNum, t.groupTableCount, t.rowCount);
        QString text = m_r.GetSystemVarText(t.source->CellPrintContain());
        maskText(t.source, text);
        const int height = t.cell->MinCellHeight();
        t.cell->setCellText(text);
        if (t.cell->MinCellHeight() != height) {
            heightsKept = false;
            break;
        }
    }
    std::tie(m_r.m_pageNum, m_r.m_tableNum, m_r.m_groupTableNum, m_r.m_groupTableCount, m_r.m_rowCount) = saved;
    return heightsKept;
}

// Keeps the stores of the dropped pages for pageStore to hand out again, so a further pass can
// reuse their room.
void TParvelReportStyle::clearPages()
{
    for (std::unique_ptr<ReportPage> &page : m_pages) {
        if (std::unique_ptr<ReportPageStore> store = page->takeStore())
            m_spareStores.push_back(std::move(store));
    }
    m_pages.clear();
}

std::unique_ptr<ReportPageStore> TParvelReportStyle::pageStore(size_t lines, size_t cells)
{
    if (m_spareStores.empty())
        return std::make_unique<ReportPageStore>(lines, cells);
    std::unique_ptr<ReportPageStore> store = std::move(m_spareStores.back());
    m_spareStores.pop_back();
    return store;
}

bool TParvelReportStyle::PreparePrint(bool IsBill, QString *errorText)
{
    clearPages();
    // Taken once, so that all passes of this layout show the same time.
    FDateTime = QDateTime::currentDateTime();
    // The totals the cells show ("共 N 页", TABLECOUNT) are those of this layout: a counting
    // pass finds them first when a cell shows one. Should the totals change the texts enough
    // to move a page break, one more pass settles them.
    bool needsTotals = false;
    for (const TReportLine *line : std::as_const(m_lineList)) {
        for (const TReportCell *cell : line->Cells()) {
            const char16_t p = cell->CellPrintProperty();
            if ((p == CellBinding::Variable || p == CellBinding::LastPageVariable)
                && ShowsTotal(cell->CellPrintContain()))
                needsTotals = true;
        }
    }
    const int rowsPerPage = m_rowsPerPage;
    auto pass = [&](bool counting) {
        clearPages();
        m_rowsPerPage = rowsPerPage;
        ReportLayout layout(*this, IsBill, counting);
        return layout.run(errorText);
    };
    auto countedTotals = [this] { return std::pair(m_pageNum, m_tableNum - 1); };
    bool ok = false;
    if (needsTotals) {
        // The counting pass keeps its pages: when the totals it counted leave every cell that
        // shows one at its height, they are the pages, and the second layout is not needed.
        clearPages();
        m_rowsPerPage = rowsPerPage;
        ReportLayout counting(*this, IsBill, true, true);
        if (counting.run(errorText)) {
            // The totals must be in place before refillTotals, which makes the cell texts again.
            // If the counting pass fails, ok stays false and the ordinary pass below reports the
            // reason.
            std::tie(m_pageCount, m_tableCount) = countedTotals();
            ok = counting.refillTotals();
        }
    }
    if (!ok)
        ok = pass(false);
    // The texts of the second layout were made with the counted totals. If it ends with others,
    // say 10 pages instead of 9, one last pass uses the new ones. After a successful refill the
    // two pairs are equal and nothing is repeated.
    if (ok && needsTotals && countedTotals() != std::pair(m_pageCount, m_tableCount)) {
        std::tie(m_pageCount, m_tableCount) = countedTotals();
        ok = pass(false);
    }
    // What the last pages held beyond these pages' needs is let go.
    m_spareStores.clear();
    if (!ok) {
        m_pages.clear();
        return false;
    }
    m_pageCount = m_pageNum;
    m_tableCount = m_tableNum - 1;
    return true;
}
