#include "reports/ParvelReport.h"
#include "reports/ParvelReportStyle.h"
#include "reports/PictureBlob.h"
#include "reports/ReportCell.h"
#include "reports/ReportFormat.h"
#include "reports/ReportHelpers.h"
#include "reports/ReportLayout.h"
#include "reports/ReportLine.h"

#include "controls/DisplayFormat.h"
#include "platform/DateTimeText.h"
#include "platform/MemDataSet.h"

#include <bit>
#include <cmath>

using platform::FieldType;

namespace {

bool isNumericField(FieldType type)
{
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd:
        return true;
    default:
        return false;
    }
}

bool isRateField(const QString &name)
{
    // Most fields are no rate: their names are told apart by length before any case is folded.
    if (name.size() != 7 && name.size() != 8)
        return false;
    const QString lower = name.toLower();
    return lower == u"discrate" || lower == u"taxrate" || lower == u"rntrate";
}

// A number field's value as text: a float with 15 significant digits, as the report reads a
// float everywhere (0.1 + 0.2 shows 0.3, not its nearest float's 0.30000000000000004).
QString numberText(const platform::Value &value, FieldType type)
{
    if (platform::isFloatType(type) && value.hasValue()) {
        // A whole number (most quantities) reads the same without the rounding to 15 digits.
        const double number = value.toDouble();
        if (std::fabs(number) < 1e15 && number == std::trunc(number) && !(number == 0 && std::signbit(number)))
            return QString::number(qint64(number));
        return controls::plainNumberText(number);
    }
    return value.toString();
}

// The text a field shows when no format applies: dates in the user's short format, a
// date-time with its time unless that is midnight.
QString displayText(const platform::Value &value, FieldType type)
{
    if (!value.hasValue())
        return QString();
    if (type == FieldType::Date)
        return platform::ShortDateText(value.toDateTime());
    // Currency and BCD values are decimals: 0.1 + 0.2 shows as 0.3, not as its nearest float.
    if (type == FieldType::Currency || type == FieldType::Bcd) {
        if (const std::optional<ReportAmount> amount = ReportAmount::fromReal(value.toDouble()))
            return amount->toText();
    }
    if (type == FieldType::DateTime || type == FieldType::TimeStamp) {
        const QDateTime at = value.toDateTime();
        if (at.time() == QTime(0, 0))
            return platform::ShortDateText(at);
        return platform::ShortDateText(at) + u' ' + platform::LongTimeText(at);
    }
    return numberText(value, type);
}

// How many texts a number field's cell keeps (see FieldBinding::numberTexts).
constexpr qsizetype MaxKeptNumberTexts = 1024;

// A number field's texts are looked up again while one look-up in eight finds its text, or
// before 256 have missed.
bool keepsNumberTexts(int hits, int misses)
{
    return misses < 256 || hits * 8 >= misses;
}

// The key a number value's text is kept under: its bits, and whether it is a whole number
// (an integer and a float of the same bits are different values). False for any other value.
bool numberKey(const platform::Value &value, std::pair<quint64, bool> *key)
{
    switch (value.kind()) {
    case platform::Value::Kind::Int:
        *key = {quint64(value.toInt()), true};
        return true;
    case platform::Value::Kind::Double:
        *key = {std::bit_cast<quint64>(value.toDouble()), false};
        return true;
    default:
        return false;
    }
}

// The first field a formula names ("D.AMT*2" names AMT).
QString firstFieldOf(const QString &expression)
{
    static const QString operators = QStringLiteral("+-*/()");
    QString piece;
    for (qsizetype i = 0; i <= expression.size(); ++i) {
        if (i < expression.size() && !operators.contains(expression[i])) {
            piece += expression[i];
            continue;
        }
        const QString name = TParvelReportStyle::StripSourcePrefix(piece.trimmed());
        if (!name.isEmpty())
            return name;
        piece.clear();
    }
    return QString();
}

} // namespace

