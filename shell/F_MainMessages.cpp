// The messages the main window receives from the other windows and the devices.
#include "shell/F_Main.h"

#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/FormOpen.h"
#include "foundation/LogFile.h"
#include "foundation/SqlText.h"
#include "platform/ProgramDir.h"
#include "platform/WindowMessages.h"
#include "shell/MainHooks.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QScreen>
#include <QThread>
#include <QUrl>

namespace {

// The recordings the phone box leaves in the Record folder.
const QStringList RecordExtensions {
    QStringLiteral("wav"), QStringLiteral("mp3"), QStringLiteral("wma"), QStringLiteral("amr"), QStringLiteral("ogg")};

// Only a plain name of an audio file inside the Record folder is opened: the name
// comes from the database, and the shell would run whatever else it names.
bool isRecordFileName(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1Char(':')) || name.startsWith(QLatin1Char('.')) || name.contains(QStringLiteral("..")))
        return false;
    return RecordExtensions.contains(QFileInfo(name).suffix().toLower());
}

} // namespace

bool TfrmF_Main::event(QEvent *event)
{
    // Polished as it is first shown, before it is mapped and maximised: the size it has now
    // is what restoring it gives, with a window manager (which keeps it) or without one
    // (nothing maximises it), and its contents' bare size is no working size.
    if (event->type() == QEvent::Polish && !isVisible() && !isMaximized() && screen())
        setGeometry(MainNormalGeometry(screen()->availableGeometry()));
    if (event->type() != platform::WindowMessageEvent::eventType())
        return TfrmBaseFormStyle::event(event);
    handleMessage(static_cast<platform::WindowMessageEvent *>(event));
    return true;
}

void TfrmF_Main::handleMessage(platform::WindowMessageEvent *message)
{
    ensureBuilt();
    switch (message->message()) {
    case platform::UM_CALLFORM:
        hCallForm = message->lParam();
        break;
    case platform::UM_MAINCMD:
        if (message->wParam() == 1)
            ClosePage();
        else if (message->wParam() == 2)
            LoadAccopt();
        else if (message->wParam() == 3)
            SetStatusBar();
        break;
    case platform::UM_TERMINATE:
        terminateProgram();
        break;
    case platform::UM_PLAYRECORD:
        PlayRecord();
        break;
    case platform::UM_DIAL:
        OutCall();
        break;
    case platform::UM_RELOADOPT:
        LoadAccopt();
        break;
    case platform::UM_SENDSMS:
        SendSingleSMS();
        break;
    case platform::UM_USBCOMMAND:
        WMusbCommand(message);
        break;
    case platform::UM_SAVEPRINTTEMPLATE:
        // The designer keeps its unsaved mark unless the template reached its row.
        message->setResult(SavePrintTemplate());
        return;
    default:
        break;
    }
    message->setResult(0);
}

void TfrmF_Main::terminateProgram()
{
    // Ends every running event loop, the sender's modal one included; neither the exit
    // prompt nor the sign-out runs. Without a running loop there is nothing to end.
    m_closing = true;
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

void TfrmF_Main::PlayRecord()
{
    const QString id = Params->GetString(QStringLiteral("RecordID"));
    if (id.isEmpty())
        return;
    QString error;
    if (!QryPkg->DBSQL(QStringLiteral("select RECORDFILENAME from T_L_CALLRECORD where ID=") + QuotedStr(id), error)
        || QryPkg->IsNull())
        return;
    const QString name = QryPkg->GetStr(QStringLiteral("RECORDFILENAME")).trimmed();
    if (name.isEmpty())
        return;
    if (!isRecordFileName(name)) {
        AddLogLine(ErrorLogFile, QStringLiteral("录音文件名不合法，未播放：") + name);
        return;
    }
    const QString path = platform::ProgramFile(QStringLiteral("Record/") + name);
    if (QFileInfo(path).isFile())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TfrmF_Main::SendSingleSMS()
{
    if (const auto &send = CurrentSmsHooks().sendSingleSms)
        send();
}

void TfrmF_Main::CheckSMSLast()
{
    if (const auto &check = CurrentSmsHooks().checkBalance)
        check();
}

void TfrmF_Main::CallHintForm()
{
    // A new pop-up each time, not modal; it reads Params HintText, HintCaption, AutoClose.
    ShowMDIByName(QStringLiteral("TfrmF_FormHint"), false);
}
