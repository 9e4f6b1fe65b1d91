#pragma once

#include "platform/FieldValue.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

class Pkg;

// The rules of the generic edit form that need no window: default values of a new row
// and the end date of a member level.

// The bags a text default may name ("PARAM:key", "APPINFO:key", "ACCOPT:key").
struct DefaultBags
{
    const Pkg *params = nullptr;
    const Pkg *appInfo = nullptr;
    const Pkg *accOpt = nullptr;
};

// The default of a column for a new row by the column's dictionary TYPE (trimmed, upper
// case): INT and BOOL DEFVAL as an integer, FLOAT as a number, DT "DATE" today, "TIME"
// now, else DEFVAL read as a date-time; a text type (any TYPE containing "STR") only when
// the column is still empty: a bag value for the three prefixes (nothing when the bag has
// no such name), else DEFVAL itself.
// Nothing for a blank DEFVAL, another type, or a DEFVAL that does not read as its type.
std::optional<platform::Value> DefaultValue(
    const QString &type, const QString &defVal, bool columnEmpty, const DefaultBags &bags, const QDateTime &now);

// The end date of a new member for a level row: by ENDTYPE "年" ENDQTY × 12 months from
// today, "月" ENDQTY months, "周" ENDQTY × 7 days, "天" ENDQTY days; "指定时间" the level's
// own end date; "永久" or empty no end date (null). ENDQTY that is not an integer counts
// 0. Month steps keep the day where the month has it, else its last day. Any other
// ENDTYPE leaves the end date as it is (nothing).
std::optional<platform::Value> LevelEndDate(
    const QString &endType, const platform::Value &endQty, const QDate &today, const platform::Value &levelEndDate);

// The lost-card test of a member's card and card-face numbers (either may be empty):
// true, with LastErrMsg set, when one of them stands as the old number of a change record
// that locked it, or when the test cannot be run (a lost card must never come back in;
// the error goes to the error log). Asked only when T_L_CHANGERECORD has column LIMIT (a
// probe without an answer refuses as a test that cannot be run).
bool LostCardRefuses(const QString &code, const QString &cardBackNo);

// The select of that test for one number.
QString LostCardSql(const QString &number);

// "用户进行了[" + caption + "]操作", with "，操作的数据为：[" + name + "]" when the row has a name column.
QString SaveLogText(const QString &caption, bool hasName, const QString &name);
