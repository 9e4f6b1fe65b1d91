#pragma once

#include "platform/MemDataSet.h"

#include <QPointer>
#include <QString>
#include <QVariant>

namespace controls {

// How a grid column shows and edits its field.
enum class EditorKind { Text, Number, Check, Lookup, Button, Date, DateTime, Memo, Image, Url };

// Footer and group summaries; the numbers are the SUMTYPE values of the column dictionary.
enum class SummaryKind { None = 0, Sum = 1, Average = 2, Count = 3 };

// One column of a grid view: what it shows and how. A plain value type: the view
// keeps a list of them and reads them back as they stand (ApplyGridStyle/SaveGridStyle
// read and set width, caption, visibility and position through the view).
struct GridColumn
{
    QString fieldName;
    QString caption; // the field name when empty
    QString headerHint; // the key under which the column's style is saved
    int tag = 0;
    bool visible = true;
    int width = 100;
    bool readOnly = false;
    EditorKind editor = EditorKind::Text;
    QString displayFormat; // formatFloat() format of a number column; empty = shortest text

    SummaryKind summary = SummaryKind::None;
    QString footerFormat; // formatFloat() format of the footer cell
    QString groupFormat; // formatFloat() format of the summary on group rows

    // Check columns store these values; anything else (NULL included) shows unchecked.
    QVariant checkedValue = 1;
    QVariant uncheckedValue = 0;
    QString checkedText = QStringLiteral("是");
    QString uncheckedText = QStringLiteral("否");

    // Lookup columns show lookupListField of the lookup row whose lookupKeyField equals
    // the column's value (the lookup set is not owned).
    QPointer<platform::MemDataSet> lookupSet;
    QString lookupKeyField = QStringLiteral("ID");
    QString lookupListField = QStringLiteral("NAME");

    QString shownCaption() const { return caption.isEmpty() ? fieldName : caption; }
};

} // namespace controls
