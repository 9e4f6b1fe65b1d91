#pragma once

#include "dictionary/DDPackage.h"
#include "foundation/AppVar.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <gtest/gtest.h>

// What the import tests share: the fixture's dictionary plus a members' module, an
// employee and shop signed in, the shared connection on the SQL double.
namespace ImportTest {

inline const QString Goods
    = DictionaryFixture::LookupModule; // CODE unique and required, NAME required, a lookup column
inline const QString Client = QStringLiteral("T_L_CLIENT");

// The members' module: NAME required, MOBILE and QQ free, AMT and JF read-only but
// importable, CODE read-only and unique.
inline void loadClientDictionary(SqlDouble &sql)
{
    const QList<platform::FieldDef> fields = {{"COL", platform::FieldType::WideString, 0},
        {"LBL", platform::FieldType::WideString, 0}, {"TYPE", platform::FieldType::WideString, 0},
        {"FKMOD", platform::FieldType::WideString, 0}, {"SEQ", platform::FieldType::Integer, 0},
        {"ISSYS", platform::FieldType::Integer, 0}, {"READONLY", platform::FieldType::Integer, 0},
        {"ISNOTNULL", platform::FieldType::Integer, 0}, {"ISNOTREPEAT", platform::FieldType::Integer, 0}};
    sql.on(DictionaryFixture::ColumnsSQL(Client))
        .rows(fields,
            {{"ID", "编号", "STR(36)", "", 1, 1, 0, 0, 0}, {"CODE", "卡号", "STR(20)", "", 2, 0, 1, 0, 1},
                {"NAME", "姓名", "STR(50)", "", 3, 0, 0, 1, 0}, {"MOBILE", "手机", "STR(20)", "", 4, 0, 0, 0, 0},
                {"QQ", "QQ", "STR(20)", "", 5, 0, 0, 0, 0}, {"AMT", "余额", "FLOAT", "", 6, 0, 1, 0, 0},
                {"JF", "积分", "FLOAT", "", 7, 0, 1, 0, 0}, {"BIRTHDAY", "生日", "DT", "", 8, 0, 0, 0, 0},
                {"T_L_SHOP_ID", "门店", "STR(36)", "", 9, 1, 0, 0, 0}});
}

} // namespace ImportTest

class ImportTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlobalObjects();
        for (FKDBPkgList *list : {DDColPkgList, FKPkgList}) {
            for (FKDBPkg &entry : *list) {
                if (entry.pData)
                    delete entry.pData->pDD;
                delete entry.pData;
            }
            list->clear();
        }
        AppInfo->Clear();
        Params->Clear();
        DictionaryFixture::setDictionaryNames(AppInfo);
        AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("E1"));
        AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S01"));
        DictionaryFixture::load(sql);
        ImportTest::loadClientDictionary(sql);
        ASSERT_TRUE(SqlDouble::connect(SQLConn));
        LoadDDMod();
    }
    void TearDown() override
    {
        SQLConn->close();
        Params->Clear();
    }

    TempProgramDir home;
    SqlDouble sql;
    MessageRecorder boxes;
};
