// The start-up order of the program and nothing else.
#include "foundation/IDCardReader.h"
#include "foundation/ReadCard.h"
#include "platform/Fonts.h"
#include "platform/FormRegistry.h"
#include "platform/QtTranslations.h"
#include "platform/SingleInstance.h"

// Each library that has forms opened by name declares Register<Library>Forms() in
// <folder>/<Library>Forms.h; a library without that header has none yet.
#if __has_include("foundation/FoundationForms.h")
#include "foundation/FoundationForms.h"
#define TESMAR_FOUNDATION_FORMS
#endif
#if __has_include("reports/ReportsForms.h")
#include "reports/ReportsForms.h"
#define TESMAR_REPORTS_FORMS
#endif
#if __has_include("dictionary/DictionaryForms.h")
#include "dictionary/DictionaryForms.h"
#define TESMAR_DICTIONARY_FORMS
#endif
#if __has_include("shell/ShellForms.h")
#include "shell/ShellForms.h"
#define TESMAR_SHELL_FORMS
#endif
#if __has_include("payments/PaymentsForms.h")
#include "payments/PaymentsForms.h"
#define TESMAR_PAYMENTS_FORMS
#endif
#if __has_include("members/MembersForms.h")
#include "members/MembersForms.h"
#define TESMAR_MEMBERS_FORMS
#endif
#if __has_include("sales/SalesForms.h")
#include "sales/SalesForms.h"
#define TESMAR_SALES_FORMS
#endif
#if __has_include("stock/StockForms.h")
#include "stock/StockForms.h"
#define TESMAR_STOCK_FORMS
#endif

#include <QApplication>
#include <QPointer>

#include <cstdio>

namespace {

// In layer order, before any window exists: any library may open any form by name.
void registerAllForms()
{
#ifdef TESMAR_FOUNDATION_FORMS
    RegisterFoundationForms();
#endif
#ifdef TESMAR_REPORTS_FORMS
    RegisterReportsForms();
#endif
#ifdef TESMAR_DICTIONARY_FORMS
    RegisterDictionaryForms();
#endif
#ifdef TESMAR_SHELL_FORMS
    RegisterShellForms();
#endif
#ifdef TESMAR_PAYMENTS_FORMS
    RegisterPaymentsForms();
#endif
#ifdef TESMAR_MEMBERS_FORMS
    RegisterMembersForms();
#endif
#ifdef TESMAR_SALES_FORMS
    RegisterSalesForms();
#endif
#ifdef TESMAR_STOCK_FORMS
    RegisterStockForms();
#endif
}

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
    registerAllForms();
    MaskFloatingPointExceptions();
    IDCardReaderStartup();
    platform::OpenInstanceBlock();

    QApplication app(argc, argv);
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
