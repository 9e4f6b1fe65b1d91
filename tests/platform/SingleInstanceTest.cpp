#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a runtime folder of its own, so a program running on the machine
// and other tests never meet its lock.
class SingleInstance : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_runtime.isValid()); }

    void TearDown() override
    {
        for (QProcess *p : m_processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
            delete p;
        }
    }

    QProcess *start()
    {
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QStringLiteral(INSTANCE_PROBE_PATH), {});
        m_processes.append(p);
        return p;
    }

    // Collects stdout until a line starting with prefix shows; the whole line.
    static QByteArray waitForLine(QProcess *p, const QByteArray &prefix, int timeoutMs = 10000)
    {
        QByteArray seen;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            while (p->canReadLine()) {
                const QByteArray line = p->readLine().trimmed();
                if (line.startsWith(prefix))
                    return line;
            }
            if (p->state() == QProcess::NotRunning && !p->canReadLine())
                break;
            p->waitForReadyRead(100);
        }
        return QByteArray();
    }

    QString socketPath() const { return m_runtime.path() + QStringLiteral("/{DB539ED0-ECE2-4AD3-AF9A-E317FDF99DE5}"); }

    // A second copy ends on its own, quickly, and the first reports the request.
    void expectSecondCopyRestores(QProcess *first)
    {
        QProcess *second = start();
        ASSERT_TRUE(second->waitForFinished(10000));
        EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second->exitCode(), 0);
        EXPECT_EQ(second->readAllStandardOutput().trimmed(), QByteArray("SECOND"));
        EXPECT_EQ(waitForLine(first, "RESTORE"), QByteArray("RESTORE minimized=0 modal=dlgProbe"));
        EXPECT_EQ(first->state(), QProcess::Running);
    }

    QTemporaryDir m_runtime;
    QList<QProcess *> m_processes;
};

TEST_F(SingleInstance, SecondCopyRestoresTheFirstAndEnds)
{
    QProcess *first = start();
    ASSERT_EQ(waitForLine(first, "FIRST"), QByteArray("FIRST"));
    expectSecondCopyRestores(first);
    // Each later start is again a second copy.
    expectSecondCopyRestores(first);
}

TEST_F(SingleInstance, CopyKilledWithSigkillDoesNotBlockTheNextStart)
{
    QProcess *first = start();
    ASSERT_EQ(waitForLine(first, "FIRST"), QByteArray("FIRST"));
    first->kill();
    ASSERT_TRUE(first->waitForFinished(5000));
    // The killed copy left its socket file behind; the kernel dropped its lock.
    EXPECT_TRUE(QFile::exists(socketPath()));

    QProcess *next = start();
    ASSERT_EQ(waitForLine(next, "FIRST"), QByteArray("FIRST"));
    expectSecondCopyRestores(next);
}

TEST_F(SingleInstance, CopyThatEndedNormallyLeavesAFirstStart)
{
    QProcess *first = start();
    ASSERT_EQ(waitForLine(first, "FIRST"), QByteArray("FIRST"));
    first->terminate();
    ASSERT_TRUE(first->waitForFinished(5000));
    QProcess *next = start();
    EXPECT_EQ(waitForLine(next, "FIRST"), QByteArray("FIRST"));
}

TEST_F(SingleInstance, GuardThatCannotWorkLetsEveryCopyStart)
{
    // A folder where the lock file belongs: the lock cannot be opened.
    ASSERT_TRUE(QDir().mkpath(socketPath() + QStringLiteral(".lock")));
    QProcess *first = start();
    QProcess *second = start();
    EXPECT_EQ(waitForLine(first, "FIRST"), QByteArray("FIRST"));
    EXPECT_EQ(waitForLine(second, "FIRST"), QByteArray("FIRST"));
}

} // namespace
