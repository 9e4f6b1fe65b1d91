/*
 * Holds the summary's table of cells and the rules for its periods, query text, figure texts and
 * workbook. SumCells() joins the fixed rows with the generated payment rows, and SumCellGeometry()
 * turns each cell into a place on the form. SumSheetCellFor() turns such a place back into sheet
 * coordinates, which WriteSumWorkbook() writes. The two conversions share the grid constants and
 * must stay each other's inverse.
 */
#include "sales/F_SumLayout.h"

#include "controls/DisplayFormat.h"
#include "foundation/ExportWriters.h"
#include "foundation/SqlText.h"
#include "foundation/XlsxLibrary.h"

#include <QFile>

namespace {

// In pixels. The form's panel size repeats these numbers, so change both together.
constexpr int PanelLeft = 34;
constexpr int PanelTop = 62;
constexpr int ColumnWidth = 122;
constexpr int RowHeight = 21;

using K = SumCell;

// Each entry is row, column, span, kind, text and money, with rows and columns counted from 1 and
// no cell reaching past column 6. For a Figure the text names the result column and money chooses
// the format. Row 9 leaves columns 3 and 4 empty.
const QList<SumCell> Cells = {
    {1, 1, 6, K::Heading, " 会员统计相关情况:", false},
    {2, 1, 1, K::Caption, "新增会员数量: ", false},
    {2, 2, 1, K::Figure, "NewClientCount", false},
    {2, 3, 1, K::Caption, "会员退卡数量: ", false},
    {2, 4, 1, K::Figure, "BACKCARD", false},
    {2, 5, 1, K::Caption, "挂失补办数量: ", false},
    {2, 6, 1, K::Figure, "CHANGECOUNT", false},
    // The heading's row also carries the total income, in its second column.
    {3, 1, 1, K::Heading, " 收入统计相关情况:", false},
    {3, 2, 1, K::Figure, "ALLINAMT", true},
    {3, 3, 4, K::Heading, "", false},
    {4, 1, 2, K::Heading, "现金收入", false},
    {4, 3, 2, K::Heading, "银行卡收入", false},
    {4, 5, 2, K::Heading, "微信/支付宝收入", false},
    {5, 1, 1, K::Caption, "办卡押金/售卡收入: ", false},
    {5, 2, 1, K::Figure, "NEWCLIENTIN", true},
    {5, 3, 1, K::Caption, "储值充值收入: ", false},
    {5, 4, 1, K::Figure, "BANKCOST1", true},
    {5, 5, 1, K::Caption, "支付宝储值充值: ", false},
    {5, 6, 1, K::Figure, "ALIPAYCOST1", true},
    {6, 1, 1, K::Caption, "计次充值收入: ", false},
    {6, 2, 1, K::Figure, "CHARGEINJC", true},
    {6, 3, 1, K::Caption, "计次充值收入: ", false},
    {6, 4, 1, K::Figure, "BANKCOST2", true},
    {6, 5, 1, K::Caption, "支付宝计次充值: ", false},
    {6, 6, 1, K::Figure, "ALIPAYCOST2", true},
    {7, 1, 1, K::Caption, "现金消费收入: ", false},
    {7, 2, 1, K::Figure, "COSTIN", true},
    {7, 3, 1, K::Caption, "银行卡消费收入: ", false},
    {7, 4, 1, K::Figure, "BANKCOST3", true},
    {7, 5, 1, K::Caption, "支付宝消费: ", false},
    {7, 6, 1, K::Figure, "ALIPAYCOST3", true},
    {8, 1, 1, K::Caption, "换卡补卡收入: ", false},
    {8, 2, 1, K::Figure, "CHANGEIN", true},
    {8, 3, 1, K::Caption, "银行卡收入合计: ", false},
    {8, 4, 1, K::Figure, "BANKCOSTALL", true},
    {8, 5, 1, K::Caption, "微信储值充值: ", false},
    {8, 6, 1, K::Figure, "WXPAYCOST1", true},
    {9, 1, 1, K::Caption, "储值充值收入: ", false},
    {9, 2, 1, K::Figure, "CHARGEIN", true},
    {9, 5, 1, K::Caption, "微信计次充值: ", false},
    {9, 6, 1, K::Figure, "WXPAYCOST2", true},
    {10, 1, 1, K::Caption, "退卡现金支出: ", false},
    {10, 2, 1, K::Figure, "BACKIN", true},
    {10, 3, 1, K::Caption, "移动支付合计: ", false},
    {10, 4, 1, K::Figure, "ALLOSKELAMT", true},
    {10, 5, 1, K::Caption, "微信消费: ", false},
    {10, 6, 1, K::Figure, "WXPAYCOST3", true},
    {11, 1, 1, K::Caption, "现金收入合计: ", false},
    {11, 2, 1, K::Figure, "CashAll", true},
    {11, 3, 1, K::Caption, "其它收入合计: ", false},
    {11, 4, 1, K::Figure, "ALLOTHERAMT", true},
    {11, 5, 1, K::Caption, "微信/支付宝合计: ", false},
    {11, 6, 1, K::Figure, "WXPAYCOSTALL", true},
    {12, 1, 6, K::Heading, " 营业数据统计:", false},
    {13, 1, 2, K::Heading, "商品消费统计", false},
    {13, 3, 2, K::Heading, "快速消费统计", false},
    {13, 5, 2, K::Heading, "计时消费统计", false},
};

// Rows 14 to 23: one payment kind a row, for the goods sale, quick consumption and timed
// billing side by side (the columns end in 1, 2 and 3).
struct PaymentRow
{
    const char *caption;
    // Only the stem of the name; allCells() appends 1, 2 or 3.
    const char *column;
};
const PaymentRow PaymentRows[] = {
    {"现金支付: ", "CASH"},
    {"银行卡支付: ", "BANK"},
    {"储值扣款支付: ", "LASTAMT"},
    {"积分抵现支付: ", "JFCOST"},
    {"其它方式支付: ", "OTHERCOST"},
    {"支付宝支付: ", "ALIPAY"},
    {"微信支付: ", "WXPAY"},
    {"电子券支付: ", "COUPONCOST"},
    {"移动支付: ", "OSKELPAY"},
    {"支付合计: ", "ALLCOST"},
};

// Meant to run once, through SumCells(): another run would add the names again. It copies Cells,
// so it must not be called before this file's statics are initialised.
QList<SumCell> allCells()
{
    QList<SumCell> cells = Cells;
    // The texts must outlive the table: keep them in static storage.
    static QList<QByteArray> names;
    int row = 14;
    for (const PaymentRow &p : PaymentRows) {
        for (int part = 1; part <= 3; ++part) {
            // The quick consumption's mobile payment caption has two blanks after its colon.
            const char *caption = (part == 2 && QByteArray(p.column) == "OSKELPAY") ? "移动支付:  " : p.caption;
            // The cells point at the characters, which stay in place when the list grows and moves
            // its QByteArray handles. COUPONCOST is the eighth payment kind, so its row is 21; for
            // part 2 the caption goes to column 3 and the figure COUPONCOST2 to column 4.
            names.append(QByteArray(p.column) + QByteArray::number(part));
            cells.append({row, part * 2 - 1, 1, K::Caption, caption, false});
            cells.append({row, part * 2, 1, K::Figure, names.last().constData(), true});
        }
        ++row;
    }
    // The ten payment kinds end at row 23. An eleventh would land on this row.
    cells.append({24, 1, 1, K::Caption, "计次消费数量: ", false});
    cells.append({24, 2, 1, K::Figure, "CostJC", false});
    cells.append({24, 3, 1, K::Caption, "综合营业额: ", false});
    cells.append({24, 4, 1, K::Figure, "ALLSALEAMT", true});
    cells.append({24, 5, 2, K::Note, "综合营业额=商品消费+快速消费+计时消费", false});
    return cells;
}

// One format per look, all in the program's sheet font with thin borders.
lxw_format *cellFormat(lxw_workbook *book, uint8_t align, double size = 0, bool border = true)
{
    // The workbook owns the format and frees it on closing.
    lxw_format *f = XlsxCalls().workbook_add_format(book);
    XlsxCalls().format_set_font_name(f, "微软雅黑");
    if (size > 0)
        XlsxCalls().format_set_font_size(f, size);
    XlsxCalls().format_set_align(f, align);
    // Horizontal and vertical alignment are kept apart in the format, so this call adds to the one
    // above.
    XlsxCalls().format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    if (border)
        XlsxCalls().format_set_border(f, LXW_BORDER_THIN);
    return f;
}

// Takes rows and columns counted from 1, while the library counts from 0. A single cell is written
// directly because the library refuses to merge a range of one cell.
lxw_error writeRange(lxw_worksheet *sheet, int row, int first, int last, const QString &text, lxw_format *format)
{
    const QByteArray bytes = XmlSafeText(text).toUtf8();
    if (first == last)
        return XlsxCalls().worksheet_write_string(
            sheet, lxw_row_t(row - 1), lxw_col_t(first - 1), bytes.constData(), format);
    return XlsxCalls().worksheet_merge_range(sheet, lxw_row_t(row - 1), lxw_col_t(first - 1), lxw_row_t(row - 1),
        lxw_col_t(last - 1), bytes.constData(), format);
}

} // namespace

