#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The transaction notice: after a saved bill the member gets the SMS template of the
// bill's print view, filled with the bill's values and the company's.

// The option that switches the notice of a print view on (letter case of the view
// ignored): SMSCOST, SMSCHARGE, SMSJFDH or SMSJFTZ; empty for a view with no notice.
QString SmsNoticeOption(const QString &view);

using SmsValues = QList<QPair<QString, QString>>; // name, text, in order

// Each "[" + name + "]" of the template, letter case ignored, replaced by its text: a
// column of the bill when one has that name, else a company value; other brackets stay
// as they are. The template is read once from left to right, so the texts put in are
// never taken for placeholders.
QString FillSmsTemplate(QString text, const SmsValues &columns, const SmsValues &company);

// ID is the new bill's ID, View the print view of its receipts. Silent throughout: a
// notice that is switched off, or has no template, view row or number, sends nothing.
// The SMS goes through the main window's UM_SENDSMS, sent before this returns.
void SendNoticeSms(const QString &ID, const QString &View);
