#pragma once

#include "dictionary/DDPackage.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "members/MembersForms.h"
#include "tests/members/MemberDictionary.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

// The member screens signed in to the SQL double as employee 0001 of shop S1 (the built-in
// administrator where a case says so), with the member dictionary read and member C1
// answered.
class MemberScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlobalObjects();
        RegisterMembersForms();
        DictionaryFixture::setDictionaryNames(AppInfo);
        MemberDictionary::load(sql);
        MemberDictionary::answerMember(sql, QStringLiteral("C1"));
        ASSERT_TRUE(SqlDouble::connect(SQLConn));
        signIn(QStringLiteral("0001"), QStringLiteral("S1"));
        LoadDDMod();
        sql.clearTexts();
    }
    void TearDown() override
    {
        SQLConn->close();
        AppInfo->Clear();
        Params->Clear();
        AccOpt->Clear();
    }

    static void signIn(const QString &user, const QString &shop)
    {
        AppInfo->Insert(BagKey::UserID, user);
        AppInfo->Insert(BagKey::T_L_SHOP_ID, shop);
    }
    // The right is controlled (a row of T_L_PRI) and, when granted, given to employee 0001.
    void right(const QString &name, bool granted)
    {
        sql.on(QStringLiteral("select * from T_L_PRI where PRI='%1'").arg(name))
            .rows({{"PRI", platform::FieldType::String, 0}}, {{name}});
        auto &grant = sql.on(QStringLiteral("select * from T_L_USERPRI where USERID='0001' and PRI='%1'").arg(name));
        grant.rows({{"PRI", platform::FieldType::String, 0}},
            granted ? QList<QList<platform::Value>> {{name}} : QList<QList<platform::Value>> {});
    }
    int sentCount(const QString &text) const { return int(sql.plainTexts().count(text)); }
    QStringList sentLike(const QString &pattern) const { return sql.plainTexts().filter(QRegularExpression(pattern)); }

    TempProgramDir home;
    SqlDouble sql;
    MessageRecorder boxes;
    FormRecorder forms;
};
