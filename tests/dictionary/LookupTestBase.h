#pragma once

#include "dictionary/DDPackage.h"
#include "dictionary/DictionaryForms.h"
#include "foundation/AppVar.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/ListFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <gtest/gtest.h>

// The lookup forms over the list fixture's dictionary, registered by class name, with an
// ordinary employee signed in at shop S1 (no shop restriction unless a case sets one).
class LookupTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlobalObjects();
        DictionaryFixture::setDictionaryNames(AppInfo);
        ListFixture::load(sql);
        ASSERT_TRUE(SqlDouble::connect(SQLConn));
        LoadDDMod();
        RegisterDictionaryForms();
        AppInfo->Insert("UserID", "0001");
        AppInfo->Insert("T_L_SHOP_ID", "S1");
        sql.clearTexts();
    }

    // Params of a lookup call for the module, as an editor at (100, 100) makes them.
    static void callFor(const QString &module, const QString &selId = {})
    {
        Params->Insert("SelModName", module);
        Params->Insert("SelFormTop", 100);
        Params->Insert("SelFormLeft", 100);
        Params->Insert("SelID", selId);
    }

    // The selects sent so far that start with head.
    QStringList selectsOf(const QString &head) const
    {
        return sql.plainTexts().filter(QRegularExpression("^" + QRegularExpression::escape(head)));
    }

    TempProgramDir home;
    SqlDouble sql;
    MessageRecorder boxes;
};
