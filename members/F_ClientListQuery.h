#pragma once

#include <QString>

class QWidget;

// The selects of the member list. Every path (the list's own query, the filter entries
// and the advanced search) carries the same shop restriction, since the stored and the
// ad-hoc conditions are customer data that need not name the shop.

// Nothing for the built-in administrator and for a user whose shop is "-1" (every
// shop); with the shop-rights function FUN_GETSHOPPRI " and T_L_SHOP_ID in " + the
// user's shop list (GetShopPriList, "('')" when it gives none or fails); otherwise
// " and T_L_SHOP_ID=" + the signed-in shop. Probes and reads on QryPkg.
QString ClientShopCondition();

// " and ISNULL(ISSTOP,0)=0 and ISNULL(BBACK,0)=0" for every unticked check box of the
// find panel whose column is one of the module's find rows: stopped and returned
// members stay hidden unless the box is ticked.
QString ClientStopCondition(QWidget *FindPanel, const QString &ModName);

// "select * from " + View + " where 1=1 " + the shop condition + a stored condition
// fragment (a filter entry, a saved or an ad-hoc search, beginning with " and"); empty
// when View is not a plain SQL name.
QString ClientFragmentSelect(const QString &View, const QString &Fragment);

// Only a mobile number of exactly 11 characters is sent an SMS.
bool IsSmsMobile(const QString &Mobile);
