#pragma once

#include <QLatin1String>
#include <QString>

#include <optional>

class DBPkg;

// The shop list of a user who may see no shop: still a valid list after " in".
inline constexpr QLatin1String NoShopPriList("('')");

// The shops the signed-in employee may see, as a list for " in": ('0001','0002').
// Empty (no restriction) for the built-in administrator "-1" and when the database has
// no FUN_GETSHOPPRI. When the function gives no row the list is NoShopPriList. When the
// catalogue or the function cannot be read the list is NoShopPriList as well, and the
// answer is false with the database's text in LastErrMsg, so the caller can tell the
// user why nothing shows: a failure never lifts the restriction. Runs on QryPkg.
bool GetShopPriList(QString &list);

// Hides the loaded rows of pData whose fieldName is not in AppInfo ShopPri: filter off,
// "fieldName in" + ShopPri, filter on. Does nothing (and answers true) when the result
// set is closed, has no such field or ShopPri is blank. False, with the reason in
// LastErrMsg, when the filter cannot be set.
bool FilterByShopPri(DBPkg *pData, const QString &fieldName);

// The member's discount rate in the shop from FUN_GETDISCRATE; 1 (no discount) when the
// database has no such function, no row comes or the rate is null. Empty, with LastErrMsg,
// when the function's probe or the select got no answer or the server refused the select:
// the rate is not known, and the caller refuses the step. Runs on QryPkg.
std::optional<double> GetDiscRate(const QString &clientId, const QString &shopId);

// Whether the member's card may take the operation under way (Params ModalType), from
// PRO_CHECKCARDID. On false errMsg holds the text to show: the procedure's MSG, or
// ReadFailMsg when the call fails or its answer has no row or no MSG column. Runs on QryPkg.
bool CheckCardState(const QString &clientId, QString &errMsg);
