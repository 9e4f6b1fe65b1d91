/*
 * Checks that the global objects exist after the first setup call, that a second call leaves
 * Params in place, and that ReleaseGlobalTexts empties the shared error text.
 */
#include "foundation/AppVar.h"

#include <gtest/gtest.h>

TEST(AppVar, GlobalObjectsAreMadeOnceAndTextsCleared)
{
    EXPECT_EQ(ReadFailMsg, QStringLiteral("数据读取失败，请联系管理员！"));
    InitGlobalObjects();
    ASSERT_TRUE(AppInfo && Params && AccOpt && SysSQLArgs);
    EXPECT_NE(static_cast<void *>(AppInfo), static_cast<void *>(Params));
    Pkg *const params = Params;
    InitGlobalObjects();
    EXPECT_EQ(Params, params) << "a second call keeps the objects others may hold";

    LastErrMsg = QStringLiteral("失败");
    ReleaseGlobalTexts();
    EXPECT_TRUE(LastErrMsg.isEmpty());
}
