/*
 * Turns a named call and its bag of arguments into SQL text, runs it and hands the outcome to
 * message boxes or a combo box. OpenSysSQL looks the name up in the rows that LoadSysSQLCatalog
 * put into SysSQLPkg, picks a statement builder by the entry's kind and, for procedures and
 * functions, first gets the parameter list. Until the catalogue is loaded the lookup finds
 * nothing, and the name is run as it stands. The check and combo functions share QryPkg and
 * LastErrMsg, so neither may count on rows left there by an earlier call.
 */
#include "dictionary/SysSQL.h"

#include "dictionary/SysSQLCheck.h"
#include "foundation/AppVar.h"
#include "foundation/ComboUtils.h"
#include "foundation/FormControls.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SqlText.h"
#include "foundation/TextUtils.h"

#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QWidget>

#include <cmath>
#include <optional>

namespace {

// In capitals because it is compared with names that went through Pkg::NormalName; callers write
// the key as SQLCode.
const QString kSQLCode = QStringLiteral("SQLCODE");
const QString kSysPrefix = QStringLiteral("@SYS_");

struct CatalogEntry
{
    QString type; // upper-cased SQLTYPE
    QString source; // TVPF
};

// The catalogue row of a call name, letter case ignored; nothing when the name is not listed.
std::optional<CatalogEntry> catalogEntry(const QString &name)
{
    // With no catalogue object the name counts as not listed, so composeStatement runs it as its
    // own statement.
    if (!SysSQLPkg || !SysSQLPkg->qry)
        return std::nullopt;
    const platform::MemDataSet *rows = SysSQLPkg->qry;
    const int codeCol = rows->findField(QStringLiteral("CODE"));
    const int typeCol = rows->findField(QStringLiteral("SQLTYPE"));
    const int sourceCol = rows->findField(QStringLiteral("TVPF"));
    if (codeCol < 0)
        return std::nullopt;
    const QString wanted = TrimUpper(name);
    // A linear scan in which the first matching row wins, so a duplicate CODE further down has no
    // effect.
    for (int row = 0; row < rows->recordCount(); ++row) {
        if (TrimUpper(rows->valueAt(row, codeCol).toString()) != wanted)
            continue;
        CatalogEntry entry;
        // A missing SQLTYPE column leaves the type empty, which composeStatement treats like an
        // unlisted name.
        if (typeCol >= 0)
            entry.type = TrimUpper(rows->valueAt(row, typeCol).toString());
        if (sourceCol >= 0)
            entry.source = rows->valueAt(row, sourceCol).toString().trimmed();
        return entry;
    }
    return std::nullopt;
}

// A date argument as a SQL literal, in the forms SQL Server reads whatever its language.
std::optional<QString> dateLiteral(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return QuotedStr(value.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case QMetaType::QTime:
        return QuotedStr(value.toTime().toString(QStringLiteral("hh:mm:ss")));
    case QMetaType::QDateTime:
        return QuotedStr(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    // Numbers, texts and other types yield nothing, which lets SysSQLTableStatement leave a filter
    // out.
    default:
        return std::nullopt;
    }
}

// A decimal argument written plainly with "." (never the user's separator, never an exponent).
QString decimalLiteral(double value)
{
    // Infinity and NaN have no SQL literal, so they are sent as 0.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives 0.3, not
    // 0.30000000000000004.
    QString text = QString::number(value, 'g', 15);
    // Very small or large values come out with an exponent and are written again in fixed
    // notation: 0.00001 is first "1e-05", then "0.000010000000000", and ends as "0.00001".
    if (text.contains(QLatin1Char('e'))) {
        text = QString::number(value, 'f', 15);
        if (text.contains(QLatin1Char('.'))) {
            // Stripping stops at the point at the latest, so zeros of the whole part stay: 1e20
            // keeps all its twenty zeros and loses only the point.
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
    }
    return text;
}

// The value of one parameter; nothing for a type the call does not pass. Functions quote
// only nvarchar parameters (a varchar one passes nothing there).
std::optional<QString> paramValue(const SysSQLParam &param, const Pkg &Args, const Pkg *SysValues, bool function)
{
    const QString upperName = Pkg::NormalName(param.Name.trimmed());
    // Tested before the type, so such a parameter is sent as quoted text from SysValues whatever
    // its declared type: @SYS_SHOP reads the key SHOP. A caller's argument of the same name is not
    // looked at.
    if (upperName.contains(kSysPrefix)) {
        const QString key = QString(upperName).remove(kSysPrefix);
        return QuotedStr(SysValues ? SysValues->GetString(key) : QString());
    }
    // The bag key is the parameter name without its first "@": @ID reads ID.
    QString key = upperName;
    const qsizetype at = key.indexOf(QLatin1Char('@'));
    if (at >= 0)
        key.remove(at, 1);
    const QString type = param.Type.trimmed().toLower();
    if (type == QLatin1String("nvarchar") || (!function && type == QLatin1String("varchar")))
        return QuotedStr(Args.GetString(key));
    if (type == QLatin1String("int"))
        return QString::number(Args.GetInteger(key));
    if (type == QLatin1String("decimal"))
        return decimalLiteral(Args.GetFloat(key));
    return std::nullopt;
}

// How many SysSQLParamsReadEveryCall live: while any does, lists are neither used nor kept.
int readEveryCall = 0;

// The statement of a call; nothing, with ErrMsg, when the parameter list of a procedure or
// function cannot be read: without it the call would go without its arguments, and a saving
// procedure whose parameters have defaults would run with none. fromKept: the list was kept.
std::optional<QString> composeStatement(
    const QString &name, DBPkg *pData, const Pkg &Args, QString &ErrMsg, bool *fromKept)
{
    const std::optional<CatalogEntry> entry = catalogEntry(name);
    if (!entry)
        return name;
    // Tables and views need no parameter list, so only the other two kinds can cost an extra round
    // trip to the server.
    if (entry->type == QLatin1String("T") || entry->type == QLatin1String("V"))
        return SysSQLTableStatement(entry->source, Args);
    if (entry->type != QLatin1String("P") && entry->type != QLatin1String("F"))
        return name;
    QList<SysSQLParam> params;
    if (!ReadSysSQLParams(name, pData, &params, ErrMsg, fromKept))
        return std::nullopt;
    // AppInfo supplies the @SYS_ values, so callers need not put them into Args.
    return entry->type == QLatin1String("P") ? SysSQLProcStatement(name, params, Args, AppInfo)
                                             : SysSQLFuncStatement(name, params, Args, AppInfo);
}

} // namespace

bool ReadSysSQLParams(const QString &Name, DBPkg *pData, QList<SysSQLParam> *params, QString &ErrMsg, bool *fromKept)
{
    // Kept lists are looked up and stored under this same connection, so the fallback has to be
    // settled before either.
    platform::SqlConnection *conn = pData && pData->Conn ? pData->Conn : SQLConn;
    // Cleared first, so the flag is false for a fresh read and for a failed one.
    if (fromKept)
        *fromKept = false;
    if (readEveryCall == 0) {
        if (std::optional<QList<ProcParam>> kept = KeptProcParams(conn, Name)) {
            *params = *kept;
            if (fromKept)
                *fromKept = true;
            return true;
        }
    }
    // A separate object on the same connection, because pData may still show rows its owner needs.
    DBPkg info;
    info.SetConn(conn);
    if (!info.DBSQL(QStringLiteral("EXEC PRO_SYS_GetProcInfo ") + QuotedStr(Name), ErrMsg))
        return false;
    platform::MemDataSet *rows = info.qry;
    const int nameCol = rows->findField(QStringLiteral("参数名"));
    const int typeCol = rows->findField(QStringLiteral("参数类型"));
    QList<SysSQLParam> read;
    for (int row = 0; row < rows->recordCount(); ++row) {
        // A missing result column gives empty text instead of dropping the row, so the list keeps
        // its length and order.
        read.append({nameCol >= 0 ? rows->valueAt(row, nameCol).toString() : QString(),
            typeCol >= 0 ? rows->valueAt(row, typeCol).toString() : QString()});
    }
    // The read may have opened the link again: the list belongs to the link as it is now.
    if (readEveryCall == 0)
        KeepProcParams(conn, Name, read);
    params->append(read);
    return true;
}

void SysSQLCallFailed(const DBPkg &pData, bool fromKept)
{
    // A freshly read list cannot be out of date, and a time-out or broken link says nothing about
    // the parameters, so in those cases the kept lists stay.
    if (fromKept && pData.LastFailure() == platform::CallFailure::ServerError)
        ForgetProcParams();
}

SysSQLParamsReadEveryCall::SysSQLParamsReadEveryCall()
{
    ++readEveryCall;
}

SysSQLParamsReadEveryCall::~SysSQLParamsReadEveryCall()
{
    --readEveryCall;
}

QString SysSQLTableStatement(const QString &source, const Pkg &Args)
{
    // The always-true condition lets each filter be appended with " and " without treating the
    // first one specially.
    QString sql = QStringLiteral("select * from ") + source + QStringLiteral(" WHERE 1=1 ");
    QStringList names = Args.Names();
    names.sort();
    for (const QString &key : names) {
        // The call's own name travels in the same bag and must not become a filter.
        if (Pkg::NormalName(key) == kSQLCode)
            continue;
        const QVariant value = Args.GetValue(key);
        if (value.typeId() == QMetaType::QString) {
            QString text = value.toString();
            // Doubled quotes keep the text inside its literal: NAME = O'Neil becomes and NAME like
            // '%O''Neil%'. Dates are compared for equality instead, and arguments of other types
            // add no filter.
            text.replace(QLatin1Char('\''), QStringLiteral("''"));
            sql += QStringLiteral(" and ") + key + QStringLiteral(" like '%") + text + QStringLiteral("%'");
        } else if (const std::optional<QString> date = dateLiteral(value)) {
            sql += QStringLiteral(" and ") + key + QStringLiteral(" = ") + *date;
        }
    }
    return sql;
}

QString SysSQLProcStatement(
    const QString &Name, const QList<SysSQLParam> &params, const Pkg &Args, const Pkg *SysValues)
{
    QString sql = QStringLiteral("exec ") + Name + QLatin1Char(' ');
    for (const SysSQLParam &param : params) {
        if (const std::optional<QString> value = paramValue(param, Args, SysValues, false))
            sql += QLatin1Char(' ') + *value + QLatin1Char(',');
    }
    // Removes the last comma, or the space after the name when no value was added: values 'A' and
    // 5 end in "'A', 5", and an empty list leaves "exec " and the name.
    sql.chop(1);
    return sql;
}

QString SysSQLFuncStatement(
    const QString &Name, const QList<SysSQLParam> &params, const Pkg &Args, const Pkg *SysValues)
{
    QString sql = QStringLiteral("select * from dbo.") + Name + QLatin1Char('(');
    for (const SysSQLParam &param : params) {
        if (const std::optional<QString> value = paramValue(param, Args, SysValues, true))
            sql += *value + QLatin1Char(',');
    }
    // Checked first, because without values the last character is the opening bracket, which must
    // stay to give "()".
    if (sql.endsWith(QLatin1Char(',')))
        sql.chop(1);
    return sql + QLatin1Char(')');
}

bool LoadSysSQLCatalog(QString &ErrMsg)
{
    if (!SysSQLPkg)
        return false;
    return SysSQLPkg->DBSQL(QStringLiteral("select * from VIW_TBL_SYS_SQL"), ErrMsg);
}

bool OpenSysSQL(DBPkg *pData, const Pkg &Args, QString &ErrMsg)
{
    if (!pData) {
        ErrMsg = QStringLiteral("数据集为空！");
        return false;
    }
    bool fromKept = false;
    const std::optional<QString> sql = composeStatement(Args.GetString(kSQLCode), pData, Args, ErrMsg, &fromKept);
    if (!sql) {
        // As after a failed select: no rows of an earlier call stay to be acted on.
        pData->qry->clear();
        pData->qry->close();
        return false;
    }
    if (pData->DBSQL(*sql, ErrMsg))
        return true;
    // Only the kept lists are dropped here; the call is not repeated, since a saving procedure
    // might then run twice.
    SysSQLCallFailed(*pData, fromKept);
    return false;
}

SysSQLCheck RunSysSQLChecked(const Pkg &Args)
{
    // Starts as Failed, so the early return below needs no further marking.
    SysSQLCheck check;
    if (!QryPkg || !OpenSysSQL(QryPkg, Args, LastErrMsg) || QryPkg->IsNull())
        return check;
    check.message = QryPkg->GetStr(QStringLiteral("ERRMSG"));
    if (QryPkg->GetInt(QStringLiteral("ERRCODE")) == 0) {
        check.kind = SysSQLCheck::Done;
        return check;
    }
    check.kind = SysSQLCheck::Refused;
    // CONTROL is optional in the result; without it the name stays empty and FocusSysSQLControl
    // does nothing.
    if (QryPkg->qry->findField(QStringLiteral("CONTROL")) >= 0)
        check.control = QryPkg->GetStr(QStringLiteral("CONTROL")).trimmed();
    return check;
}

void FocusSysSQLControl(QWidget *Form, const QString &control)
{
    if (!Form || control.isEmpty())
        return;
    QWidget *target = FindFormControl(Form, control);
    if (target && target->isEnabled())
        target->setFocus();
}

bool RunSysSQLCheck(QWidget *Form, const Pkg &Args, bool Quiet)
{
    const SysSQLCheck check = RunSysSQLChecked(Args);
    switch (check.kind) {
    case SysSQLCheck::Failed:
        if (!Quiet)
            ShowError(ReadFailMsg, QStringLiteral("错误"));
        // No focus move here, as a failed call names no control.
        return false;
    case SysSQLCheck::Done:
        if (!Quiet && !check.message.isEmpty())
            ShowInfo(check.message, QStringLiteral("提示"));
        return true;
    case SysSQLCheck::Refused:
        break;
    }
    // The box comes before the focus move, so the focus is set once the user has dismissed it.
    if (!Quiet)
        ShowWarn(check.message, QStringLiteral("提示"));
    FocusSysSQLControl(Form, check.control);
    return false;
}

void FillComboBySysSQL(
    const Pkg &Args, const QString &CodeField, const QString &TextField, bool AddEmpty, QComboBox *Combo)
{
    if (!Combo)
        return;
    // Keeps listeners from reacting to each step of the refill. The former state is remembered, so
    // a caller that had already blocked the signals finds them still blocked.
    const bool blocked = Combo->blockSignals(true);
    Combo->clear();
    if (AddEmpty)
        AddComboItem(Combo, QString(), QString());
    if (QryPkg && OpenSysSQL(QryPkg, Args, LastErrMsg)) {
        platform::MemDataSet *rows = QryPkg->GetDS();
        const int codeCol = rows->findField(CodeField);
        const int textCol = rows->findField(TextField);
        for (int row = 0; row < rows->recordCount(); ++row) {
            AddComboItem(Combo, textCol >= 0 ? rows->valueAt(row, textCol).toString() : QString(),
                codeCol >= 0 ? rows->valueAt(row, codeCol).toString() : QString());
        }
    }
    Combo->blockSignals(blocked);
    // An index of -1 means no selection, for a call without rows and without the empty item.
    Combo->setCurrentIndex(Combo->count() > 0 ? 0 : -1);
}