const ReportFieldAttribute *ReportLayout::attributeOf(const QString &field) const
{
    if (field.isEmpty())
        return nullptr;
    for (const ReportFieldAttribute &a : m_r.FieldAttributeList) {
        if (a.FieldName.compare(field, Qt::CaseInsensitive) == 0)
            return &a;
    }
    return nullptr;
}

const ReportFieldAttribute *ReportLayout::attributeOfFormula(const QString &expression) const
{
    return m_r.FieldAttributeList.isEmpty() ? nullptr : attributeOf(firstFieldOf(expression));
}

long double ReportLayout::evaluate(const QString &text)
{
    m_calc.ParseString = text;
    m_calc.Parse();
    return m_calc.ParseError ? 0 : m_calc.ParseValue;
}

QString ReportLayout::capitals(long double value)
{
    QString text;
    // An amount too large for capitals is said once per layout, not once per cell.
    if (!MoneyToChinese(value, text) && !m_overflowShown) {
        if (m_counting) {
            m_totalsFixed = true;
        } else {
            m_overflowShown = true;
            ReportWarning(QStringLiteral("提示"), text);
        }
    }
    return text;
}

platform::MemDataSet *ReportLayout::amountSet(const QString &name) const
{
    return name.startsWith(u'D') ? m_r.m_detail : m_r.m_master;
}

ReportLayout::FieldRead ReportLayout::readFieldAmount(const QString &name, ReportAmount *amount)
{
    platform::MemDataSet *ds = amountSet(name);
    if (!ds || !ds->isActive() || ds->eof() || ds->recNo() < 0)
        return FieldRead::Nothing;
    return readColumnAmount(ds, ds->findField(TParvelReportStyle::StripSourcePrefix(name)), amount);
}

ReportLayout::FieldRead ReportLayout::readColumnAmount(platform::MemDataSet *ds, int col, ReportAmount *amount)
{
    m_lastRead = ds;
    std::optional<ReportAmount> read;
    if (col >= 0) {
        const platform::Value value = ds->value(col);
        // A number is taken as it is: its shortest text may be written with an exponent.
        if (isNumericField(ds->fields().at(col).type) && value.hasValue())
            read = ReportAmount::fromReal(value.toDouble());
        else
            read = ReportAmount::fromText(value.toString().remove(u','));
    }
    if (!read) {
        m_r.m_calculateError = QStringLiteral("Exception");
        return FieldRead::Error;
    }
    *amount = *read;
    return FieldRead::Amount;
}

QString ReportLayout::SubstituteFields(const QString &expression)
{
    static const QString operators = QStringLiteral("+-*/()");
    QString out;
    QString piece;
    auto flush = [&]() {
        const QString name = piece.trimmed();
        piece.clear();
        if (name.isEmpty())
            return;
        if (std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.isDigit() || c == u'.'; })) {
            out += name;
            return;
        }
        ReportAmount amount;
        switch (readFieldAmount(name, &amount)) {
        case FieldRead::Nothing:
            return;
        case FieldRead::Error:
            out += u'0';
            return;
        case FieldRead::Amount:
            out += amount.toText();
            return;
        }
    };
    for (const QChar c : expression) {
        if (operators.contains(c)) {
            flush();
            out += c;
        } else {
            piece += c;
        }
    }
    flush();
    return out;
}

QString ReportLayout::GetAggregateText(const QString &expression, const QString &band) const
{
    for (const TCalculateCell &aggregate : m_aggregates) {
        if (aggregate.CellField == expression && aggregate.ArraryProperty == band)
            return aggregate.SumDate.toText();
    }
    return QString();
}

