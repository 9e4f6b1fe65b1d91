/*
 * Checks a bag of named variants: values go in by Insert or are parsed from text by Expr, and come
 * out through typed getters that convert what was stored. A value that does not convert gives the
 * getter's zero, empty or false result, and GetBool can also report whether the conversion worked.
 * Names are folded to upper case for ASCII letters, so several lookups use another letter case
 * than the insert did.
 */
#include "foundation/Pkg.h"

#include "platform/DateTimeText.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// One stored value with the result expected from each of the four getters. An absent name and a
// stored invalid variant are separate rows, though both give GetBool a successful false, unlike a
// typed null, which is a conversion error.
struct ConversionRow
{
    const char *why;
    QVariant value; // stored under "V"; an invalid variant with absent=true is never stored
    bool absent;
    QString text;
    int integer;
    double number;
    bool boolean;
    bool boolOk;
};

} // namespace

TEST(Pkg, GettersFollowTheConversionTable)
{
    const QDateTime at(QDate(2026, 12, 15), QTime(10, 20, 30));
    // Built with the platform's own text helpers, so the expected text follows whatever date
    // format they use.
    const QString atText = platform::ShortDateText(at) + ' ' + platform::LongTimeText(at);
    const ConversionRow rows[] = {
        {"absent name", QVariant(), true, "", 0, 0, false, true},
        {"empty value", QVariant(), false, "", 0, 0, false, true},
        {"typed null (a database NULL)", QVariant(QMetaType::fromType<int>()), false, "", 0, 0, false, false},
        {"null pointer value", QVariant::fromValue(nullptr), false, "", 0, 0, false, false},
        {"Boolean true: text True, not an integer", true, false, "True", 0, 0, true, true},
        {"Boolean false", false, false, "False", 0, 0, false, true},
        {"integer", 12, false, "12", 12, 12, true, true},
        {"integer 0 is false", 0, false, "0", 0, 0, false, true},
        {"negative integer", -7, false, "-7", -7, -7, true, true},
        {"64-bit integer beyond 32 bits gives integer 0", qlonglong(5000000000), false, "5000000000", 0, 5e9, true,
            true},
        {"float with a fraction is no integer", 12.5, false, "12.5", 0, 12.5, true, true},
        {"whole float reads as its digits", 5.0, false, "5", 5, 5, true, true},
        {"float text keeps 15 significant digits", 0.1 + 0.2, false, "0.3", 0, 0.3, true, true},
        {"large float in exponent form", 1e15, false, "1E15", 0, 1e15, true, true},
        {"small float in exponent form", 1e-5, false, "1E-5", 0, 1e-5, true, true},
        {"float 0 is false", 0.0, false, "0", 0, 0, false, true},
        {"text integer", QString("12"), false, "12", 12, 12, true, true},
        {"text with a fraction gives integer 0", QString("12.5"), false, "12.5", 0, 12.5, true, true},
        {"text 5.0 gives integer 0", QString("5.0"), false, "5.0", 0, 5, true, true},
        {"text True", QString("True"), false, "True", 0, 0, true, true},
        {"text in any letter case", QString("tRUE"), false, "tRUE", 0, 0, true, true},
        {"text FALSE", QString("FALSE"), false, "FALSE", 0, 0, false, true},
        {"text 0 is false", QString("0"), false, "0", 0, 0, false, true},
        {"other text: no number, conversion error for Boolean", QString("abc"), false, "abc", 0, 0, false, false},
        {"empty text: conversion error for Boolean", QString(""), false, "", 0, 0, false, false},
        {"text with group separator is no number", QString("1,234"), false, "1,234", 0, 0, false, false},
        {"date-time reads as date blank time", at, false, atText, 0, 0, true, true},
    };
    for (const ConversionRow &row : rows) {
        Pkg bag;
        if (!row.absent)
            bag.Insert("V", row.value);
        // Starts as the opposite of the expected flag, so a GetBool that leaves it untouched fails
        // the check below.
        bool ok = !row.boolOk;
        EXPECT_EQ(bag.GetString("v"), row.text) << row.why;
        EXPECT_EQ(bag.GetInteger("v"), row.integer) << row.why;
        // Allows a few units in the last place: 0.1 + 0.2 differs from 0.3 by one such unit, and
        // that row must pass.
        EXPECT_DOUBLE_EQ(bag.GetFloat("v"), row.number) << row.why;
        EXPECT_EQ(bag.GetBool("v", &ok), row.boolean) << row.why;
        EXPECT_EQ(ok, row.boolOk) << row.why;
    }
}

