/*
 * Runs one backup-and-mail pass driven by two timers. Showing the window starts tmr2, whose tick
 * runs the whole job in tmr2Timer on the GUI thread; after a sent mail tmr1 closes the window
 * through done, which slides it off the screen. A failed backup or mail leaves the window open
 * with the reason in the status line. Since the job blocks the event loop, status repaints the
 * window between the steps.
 */
#include "shell/F_CallBackupToMail.h"

#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/LogFile.h"
#include "foundation/SecretOptions.h"
#include "platform/ProgramDir.h"
#include "platform/SmtpMail.h"
#include "platform/ZipFiles.h"
#include "shell/DatabaseBackup.h"
#include "shell/MailBackup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TfrmF_CallBackupToMail::TfrmF_CallBackupToMail(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("正在备份数据库至邮箱……"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    pData = new DBPkg(this);
    pData->SetConn(SQLConn);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    pro1 = new QProgressBar(this);
    pro1->setObjectName(QStringLiteral("pro1"));
    pro1->setRange(0, 100);
    pro1->setValue(0);
    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setInterval(2000);
    tmr1->setSingleShot(true);
    tmr2 = new QTimer(this);
    tmr2->setObjectName(QStringLiteral("tmr2"));
    tmr2->setInterval(1000);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo);
    layout->addWidget(pro1);
    setFixedSize(360, 110);

    connect(tmr1, &QTimer::timeout, this, [this] { setModalResult(mrOk); });
    connect(tmr2, &QTimer::timeout, this, &TfrmF_CallBackupToMail::tmr2Timer);

    InitFormControls(this);
    SetDialogBorder(this);
    // Bottom right, above the panel the desktop keeps at the screen's foot.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect all = screen->geometry();
        const int panel = all.height() - screen->availableGeometry().height();
        // On a 1920 by 1080 screen with a 40 pixel panel, the 360 by 110 window goes to x = 1560
        // and y = 1080 - 110 - 40 - 24 = 906.
        move(all.width() - width(), all.height() - height() - panel - 24);
    }
}

// The job waits for the first tick of tmr2, one second later, so the window can appear before the
// blocking work begins.
void TfrmF_CallBackupToMail::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    status(QStringLiteral("正在进行备份准备……"));
    tmr2->start();
    auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(2000);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// A negative progress, the default, leaves the bar where it is. User input is held back while
// events are handled, so a click cannot close the window in the middle of the run.
void TfrmF_CallBackupToMail::status(const QString &text, int progress)
{
    lblInfo->setText(text);
    if (progress >= 0)
        pro1->setValue(progress);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmF_CallBackupToMail::tmr2Timer()
{
    // tmr2 repeats, and status handles pending events, timers included. Without this stop ahead of
    // the first status call, a second run could start inside the first.
    tmr2->stop();
    status(QStringLiteral("正在备份数据库文件……"));
    const QString folder = platform::ProgramFile(QStringLiteral("Data"));
    QDir().mkpath(folder);
    // The archive and the backup share this time stamp as their stem and differ only in the
    // extension.
    const QString base = QDir::toNativeSeparators(
        QDir(folder).filePath(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"))));
    const QString bak = base + QStringLiteral(".bak");
    const QString zip = base + QStringLiteral(".zip");
    QString error;
    // A backup of a large database runs for as long as the server needs.
    const platform::UntimedCalls untimed(pData->Conn);
    if (!pData->doSQL(BackupDatabaseSql(bak), error)) {
        status(QStringLiteral("备份失败，请检查文件夹读写权限！"));
        return;
    }
    status(QStringLiteral("备份数据库文件成功……"), 30);
    if (AccOpt->GetInteger(QStringLiteral("ZIP")) == 1) {
        status(QStringLiteral("正在压缩备份文件……"));
        // A failed archive leaves the .bak to be mailed itself.
        if (!platform::ZipOneFile(bak, zip, &error))
            AddLogLine(ErrorLogFile, error);
        // Repeats the current text just to move the bar. With zipping off the bar stays at 30
        // until the mail is sent.
        status(lblInfo->text(), 60);
    }
    status(QStringLiteral("正在进行邮件发送……"));
    platform::MailMessage message;
    message.from = AccOpt->GetString(QStringLiteral("SENDMAIL")).trimmed();
    message.to = platform::MailAddresses(AccOpt->GetString(QStringLiteral("ACCEPT")));
    message.subject = QStringLiteral("Tesmar-自动备份，时间")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    message.body = QStringLiteral("来自自动备份数据库至邮箱，数据库见附件。");
    // The file on disk decides, so the .bak is attached both when zipping is off and when no
    // archive was made.
    message.attachment = QFile::exists(zip) ? zip : bak;
    const platform::SmtpAccount account = MailAccount(
        AccOpt->GetString(QStringLiteral("SMTP")), message.from, AccOptSecret(QStringLiteral("SENDPASSWORD")));
    QString detail;
    // The result is kept and not tested at once: the attachment must exist until SendMail returns,
    // and the files are then removed whether it worked or not.
    const bool sent = platform::SendMail(account, message, &error, &detail);
    // The backup never stays in the Data folder once the mail step was reached.
    QFile::remove(bak);
    QFile::remove(zip);
    if (!sent) {
        if (!detail.isEmpty())
            AddLogLine(ErrorLogFile, QStringLiteral("自动备份邮件发送失败：") + detail);
        status(QStringLiteral("发送失败，原因是：") + error);
        return;
    }
    status(QStringLiteral("邮件发送成功，即将退出窗口……"), 100);
    // Leaves the success line readable for two seconds before the window closes.
    tmr1->start();
}

// The first call on a visible window only starts the slide; the base class closes it with the same
// result when the animation ends. A hidden window, or a further call during the slide, closes at
// once.
void TfrmF_CallBackupToMail::done(int result)
{
    if (m_sliding || !isVisible()) {
        TfrmBaseFormStyle::done(result);
        return;
    }
    // Slides out to the right before it closes.
    m_sliding = true;
    auto *slide = new QPropertyAnimation(this, "pos", this);
    slide->setDuration(400);
    slide->setStartValue(pos());
    // One window width is enough, as the window was placed flush with the right edge: from x =
    // 1560 it ends at 1920 on a screen that wide.
    slide->setEndValue(QPoint(pos().x() + width(), pos().y()));
    connect(slide, &QPropertyAnimation::finished, this, [this, result] { TfrmBaseFormStyle::done(result); });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}
