#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Until a library registers the main window class, the program says so and fails.
// (When TfrmF_Main is registered this test gives way to start-up tests of the
// main window.)
TEST(StartUp, WithoutARegisteredMainWindowTheProgramEndsWithAnError)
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
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(program.exitCode(), 0);
    EXPECT_TRUE(program.readAllStandardError().contains("no main window is registered"));
}

} // namespace
