/*
 * Ties the member library's form classes to text names, so that code elsewhere can open a form
 * without naming its class. RegisterMembersForms is one straight run with no branch, no return
 * value and no state of its own. Three kinds of call appear in it: the plain class template,
 * RegisterEditFormClass for three of the forms, and one call that hands over a creating function.
 * A form left out of the run is not noticed when the program is built, but when something asks for
 * its name.
 */
#include "members/MembersForms.h"

#include "members/BaseReport_JCLAST.h"
#include "members/F_AmtChange.h"
#include "members/F_AddJCDate.h"
#include "members/F_CallHint.h"
#include "members/F_CallRecord.h"
#include "members/F_ComingCall.h"
#include "members/F_FastDail.h"
#include "members/F_BaseReportSum_TC.h"
#include "members/F_BatchCharge.h"
#include "members/F_CardInput.h"
#include "members/F_Charge.h"
#include "members/F_CardInputPass.h"
#include "members/F_ChangeCard.h"
#include "members/F_ChangeClientPass.h"
#include "members/F_ChangeEndDate.h"
#include "members/F_ChangeShop.h"
#include "members/F_ChargeJC.h"
#include "members/F_ChargeJC_TC.h"
#include "members/F_ClearJF.h"
#include "members/F_CheckClientPass.h"
#include "members/F_ClientList.h"
#include "members/F_InputClientPass.h"
#include "members/F_JCChange.h"
#include "members/F_JCDetail.h"
#include "members/F_JFChange.h"
#include "members/F_JFDH.h"
#include "members/F_MoveAmt.h"
#include "members/F_MoveJF.h"
#include "members/F_NewStart.h"
#include "members/F_NewStart1.h"
#include "members/F_NewStart2.h"
#include "members/F_SaveService.h"
#include "members/F_SelClient.h"
#include "members/F_SelGoods_JC.h"
#include "members/F_Start.h"
#include "members/F_StartImport.h"
#include "members/F_StartImport_JC.h"
#include "members/F_StartImport_JF.h"
#include "members/F_T_L_BACK.h"
#include "members/F_T_L_CLIENT.h"
#include "members/F_T_L_CLENTLEVEL.h"
#include "members/F_T_L_GOODS_JC.h"
#include "members/F_T_L_GOODS_JC_TC.h"
#include "members/F_WriteCard.h"
#include "platform/FormRegistry.h"