std::optional<ReportAmount> ReportLayout::aggregateAmount(TCalculateCell &aggregate)
{
    // An expression that is one field in brackets comes to the field's amount: its text read
    // back gives the same amount, within a range where a long double holds every unit exactly.
    if (!aggregate.SoleName.isEmpty()) {
        ReportAmount amount;
        // A cell hook may change the report between rows: the field is then looked up afresh.
        if (!aggregate.SoleResolved || m_r.SetCellProperty) {
            aggregate.SoleSet = amountSet(aggregate.SoleName);
            aggregate.SoleColumn = aggregate.SoleSet
                ? aggregate.SoleSet->findField(TParvelReportStyle::StripSourcePrefix(aggregate.SoleName))
                : -1;
            aggregate.SoleResolved = true;
        }
        platform::MemDataSet *ds = aggregate.SoleSet;
        const FieldRead read = !ds || !ds->isActive() || ds->eof() || ds->recNo() < 0
            ? FieldRead::Nothing
            : readColumnAmount(ds, aggregate.SoleColumn, &amount);
        switch (read) {
        case FieldRead::Nothing:
            return std::nullopt;
        case FieldRead::Error:
            return ReportAmount();
        case FieldRead::Amount:
            if (amount.beyond() || (amount.units() > -(qint64(1) << 52) && amount.units() < (qint64(1) << 52)))
                return amount;
            break;
        }
    }
    const QString text = SubstituteFields(aggregate.CellField);
    if (text.isEmpty())
        return std::nullopt;
    return ReportAmount::fromReal(evaluate(text));
}

void ReportLayout::accumulateAggregates(const TReportLine *tl)
{
    // Footers often sum the same expression (table, page, summary): it is worked out once a row.
    const QString *lastExpression = nullptr;
    std::optional<ReportAmount> value;
    for (TCalculateCell &aggregate : m_aggregates) {
        if (!lastExpression || aggregate.CellField != *lastExpression || lastExpression->isEmpty()) {
            lastExpression = &aggregate.CellField;
            value = aggregateAmount(aggregate);
        }
        if (!value)
            continue;
        std::optional<ReportAmount> amount = value;
        if (const ReportFieldAttribute *a = attributeOfFormula(aggregate.CellField); a && a->Decimals >= 0)
            *amount = amount->rounded(a->Decimals, Rounding::HalfAwayFromZero);
        if (aggregate.MoneyLine != tl || m_r.SetCellProperty) {
            const QString &field = aggregate.Field;
            aggregate.InMoneyCell
                = std::any_of(tl->Cells().cbegin(), tl->Cells().cend(), [&field](const TReportCell *c) {
                      return c->Fields().CellPrintContain == field && c->CellType() == IsMoney;
                  });
            aggregate.MoneyLine = tl;
        }
        if (aggregate.InMoneyCell)
            aggregate.SumDate += amount->rounded(2, Rounding::HalfAwayFromZero);
        else if (aggregate.SumOpen)
            aggregate.SumDate += *amount;
        else
            aggregate.SumDate = *amount;
    }
}

QString ReportLayout::valueText(const TReportCell *tc, long double value, const QString &format)
{
    if (tc->Capitalization())
        return capitals(value);
    if (tc->CellType() == IsMoney)
        return FormatReportNumber(QStringLiteral("0.00"), value);
    return FormatReportNumber(format.isEmpty() ? QStringLiteral("####0.00") : format, value);
}

QString ReportLayout::formulaText(const TReportCell *tc)
{
    const QString expression = FormulaExpression(tc->CellPrintContain());
    const QString firstBand = m_rowFirstLine ? m_rowFirstLine->BandProPerty() : QString();
    QString text;
    if (firstBand == Band::Content) {
        text = SubstituteFields(expression);
    } else {
        text = GetAggregateText(expression, AggregateBand(firstBand));
    }
    if (text.isEmpty())
        return QString();
    if (tc->PrintFormat() == u"String")
        return text;
    QString format = tc->PrintFormat();
    if (const ReportFieldAttribute *a = attributeOfFormula(expression); a && a->Decimals >= 0)
        MakeNumberFormat(QString(), a->Decimals, a->Thousands, format);
    return valueText(tc, evaluate(text), format);
}

