#pragma once

#include "platform/ColumnStore.h"

#include <QList>

// The columns of the name-value option tables (T_F_ACCOPT, T_F_CORP) as the database
// gives them.
inline const QList<platform::FieldDef> OptionFields {
    {"NAME", platform::FieldType::WideString, 50}, {"VALUE", platform::FieldType::WideString, 0}};