// Both ends belong to the period, so days close at 23:59:59. The week is today and the six days
// before it.
SumPeriod SumPeriodFor(SumPeriodKind kind, const QDate &today, const QDateTime &customBegin, const QDateTime &customEnd)
{
    const QTime dayEnd(23, 59, 59);
    auto from = [](const QDate &d) { return QDateTime(d, QTime(0, 0)); };
    switch (kind) {
    case SumPeriodKind::Today:
        return {from(today), QDateTime(today, dayEnd)};
    case SumPeriodKind::Yesterday:
        return {from(today.addDays(-1)), QDateTime(today.addDays(-1), dayEnd)};
    case SumPeriodKind::Week:
        return {from(today.addDays(-6)), QDateTime(today, dayEnd)};
    case SumPeriodKind::Month: {
        const QDate first(today.year(), today.month(), 1);
        // Going to the next month's first day and one day back gives the right length: on 10
        // February the period ends on the 28th, or the 29th in a leap year.
        return {from(first), QDateTime(first.addMonths(1).addDays(-1), dayEnd)};
    }
    case SumPeriodKind::Thirty:
        return {from(today.addDays(-30)), QDateTime(today, dayEnd)};
    case SumPeriodKind::Custom:
        break;
    }
    return {customBegin, customEnd};
}