ReportLayout::FieldBinding ReportLayout::resolveField(const TReportCell *tc) const
{
    FieldBinding b;
    b.set = tc->CellPrintProperty() == CellBinding::Detail ? m_r.m_detail : m_r.m_master;
    if (!b.set)
        return b;
    const QString &name = tc->Fields().CellPrintContain;
    b.column = b.set->findField(name);
    if (b.column < 0)
        return b;
    b.type = b.set->fields().at(b.column).type;
    if (platform::isTextType(b.type))
        b.keptTexts = &m_r.m_keptTexts[{b.set, b.column}];
    b.rate = isRateField(name);
    b.format = tc->Fields().PrintFormat;
    if (const ReportFieldAttribute *a = attributeOf(name); a && a->Decimals >= 0)
        MakeNumberFormat(QString(), a->Decimals, a->Thousands, b.format);
    if (isNumericField(b.type)) {
        // What a number's text is made by besides its value: kept texts of another stand.
        const quint32 kind = quint32(b.type) | quint32(b.rate) << 8 | quint32(tc->ValueOrText()) << 9
            | quint32(tc->CellType() == IsMoney) << 10;
        TParvelReportStyle::KeptNumbers &kept = m_r.m_keptNumbers[{b.set, b.column, tc}];
        if (kept.kind != kind || kept.format != b.format)
            kept = {b.format, kind, false, {}};
        b.keptNumbers = &kept;
    }
    return b;
}

// Rows past this many are read afresh each printing: the texts kept stay a fraction of the set.
constexpr int MaxKeptTextRows = 1 << 18;

const QString *ReportLayout::keptText(FieldBinding &b, int row, QByteArrayView utf8)
{
    if (row >= MaxKeptTextRows)
        return nullptr;
    std::vector<TParvelReportStyle::KeptText> &kept = *b.keptTexts;
    if (size_t(row) >= kept.size())
        kept.resize(size_t(row) + 1);
    TParvelReportStyle::KeptText &k = kept[size_t(row)];
    if (k.utf8.isNull() || QByteArrayView(k.utf8) != utf8) {
        k.utf8 = utf8.toByteArray();
        k.text = b.set->valueAt(row, b.column).toString();
    }
    return &k.text;
}

