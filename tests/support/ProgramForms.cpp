/*
 * Calls the form registration of each library whose header the compiler can find. Every header
 * found defines a macro beside its include, and the same macro guards the call below, so a library
 * is either both included and registered or left out of the build entirely.
 */
#include "tests/support/ProgramForms.h"

// The libraries that have forms opened by name, as app/main.cpp finds them.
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

// Which libraries take part is settled at compile time: without stock/StockForms.h, for instance,
// the stock call is gone and nothing has to link against it. With none of the headers the body is
// empty.
void RegisterProgramForms()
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
