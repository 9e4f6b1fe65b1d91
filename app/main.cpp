#include "foundation/IDCardReader.h"
#include "foundation/ReadCard.h"
#include "platform/Fonts.h"
#include "platform/FormRegistry.h"
#include "platform/SingleInstance.h"
#include "shell/ShellForms.h"

#include <QApplication>
#include <QWidget>
#include <cstdio>

// The start-up order: the form classes, the masked floating-point faults, the ID-card
// reader and the single-instance guard come before any window; the main window is the
// only window made here, and showing it runs the sign-in.
int main(int argc, char **argv)
{
    // Every library's forms, in layer order.
    RegisterShellForms();

    MaskFloatingPointExceptions();
    IDCardReaderStartup();
    platform::OpenInstanceBlock();

    QApplication app(argc, argv);
    platform::InstallFontTable();

    int result = 0;
    if (!platform::AlreadyRunning()) {
        QString errorText;
        QWidget *mainForm = platform::CreateFormByName(QStringLiteral("TfrmF_Main"), nullptr, &errorText);
        if (!mainForm) {
            std::fprintf(stderr, "tesmar: %s\n", qPrintable(errorText));
            result = 1;
        } else {
            platform::SetMainWindow(mainForm);
            mainForm->showMaximized();
            result = app.exec();
        }
    }

    platform::CloseInstanceBlock();
    IDCardReaderCleanup();
    return result;
}
