#pragma once

#include "platform/SmtpMail.h"

#include <QString>

// What the mail backup's settings and its scheduled run share: the provider presets and
// the SMTP account made from the sender, the password and the server box.

// The SMTP host of a well-known free-mail sender address (domain compared without regard
// to letter case); empty for any other address.
QString PresetSmtpHost(const QString &sender);
// The hosts offered in the server box.
QStringList PresetSmtpHosts();

// The account for host (optionally "host:port"; port 25 otherwise), logging in as sender.
platform::SmtpAccount MailAccount(const QString &host, const QString &sender, const QString &password);
