#pragma once

#include <QDateTime>
#include <QString>

// Bill and goods numbers by the module's rule in T_F_BILLCODE (HEAD, DAYSEQ, SPACEBAR,
// SEQNUM, BUTTOM): HEAD + the date as "yyyymmdd" (DAYSEQ 0) or "yyyymm" (a monthly
// series) + "-" when SPACEBAR is 1 + the smallest running number, SEQNUM digits wide,
// whose whole code is not yet used in the module's table (letter case ignored) + BUTTOM.
// A module without a rule gets the date alone; SEQNUM 0 the prefix alone. The number is
// only proposed: the save is what the table's unique key accepts or refuses.
//
// Code is left unchanged (false) when the rule or the used values cannot be read
// (LastErrMsg holds the database's text), and when every number of the prefix is taken
// (the warning box says so). Both run on QryPkg.

// The next value of the module's column BILLCODE.
bool NewBillCode(const QString &ModName, QString &Code, const QDateTime &Date);
// The next value of the module's column CODE.
bool NewGoodsCode(const QString &ModName, QString &Code, const QDateTime &Date);

// One rule of T_F_BILLCODE and the codes it makes (no database involved).
struct BillCodeRule
{
    QString head;
    int daySeq = 0;
    int spaceBar = 0;
    int seqNum = 0;
    QString buttom;

    QString prefix(const QDate &date) const;
    // The code of running number n.
    QString code(const QDate &date, qint64 n) const;
};

// The first free code of the rule among the used ones; empty when every number is taken.
QString FirstFreeCode(const BillCodeRule &rule, const QDate &date, const QStringList &used);
