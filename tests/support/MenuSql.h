#pragma once

#include "platform/ColumnStore.h"

#include <QList>
#include <QString>

// The main window's menu select, as a test scripts its rows.
inline const QString MenuSql = QStringLiteral(
    "select *,case when code in (select PARENT from T_L_MENU where isnull(PARENT,'')<>'') Then 1 else 0 end as "
    "HAVENEXT from T_L_MENU where isnull(HIDE,0)=0 order by seq");

// The columns of that select the main window reads.
inline const QList<platform::FieldDef> MenuFields {
    {"CODE", platform::FieldType::String},
    {"NAME", platform::FieldType::String},
    {"MENULEVEL", platform::FieldType::Integer},
    {"PARENT", platform::FieldType::String},
    {"SEQ", platform::FieldType::Integer},
    {"TYPE", platform::FieldType::String},
    {"FormClass", platform::FieldType::String},
    {"Mod", platform::FieldType::String},
    {"HAVENEXT", platform::FieldType::Integer},
};
