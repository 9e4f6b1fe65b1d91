#pragma once

#include "controls/GridColumn.h"
#include "platform/MemDataSet.h"

#include <memory>
#include <vector>

// A small data set for the grid and editor tests: fields as given, rows loaded and opened.
inline std::unique_ptr<platform::MemDataSet> makeDataSet(
    const QList<platform::FieldDef> &fields, const std::vector<std::vector<platform::Value>> &rows)
{
    auto set = std::make_unique<platform::MemDataSet>();
    set->setFields(fields);
    for (const auto &row : rows)
        set->appendLoaded(row);
    set->open();
    return set;
}

// A grid column over a field, with a caption and an editor kind.
inline controls::GridColumn gridColumn(
    const char *field, const char *caption = "", controls::EditorKind editor = controls::EditorKind::Text)
{
    controls::GridColumn c;
    c.fieldName = QString::fromUtf8(field);
    c.caption = QString::fromUtf8(caption);
    c.editor = editor;
    return c;
}