// The limit is midnight 120 months before today; that moment itself still passes. Invalid dates
// count as too old.
bool SumDateTooOld(const QDateTime &date, const QDate &today)
{
    return !date.isValid() || date < QDateTime(today.addMonths(-120), QTime(0, 0));
}

// Serves the form's captions and the query's parameters alike, so a change of format also changes
// what the server receives.
QString SumTimeText(const QDateTime &dateTime)
{
    return dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString SumQuerySQL(const SumPeriod &period, const QString &shopId, const QString &employId)
{
    // The parameters go by position: begin, end, shop, operator.
    return QStringLiteral("exec PRO_GETCALCSUM_BYALL ") + QuotedStr(SumTimeText(period.begin)) + QLatin1Char(',')
        + QuotedStr(SumTimeText(period.end)) + QLatin1Char(',') + QuotedStr(shopId) + QLatin1Char(',')
        + QuotedStr(employId);
}

const QList<SumCell> &SumCells()
{
    static const QList<SumCell> cells = allCells();
    return cells;
}

QRect SumCellGeometry(const SumCell &cell)
{
    // COUPONCOST2 in row 21, column 4 gets x = 34 + 3 * 122 = 400 and y = 62 + 20 * 21 = 482.
    return QRect(PanelLeft + (cell.column - 1) * ColumnWidth, PanelTop + (cell.row - 1) * RowHeight,
        cell.span * ColumnWidth, RowHeight);
}

QString SumFigureText(bool money, double value)
{
    // The leading blank keeps the figure off the label's frame: 1234.5 as money becomes "
    // ￥1,234.50".
    return QLatin1Char(' ')
        + controls::formatFloat(money ? QStringLiteral("￥#,##0.00") : QStringLiteral("#,##0"), value);
}

SumSheetCell SumSheetCellFor(const QRect &geometry, const QString &text, bool rightAligned)
{
    // Exact only for rectangles from SumCellGeometry(). The place 400, 482 gives column 4 and row
    // 420 / 21 + 6 = 26, five below its grid row, which leaves room for the title and heading. A
    // width of 732 spans six columns.
    const int first = (geometry.left() - PanelLeft) / ColumnWidth + 1;
    return {(geometry.top() - PanelTop) / RowHeight + 6, first, first + geometry.width() / ColumnWidth - 1, text,
        rightAligned};
}

bool WriteSumWorkbook(
    const QString &path, const SumSheetHeading &heading, const QList<SumSheetCell> &cells, QString *error)
{
    // The workbook is written to a temporary path and reaches the wanted one only through
    // commit(), after everything has succeeded.
    ExportTarget target(path);
    if (!target.isValid()) {
        *error = target.error();
        return false;
    }
    const XlsxLibrary *x = Xlsx();
    // A missing library and a failed creation both end in the same message below.
    lxw_workbook *book = x ? x->workbook_new(QFile::encodeName(target.tempPath()).constData()) : nullptr;
    if (!book) {
        *error = QStringLiteral("无法创建文件");
        return false;
    }
    // The properties hold a plain pointer, so the title's bytes must live until they are set.
    QByteArray title = QStringLiteral("综合统计").toUtf8();
    lxw_doc_properties properties {};
    properties.title = title.data();
    XlsxCalls().workbook_set_properties(book, &properties);
    lxw_worksheet *sheet = XlsxCalls().workbook_add_worksheet(book, nullptr);
    lxw_format *plain = cellFormat(book, LXW_ALIGN_LEFT, 0, false);
    XlsxCalls().worksheet_set_column(sheet, 0, 5, 16, plain);
    lxw_format *titleFormat = cellFormat(book, LXW_ALIGN_CENTER, 20);
    lxw_format *centred = cellFormat(book, LXW_ALIGN_CENTER, 0, false);
    lxw_format *right = cellFormat(book, LXW_ALIGN_RIGHT, 0, false);
    lxw_format *boxedLeft = cellFormat(book, LXW_ALIGN_LEFT);
    lxw_format *boxedRight = cellFormat(book, LXW_ALIGN_RIGHT);

    lxw_error e = writeRange(sheet, 1, 1, 6, QStringLiteral("综合统计报表"), titleFormat);
    // Keeps the first error, as later ones may only follow from it. Writing goes on regardless, so
    // that the workbook still gets closed.
    auto also = [&e](lxw_error next) {
        if (e == LXW_NO_ERROR)
            e = next;
    };
    also(writeRange(
        sheet, 3, 1, 6, QStringLiteral("统计时间段：") + heading.begin + QLatin1Char('~') + heading.end, centred));
    also(writeRange(sheet, 4, 1, 1, QStringLiteral("操作员："), right));
    also(writeRange(sheet, 4, 2, 3, heading.employ, plain));
    also(writeRange(sheet, 4, 4, 4, QStringLiteral("门店："), right));
    also(writeRange(sheet, 4, 5, 6, heading.shop, plain));
    for (const SumSheetCell &c : cells) {
        // Leaves out cells outside columns A to F or inside the heading rows 1 to 4.
        if (c.firstColumn >= 1 && c.lastColumn >= c.firstColumn && c.lastColumn <= 6 && c.row > 4)
            also(
                writeRange(sheet, c.row, c.firstColumn, c.lastColumn, c.text, c.rightAligned ? boxedRight : boxedLeft));
    }
    // Closing writes the file and frees the workbook with its formats, so it must happen after
    // errors too, and nothing may use them afterwards.
    const lxw_error closed = XlsxCalls().workbook_close(book);
    also(closed);
    if (e != LXW_NO_ERROR) {
        *error = QString::fromUtf8(XlsxCalls().lxw_strerror(e));
        return false;
    }
    if (!target.commit()) {
        *error = target.error();
        return false;
    }
    return true;
}
