/*
 * Presents a grid view to the export writers as one flat list of rows. Construction fixes the
 * columns in position order and flattens the model's shown rows into entries for group headings,
 * data rows and a possible footer. readRow later turns one entry into text or values, fetching the
 * cells only then. Because entries hold row numbers and not data, the view, its model and its data
 * set must outlive the object, and rows must not be sorted, filtered or removed between
 * construction and the last read.
 */
#include "dictionary/GridViewExport.h"

#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "platform/MemDataSet.h"

#include <QHash>

#include <algorithm>
#include <memory>

using controls::EditorKind;
using controls::GridColumn;
using controls::GridModel;
using platform::Value;

namespace {

// The editor decides before the field type, to agree with what readRow delivers: an integer field
// with a Check editor is exported as Boolean, and a lookup key as Text. A column without a field
// counts as Text unless its editor says otherwise.
ExportKind kindOf(const GridColumn &column, const platform::MemDataSet *ds)
{
    const int f = ds ? ds->findField(column.fieldName) : -1;
    const ExportKind byField = f >= 0 ? ExportKindOf(ds->fields()[f].type) : ExportKind::Text;
    switch (column.editor) {
    case EditorKind::Check:
        return ExportKind::Boolean;
    case EditorKind::Lookup:
        return ExportKind::Text;
    case EditorKind::Date:
        return ExportKind::Date;
    case EditorKind::DateTime:
        return ExportKind::DateTime;
    case EditorKind::Image:
        return ExportKind::Blob;
    default:
        return byField;
    }
}

// The names of a lookup column's list, read once per export.
std::function<Value(const Value &)> lookupOf(const GridColumn &column)
{
    const platform::MemDataSet *list = column.lookupSet.data();
    if (!list)
        return [](const Value &) { return Value::null(); };
    // Held by a shared pointer so that copies of the export column, and of the function in it, use
    // one table.
    auto names = std::make_shared<QHash<QString, QString>>();
    const int key = list->findField(column.lookupKeyField);
    const int name = list->findField(column.lookupListField);
    // A list lacking the key or name field leaves the table empty, and every key then resolves to
    // null.
    for (int r = 0; key >= 0 && name >= 0 && r < list->recordCount(); ++r) {
        const QString k = list->valueAt(r, key).toString();
        // The first row wins when a key occurs twice.
        if (!names->contains(k))
            names->insert(k, list->valueAt(r, name).toString());
    }
    return [names](const Value &v) {
        const auto it = names->constFind(v.toString());
        return it == names->constEnd() ? Value::null() : Value(it.value());
    };
}

} // namespace

class GridViewExport::Rows : public ExportSource
{
public:
    explicit Rows(controls::GridView *view)
        : m_view(view)
        , m_model(view->model())
        , m_ds(view->dataSet())
    {
        std::vector<int> order;
        for (int c = 0; c < view->columnCount(); ++c)
            order.push_back(c);
        // Stable, so columns reporting the same position keep their index order.
        std::stable_sort(order.begin(), order.end(),
            [view](int a, int b) { return view->columnPosition(a) < view->columnPosition(b); });
        for (int c : order) {
            const GridColumn g = view->column(c);
            ExportColumn e(g.shownCaption(), g.fieldName, kindOf(g, m_ds), g.displayFormat, view->columnWidth(c));
            e.visible = view->isColumnVisible(c);
            if (g.editor == EditorKind::Lookup)
                e.lookup = lookupOf(g);
            m_columns.append(e);
            m_gridColumn.push_back(c);
            // -1 marks a column without a field; readRow gives null for its data cells unless it
            // is a Check column.
            m_field.push_back(m_ds ? m_ds->findField(g.fieldName) : -1);
        }
        buildEntries();
    }

    QList<ExportColumn> columns() const override { return m_columns; }
    qint64 rowCount() const override { return qint64(m_entries.size()); }

