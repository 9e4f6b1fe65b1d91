#pragma once

#include "platform/FieldValue.h"
#include "platform/ScaledSum.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

// Statements of the points redemption, apart from its form so they can be checked without
// widgets. Points are whole numbers; text values go through QuotedStr.

// One redemption line: the good, its points per unit and the quantity.
struct JFDHLine
{
    QString goodsId;
    qint64 dhjf = 0;
    qint64 qty = 0;
    // Exact: the product of two 64-bit figures always fits 128 bits.
    platform::Int128 points() const { return platform::Int128(dhjf) * qty; }
};

// A figure of points as the grid holds it: the whole number, or past 64 bits the float.
platform::Value JFDHPointsValue(platform::Int128 points);

// The points of the lines together, exact in 128 bits; a sum past them (1.7e38 points) is
// the floats' sum.
class JFDHTotal
{
public:
    explicit JFDHTotal(const QList<JFDHLine> &lines);
    // The total as the redemption sends it; nothing past 64 bits, more than any member holds.
    std::optional<qint64> points() const;
    QString text() const;

private:
    platform::Int128 m_exact = 0;
    double m_float = 0;
    bool m_isExact = true;
};

// A line's quantity as the redemption takes it: a whole number of at least 1 by its
// 15-significant-digit decimal reading (2.0000000000000004 is 2; 2.5, 0 and -3 are refused,
// as is an empty cell). False leaves *qty as it was.
bool JFDHQuantity(const platform::Value &value, qint64 *qty);

// The goods that may be redeemed whose code, name, bar code or name initials contain text.
QString JFDHGoodsSearchSql(const QString &text);
// The good with its points price.
QString JFDHGoodsRowSql(const QString &goodsId);
// The stock of the good at the shop.
QString JFDHStockSql(const QString &shopId, const QString &goodsId);

// The inserts of the lines under the bill, each with a fresh line ID from newId.
QString JFDHLineBatch(const QString &billId, const QList<JFDHLine> &lines, const std::function<QString()> &newId);

// "exec PRO_SAVEJFDH " bill, member, shop, user, the line batch as one quoted text, the
// total points and the remark.
struct JFDHBill
{
    QString id;
    QString clientId;
    QString shopId;
    QString userId;
    QString remark;
};
QString JFDHExecText(const JFDHBill &bill, const QString &lineBatch, qint64 totalPoints);
