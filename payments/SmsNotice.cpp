/*
 * Composes the SMS that follows a saved bill and passes it to the main window. SendNoticeSms
 * checks the option, fetches the template, the bill's row and the company values, lets
 * FillSmsTemplate merge them, and leaves number, name and text in Params before it sends the
 * message. The queries share QryPkg, each replacing the rows of the one before, so what a later
 * step needs is copied out first.
 */
#include "payments/SmsNotice.h"

#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/SqlText.h"
#include "platform/FormRegistry.h"
#include "platform/MemDataSet.h"
#include "platform/WindowMessages.h"

namespace {

// Four views share SMSCOST and three share SMSCHARGE, so one option switches a whole group of
// bills.
const struct
{
    const char *view;
    const char *option;
} NoticeViews[] = {
    {"VIW_PRINT_FASTCOST", "SMSCOST"},
    {"VIW_PRINT_GOODSCOST", "SMSCOST"},
    {"VIW_PRINT_JCCOST", "SMSCOST"},
    {"VIW_PRINT_JSCOST", "SMSCOST"},
    {"VIW_PRINT_CHARGE", "SMSCHARGE"},
    {"VIW_PRINT_CHARGEJC_TC", "SMSCHARGE"},
    {"VIW_PRINT_CHARGEJC", "SMSCHARGE"},
    {"VIW_PRINT_JFDH", "SMSJFDH"},
    {"VIW_PRINT_CHARGEJF", "SMSJFTZ"},
};

// Every column of the bill's row as DBPkg::GetStr gives it (numbers with 15 significant
// digits, dates and Booleans as the bags write them): the texts the WeChat notice uses.
SmsValues rowValues(DBPkg *pkg)
{
    SmsValues values;
    platform::MemDataSet *ds = pkg->GetDS();
    for (int i = 0; i < ds->fieldCount(); ++i) {
        const QString name = ds->fieldName(i);
        values.append({name, pkg->GetStr(name)});
    }
    return values;
}

const QString *valueOf(const SmsValues &values, QStringView name)
{
    // The first match wins when a name occurs twice. The pointer tells a found but empty text from
    // no match, and it stays valid only while the list is unchanged.
    for (const auto &[key, value] : values) {
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return &value;
    }
    return nullptr;
}

} // namespace

QString SmsNoticeOption(const QString &view)
{
    for (const auto &entry : NoticeViews) {
        if (view.compare(QLatin1String(entry.view), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(entry.option);
    }
    return QString();
}

QString FillSmsTemplate(QString text, const SmsValues &columns, const SmsValues &company)
{
    // One pass over the template's own text: a value put in is never searched again, so a
    // member named "[JF]" keeps his name.
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), at);
        if (open < 0)
            break;
        out += QStringView(text).mid(at, open - at);
        const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
        const qsizetype inner = text.indexOf(QLatin1Char('['), open + 1);
        const QString *value = nullptr;
        // A second "[" before the "]" means the first one opens nothing. In "[[NAME]" the first
        // bracket is copied as text, the scan resumes one character on, and "[NAME]" is then
        // looked up.
        if (close > open && (inner < 0 || inner > close)) {
            const QStringView name = QStringView(text).mid(open + 1, close - open - 1);
            value = valueOf(columns, name);
            if (!value)
                value = valueOf(company, name);
        }
        // An empty value still replaces its placeholder. With no value only the bracket is
        // consumed, and the name behind it is copied as ordinary text.
        if (value) {
            out += *value;
            at = close + 1;
        } else {
            out += QLatin1Char('[');
            at = open + 1;
        }
    }
    out += QStringView(text).mid(at);
    return out;
}

void SendNoticeSms(const QString &ID, const QString &View)
{
    const QString option = SmsNoticeOption(View);
    if (option.isEmpty() || AccOpt->GetInteger(option) != 1)
        return;
    QString error;
    if (!QryPkg->DBSQL(QStringLiteral("select * from T_L_SMSTEMPLATE where MOD=") + QuotedStr(View), error)
        || QryPkg->IsNull())
        return;
    const QString text = QryPkg->GetStr(QStringLiteral("CONTENT"));
    // Only the nine view names above get this far, so the name is safe to compose.
    if (!QryPkg->DBSQL(QStringLiteral("select * from ") + View + QStringLiteral(" where ID=") + QuotedStr(ID), error))
        return;
    // Number and name are read now because the company query below replaces this row.
    Params->Insert(QStringLiteral("SMSNumber"), QryPkg->GetStr(QStringLiteral("MOBILE")));
    Params->Insert(QStringLiteral("SMSName"), QryPkg->GetStr(QStringLiteral("CLIENTNAME")));
    if (QryPkg->IsNull())
        return;
    const SmsValues columns = rowValues(QryPkg);
    SmsValues company;
    // A failed query leaves company empty, and the notice still goes out with those placeholders
    // unfilled.
    if (QryPkg->DBSQL(QStringLiteral("select * from T_F_CORP"), error)) {
        platform::MemDataSet *ds = QryPkg->GetDS();
        for (ds->first(); !ds->eof(); ds->next())
            company.append({QryPkg->GetStr(QStringLiteral("NAME")), QryPkg->GetStr(QStringLiteral("VALUE"))});
    }
    // Number, name and text must all be in Params before the message goes, as SendSingleSMS reads
    // them from there.
    Params->Insert(QStringLiteral("SMSContent"), FillSmsTemplate(text, columns, company));
    platform::SendMessage(platform::HandleOf(platform::MainWindow()), platform::UM_SENDSMS);
}
