/*
 * Builds a mail as one MIME byte array in memory and delivers it over SMTP with libcurl. SendMail
 * checks the host and each recipient first, lets BuildMimeMessage write headers, body and optional
 * attachment, and only then sets up the transfer, during which libcurl pulls the bytes through
 * readUpload. MailRecipientAddress reduces recipients to bare addresses for both the envelope and
 * the To header, so the two agree. Failures come back as false with a text for the user, and
 * transfer failures can add libcurl's own wording.
 */
#include "platform/SmtpMail.h"

#include "platform/CurlEasy.h"
#include "platform/GbkCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

namespace platform {

namespace {

// Any charset name other than utf-8 gets GBK bytes, while the headers carry the name as given, so
// the name must be one that fits GBK text.
QByteArray encoded(const QString &text, const QByteArray &charset)
{
    return charset.compare("utf-8", Qt::CaseInsensitive) == 0 ? text.toUtf8() : ToGbk(text);
}

// A header word: plain ASCII as it stands, anything else as an RFC 2047 encoded word.
QByteArray headerText(const QString &text, const QByteArray &charset)
{
    // Control characters fail this test as well, so a subject with a line break is sent as base64
    // and cannot begin a new header line. With utf-8, "é" becomes "=?utf-8?B?w6k=?=".
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (ascii)
        return text.toLatin1();
    return "=?" + charset + "?B?" + encoded(text, charset).toBase64() + "?=";
}

// Base64 in lines of 76 characters.
QByteArray base64Lines(const QByteArray &bytes)
{
    const QByteArray all = bytes.toBase64();
    QByteArray out;
    // Room for the text, two bytes of line end per full line and two for a last short one: 100
    // input bytes give 136 characters, in lines of 76 and 60, so 140 bytes with the line ends.
    out.reserve(all.size() + all.size() / 76 * 2 + 2);
    for (qsizetype at = 0; at < all.size(); at += 76)
        out += all.mid(at, 76) + "\r\n";
    return out;
}

QByteArray angle(const QString &address)
{
    return "<" + address.trimmed().toUtf8() + ">";
}

// What the user reads for the common failures; libcurl's own words go to the log.
QString failureText(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("找不到SMTP服务器");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("无法连接SMTP服务器");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("连接SMTP服务器超时");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("邮箱用户名或密码错误，服务器拒绝登录");
    case CURLE_SEND_FAIL_REWIND:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return QStringLiteral("与SMTP服务器的连接中断");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("SMTP服务器的加密连接无法建立或证书不可信");
    default:
        // The number shown is libcurl's result code, not the reply code of the SMTP server.
        return QStringLiteral("SMTP服务器拒绝了邮件（错误码 %1）").arg(int(code));
    }
}

// The host part of the server's address: a name or an address, nothing that could turn
// the address into another one.
bool plainHost(const QString &host)
{
    // Refusing ":", "/" and "@" keeps a port, path or login out of the URL that SendMail builds
    // from the host. An IPv6 literal is refused for the same reason.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._-]+$"));
    return pattern.match(host).hasMatch();
}

// Read position in a message that the caller owns; the bytes must stay alive and unchanged until
// the transfer ends.
struct Upload
{
    const QByteArray *bytes;
    qsizetype at = 0;
};

// Copies at most one buffer per call and moves the position on. With a 16384-byte buffer, 40000
// bytes go out as 16384, 16384 and 7232; the next call returns 0, which libcurl takes as the end
// of the data.
size_t readUpload(char *buffer, size_t size, size_t count, void *data)
{
    auto *upload = static_cast<Upload *>(data);
    const qsizetype n = qMin(qsizetype(size * count), upload->bytes->size() - upload->at);
    memcpy(buffer, upload->bytes->constData() + upload->at, size_t(n));
    upload->at += n;
    return size_t(n);
}

} // namespace

QStringList MailAddresses(const QString &text)
{
    QStringList out;
    for (const QString &part : text.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts)) {
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    }
    return out;
}

