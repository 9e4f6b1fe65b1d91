#include "tests/support/ProgramForms.h"

#include "dictionary/DictionaryForms.h"
#include "foundation/FoundationForms.h"
#include "members/MembersForms.h"
#include "payments/PaymentsForms.h"
#include "reports/ReportsForms.h"
#include "sales/SalesForms.h"
#include "shell/ShellForms.h"
#include "stock/StockForms.h"

void RegisterProgramForms()
{
    RegisterFoundationForms();
    RegisterReportsForms();
    RegisterDictionaryForms();
    RegisterShellForms();
    RegisterPaymentsForms();
    RegisterMembersForms();
    RegisterSalesForms();
    RegisterStockForms();
}
