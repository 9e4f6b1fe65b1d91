#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace platform {

// Where a mail goes out: an SMTP server that takes the sender's login. STARTTLS is used
// whenever the server offers it, so the login then travels encrypted.
struct SmtpAccount
{
    QString host;
    int port = 25;
    QString user;
    QString password; // never written to any log
    int timeoutMs = 120000;
    QString caFile; // empty: the system's certificate store
};

struct MailMessage
{
    QString from;
    QStringList to;
    QString subject;
    QString body;
    QString attachment; // a file path; empty for none
    QByteArray charset = "gb2312";
};

// The recipients of a box that holds one address or several separated by ";" or ",".
QStringList MailAddresses(const QString &text);

// The mailbox of one recipient, written "name <address>" or as the address alone: the
// address (inside the angle brackets when there are any). False when that address has no
// single "@" with text on both sides or holds a blank, "<" or ">", and when the recipient
// holds a CR or an LF anywhere.
bool MailRecipientAddress(const QString &recipient, QString *address);

// The message as it goes on the wire (CRLF lines, the texts in the message's character
// set, the attachment base64). False with *error when the attachment cannot be read.
bool BuildMimeMessage(const MailMessage &message, const QDateTime &date, QByteArray *mime, QString *error);

// Sends the message; false with the reason for the user in *error and the mail library's
// own words in *detail (for the error log). Neither holds the password.
bool SendMail(const SmtpAccount &account, const MailMessage &message, QString *error, QString *detail = nullptr);

} // namespace platform