    // The row must lie between 0 and rowCount() - 1; it is not checked. The caller may pass the
    // same ExportRow again and again, so on a group row only kind, level and text count: values
    // and texts can still hold the previous row's cells.
    void readRow(qint64 row, ExportRow &out) const override
    {
        const Entry &e = m_entries[size_t(row)];
        out.kind = e.kind;
        out.level = e.level;
        out.text.clear();
        out.values.resize(m_gridColumn.size());
        if (e.kind == ExportRowKind::Group) {
            out.text = m_groupTexts[size_t(e.index)];
            return;
        }
        // Only data rows get text slots, and only when the caller asked for UTF-8. Each slot
        // starts as a null view, which stays null when the cell is delivered through values.
        out.texts.assign(out.utf8Texts && e.kind == ExportRowKind::Data ? m_gridColumn.size() : 0, QByteArrayView());
        for (size_t i = 0; i < m_gridColumn.size(); ++i) {
            const int c = m_gridColumn[i];
            if (e.kind == ExportRowKind::Footer) {
                // Summaries come as the model's finished text, not as numbers; a column without
                // one gives null.
                const QString text = m_model->footerText(c);
                out.values[i] = text.isEmpty() ? Value::null() : Value(text);
                continue;
            }
            const GridColumn &g = m_model->column(c);
            // A plain text cell goes as the UTF-8 the set holds; bytes that are not UTF-8
            // are read as valueAt reads them.
            QByteArrayView utf8;
            if (out.utf8Texts && m_field[i] >= 0 && g.editor != EditorKind::Lookup && g.editor != EditorKind::Check
                && m_ds->textAt(e.index, m_field[i], &utf8) && utf8.isValidUtf8()) {
                // A null view would look the same as an unused slot, so it is replaced by an empty
                // view that is not null.
                out.texts[i] = utf8.isNull() ? QByteArrayView("", 0) : utf8;
                out.values[i] = Value::null();
                continue;
            }
            const Value v = m_field[i] >= 0 ? m_ds->valueAt(e.index, m_field[i]) : Value::null();
            if (g.editor == EditorKind::Lookup)
                out.values[i] = v.hasValue() ? Value(m_model->displayText(e.index, c)) : Value::null();
            else if (g.editor == EditorKind::Check)
                out.values[i] = Value(v.hasValue() && v.toString() == g.checkedValue.toString());
            else
                out.values[i] = v;
        }
    }

private:
    // For a group, index points into m_groupTexts; for a data row it is the data set's row number,
    // not the shown position. The footer carries -1, which readRow never uses.
    struct Entry
    {
        ExportRowKind kind = ExportRowKind::Data;
        int level = 0;
        int index = 0; // data row, or group text
    };

    // The rows are sorted by the group columns: a group starts where a level's value
    // changes, and with it every level below.
    void buildEntries()
    {
        if (!m_ds)
            return;
        const QList<int> groups = m_model->groupColumns();
        std::vector<int> groupFields;
        for (int c : groups)
            groupFields.push_back(m_ds->findField(m_model->column(c).fieldName));
        std::vector<Value> current(size_t(groups.size()));
        // Makes the first row open every level, even where its value equals the default one held
        // in current.
        bool first = true;
        for (int p = 0; p < m_model->shownRowCount(); ++p) {
            const int dataRow = m_model->shownRowAt(p);
            bool changed = first;
            for (int level = 0; level < groups.size(); ++level) {
                const Value v = groupFields[size_t(level)] >= 0 ? m_ds->valueAt(dataRow, groupFields[size_t(level)])
                                                                : Value::null();
                // Once a level has changed, the flag stays set for the levels below. Grouped by
                // region and city, the rows N/A, N/B, S/B give headings N and A, then B, then S
                // and B: the last B gets a new heading although the city is the same.
                changed = changed || v != current[size_t(level)];
                if (!changed)
                    continue;
                current[size_t(level)] = v;
                const int c = groups[level];
                m_groupTexts.push_back(
                    m_model->column(c).shownCaption() + QStringLiteral(" : ") + m_model->displayText(dataRow, c));
                m_entries.push_back({ExportRowKind::Group, level, int(m_groupTexts.size()) - 1});
            }
            first = false;
            m_entries.push_back({ExportRowKind::Data, int(groups.size()), dataRow});
        }
        // Added even when filtering leaves no rows, but not when the view has no data set, since
        // that case returned above.
        if (m_model->hasSummaries())
            m_entries.push_back({ExportRowKind::Footer, 0, -1});
    }

    controls::GridView *m_view;
    GridModel *m_model;
    platform::MemDataSet *m_ds;
    // These three lists run in parallel: position i in each describes the same export column.
    QList<ExportColumn> m_columns;
    std::vector<int> m_gridColumn;
    std::vector<int> m_field;
    std::vector<Entry> m_entries;
    std::vector<QString> m_groupTexts;
};

// The view must not be null, as Rows queries it during construction.
GridViewExport::GridViewExport(controls::GridView *view)
    : m_view(view)
    , m_rows(std::make_unique<Rows>(view))
{ }

// Defined here because the unique_ptr needs the complete Rows type to delete it.
GridViewExport::~GridViewExport() = default;

const ExportSource &GridViewExport::shownRows() const
{
    return *m_rows;
}

// Asks the view on each call, whereas the rows keep the data set found at construction.
platform::MemDataSet *GridViewExport::dataSet() const
{
    return m_view->dataSet();
}

QWidget *GridViewExport::form() const
{
    return m_view->window();
}
