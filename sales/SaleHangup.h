#pragma once

#include <QDateTime>
#include <QString>

namespace platform {
class MemDataSet;
}

// The statements of suspended sales, without widgets: the batch that puts a sale aside
// and the query of the list it is taken back from.

// What a suspended sale's header holds besides its lines.
struct HangupBill
{
    QString id; // a new ordered ID
    QString clientId; // "-1" for the walk-in customer
    QString shopId;
    QString salesmanId; // the whole-bill salesman, may be empty
    QString salesmanName;
    QString remark;
    QString userId;
};

// The header insert and one line insert per row of lines, in row order, with the
// lines' values as they stand (so the prices are kept), as one transaction for doSQL:
// a failing line undoes the header too. The total is the sum of the AMT column. A line
// set without salesman columns writes empty salesmen.
QString HangupSaveSQL(const HangupBill &bill, platform::MemDataSet *lines);

// What the list shows: a shop's suspended sales, newest first, narrowed by creation
// time when a bound is valid, and to one member unless all are asked for.
struct HangupFilter
{
    QString shopId;
    QDateTime begin;
    QDateTime end;
    QString clientId;
    bool all = false;
};

QString HangupListSQL(const HangupFilter &filter);

// The statements of taking back and deleting a suspended sale by its header ID.
QString HangupLinesSQL(const QString &hangupId);
QString HangupHeaderSQL(const QString &hangupId);
QString HangupDeleteSQL(const QString &hangupId);
