#pragma once

#include "dictionary/DDPackage.h"
#include "foundation/AppVar.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <gtest/gtest.h>

// The shared objects on the SQL double with the fixture's dictionary loaded and the module
// table read; the texts sent so far are cleared.
class DictionaryTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlobalObjects();
        DictionaryFixture::setDictionaryNames(AppInfo);
        DictionaryFixture::load(sql);
        ASSERT_TRUE(SqlDouble::connect(SQLConn));
        LoadDDMod();
        sql.clearTexts();
    }

    TempProgramDir home;
    SqlDouble sql;
    MessageRecorder boxes;
};
