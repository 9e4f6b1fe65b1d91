#pragma once

#include <QString>

// The three message boxes of every screen, modal to the application's active
// window, with an OK button. Callers pass "错误" as the caption of errors and "提示"
// for information and warnings: the two captions below.

inline const QString TipCaption = QStringLiteral("提示");
inline const QString ErrorCaption = QStringLiteral("错误");

// Removes the first occurrence, in any letter case, of the database's user-error
// prefix "SQL State: 42000, SQL Error Code: 50000" from Text, then shows the error box.
void ShowError(const QString &Text, const QString &Caption);
void ShowInfo(const QString &Text, const QString &Caption);
void ShowWarn(const QString &Text, const QString &Caption);

// The text ShowError shows.
QString StripUserErrorPrefix(const QString &Text);

// Questions: a warning box with Yes/No (deletions pass DefaultNo) or OK/Cancel
// (questions before what cannot be undone pass DefaultCancel); true for Yes or OK.
bool AskYesNo(const QString &Text, const QString &Caption = QStringLiteral("提示"), bool DefaultNo = false);
bool AskOkCancel(const QString &Text, const QString &Caption = QStringLiteral("提示"), bool DefaultCancel = false);
