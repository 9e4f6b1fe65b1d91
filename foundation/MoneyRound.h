#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>

// Money is counted in fen (hundredths of a yuan) as whole numbers, so sums and
// differences are exact; floating point appears only where a value enters from a bag
// or a box, and is turned into fen once, here. Every rounding rule of the counter
// screens lives in this file.

using Fen = qint64;

// A decimal text ("12.5", "-0.05", "1,234.56", blanks around it) as fen. Digits past
// the second decimal round half to the even neighbour. False for anything else (an
// empty text included); *fen is then left unchanged.
bool TextToFen(const QString &text, Fen *fen);
// The same with a half fen away from zero, the rule of the amounts shown: "140.005" is
// 14001, "-0.005" is -1.
bool TextToFenHalfAway(const QString &text, Fen *fen);

// A float in yuan as fen, by its shortest decimal text (15 significant digits), so
// that 0.29 gives 29 fen and not 28; half a fen goes to the even neighbour. Values
// that are no finite number give 0.
Fen YuanToFen(double yuan);

// A bag value in yuan as fen: numbers through YuanToFen, texts through TextToFen
// (0 when unreadable), an empty or null value 0.
Fen VariantToFen(const QVariant &value);

// The amount due as fen: the float's 15-significant-digit decimal reading taken to the fen
// with halves away from zero, the rule every money display follows, so that the figure a
// form shows is the figure charged: 2.815 -> 282, 2.825 -> 283, 3.365 -> 337, -0.005 -> -1.
// Values that are no finite number give 0.
Fen YuanToFenHalfAway(double yuan);

// A bag value in yuan as fen by the same rule: texts ("2.825") are read as decimals, an
// empty, null or unreadable value gives 0.
Fen VariantToFenHalfAway(const QVariant &value);

// The largest money figure either way: 922,337,203,685,477 yuan, the whole yuan of the
// database's money type and of the currency fields. A figure beyond it would wrap the sums
// made of it, so every money box and line refuses it where it is typed or computed.
constexpr Fen MoneyLimitFen = 92233720368547700;
constexpr double MoneyLimitYuan = 922337203685477.0;
inline const QString AmountOutOfRangeMsg = QStringLiteral("金额超出允许范围！");

// Whether fen lies within the bound either way.
bool FenFits(Fen fen);
// A float in yuan as fen (YuanToFen) when it is a finite number within the bound; false
// otherwise, *fen then left unchanged. Every conversion of a typed or computed amount
// goes through here, so that no figure turns to 0 or wraps.
bool YuanToFenChecked(double yuan, Fen *fen);
// A typed text that reads as a number beyond the bound (or as one no float holds, such as
// 310 digits): the box refuses it. An empty text, a text on its way to a number and a
// figure within the bound are not.
bool TextBeyondMoneyLimit(const QString &text);

// Fen as a float in yuan, for the bags whose values are floats.
double FenToYuan(Fen fen);

// The shortest decimal text with "." as the decimal point and no grouping: 100,
// 12.5, 0.05, -3.1. This is the number form of the texts sent to procedures.
QString FenToText(Fen fen);

// The same grouped in thousands ("#,0.##"): 1,234.5.
QString FenToGroupedText(Fen fen);

// Whole yuan, halves to the even neighbour: 12.50 -> 12, 13.50 -> 14, 12.51 -> 13.
Fen RoundHalfEvenToYuan(Fen fen);

// Whole yuan towards minus infinity: 12.90 -> 12, -0.50 -> -1.
Fen FloorToYuan(Fen fen);

// A bag value in yuan taken to whole yuan (as fen) in one step, from the decimal it stands
// for (a float by its 15 significant digits, a text as written), never from its fen:
// 13.495 is 13 to the nearest with halves to the even neighbour (12.5 -> 12, 13.5 -> 14),
// 12.996 is 12 down. An empty, null or unreadable value gives 0.
Fen VariantRoundHalfEvenToYuan(const QVariant &value);
Fen VariantFloorToYuan(const QVariant &value);

// The product of two floats worked on the decimals they stand for (15 significant digits
// each), kept to four decimals with halves away from zero: 1000 x 0.125 = 125,
// 3 x 0.333 = 0.999. The four-decimal amounts of the stock documents are made so. Values
// that are no finite number give 0.
double DecimalProduct4(double a, double b);
