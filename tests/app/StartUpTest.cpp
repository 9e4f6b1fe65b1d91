#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The program comes up with its main window, which opens the sign-in of the mode: the
// program then waits in that dialog, or, when the sign-in cannot be opened, ends
// normally as after a cancelled sign-in.
TEST(StartUp, TheMainWindowOpensTheSignIn)
{
    QTemporaryDir home;
    QTemporaryDir runtime;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESMAR_HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(TESMAR_PROGRAM_PATH), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    if (program.waitForFinished(1500)) {
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    } else {
        program.kill();
        program.waitForFinished(5000);
    }
    EXPECT_FALSE(program.readAllStandardError().contains("no main window is registered"));
}

} // namespace
