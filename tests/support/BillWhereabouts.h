#pragma once

#include "tests/support/SqlDouble.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Where the server holds a bill after a later step at another counter (settled, moved to
// another room): every select that names one of heldIn and the bill's ID reads a row with
// that ID, and every select that names one of goneFrom and the ID, and none of heldIn,
// reads none. A look-up passes whichever way it is written, as long as it reads a table
// or view that still holds the bill.
inline void AnswerBillWhere(
    SqlDouble &sql, const QString &billId, const QStringList &heldIn, const QStringList &goneFrom = {})
{
    const auto naming = [&](const QString &table) {
        return QStringLiteral("^select .*\\b") + QRegularExpression::escape(table) + QStringLiteral("\\b.*'")
            + QRegularExpression::escape(billId) + QLatin1Char('\'');
    };
    for (const QString &table : goneFrom)
        sql.onPattern(naming(table)).rows({{"ID", platform::FieldType::String}});
    // Added last: they win over the rules above for a select that reads both.
    for (const QString &table : heldIn)
        sql.onPattern(naming(table)).rows({{"ID", platform::FieldType::String}}, {{billId}});
}
