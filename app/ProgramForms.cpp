#include "app/ProgramForms.h"

#include "dictionary/DictionaryForms.h"
#include "members/MembersForms.h"
#include "payments/PaymentsForms.h"
#include "sales/SalesForms.h"
#include "shell/ShellForms.h"
#include "stock/StockForms.h"

// The foundation and the report engine open no form by name: they have no list here.
void RegisterProgramForms()
{
    RegisterDictionaryForms();
    RegisterShellForms();
    RegisterPaymentsForms();
    RegisterMembersForms();
    RegisterSalesForms();
    RegisterStockForms();
}
