// Saving edited rows on the direct back end, and the SQL literals of values.
#include "foundation/DBPackage.h"

#include "foundation/LogFile.h"

#include <exception>

using platform::FieldType;
using platform::RowStatus;
using platform::Value;

namespace {

// Leading and trailing blanks and control characters go, as the save always did.
QString trimLow(const QString &text)
{
    // The range is half-open, so for "  ab " from stops at 2, to stops at 4 and mid(2, 2) gives
    // "ab". A text of nothing but blanks moves from up to to, the second loop does not run, and
    // the result is empty. Characters above U+0020, such as a no-break space, stay, which
    // QString::trimmed() would cut.
    qsizetype from = 0, to = text.size();
    while (from < to && text[from].unicode() <= ' ')
        ++from;
    while (to > from && text[to - 1].unicode() <= ' ')
        --to;
    return text.mid(from, to - from);
}

// Doubling the quotes inside keeps the text one SQL literal: O'Neil becomes 'O''Neil'.
QString quoted(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString sqlDateTimeText(const QDateTime &dt)
{
    // Whole seconds on a 24-hour clock; milliseconds are dropped.
    return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The literal of a key value: a text key goes as stored, so that a key with a leading or
// trailing blank still finds its row.
QString keyLiteral(const Value &value)
{
    // A null key falls through to vartosql and comes back as NULL without quotes, while a text key
    // that reads NULL comes back quoted. BuildSaveStatements relies on that difference when it
    // compares the key with NULL.
    if (value.kind() == Value::Kind::Text || value.kind() == Value::Kind::Bytes)
        return quoted(value.toString());
    return DBPkg::vartosql(value);
}

// The statement of one modified row: the changed table columns, blobs as parameters.
void buildUpdate(const platform::MemDataSet &delta, int row, const std::vector<bool> &isColumn, const QString &table,
    const QString &key, const QString &keyLiteral, QList<SaveStatement> *out)
{
    QStringList items;
    SaveStatement st;
    for (int col = 0; col < delta.fieldCount(); ++col) {
        // Unassigned and null differ here: an unassigned field was not changed and stays out of
        // the statement, while a field set to null is written as NULL.
        const Value v = delta.valueAt(row, col);
        if (!isColumn[col] || v.isUnassigned())
            continue;
        const platform::FieldDef &f = delta.fields()[col];
        // A blob that was cleared has no bytes to bind, so it takes the other branch and is
        // written as NULL.
        if (f.type == FieldType::Blob && v.hasValue()) {
            // The number comes from the blobs gathered so far, so the first is Bobvalue1 and the
            // next Bobvalue2. The name in the text and the one in st.blobs must match for the
            // bytes to be bound.
            const QString name = QStringLiteral("Bobvalue%1").arg(st.blobs.size() + 1);
            items << f.name.trimmed() + QStringLiteral(" =:") + name + QLatin1Char(' ');
            st.blobs.append({name, v.toBytes()});
        } else {
            items << f.name.trimmed() + QStringLiteral(" = ") + DBPkg::GetValueByType(f.type, v);
        }
    }
    // With no table column changed there is nothing to put after "set", so the row yields no
    // statement.
    if (items.isEmpty())
        return;
    // For table T, key ID 7, Qty changed to 5 and Memo cleared, the text is: update T set Qty =
    // '5',Memo = NULL where ID = '7'.
    st.sql = QStringLiteral(" update ") + table + QStringLiteral(" set ") + items.join(QLatin1Char(','))
        + QStringLiteral(" where ") + key + QStringLiteral(" = ") + keyLiteral;
    out->append(st);
}

void buildInsert(const platform::MemDataSet &delta, int row, const std::vector<bool> &isColumn, const QString &table,
    QList<SaveStatement> *out)
{
    QStringList names, values;
    SaveStatement st;
    for (int col = 0; col < delta.fieldCount(); ++col) {
        const Value v = delta.valueAt(row, col);
        // Null fields stay out, so the column's default applies.
        if (!isColumn[col] || !v.hasValue())
            continue;
        const platform::FieldDef &f = delta.fields()[col];
        // names and values grow together in one pass, so that the n-th value belongs to the n-th
        // column.
        names << f.name.trimmed();
        if (f.type == FieldType::Blob) {
            const QString name = QStringLiteral("Bobvalue%1").arg(st.blobs.size() + 1);
            values << QLatin1Char(':') + name;
            st.blobs.append({name, v.toBytes()});
        } else {
            values << DBPkg::GetValueByType(f.type, v);
        }
    }
    if (names.isEmpty())
        return;
    st.sql = QStringLiteral(" Insert into ") + table + QLatin1Char('(') + names.join(QLatin1Char(','))
        + QStringLiteral(") values(") + values.join(QLatin1Char(',')) + QLatin1Char(')');
    out->append(st);
}

} // namespace

// Chooses the form by the kind of the value itself, where GetValueByType goes by the type of the
// field. All three date and time kinds are therefore written with both date and time.
QString DBPkg::vartosql(const Value &value)
{
    switch (value.kind()) {
    case Value::Kind::Null:
        return QStringLiteral("NULL");
    case Value::Kind::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case Value::Kind::Date:
    case Value::Kind::Time:
    case Value::Kind::DateTime:
        return QLatin1Char('\'') + sqlDateTimeText(value.toDateTime()) + QLatin1Char('\'');
    default:
        return quoted(trimLow(value.toString()));
    }
}

QString DBPkg::GetValueByType(FieldType MsType, const Value &value)
{
    // Tested before the type, so a null of whatever field type becomes NULL without quotes and not
    // a quoted zero or empty text.
    if (!value.hasValue())
        return QStringLiteral("NULL");
    switch (MsType) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        // Numbers are quoted as well, 12 as '12', which leaves the conversion to the column's type
        // to the database.
        return quoted(QString::number(value.toInt()));
    case FieldType::Float:
    case FieldType::Currency:
        // Always "." as the separator: the text goes into SQL, not to the user.
        return quoted(platform::floatText(value.toDouble()));
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case FieldType::Date:
        return quoted(value.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case FieldType::Time:
        return quoted(value.toTime().toString(QStringLiteral("hh:mm:ss")));
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        return quoted(sqlDateTimeText(value.toDateTime()));
    default:
        return quoted(trimLow(value.toString()));
    }
}

// Turns the change log into statements in the log's own row order. It touches no connection, so
// the caller supplies the table's columns; a log without rows succeeds with an empty list before
// the key field is looked up.
bool BuildSaveStatements(const platform::MemDataSet &delta, const QStringList &columns, const QString &TableName,
    const QString &KeyFieldName, QList<SaveStatement> *out, QString &ErrMsg)
{
    out->clear();
    if (delta.recordCount() == 0)
        return true;
    const int keyCol = delta.findField(KeyFieldName);
    if (keyCol < 0) {
        ErrMsg = QStringLiteral("Field '%1' not found").arg(KeyFieldName);
        return false;
    }
    // Without the table's columns every insert and update would be dropped unseen.
    if (columns.isEmpty()) {
        ErrMsg = QStringLiteral("Table '%1' has no columns to save into: nothing was saved").arg(TableName);
        return false;
    }
    // Fields the table does not have, such as those a join brought into the select, are marked
    // here once and skipped by both builders. Names are compared trimmed and without regard to
    // case.
    std::vector<bool> isColumn(delta.fieldCount(), false);
    for (int col = 0; col < delta.fieldCount(); ++col)
        isColumn[col] = columns.contains(delta.fields()[col].name.trimmed(), Qt::CaseInsensitive);
    // Carried from one row to the next, because a change takes two rows: the Unmodified one sets
    // the key and the Modified one after it uses it. If the ID goes from 7 to 8, the update sets
    // ID = '8' where ID = '7'. Reordering or filtering the rows would pair an update with the
    // wrong key.
    QString key;
    for (int row = 0; row < delta.recordCount(); ++row) {
        switch (delta.rowStatus(row)) {
        case RowStatus::Unmodified: // the values before the change: the key to update by
            key = keyLiteral(delta.valueAt(row, keyCol));
            break;
        case RowStatus::Modified:
            // A null old key would match no row with "=", so the key in the modified row is taken
            // instead.
            if (key == QLatin1String("NULL"))
                key = keyLiteral(delta.valueAt(row, keyCol));
            buildUpdate(delta, row, isColumn, TableName, KeyFieldName, key, out);
            break;
        case RowStatus::Inserted:
            buildInsert(delta, row, isColumn, TableName, out);
            break;
        case RowStatus::Deleted:
            // A deleted row holds its own key and needs no row before it.
            key = keyLiteral(delta.valueAt(row, keyCol));
            out->append({QStringLiteral("Delete ") + TableName + QStringLiteral(" where ") + KeyFieldName
                    + QLatin1Char('=') + key,
                {}});
            break;
        }
    }
    return true;
}

bool DBPkg::tableColumns(const QString &TableName, QStringList *columns, QString &ErrMsg)
{
    columns->clear();
    if (backEnd() == BackEnd::Direct) {
        if (!directLinkReady(ErrMsg))
            return false;
        if (Conn->driver()->tableColumns(TableName, columns, &ErrMsg))
            return true;
        m_lastFailure = Conn->driver()->lastFailure();
        markLinkSuspect(ErrMsg);
        return false;
    }
    // The application server has no catalogue call: an empty select gives the columns.
    DBPkg probe;
    // The select runs in a separate DBPkg because loading its answer replaces the rows of qry, and
    // this object's qry still holds the edits to be saved.
    probe.SetConn(Conn);
    // The condition is never true, so no rows come back, but the answer still describes its
    // fields.
    if (!probe.DBSQL(QStringLiteral("select * from ") + TableName + QStringLiteral(" where 1=2"), ErrMsg)) {
        m_lastFailure = probe.LastFailure();
        return false;
    }
    for (const platform::FieldDef &f : probe.qry->fields())
        columns->append(f.name);
    return true;
}

// Shared by GetSaveSQL and saveRows_S. It leaves the change log unmerged, so after a failure the
// same edits can be built again.
bool DBPkg::GetSaveStatements(
    const QString &TableName, const QString &KeyFieldName, QList<SaveStatement> *out, QString &ErrMsg)
{
    out->clear();
    try {
        // A row still being edited belongs to the save.
        if (qry->state() == platform::DataSetState::Edit || qry->state() == platform::DataSetState::Insert) {
            if (!qry->post()) {
                ErrMsg = qry->errorString();
                return false;
            }
        }
        // Tested after the post, which may itself add a change, and before the back end, so that
        // having nothing to save succeeds even without a connection.
        if (qry->changeCount() == 0)
            return true;
        if (backEnd() == BackEnd::None) {
            ErrMsg = QStringLiteral("Connection Closed");
            return false;
        }
        QString error;
        QStringList columns;
        if (!tableColumns(TableName, &columns, error)) {
            ErrMsg = error;
            return false;
        }
        if (!BuildSaveStatements(*qry->delta(), columns, TableName, KeyFieldName, out, error)) {
            ErrMsg = error;
            if (columns.isEmpty())
                AddLogLine(ErrorLogFile, error);
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        ErrMsg = QString::fromLocal8Bit(e.what());
        return false;
    }
}

bool DBPkg::GetSaveSQL(const QString &TableName, const QString &KeyFieldName, QStringList &Statements, QString &ErrMsg)
{
    Statements.clear();
    QList<SaveStatement> statements;
    if (!GetSaveStatements(TableName, KeyFieldName, &statements, ErrMsg))
        return false;
    // Statements fills up as the loop goes, so on false it may hold the rows before the blob; use
    // it only after true.
    for (const SaveStatement &st : std::as_const(statements)) {
        // A batch text has no parameters to bind the bytes of a picture to.
        if (!st.blobs.isEmpty()) {
            ErrMsg = QStringLiteral("Table '%1': a blob cannot be saved in a batch").arg(TableName);
            return false;
        }
        Statements.append(st.sql);
    }
    return true;
}

bool DBPkg::SaveData_S(const QString &TableName, const QString &KeyFieldName, QString &ErrMsg)
{
    m_lastFailure = platform::CallFailure::None;
    if (!directLinkReady(ErrMsg))
        return false;
    if (saveRows_S(TableName, KeyFieldName, ErrMsg))
        return true;
    // linkGone and timedOut are handed ErrMsg itself, so the driver's text is kept apart and the
    // log line carries both.
    const QString driverText = ErrMsg;
    if (linkGone(ErrMsg) || timedOut(ErrMsg, false))
        AddLogLine(ErrorLogFile, ErrMsg + QLatin1Char(' ') + driverText);
    markLinkSuspect(ErrMsg);
    return false;
}

bool DBPkg::saveRows_S(const QString &TableName, const QString &KeyFieldName, QString &ErrMsg)
{
    try {
        QList<SaveStatement> statements;
        if (!GetSaveStatements(TableName, KeyFieldName, &statements, ErrMsg))
            return false;
        // GetSaveStatements has posted the row being edited by now, so the count includes it.
        if (qry->changeCount() == 0)
            return true;
        // Changes that touch no table column give an empty list: then no transaction is opened,
        // and the log is still merged below.
        platform::SqlDriver *driver = Conn->driver();
        QString error;
        // One transaction: a rejected row undoes the rows before it, and the change log
        // stays for a corrected save.
        if (!statements.isEmpty() && !driver->beginTransaction(&error)) {
            m_lastFailure = driver->lastFailure();
            ErrMsg = error;
            return false;
        }
        for (const SaveStatement &st : std::as_const(statements)) {
            if (!driver->execute(st.sql, st.blobs, &error)) {
                // The failure kind is read before the rollback, which is another driver call, and
                // the rollback's own error goes into ignored, so the caller sees why the statement
                // was rejected.
                m_lastFailure = driver->lastFailure();
                QString ignored;
                driver->rollback(&ignored);
                ErrMsg = error;
                return false;
            }
        }
        if (!statements.isEmpty() && !driver->commit(&error)) {
            m_lastFailure = driver->lastFailure();
            QString ignored;
            driver->rollback(&ignored);
            ErrMsg = error;
            return false;
        }
        // Merging makes the edits count as saved, so it must wait for the commit; done earlier, a
        // failed save would leave nothing to send again.
        qry->mergeChangeLog();
        return true;
    } catch (const std::exception &e) {
        ErrMsg = QString::fromLocal8Bit(e.what());
        return false;
    }
}

// Puts the separators in itself: A and B become the batch start followed by "A; B; COMMIT", all in
// one text.
QString TransactionBatch(const QStringList &statements)
{
    return platform::TransactionBatchStart() + statements.join(QStringLiteral("; ")) + QStringLiteral("; COMMIT");
}
