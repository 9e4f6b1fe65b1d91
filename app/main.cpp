// The start-up order of the program and nothing else.
#include "app/ProgramForms.h"
#include "foundation/IDCardReader.h"
#include "foundation/ReadCard.h"
#include "platform/AfterFirstPaint.h"
#include "platform/ExitWhenShown.h"
#include "platform/Fonts.h"
#include "platform/FormRegistry.h"
#include "platform/QtTranslations.h"
#include "platform/SingleInstance.h"
#include "platform/TimeZonePin.h"

#include <QApplication>
#include <QPointer>

#include <cstdio>

namespace {

int runMainWindow(QApplication &app)
{
    QString error;
    QPointer<QWidget> mainWindow = platform::CreateFormByName(QStringLiteral("TfrmF_Main"), nullptr, &error);
    if (!mainWindow) {
        std::fprintf(stderr, "tesmar: no main window is registered (%s)\n", qPrintable(error));
        return 1;
    }
    platform::SetMainWindow(mainWindow);
    // The main window frees itself when it closes; the program ends with it.
    QObject::connect(mainWindow, &QObject::destroyed, &app, &QCoreApplication::quit);
    mainWindow->showMaximized();
    const int code = QApplication::exec();
    delete mainWindow.data();
    return code;
}

} // namespace

int main(int argc, char **argv)
{
    // First of all, before any thread: every local-time conversion then reads the zone once.
    platform::PinSystemTimeZone();
    RegisterProgramForms();
    MaskFloatingPointExceptions();
    platform::OpenInstanceBlock();

    QApplication app(argc, argv);
    platform::InstallExitWhenShown();
    // The reader's library is searched for and its port opened once the first window
    // shows: nothing before the sign-in reads a card.
    platform::RunAfterFirstPaint(IDCardReaderStartup);
    platform::InstallFontTable();
    QString error;
    if (!platform::InstallQtTranslations(&error))
        std::fprintf(stderr, "tesmar: %s\n", qPrintable(error));

    int code = 0;
    if (!platform::AlreadyRunning())
        code = runMainWindow(app);
    platform::CloseInstanceBlock();
    IDCardReaderCleanup();
    return code;
}
