#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The program comes up with its main window (which opens the sign-in) and keeps
// running: it neither fails to find the main window class nor ends on its own.
TEST(StartUp, TheProgramStartsItsMainWindowAndKeepsRunning)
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
    EXPECT_FALSE(program.waitForFinished(1500)) << program.readAllStandardError().constData();
    program.kill();
    program.waitForFinished(5000);
    EXPECT_FALSE(program.readAllStandardError().contains("no main window is registered"));
}

} // namespace
