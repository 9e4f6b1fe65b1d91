/*
 * Scripts the dictionary answers that two count-card grids need before they can build their
 * columns. Each function answers two queries for its module, one for the columns and one for the
 * saved styles, and the package lines also need the lookup of the count goods. Call them before
 * the grid is loaded, with the SqlDouble the test uses.
 */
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
    // The COL values repeat those of the column dictionary above, which is how a style finds its
    // column; SEQ puts the name before the uses.
    sql.on(DictionaryFixture::StyleSQL(mod))
        .rows({{"ID", FieldType::WideString}, {"MOD", FieldType::WideString}, {"COL", FieldType::WideString},
                  {"LBL", FieldType::WideString}, {"WIDTH", FieldType::Integer}, {"HIDE", FieldType::Integer},
                  {"SEQ", FieldType::Integer}, {"FIX", FieldType::Integer}, {"FINDFIELD", FieldType::Integer}},
            {{"1", mod, "NAME", QStringLiteral("计次商品"), 160, 0, 1, 0, 0},
                {"2", mod, "TIMES", QStringLiteral("剩余次数"), 80, 0, 2, 0, 0}});
}

// The package line grid's dictionary: the count good by its name, and the uses.
inline void ScriptPackageLineDictionary(SqlDouble &sql)
{
    using platform::FieldType;
    const QString mod = QStringLiteral("T_L_GOODS_JC_TC_DETAIL");
    sql.on(DictionaryFixture::ColumnsSQL(mod))
        .rows({{"MOD", FieldType::WideString}, {"COL", FieldType::WideString}, {"LBL", FieldType::WideString},
                  {"TYPE", FieldType::WideString}, {"FKMOD", FieldType::WideString}},
            {{mod, "T_L_GOODS_JC_ID", QStringLiteral("计次商品"), "STR(36)", "T_L_GOODS_JC"},
                {mod, "TIMES", QStringLiteral("次数"), "INT", ""}});
    // The first style is for the looked-up name, not the stored ID. Its COL joins the line's
    // column, the FKMOD module and the shown field: T_L_GOODS_JC_ID, T_L_GOODS_JC and NAME.
    sql.on(DictionaryFixture::StyleSQL(mod))
        .rows({{"ID", FieldType::WideString}, {"MOD", FieldType::WideString}, {"COL", FieldType::WideString},
                  {"LBL", FieldType::WideString}, {"WIDTH", FieldType::Integer}, {"HIDE", FieldType::Integer},
                  {"SEQ", FieldType::Integer}, {"FIX", FieldType::Integer}, {"FINDFIELD", FieldType::Integer}},
            {{"1", mod, "T_L_GOODS_JC_ID_T_L_GOODS_JC_NAME", QStringLiteral("计次商品"), 160, 0, 1, 0, 0},
                {"2", mod, "TIMES", QStringLiteral("次数"), 80, 0, 2, 0, 0}});
    // The count goods show by name (ISCMB 2) and are found by ID (ISCMB 1).
    const QString goods = QStringLiteral("T_L_GOODS_JC");
    const QList<platform::FieldDef> lookup = {{"MOD", FieldType::WideString}, {"COL", FieldType::WideString},
        {"LBL", FieldType::WideString}, {"TYPE", FieldType::WideString}, {"ISCMB", FieldType::Integer}};
    // Shared by the two queries below, so the goods module describes itself the same way in both.
    const QList<QList<platform::Value>> lookupRows
        = {{goods, "ID", QStringLiteral("编号"), "STR(36)", 1}, {goods, "NAME", QStringLiteral("名称"), "STR(50)", 2}};
    sql.on(DictionaryFixture::ColumnsSQL(goods)).rows(lookup, lookupRows);
    sql.on(DictionaryFixture::LookupDictionarySQL(goods)).rows(lookup, lookupRows);
    // The blank at the end belongs to the statement text. The fields follow the lookup rows, ID to
    // find by and NAME to show, so a line with G1 reads 洗车.
    sql.on(QStringLiteral("select ID,NAME from T_L_GOODS_JC with (nolock) "))
        .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}}, {{"G1", QStringLiteral("洗车")}});
}