// Accepts a bare address or "Name <address>". The extracted text is stored in address even when
// the result is false, so the return value must be checked before the address is used.
bool MailRecipientAddress(const QString &recipient, QString *address)
{
    QString text = recipient.trimmed();
    // A line break has no place anywhere in a recipient, display name included.
    const bool oneLine = !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'));
    const qsizetype open = text.lastIndexOf(QLatin1Char('<'));
    if (open >= 0 && text.endsWith(QLatin1Char('>')))
        text = text.mid(open + 1, text.size() - open - 2);
    *address = text;
    if (!oneLine)
        return false;
    // Exactly one "@" with text on both sides is required; a dot in the domain is not, so
    // "user@localhost" passes.
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    if (at <= 0 || at == text.size() - 1 || text.indexOf(QLatin1Char('@'), at + 1) >= 0)
        return false;
    for (QChar c : text) {
        if (c.isSpace() || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return false;
    }
    return true;
}

bool BuildMimeMessage(const MailMessage &message, const QDateTime &date, QByteArray *mime, QString *error)
{
    const QByteArray charset = message.charset;
    // The part bodies are base64, which has no "_", so no line of them can be mistaken for this
    // boundary.
    const QByteArray boundary = "=_tesmar_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray out;
    // The offset in minutes is split by its absolute value, with the sign written apart: 480 gives
    // "+0800" and -210 gives "-0330". The C locale keeps day and month names in English, as mail
    // headers require.
    const int offset = date.offsetFromUtc() / 60;
    out += "Date: " + QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1()
        + QStringLiteral("%1%2%3")
              .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
              .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
              .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'))
              .toLatin1()
        + "\r\n";
    out += "From: " + angle(message.from) + "\r\n";
    QByteArrayList to;
    for (const QString &recipient : message.to) {
        QString address;
        // The result is not looked at here: SendMail has already turned bad recipients away, and
        // another caller must do the same.
        MailRecipientAddress(recipient, &address);
        to << angle(address);
    }
    out += "To: " + to.join(", ") + "\r\n";
    out += "Subject: " + headerText(message.subject, charset) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "--" + boundary + "\r\n";
    out += "Content-Type: text/plain; charset=" + charset + "\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    out += base64Lines(encoded(message.body, charset));
    // Without an attachment the message is still multipart, with the text as its single part.
    if (!message.attachment.isEmpty()) {
        QFile file(message.attachment);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("无法读取附件 %1").arg(message.attachment);
            return false;
        }
        // Only the file name is sent, not the folder it lies in.
        const QByteArray name = headerText(QFileInfo(message.attachment).fileName(), charset);
        out += "--" + boundary + "\r\n";
        out += "Content-Type: application/octet-stream; name=\"" + name + "\"\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
        out += base64Lines(file.readAll());
    }
    out += "--" + boundary + "--\r\n";
    *mime = out;
    return true;
}

// Blocks until the transfer ends. error must point to a string, as every failure writes to it;
// detail may be null and is filled only when the transfer itself fails.
bool SendMail(const SmtpAccount &account, const MailMessage &message, QString *error, QString *detail)
{
    if (!plainHost(account.host)) {
        *error = QStringLiteral("SMTP服务器地址无效");
        return false;
    }
    if (message.to.isEmpty()) {
        *error = QStringLiteral("没有收件人");
        return false;
    }
    // A display name or a stray bracket in the envelope would only end in a broken
    // connection: such a recipient is named before anything is sent.
    QList<QByteArray> rcpt;
    for (const QString &recipient : message.to) {
        QString address;
        if (!MailRecipientAddress(recipient, &address)) {
            *error = QStringLiteral("收件人邮箱格式不正确：") + recipient;
            return false;
        }
        rcpt.append(angle(address));
    }
    // The whole message is built before any connection is made, so an unreadable attachment fails
    // without the server seeing a half-sent mail.
    QByteArray mime;
    if (!BuildMimeMessage(message, QDateTime::currentDateTime(), &mime, error))
        return false;

    CurlEasy curl;
    CurlTarget target;
    target.url = "smtp://" + account.host.toLatin1() + ":" + QByteArray::number(account.port);
    target.timeoutMs = account.timeoutMs;
    target.caFile = account.caFile;
    curl.setTarget(target);
    if (!curl.isValid()) {
        *error = QStringLiteral("邮件组件无法启动");
        return false;
    }
    curl.setOption(CURLOPT_PROTOCOLS_STR, "smtp");
    curl.setOption(CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    const QByteArray user = account.user.toUtf8();
    const QByteArray password = account.password.toUtf8();
    // An empty user name leaves both options unset, and the mail is then sent without logging in.
    if (!user.isEmpty()) {
        curl.setOption(CURLOPT_USERNAME, user.constData());
        curl.setOption(CURLOPT_PASSWORD, password.constData());
    }
    const QByteArray from = angle(message.from);
    curl.setOption(CURLOPT_MAIL_FROM, from.constData());
    // Delivery follows this envelope list; the To header inside the message is only what the
    // reader sees.
    curl.setOption(CURLOPT_MAIL_RCPT, curl.makeList(rcpt));
    // libcurl keeps just the pointer to this object, so it and mime must outlive perform().
    Upload upload {&mime};
    curl.setOption(CURLOPT_READFUNCTION, readUpload);
    curl.setOption(CURLOPT_READDATA, &upload);
    curl.setOption(CURLOPT_UPLOAD, 1L);
    // The size counts encoded bytes, not characters, and must match what readUpload delivers. The
    // option expects a curl_off_t, hence the cast.
    curl.setOption(CURLOPT_INFILESIZE_LARGE, curl_off_t(mime.size()));
    const CURLcode code = curl.perform();
    if (code == CURLE_OK)
        return true;
    *error = failureText(code);
    if (detail)
        *detail = curl.errorText(code);
    return false;
}

} // namespace platform
