#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The texts of the telephony windows' selects and statements, kept apart from the
// widgets so that each can be checked on its own. Values go through the quoting helper.

// The filters of the call records' find panel; an empty text or a null date adds nothing.
struct CallRecordFilter
{
    QString callType; // "所有通话" (or empty) adds nothing
    QDate from;
    QDate to; // calls up to the end of this day
    QString number;
    QString shopName;
    QString createUser;
    QString code;
    QString name;
};

// "select * from VIW_T_L_CALLRECORD where 1=1 " + the filled filters + " order by BEGINDATE desc".
QString CallRecordSearchSql(const CallRecordFilter &filter);

// "delete from T_L_CALLRECORD where ID in ('a','b')"; empty without IDs.
QString CallRecordDeleteSql(const QStringList &ids);

// The numbers handed to the SMS form: each number of exactly 11 characters once, in the
// order given, each followed by ",".
QString SmsNumberList(const QStringList &numbers);

// The filters of quick dial; lookup IDs empty when not chosen, the day counts as typed.
struct FastDailFilter
{
    QString clientTypeId;
    QString clientLevelId;
    QString code;
    QString name;
    QString birthdayDays; // a non-negative whole number, else no filter
    QString endDateDays;
    QString shopId;
    QString mobile;
    QStringList treeIds; // the ticked categories
};

// "select * from VIW_T_L_CLIENT_CALL where 1=1 " + the filled filters.
QString FastDailSearchSql(const FastDailFilter &filter);

// The members whose mobile or telephone number is the caller's.
QString CallClientSql(const QString &number); // VIW_T_L_CLIENT_CALL, for the pop-up
QString ComingCallClientSql(const QString &number); // VIW_T_L_CLIENT, for the call window

// The remark of a call saved into its row; empty when there is no row ID or no remark.
QString CallRemarkUpdateSql(const QString &remark, const QString &callRecordId);
