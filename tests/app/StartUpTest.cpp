#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The program as an installation has it: the executable copied into a folder of its own
// with Config.ini beside it, started without TESMAR_HOME.
class InstalledProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_exe = m_folder.filePath(QStringLiteral("tesmar"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESMAR_PROGRAM_PATH), m_exe));
    }
    void TearDown() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(5000);
        }
    }

    void writeConfig(const QByteArray &text)
    {
        QFile config(m_folder.filePath(QStringLiteral("Config.ini")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(text);
    }

    void start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("TESMAR_HOME"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_userData.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tesmar.forms.info=true"));
        m_program.setProcessEnvironment(env);
        m_program.setProcessChannelMode(QProcess::MergedChannels);
        m_program.start(m_exe, {});
        ASSERT_TRUE(m_program.waitForStarted(10000));
    }

    // Waits until the program's output holds the text; false when it ends or 15 s pass first.
    bool waitForOutput(const QByteArray &text)
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_output.contains(text) && clock.elapsed() < 15000) {
            if (m_program.state() == QProcess::NotRunning)
                break;
            m_program.waitForReadyRead(200);
            m_output += m_program.readAll();
        }
        m_output += m_program.readAll();
        return m_output.contains(text);
    }

    QTemporaryDir m_folder;
    QTemporaryDir m_runtime;
    QTemporaryDir m_userData;
    QString m_exe;
    QProcess m_program;
    QByteArray m_output;
};

// The settings beside the executable are the ones used, although the start-up reads
// Config.ini before the application object exists: the single-machine setting opens
// the single-machine sign-in, and the program waits in it.
TEST_F(InstalledProgram, ReadsTheConfigBesideItAndWaitsInTheSignInOfItsMode)
{
    writeConfig("[Version]\r\nbSingle=1\r\n");
    start();
    ASSERT_TRUE(waitForOutput("modal form TfrmF_LoginS")) << m_output.constData();
    EXPECT_FALSE(m_program.waitForFinished(500)) << "the sign-in waits for the user";
    EXPECT_TRUE(QDir(m_userData.path()).isEmpty()) << "nothing goes to the per-user folder";
    QFile log(m_folder.filePath(QStringLiteral("ErrorLog.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << "the error log is written beside the program";
    EXPECT_TRUE(log.readAll().contains("DevLocal.ini not Found!"));
}

// The cloud setting opens the cloud sign-in, which waits for the account.
TEST_F(InstalledProgram, CloudModeWaitsInTheCloudSignIn)
{
    writeConfig("[Version]\r\nbYun=1\r\n");
    start();
    ASSERT_TRUE(waitForOutput("modal form TfrmF_Login")) << m_output.constData();
    EXPECT_FALSE(m_program.waitForFinished(500)) << "the sign-in waits for the user";
    EXPECT_FALSE(m_output.contains("TfrmF_LoginM") || m_output.contains("TfrmF_LoginS")) << m_output.constData();
}

// Without a mode setting the multi-user sign-in opens.
TEST_F(InstalledProgram, WithoutSettingsOpensTheMultiUserSignIn)
{
    start();
    ASSERT_TRUE(waitForOutput("modal form TfrmF_LoginM")) << m_output.constData();
    EXPECT_FALSE(m_program.waitForFinished(500));
}

} // namespace
