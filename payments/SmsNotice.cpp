#include "payments/SmsNotice.h"

#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/SqlText.h"
#include "platform/FormRegistry.h"
#include "platform/MemDataSet.h"
#include "platform/WindowMessages.h"

namespace {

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

SmsValues rowValues(platform::MemDataSet *ds)
{
    SmsValues values;
    for (int i = 0; i < ds->fieldCount(); ++i) {
        const platform::Field field = ds->field(i);
        values.append({field.name(), field.asString()});
    }
    return values;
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
    for (const SmsValues *values : {&columns, &company}) {
        for (const auto &[name, value] : *values) {
            const QString placeholder = QLatin1Char('[') + name + QLatin1Char(']');
            if (text.contains(placeholder, Qt::CaseInsensitive))
                text.replace(placeholder, value, Qt::CaseInsensitive);
        }
    }
    return text;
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
    Params->Insert(QStringLiteral("SMSNumber"), QryPkg->GetStr(QStringLiteral("MOBILE")));
    Params->Insert(QStringLiteral("SMSName"), QryPkg->GetStr(QStringLiteral("CLIENTNAME")));
    if (QryPkg->IsNull())
        return;
    const SmsValues columns = rowValues(QryPkg->GetDS());
    SmsValues company;
    if (QryPkg->DBSQL(QStringLiteral("select * from T_F_CORP"), error)) {
        platform::MemDataSet *ds = QryPkg->GetDS();
        for (ds->first(); !ds->eof(); ds->next())
            company.append({ds->fieldByName(QStringLiteral("NAME")).asString(),
                ds->fieldByName(QStringLiteral("VALUE")).asString()});
    }
    Params->Insert(QStringLiteral("SMSContent"), FillSmsTemplate(text, columns, company));
    platform::SendMessage(platform::HandleOf(platform::MainWindow()), platform::UM_SENDSMS);
}