bool ReportLayout::fieldText(const TReportCell *tc, ReportCellFields &f, QImage &picture)
{
    FieldBinding &b = fieldBinding(tc);
    platform::MemDataSet *ds = b.set;
    if (!ds)
        return true;
    m_lastRead = ds;
    const int col = b.column;
    if (col < 0)
        return fail(QStringLiteral("field %1 not found").arg(tc->Fields().CellPrintContain));
    const FieldType type = b.type;
    // A text as it is stored: what the value's text would be, kept from the last printing.
    if (b.keptTexts && ds->state() == platform::DataSetState::Browse && ds->recNo() >= 0) {
        QByteArrayView utf8;
        if (ds->textAt(ds->recNo(), col, &utf8)) {
            if (const QString *text = keptText(b, ds->recNo(), utf8)) {
                f.CellText = *text;
                return true;
            }
        }
    }
    const platform::Value value = ds->recNo() >= 0 ? ds->value(col) : platform::Value();
    if (!value.hasValue())
        return true;
    const QString &format = b.format;

    if (type == FieldType::Blob) {
        if (std::unique_ptr<ReportGraphic> graphic = GraphicFromVariant(value.toBytes());
            graphic && !graphic->image().isNull()) {
            f.CellType = IsBmp;
            picture = graphic->image();
        }
        return true;
    }
    if (isNumericField(type)) {
        // A text kept for the value is taken as it is (formatted and allocated once). Capitals
        // are made afresh, as an amount too large for them is told; a cell hook may change the
        // cell between rows, and its bindings are found afresh for every cell anyway.
        std::pair<quint64, bool> key;
        const bool keyed = !m_r.SetCellProperty && (b.rate || !tc->Capitalization()) && numberKey(value, &key);
        // A column whose values hardly repeat keeps each row's text from one printing to the next.
        TParvelReportStyle::KeptNumber *rowText = nullptr;
        if (keyed && b.keptNumbers && b.keptNumbers->byRow && ds->recNo() < MaxKeptTextRows) {
            std::vector<TParvelReportStyle::KeptNumber> &rows = b.keptNumbers->rows;
            if (size_t(ds->recNo()) >= rows.size())
                rows.resize(size_t(ds->recNo()) + 1);
            rowText = &rows[size_t(ds->recNo())];
            if (rowText->made && rowText->value == key) {
                f.CellText = rowText->text;
                return true;
            }
        }
        const bool looked = keyed && keepsNumberTexts(b.numberTextHits, b.numberTextMisses);
        if (keyed && !looked && b.keptNumbers)
            b.keptNumbers->byRow = true;
        if (looked) {
            if (const auto kept = b.numberTexts.constFind(key); kept != b.numberTexts.cend()) {
                ++b.numberTextHits;
                f.CellText = *kept;
                return true;
            }
            ++b.numberTextMisses;
        }
        const long double number = value.toDouble();
        if (b.rate) {
            f.CellText = FormatReportNumber(QStringLiteral("0.##%"), number);
        } else if (tc->Capitalization()) {
            f.CellText = capitals(number);
        } else if (tc->ValueOrText()) {
            f.CellText = tc->CellType() != IsMoney && !format.isEmpty() ? FormatReportNumber(format, number)
                                                                        : numberText(value, type);
        } else if (tc->CellType() == IsMoney) {
            f.CellText = numberText(value, type);
        } else {
            f.CellText = format.isEmpty() ? displayText(value, type) : FormatReportNumber(format, number);
        }
        // A column of serial numbers has no two alike: the texts kept stop at a bound.
        if (looked && b.numberTexts.size() < MaxKeptNumberTexts)
            b.numberTexts.insert(key, f.CellText);
        if (rowText)
            *rowText = {key, f.CellText, true};
        return true;
    }
    if (type == FieldType::Date || type == FieldType::DateTime || type == FieldType::TimeStamp) {
        f.CellText = format.isEmpty() ? displayText(value, type) : FormatReportDateTime(format, value.toDateTime());
        return true;
    }
    f.CellText = displayText(value, type);
    return true;
}

bool ReportLayout::cellText(const TReportCell *tc, ReportCellFields &f, QImage &picture)
{
    if (m_filler) {
        if (m_firstFiller && m_firstLineOfRow && tc->CellIndex() == 0) {
            f.CellText = QStringLiteral("<<以下空白>>");
            f.HorzAlign = 1;
            f.VertAlign = 1;
        }
        return true;
    }
    const QString &source = tc->Fields().CellText;
    if (tc->OwnerCell() || source.isEmpty())
        return true;
    if (!IsPlaceholder(source)) {
        f.CellText = source;
        return true;
    }
    switch (tc->CellPrintProperty()) {
    case CellBinding::Variable:
        f.CellText = m_r.GetSystemVarText(tc->CellPrintContain());
        m_fillShowsTotal = ShowsTotal(tc->CellPrintContain());
        break;
    case CellBinding::LastPageVariable: {
        if (ShowsTotal(tc->CellPrintContain()))
            m_totalsFixed = true;
        // Before any data was read, the detail set tells whether the report's data is all shown.
        const platform::MemDataSet *read = m_lastRead ? m_lastRead : m_r.m_detail;
        if (!read || read->eof())
            f.CellText = m_r.GetSystemVarText(tc->CellPrintContain());
        break;
    }
    case CellBinding::Detail:
    case CellBinding::Master:
        if (!fieldText(tc, f, picture))
            return false;
        break;
    case CellBinding::Formula:
        if (!(m_skip && m_rowFirstLine && m_rowFirstLine->BandPrintProPerty() == u"Var"))
            f.CellText = formulaText(tc);
        break;
    default:
        f.CellText = source;
        break;
    }
    maskText(tc, f.CellText);
    return true;
}

