#pragma once

#include "members/CardInputRules.h"
#include "members/MembersForms.h"
#include "platform/FieldValue.h"
#include "tests/support/DirectSession.h"
#include "tests/support/MessageRecorder.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// The member dialogs signed in to the SQL double, with their forms registered, no
// account options, a message recorder and a clock the test sets.
class MembersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterMembersForms();
        AccOpt->Clear();
        now = 100000;
        SetCardTickClock([] { return now; });
    }
    void TearDown() override
    {
        SetCardTickClock(nullptr);
        AccOpt->Clear();
    }

    bool sent(const QString &text) const { return session.sql.plainTexts().contains(text); }
    bool sentLike(const QString &start) const
    {
        for (const QString &t : session.sql.plainTexts())
            if (t.startsWith(start))
                return true;
        return false;
    }

    // Member rows as PRO_GET_CARDINPUT gives them: ID, level, card, name, card face,
    // mobile, balance, points.
    static QList<platform::FieldDef> memberFields()
    {
        using platform::FieldType;
        return {{"ID", FieldType::String}, {"T_L_CLIENTLEVEL_NAME", FieldType::WideString}, {"CODE", FieldType::String},
            {"NAME", FieldType::WideString}, {"CARDBACKNO", FieldType::String}, {"MOBILE", FieldType::String},
            {"AMT", FieldType::Float}, {"JF", FieldType::Float}, {"SHOPNAME", FieldType::WideString}};
    }
    static QList<QList<platform::Value>> members(int count)
    {
        QList<QList<platform::Value>> rows;
        for (int i = 1; i <= count; ++i)
            rows.append({QStringLiteral("C%1").arg(i), QStringLiteral("金卡"), QStringLiteral("800%1").arg(i),
                QStringLiteral("会员%1").arg(i), QStringLiteral("B%1").arg(i), QStringLiteral("1390000000%1").arg(i),
                100.5 * i, 10.0 * i, QStringLiteral("总店")});
        return rows;
    }
    // PRO_CHECKCARDID's answer for the member: an empty MSG accepts.
    void cardStateAnswers(const QString &clientId, const QString &modalType, const QString &msg)
    {
        session.sql.on(CheckCardIdSql(clientId, modalType, false))
            .rows({{"MSG", platform::FieldType::WideString}}, {{msg}});
    }

    static inline qint64 now = 0;
    DirectSession session;
    MessageRecorder boxes;
};
