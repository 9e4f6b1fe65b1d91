#include "foundation/DBPackage.h"

#include "foundation/LogFile.h"
#include "foundation/Pkg.h"

#include <exception>
#include <utility>

namespace {

const QString kNoCount = QStringLiteral("set nocount on ");

// A failed direct call: the database's text to the caller and one line to ErrorLog.txt.
bool directFailure(const QString &text, QString &ErrMsg)
{
    ErrMsg = text;
    AddLogLine(ErrorLogFile, text);
    return false;
}

// One of the form's children, made after the package's data set and source: the form
// deletes it after them, and it deletes the package. A package deleted before its form
// (a member, a smart pointer, a delete in the form's destructor) takes its owner with it,
// so the form has nothing left to free. A package made with a form never outlives it.
class DBPkgOwner : public QObject
{
public:
    DBPkgOwner(DBPkg *pkg, QObject *form)
        : QObject(form)
        , m_pkg(pkg)
    { }
    ~DBPkgOwner() override { delete std::exchange(m_pkg, nullptr); }
    bool owns(const DBPkg *pkg) const { return m_pkg == pkg; }
    void release() { m_pkg = nullptr; }

private:
    DBPkg *m_pkg;
};

} // namespace

DBPkg::DBPkg(QObject *pForm)
    : Form(pForm)
{
    qry = new platform::MemDataSet(pForm);
    ds = new platform::DataSource(qry, pForm);
    m_noConnDS = new platform::MemDataSet(pForm);
    if (pForm)
        new DBPkgOwner(this, pForm);
}

DBPkg::~DBPkg()
{
    if (Form) {
        // Freed before the form: its owner goes too. Freed by its owner: that one has let go.
        DBPkgOwner *owner = nullptr;
        for (QObject *child : Form->children()) {
            auto *candidate = dynamic_cast<DBPkgOwner *>(child);
            if (candidate && candidate->owns(this)) {
                owner = candidate;
                break;
            }
        }
        if (owner) {
            owner->release();
            delete owner;
        }
        // The form releases the data sets and the source; it may already have done so.
        return;
    }
    delete ds;
    delete qry;
    delete m_noConnDS;
}

void DBPkg::SetConn(platform::SqlConnection *pConn)
{
    Conn = pConn;
}

void DBPkg::SetDD(DBPkg *pDDField)
{
    pDD = pDDField;
}

DBPkg::BackEnd DBPkg::backEnd() const
{
    if (!Conn || !Conn->connected())
        return BackEnd::None;
    return Conn->tag() != 0 ? BackEnd::Direct : BackEnd::Server;
}

bool DBPkg::DBSQL(const QString &sql, QString &ErrMsg)
{
    switch (backEnd()) {
    case BackEnd::Direct:
        return DBSQL_S(sql, ErrMsg);
    case BackEnd::Server:
        return DBSQL_M(sql, ErrMsg);
    case BackEnd::None:
        break;
    }
    return false;
}

bool DBPkg::doSQL(const QString &sql, QString &ErrMsg)
{
    switch (backEnd()) {
    case BackEnd::Direct:
        return doSQL_S(sql, ErrMsg);
    case BackEnd::Server:
        return doSQL_M(sql, ErrMsg);
    case BackEnd::None:
        break;
    }
    return false;
}

bool DBPkg::doTranSQL(const QString &sql, QString &ErrMsg)
{
    switch (backEnd()) {
    case BackEnd::Direct:
        return doTranSQL_S(sql, ErrMsg);
    case BackEnd::Server:
        return doTranSQL_M(sql, ErrMsg);
    case BackEnd::None:
        break;
    }
    return false;
}

bool DBPkg::SaveData(const QString &TableName, const QString &KeyFieldName, QString &ErrMsg)
{
    switch (backEnd()) {
    case BackEnd::Direct:
        return SaveData_S(TableName, KeyFieldName, ErrMsg);
    case BackEnd::Server:
        return SaveData_M(TableName, KeyFieldName, ErrMsg);
    case BackEnd::None:
        break;
    }
    return false;
}

void DBPkg::Refresh()
{
    DBSQL(SelfSQL, SelfErrMsg);
}

bool DBPkg::DBSQL_S(const QString &sql, QString &ErrMsg)
{
    try {
        // Rows arrive in a fresh set first: a failing select leaves the previous rows in place.
        platform::MemDataSet fresh;
        QString error;
        if (!Conn->driver()->select(kNoCount + sql, &fresh, &error))
            return directFailure(error, ErrMsg);
        qry->takeContent(fresh);
        SelfSQL = sql;
        return true;
    } catch (const std::exception &e) {
        return directFailure(QString::fromLocal8Bit(e.what()), ErrMsg);
    }
}

bool DBPkg::doSQL_S(const QString &sql, QString &ErrMsg)
{
    try {
        QString error;
        if (!Conn->driver()->execute(sql, {}, &error))
            return directFailure(error, ErrMsg);
        return true;
    } catch (const std::exception &e) {
        return directFailure(QString::fromLocal8Bit(e.what()), ErrMsg);
    }
}

bool DBPkg::doTranSQL_S(const QString &sql, QString &ErrMsg)
{
    return doSQL_S(sql, ErrMsg);
}

platform::MemDataSet *DBPkg::GetDS()
{
    return Conn && Conn->connected() ? qry : m_noConnDS;
}

bool DBPkg::IsNotNull()
{
    platform::MemDataSet *d = GetDS();
    return d->isActive() && !d->isEmpty();
}

QString DBPkg::GetStr(const QString &FieldName)
{
    if (!IsNotNull())
        return QString();
    const platform::Value v = qry->value(FieldName);
    switch (v.kind()) {
    case platform::Value::Kind::Text:
    case platform::Value::Kind::Bytes:
        return v.toString();
    default:
        // Numbers, Booleans and dates read as the bags read them (the user's formats).
        return Pkg::VariantToText(v.hasValue() ? v.toVariant() : QVariant());
    }
}

int DBPkg::GetInt(const QString &FieldName)
{
    if (!IsNotNull())
        return 0;
    return int(qry->value(FieldName).toInt());
}

double DBPkg::GetFloat(const QString &FieldName)
{
    if (!IsNotNull())
        return 0;
    return qry->value(FieldName).toDouble();
}
