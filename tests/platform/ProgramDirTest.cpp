/*
 * Checks that the folder named by TESMAR_HOME becomes the program folder and is created, calling
 * ResetProgramDir after each change of the variable so that an earlier answer is not reused.
 */
#include "platform/ProgramDir.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ProgramDir, TesmarHomeWinsAndIsCreated)
{
    QTemporaryDir tmp;
    const QString home = tmp.path() + QStringLiteral("/home");
    qputenv("TESMAR_HOME", home.toLocal8Bit());
    platform::ResetProgramDir();
    EXPECT_EQ(platform::ProgramDir(), QDir(home).absolutePath());
    EXPECT_TRUE(QDir(home).exists());
    EXPECT_EQ(platform::ProgramFile(QStringLiteral("Config.ini")), QDir(home).absolutePath() + "/Config.ini");
    qunsetenv("TESMAR_HOME");
    platform::ResetProgramDir();
}
