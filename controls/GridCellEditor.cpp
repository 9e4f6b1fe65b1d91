#include "controls/GridCellEditor.h"

#include "controls/DisplayFormat.h"
#include "controls/GridModel.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <cmath>
#include <optional>

namespace controls {

namespace {

const char *const NumberEditorName = "numberCellEditor";

bool isWholeType(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// The type of the stored field a column shows; none for a column without one.
std::optional<platform::FieldType> fieldTypeOf(const GridModel *model, int column)
{
    const platform::MemDataSet *ds = model->dataSet();
    if (!ds)
        return std::nullopt;
    const int field = ds->findAnyField(model->column(column).fieldName);
    if (field < 0)
        return std::nullopt;
    return ds->fieldType(field);
}

} // namespace

QString NumberCellText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (isWholeType(value))
        return QString::number(value.toLongLong());
    bool ok = false;
    const double v = value.toDouble(&ok);
    return ok ? plainNumberText(v) : QString();
}

GridCellDelegate::GridCellDelegate(GridModel *model, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
{ }

bool GridCellDelegate::isNumberCell(const QModelIndex &index) const
{
    if (!m_model || !index.isValid() || index.column() >= m_model->columnCount())
        return false;
    const EditorKind kind = m_model->column(index.column()).editor;
    if (kind == EditorKind::Number)
        return true;
    // The dictionary builds its number columns as plain text columns; the field decides
    // the editor, so that no column loses digits to a two-decimal spin box.
    if (kind != EditorKind::Text)
        return false;
    const auto type = fieldTypeOf(m_model, index.column());
    return type && (platform::isIntegerType(*type) || platform::isFloatType(*type));
}

bool GridCellDelegate::isWholeCell(const QModelIndex &index) const
{
    // The field's type decides, so that an empty integer cell takes whole numbers too.
    if (const auto type = fieldTypeOf(m_model, index.column()))
        return platform::isIntegerType(*type);
    return isWholeType(index.data(Qt::EditRole));
}

QWidget *GridCellDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!isNumberCell(index))
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(NumberEditorName));
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const bool whole = isWholeCell(index);
    const QString pattern = whole ? QStringLiteral("^-?[0-9]*$") : QStringLiteral("^-?[0-9]*\\.?[0-9]*$");
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    return edit;
}

void GridCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit || editor->objectName() != QLatin1String(NumberEditorName)) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    // Only the opening sets the text: a repaint of the row must not undo what is being typed.
    if (edit->isModified())
        return;
    edit->setText(NumberCellText(index.data(Qt::EditRole)));
}

void GridCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit || editor->objectName() != QLatin1String(NumberEditorName)) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // Nothing typed: the cell keeps its value to the last digit.
    if (!edit->isModified())
        return;
    const QString text = edit->text().trimmed();
    // Taken before the model hears of it: a refusal's box takes the focus, and the commit
    // that follows must not write the same text again.
    edit->setModified(false);
    // Only an emptied cell is cleared. A number the field cannot hold (beyond 64 bits for a
    // whole number, beyond a double for the others, such as 310 digits) leaves the cell
    // its value, as for a number the field's own range refuses.
    if (text.isEmpty() || text == u"-" || text == u".") {
        model->setData(index, QVariant(), Qt::EditRole);
    } else if (isWholeCell(index)) {
        bool whole = false;
        const qlonglong n = text.toLongLong(&whole);
        if (whole)
            model->setData(index, n, Qt::EditRole);
    } else {
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (ok && std::isfinite(v))
            model->setData(index, v, Qt::EditRole);
    }
}

} // namespace controls