// One line per form: keep this a plain list.
void RegisterMembersForms()
{
    // The class stands twice on a line and the compiler checks only the first: a wrong template
    // argument fails to build, while a misspelt text builds and registers the form under a name
    // its callers do not use. When a class is renamed, change both, along with the texts that open
    // it.
    platform::RegisterFormClass<TfrmF_CardInput>(QStringLiteral("TfrmF_CardInput"));
    platform::RegisterFormClass<TfrmF_SelClient>(QStringLiteral("TfrmF_SelClient"));
    platform::RegisterFormClass<TfrmF_CardInputPass>(QStringLiteral("TfrmF_CardInputPass"));
    platform::RegisterFormClass<TfrmF_InputClientPass>(QStringLiteral("TfrmF_InputClientPass"));
    platform::RegisterFormClass<TfrmF_CheckClientPass>(QStringLiteral("TfrmF_CheckClientPass"));
    platform::RegisterFormClass<TfrmF_ChangeClientPass>(QStringLiteral("TfrmF_ChangeClientPass"));
    platform::RegisterFormClass<TfrmF_Charge>(QStringLiteral("TfrmF_Charge"));
    // The T_L_ part of a name does not decide the call: this form and TfrmF_T_L_BACK go through
    // the plain template, the three T_L_ forms further down through RegisterEditFormClass.
    platform::RegisterFormClass<TfrmF_T_L_CLIENT>(QStringLiteral("TfrmF_T_L_CLIENT"));
    platform::RegisterFormClass<TfrmF_ClientList>(QStringLiteral("TfrmF_ClientList"));
    platform::RegisterFormClass<TfrmF_T_L_BACK>(QStringLiteral("TfrmF_T_L_BACK"));
    platform::RegisterFormClass<TfrmF_ChangeShop>(QStringLiteral("TfrmF_ChangeShop"));
    platform::RegisterFormClass<TfrmF_ChangeEndDate>(QStringLiteral("TfrmF_ChangeEndDate"));
    platform::RegisterFormClass<TfrmF_ChangeCard>(QStringLiteral("TfrmF_ChangeCard"));
    platform::RegisterFormClass<TfrmF_ChargeJC>(QStringLiteral("TfrmF_ChargeJC"));
    platform::RegisterFormClass<TfrmF_SelGoods_JC>(QStringLiteral("TfrmF_SelGoods_JC"));
    RegisterEditFormClass<TfrmF_T_L_GOODS_JC>(QStringLiteral("TfrmF_T_L_GOODS_JC"));
    RegisterEditFormClass<TfrmF_T_L_GOODS_JC_TC>(QStringLiteral("TfrmF_T_L_GOODS_JC_TC"));
    platform::RegisterFormClass<TfrmF_ChargeJC_TC>(QStringLiteral("TfrmF_ChargeJC_TC"));
    platform::RegisterFormClass<TfrmBaseReport_JCLAST>(QStringLiteral("TfrmBaseReport_JCLAST"));
    platform::RegisterFormClass<TfrmF_AddJCDate>(QStringLiteral("TfrmF_AddJCDate"));
    platform::RegisterFormClass<TfrmF_BaseReportSum_TC>(QStringLiteral("TfrmF_BaseReportSum_TC"));
    platform::RegisterFormClass<TfrmF_JCDetail>(QStringLiteral("TfrmF_JCDetail"));
    // The spelling CLENT is the same in the header's name, the class and the text. Changing it in
    // the text alone would build, but leave callers of the present name without a form.
    RegisterEditFormClass<TfrmF_T_L_CLENTLEVEL>(QStringLiteral("TfrmF_T_L_CLENTLEVEL"));
    platform::RegisterFormClass<TfrmF_SaveService>(QStringLiteral("TfrmF_SaveService"));
    platform::RegisterFormClass<TfrmF_ClearJF>(QStringLiteral("TfrmF_ClearJF"));
    platform::RegisterFormClass<TfrmF_AmtChange>(QStringLiteral("TfrmF_AmtChange"));
    platform::RegisterFormClass<TfrmF_JFChange>(QStringLiteral("TfrmF_JFChange"));
    platform::RegisterFormClass<TfrmF_JCChange>(QStringLiteral("TfrmF_JCChange"));
    platform::RegisterFormClass<TfrmF_MoveAmt>(QStringLiteral("TfrmF_MoveAmt"));
    platform::RegisterFormClass<TfrmF_MoveJF>(QStringLiteral("TfrmF_MoveJF"));
    platform::RegisterFormClass<TfrmF_JFDH>(QStringLiteral("TfrmF_JFDH"));
    platform::RegisterFormClass<TfrmF_BatchCharge>(QStringLiteral("TfrmF_BatchCharge"));
    platform::RegisterFormClass<TfrmF_Start>(QStringLiteral("TfrmF_Start"));
    // This class and the next two differ only by a last digit, so a copied line with one of its
    // two places left unchanged still builds and ties a name to the wrong class.
    platform::RegisterFormClass<TfrmF_NewStart>(QStringLiteral("TfrmF_NewStart"));
    platform::RegisterFormClass<TfrmF_NewStart1>(QStringLiteral("TfrmF_NewStart1"));
    platform::RegisterFormClass<TfrmF_NewStart2>(QStringLiteral("TfrmF_NewStart2"));
    platform::RegisterFormClass<TfrmF_StartImport>(QStringLiteral("TfrmF_StartImport"));
    platform::RegisterFormClass<TfrmF_StartImport_JC>(QStringLiteral("TfrmF_StartImport_JC"));
    platform::RegisterFormClass<TfrmF_StartImport_JF>(QStringLiteral("TfrmF_StartImport_JF"));
    platform::RegisterFormClass<TfrmF_WriteCard>(QStringLiteral("TfrmF_WriteCard"));
    platform::RegisterFormClass<TfrmF_CallHint>(QStringLiteral("TfrmF_CallHint"));
    platform::RegisterFormClass<TfrmF_ComingCall>(QStringLiteral("TfrmF_ComingCall"));
    platform::RegisterFormClass<TfrmF_CallRecord>(QStringLiteral("TfrmF_CallRecord"));
    // No class is given as a template argument here: the form comes from CreateFastDail, passed
    // without parentheses so that it is handed over and not called during registration.
    platform::RegisterFormClass(QStringLiteral("TfrmF_FastDail"), CreateFastDail);
}
