#pragma once

#include "reports/ParvelCalcula.h"
#include "reports/ParvelReportStyle.h"
#include "reports/ReportAmount.h"
#include "reports/ReportCell.h"
#include "reports/ReportPageStore.h"

#include "platform/FieldValue.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class TParvelReportStyle;
class TReportCell;
class TReportLine;

namespace platform {
class MemDataSet;
}

// Band names of template lines.
namespace Band {
inline const QString Title = QStringLiteral("标题");
inline const QString PageHead = QStringLiteral("页首");
inline const QString GroupHead = QStringLiteral("组首");
inline const QString Content = QStringLiteral("内容");
inline const QString Carried = QStringLiteral("承上页");
inline const QString CarryOn = QStringLiteral("启下页");
inline const QString TableFoot = QStringLiteral("表尾");
inline const QString GroupFoot = QStringLiteral("组尾");
inline const QString Summary = QStringLiteral("总结");
inline const QString PageFoot = QStringLiteral("页尾");
inline const QString PageBreak = QStringLiteral("分页行");
} // namespace Band

// A cell text in square brackets is filled at print time from its binding.
inline bool IsPlaceholder(const QString &text)
{
    return text.startsWith(u'[') && text.endsWith(u']');
}

// The expression of a formula cell: a running sum 求和(x) keeps its parenthesised x.
inline QString FormulaExpression(const QString &contain)
{
    QString expression = contain;
    if (contain.contains(QStringLiteral("求和(")))
        expression.remove(expression.indexOf(QStringLiteral("求和")), 2);
    return expression;
}

// The band an aggregate of a line belongs to: the footer bands their own, any other "承上页".
inline QString AggregateBand(const QString &band)
{
    for (const QString &own : {Band::TableFoot, Band::PageFoot, Band::GroupFoot, Band::Summary, Band::CarryOn}) {
        if (band == own)
            return own;
    }
    return Band::Carried;
}