void ReportLayout::maskText(const TReportCell *tc, QString &text) const
{
    if (m_r.FieldAttributeList.isEmpty())
        return;
    const QString field = tc->CellPrintProperty() == CellBinding::Formula
        ? firstFieldOf(FormulaExpression(tc->CellPrintContain()))
        : tc->CellPrintContain();
    if (const ReportFieldAttribute *a = attributeOf(field); a && a->Masked && !text.trimmed().isEmpty())
        text = QStringLiteral("***");
}

bool ReportLayout::fillLineCells(const TReportLine *tl, TReportLine *nl)
{
    if (!m_filler && m_rowFirstLine && m_rowFirstLine->BandProPerty() == Band::Content && m_firstLineOfRow
        && !m_pageBreakLine)
        accumulateAggregates(tl);
    nl->Cells().reserve(nl->Cells().size() + tl->Cells().size());
    auto bindings = m_lineBindings.find(tl);
    if (bindings == m_lineBindings.end() || bindings->size() != size_t(tl->Cells().size())) {
        std::vector<FieldBinding> found;
        found.reserve(size_t(tl->Cells().size()));
        for (const TReportCell *tc : tl->Cells())
            found.push_back(resolveField(tc));
        bindings = m_lineBindings.insert(tl, std::move(found));
    }
    FieldBinding *binding = bindings->data();
    // One image for the line's cells: most have none, and an empty one made and dropped for
    // every cell costs more than asking.
    QImage picture;
    for (const TReportCell *tc : tl->Cells()) {
        m_cellBinding = binding++;
        if (m_r.SetCellProperty) {
            m_r.SetCellProperty(&m_r);
            m_totalsFixed = true;
        }
        const ReportCellFields &s = tc->Fields();
        // The cell is filled where it stays: a cell's values are some 300 bytes, and filling a
        // copy first moved them all once more for every printed cell.
        TReportCell *cell = m_store->newCell();
        ReportCellFields &f = cell->m_f;
        f.CellType = s.CellType;
        f.CellIndex = s.CellIndex;
        f.CellLeft = s.CellLeft;
        f.CellWidth = s.CellWidth;
        f.DragCellHeight = s.DragCellHeight;
        f.MinCellHeight = s.MinCellHeight;
        f.LeftLine = s.LeftLine;
        f.LeftLineWidth = s.LeftLineWidth;
        f.TopLine = s.TopLine;
        f.TopLineWidth = s.TopLineWidth;
        f.RightLine = s.RightLine;
        f.RightLineWidth = s.RightLineWidth;
        f.BottomLine = s.BottomLine;
        f.BottomLineWidth = s.BottomLineWidth;
        f.Diagonal = s.Diagonal;
        f.TextColor = s.TextColor;
        f.BkColor = s.BkColor;
        f.HorzAlign = s.HorzAlign;
        f.VertAlign = s.VertAlign;
        f.LogFont = s.LogFont;
        if (s.CellType == IsBarCode)
            f.BarCodeStep = s.BarCodeStep;
        if (s.CellType == IsBmp)
            picture = tc->CellBmp();
        else if (!picture.isNull())
            picture = QImage();
        m_fillShowsTotal = false;
        if (!cellText(tc, f, picture))
            return false;
        if (m_fillShowsTotal) {
            if (tc->OwnedCellCount() > 0 || tc->OwnerCell())
                m_totalsFixed = true;
            m_totalsCells.push_back(
                {cell, tc, m_r.m_pageNum, m_r.m_tableNum, m_r.m_groupTableNum, m_r.m_groupTableCount, m_r.m_rowCount});
        }
        nl->appendCell(cell);
        if (cell->CellType() == IsBmp)
            cell->setCellBmp(picture);
        if (tc->OwnedCellCount() > 0)
            m_ownerCells.insert(tc, cell);
        // A cell whose merging cell was not laid out (its line left out) stands alone.
        if (const TReportCell *owner = tc->OwnerCell()) {
            if (TReportCell *laidOwner = m_ownerCells.value(owner))
                laidOwner->AddOwnedCell(cell);
        }
        cell->CalcMinCellHeight();
    }
    m_cellBinding = nullptr;
    return true;
}
