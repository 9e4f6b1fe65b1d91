// Runs the single-instance guard as the program does and reports on stdout:
// "FIRST" or "SECOND" after the guard decided, then, in the first copy, one line per
// restore request: "RESTORE minimized=<0|1> modal=<objectName of the active modal
// dialog>". The first copy shows a minimised window and a modal dialog, so the
// report says whether the request restored the one and kept the other in front.
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::OpenInstanceBlock();
    QApplication app(argc, argv);
    if (platform::AlreadyRunning()) {
        say("SECOND");
        platform::CloseInstanceBlock();
        return 0;
    }

    QWidget mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("probe"));
    mainWindow.showMinimized();
    QDialog dialog(&mainWindow);
    dialog.setObjectName(QStringLiteral("dlgProbe"));
    platform::SetInstanceRestoreObserver([&mainWindow] {
        QWidget *modal = QApplication::activeModalWidget();
        say("RESTORE minimized=" + QByteArray(mainWindow.isMinimized() ? "1" : "0")
            + " modal=" + (modal ? modal->objectName().toUtf8() : QByteArray()));
    });
    QTimer::singleShot(0, &dialog, [&dialog] {
        say("FIRST");
        dialog.exec();
    });
    const int code = app.exec();
    platform::CloseInstanceBlock();
    return code;
}