// Whether a system variable's text counts the pages or tables of the whole report.
inline bool ShowsTotal(const QString &name)
{
    return name.compare(QLatin1String("PAGECOUNT"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("TABLENUM/TABLECOUNT"), Qt::CaseInsensitive) == 0;
}

// A running sum or footer value of a footer line's formula cell.
struct TCalculateCell
{
    QString CellField; // the expression
    QString ArraryProperty; // the band it belongs to
    ReportAmount SumDate;
    bool SumOpen = false; // a running sum (求和)
    QString Field; // the field the sum shows in a money cell of the row ("(D.AMT)" gives AMT)
    QString SoleName; // the one field the expression is, in any brackets ("(D.AMT)" gives D.AMT)
    // Looked up on the first row and kept for the layout: SoleName's data set and column, and
    // whether the content line last summed shows Field in a money cell.
    bool SoleResolved = false;
    platform::MemDataSet *SoleSet = nullptr;
    int SoleColumn = -1;
    const TReportLine *MoneyLine = nullptr;
    bool InMoneyCell = false;
};

// One layout of a run-time report: the band walk over the template lines, the cells'
// filling and the pages. A counting pass runs the same walk to learn the page and table
// totals and shows no message; it keeps its pages only when asked to.
class ReportLayout
{
public:
    ReportLayout(TParvelReportStyle &report, bool isBill, bool counting, bool keepPages = false);
    ~ReportLayout();

    // False when the layout stopped; errorText then says why ("报表格式错误"), or is empty
    // when the reason was already shown.
    bool run(QString *errorText);

    // After a counting pass that kept its pages, with the report's totals now those it
    // counted: the cells that show a total take their new texts. True when the pages are
    // then those a layout with these totals makes: every such cell keeps its height (so no
    // page breaks move), and the pass would have shown no message and ran no cell hook.
    // False leaves pages a new layout must replace.
    bool refillTotals();

private:
    enum class Phase { GroupStart, AlsoData, ReStart };
    enum class GroupSource { None, Master, DetailKey };

    // The band walk (ReportLayout.cpp).
    void collectAggregates();
    void findGroupSource();
    int countGroups();
    bool layoutGroup(int g, int groups);
    bool walkLines(int g, int groups);
    void applyBandRules(int i, int g, int groups);
    bool lookAheadClears(int i, const QString &same) const;
    bool layoutBand(int i);
    int prepareBandRows(int i, bool *dataBand);
    bool layoutBandRow(int i, int d, bool dataBand);
    void resumeAfter(int d, bool rowsRemain);
    bool layoutRow(int i);
    bool appendLine(int i);
    int spannedLines(const TReportLine *line) const;
    bool heldByLineAbove(int i) const;
    int reserveHeight(bool rowsRemain) const;
    int lastBottom() const;
    void newPage();
    void savePage();
    void clearPrintLines();
    bool fail(const QString &detail);
    bool detailAtEnd() const;
    bool detailOnLastRecord() const;

    // Filling (ReportFill.cpp).
    bool fillLineCells(const TReportLine *tl, TReportLine *nl);
    void accumulateAggregates(const TReportLine *tl);
    bool cellText(const TReportCell *tc, ReportCellFields &f, QImage &picture);
    void maskText(const TReportCell *tc, QString &text) const;
    bool fieldText(const TReportCell *tc, ReportCellFields &f, QImage &picture);
    QString formulaText(const TReportCell *tc);
    QString SubstituteFields(const QString &expression);
    // What a field cell reads: its data set, the field's column and type, and the format
    // its text is made with. Found by name once per layout, not for every row.
    struct FieldBinding
    {
        platform::MemDataSet *set = nullptr;
        int column = -1;
        platform::FieldType type = platform::FieldType::String;
        bool rate = false;
        QString format;
        // The texts this cell showed for a number field's values, by value: the same value
        // gives the same text, and a report's quantities and prices repeat from row to row.
        // The key is the value's bits and whether it is a whole number.
        QHash<std::pair<quint64, bool>, QString> numberTexts;
        // A column whose values hardly repeat (a row's serial number) stops looking its
        // texts up once it has missed often enough.
        int numberTextHits = 0;
        int numberTextMisses = 0;
        // A text field's texts kept from one printing to the next (null for other fields).
        std::vector<TParvelReportStyle::KeptText> *keptTexts = nullptr;
        TParvelReportStyle::KeptNumbers *keptNumbers = nullptr;
    };
    // The text kept for a row of a text field, made afresh when its bytes changed; null past
    // the rows kept, which are read as any other value.
    const QString *keptText(FieldBinding &b, int row, QByteArrayView utf8);
    FieldBinding resolveField(const TReportCell *tc) const;
    // A cell hook may change the report between cells: its cells are looked up afresh.
    FieldBinding &fieldBinding(const TReportCell *tc)
    {
        if (m_r.SetCellProperty || !m_cellBinding) {
            m_hookBinding = resolveField(tc);
            return m_hookBinding;
        }
        return *m_cellBinding;
    }
    enum class FieldRead { Nothing, Error, Amount };
    platform::MemDataSet *amountSet(const QString &name) const;
    FieldRead readFieldAmount(const QString &name, ReportAmount *amount);
    FieldRead readColumnAmount(platform::MemDataSet *ds, int col, ReportAmount *amount);
    std::optional<ReportAmount> aggregateAmount(TCalculateCell &aggregate);
    QString GetAggregateText(const QString &expression, const QString &band) const;
    QString valueText(const TReportCell *tc, long double value, const QString &format);
    QString capitals(long double value);
    const ReportFieldAttribute *attributeOf(const QString &field) const;
    const ReportFieldAttribute *attributeOfFormula(const QString &expression) const;
    long double evaluate(const QString &text);

    TParvelReportStyle &m_r;
    const QList<TReportLine *> &m_lines;
    bool m_isBill;
    bool m_counting;
    bool m_keepPages;

    // The cells that show a page or table total, with the numbers their texts were made of.
    struct TotalsCell
    {
        TReportCell *cell;
        const TReportCell *source;
        int pageNum, tableNum, groupTableNum, groupTableCount, rowCount;
    };
    std::vector<TotalsCell> m_totalsCells;
    bool m_fillShowsTotal = false;
    // Whatever a refill of the totals cannot stand in for: a message a counting pass kept
    // back, a cell hook, a total shown only on the last page or merged with other cells.
    bool m_totalsFixed = false;

    QList<TCalculateCell> m_aggregates;
    // Heights of the template's footer lines, kept free below a data band's rows.
    int m_footerHeights = 0;
    TParvelCalcula m_calc;
    GroupSource m_groupSource = GroupSource::None;
    QStringList m_groupValues;
    QString m_savedFilter;
    bool m_savedFiltered = false;

    // The lines of the page being laid out, made in m_store (which goes with the page).
    QList<TReportLine *> m_printLines;
    std::unique_ptr<ReportPageStore> m_store = std::make_unique<ReportPageStore>();
    QHash<const TReportCell *, TReportCell *> m_ownerCells;
    // The bindings of each template line's cells, in the cells' order, found when the line is
    // first filled; the one of the cell being filled.
    QHash<const TReportLine *, std::vector<FieldBinding>> m_lineBindings;
    FieldBinding *m_cellBinding = nullptr;
    FieldBinding m_hookBinding;
    int m_tablesOnPage = 1;
    bool m_pageStart = true;
    bool m_pageEnd = false;
    bool m_groupHeadPending = false;
    Phase m_phase = Phase::GroupStart;
    int m_resumeRow = 0;
    int m_markRow = 0;
    bool m_skip = false;
    bool m_pageBreakLine = false;
    bool m_filler = false;
    bool m_firstFiller = false;
    bool m_firstLineOfRow = false;
    const TReportLine *m_rowFirstLine = nullptr;
    platform::MemDataSet *m_lastRead = nullptr;
    bool m_overflowShown = false;
    bool m_failed = false;
    QString m_error;
};