TEST(Pkg, NamesUpperCaseOnlyAsciiLetters)
{
    Pkg bag;
    bag.Insert("ModName", QString("T_L_GOODS"));
    EXPECT_EQ(bag.GetString("modname"), "T_L_GOODS");
    EXPECT_EQ(bag.GetString("MODNAME"), "T_L_GOODS");
    bag.Insert("MODNAME", QString("T_L_CLIENT"));
    EXPECT_EQ(bag.Count(), 1);
    EXPECT_EQ(bag.GetString("ModName"), "T_L_CLIENT");

    bag.Insert(QStringLiteral("café"), 1);
    // The stored name is CAFé: the é stays as it is, so the query with É finds nothing and gets 0.
    EXPECT_EQ(bag.GetInteger(QStringLiteral("CAFé")), 1);
    EXPECT_EQ(bag.GetInteger(QStringLiteral("CAFÉ")), 0) << "only a-z are upper-cased";
    bag.Insert(" A", 2);
    EXPECT_EQ(bag.GetInteger("A"), 0) << "a blank is part of the name";
    EXPECT_EQ(bag.GetInteger(" a"), 2);
    EXPECT_EQ(bag.Count(), 3);
}

TEST(Pkg, ClearLeavesAnEmptyBag)
{
    Pkg bag;
    bag.Insert("A", 1);
    bag.Insert("B", true);
    bag.Clear();
    EXPECT_EQ(bag.Count(), 0);
    // An absent name gives an invalid variant here, while the typed getters below give only their
    // defaults, which a stored 0 or empty text would give as well.
    EXPECT_FALSE(bag.GetValue("A").isValid());
    EXPECT_EQ(bag.GetString("A"), "");
    EXPECT_EQ(bag.GetInteger("A"), 0);
    EXPECT_FALSE(bag.GetBool("B"));
}

TEST(Pkg, GetValueKeepsTheTypeAndGetNameAndToStrUseTheText)
{
    Pkg bag;
    bag.Insert("Port", 9528);
    EXPECT_EQ(bag.GetValue("port").typeId(), QMetaType::Int);
    // The search compares texts, so the stored integer 9528 is found by the string "9528". ToStr
    // leaves a blank after the item, even at the end of the text.
    EXPECT_EQ(bag.GetName(QString("9528")), "PORT");
    EXPECT_EQ(bag.GetName(9529), "");
    EXPECT_EQ(bag.ToStr(), "PORT=9528 ");
    EXPECT_EQ(Pkg().ToStr(), "");
}

TEST(Pkg, ExprReadsBlankSeparatedItems)
{
    struct Row
    {
        const char *why;
        QString text;
        QList<QPair<QString, QString>> expected;
    } rows[] = {
        {"empty value kept, empty name and missing = skipped", "A=1 B= =3 C", {{"A", "1"}, {"B", ""}}},
        {"quoted item keeps its blank", QStringLiteral("\"Caption=新 增\""), {{"CAPTION", QStringLiteral("新 增")}}},
        {"three items", QStringLiteral("Caption=导入 Form=TfrmF_Input NeedRefresh=1"),
            {{"CAPTION", QStringLiteral("导入")}, {"FORM", "TfrmF_Input"}, {"NEEDREFRESH", "1"}}},
        {"control characters separate, the later item wins", "\t\r\n A=1\r\nb=x\tA=2  ", {{"A", "2"}, {"B", "x"}}},
        {"doubled quote inside quotes", "\"Say=\"\"hi\"\" there\"", {{"SAY", "\"hi\" there"}}},
        {"value runs from the first =", "Y=a=b", {{"Y", "a=b"}}},
        {"blank name inside quotes skipped, other name kept as read", "\" =5\" \" k=6\"", {{" K", "6"}}},
        {"unterminated quote runs to the end", "\"T=a b", {{"T", "a b"}}},
    };
    for (const Row &row : rows) {
        Pkg bag;
        bag.Expr(row.text);
        // The count catches items that should have been skipped: in A=1 B= =3 C only A and B are
        // stored, B with an empty text.
        EXPECT_EQ(bag.Count(), row.expected.size()) << row.why;
        for (const auto &[name, value] : row.expected) {
            // Expr does not guess types: NeedRefresh=1 is kept as the text 1, not as an integer.
            EXPECT_EQ(bag.GetValue(name).typeId(), QMetaType::QString) << row.why << " " << name.toStdString();
            EXPECT_EQ(bag.GetString(name), value) << row.why;
        }
    }
}
