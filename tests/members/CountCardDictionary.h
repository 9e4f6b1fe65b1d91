#pragma once

#include "tests/support/DictionaryFixture.h"
#include "tests/support/SqlDouble.h"

// The column dictionary and saved styles of the count-balance grid (module T_L_LAST_JC):
// the good's name and the uses left, both visible.
inline void ScriptBalanceGridDictionary(SqlDouble &sql)
{
    using platform::FieldType;
    const QString mod = QStringLiteral("T_L_LAST_JC");
    sql.on(DictionaryFixture::ColumnsSQL(mod))
        .rows({{"MOD", FieldType::WideString}, {"COL", FieldType::WideString}, {"LBL", FieldType::WideString},
                  {"TYPE", FieldType::WideString}},
            {{mod, "NAME", QStringLiteral("计次商品"), "STR(50)"}, {mod, "TIMES", QStringLiteral("剩余次数"), "INT"}});
    sql.on(DictionaryFixture::StyleSQL(mod))
        .rows({{"ID", FieldType::WideString}, {"MOD", FieldType::WideString}, {"COL", FieldType::WideString},
                  {"LBL", FieldType::WideString}, {"WIDTH", FieldType::Integer}, {"HIDE", FieldType::Integer},
                  {"SEQ", FieldType::Integer}, {"FIX", FieldType::Integer}, {"FINDFIELD", FieldType::Integer}},
            {{"1", mod, "NAME", QStringLiteral("计次商品"), 160, 0, 1, 0, 0},
                {"2", mod, "TIMES", QStringLiteral("剩余次数"), 80, 0, 2, 0, 0}});
}
