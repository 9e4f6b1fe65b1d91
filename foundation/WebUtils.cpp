/*
 * Turns name=value lines into query text or payment XML, makes order numbers, and checks mobile
 * numbers and SMS reply codes. Both request builders split their lines through the same helper, so
 * they agree on what is name and what is value. The order number's clock and random source are
 * file-wide function pointers that can be replaced; the other functions keep no state.
 */
#include "foundation/WebUtils.h"

#include "foundation/TextUtils.h"

#include <QJsonObject>
#include <QRandomGenerator>

namespace {

// Null selects the real clock or random generator.
TradeNoClock tradeNoClock = nullptr;
TradeNoRandom tradeNoRandom = nullptr;

struct NameValue
{
    QString name;
    QString value;
};

NameValue splitLine(const QString &line)
{
    // The first "=" separates, so later ones stay in the value: "sign=a=b" gives "sign" and "a=b".
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return {line, QString()};
    return {line.left(equals), line.mid(equals + 1)};
}

bool isCDataName(const QString &name)
{
    return name.compare(QLatin1String("attach"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("sign"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("body"), Qt::CaseInsensitive) == 0;
}

// A "]]>" inside the value would end the section early: it is split over two sections.
QString cdata(const QString &value)
{
    QString inner = value;
    // The cut falls after the two brackets, so neither section holds the full end mark, and a
    // reader that joins them gets the value back unchanged.
    inner.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
    return QLatin1String("<![CDATA[") + inner + QLatin1String("]]>");
}

QString escapedText(const QString &value)
{
    QString out = value;
    // The ampersand goes first; done later, it would escape the ampersands of the other two
    // entities again.
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return out;
}

struct SmsCode
{
    int code;
    const char *text;
};

constexpr SmsCode SmsCodes[] = {
    {100, "发送成功"},
    {101, "验证失败"},
    {102, "短信不足"},
    {103, "操作失败"},
    {104, "非法字符"},
    {105, "内容过多"},
    {106, "号码过多"},
    {107, "频率过快"},
    {108, "号码内容空"},
    {109, "账号冻结"},
    {110, "禁止频繁单条发送"},
    {111, "系统暂定发送"},
    {112, "号码不正确"},
    {120, "系统升级"},
    {-1, "网络故障"},
};

} // namespace

void MakeQueryParams(const QStringList &list, QString &text)
{
    QStringList parts;
    parts.reserve(list.size());
    for (const QString &line : list) {
        const NameValue entry = splitLine(line);
        // A line without "=" gains one here: "a" becomes "a=".
        parts.append(entry.name + QLatin1Char('=') + entry.value);
    }
    text = parts.join(QLatin1Char('&'));
}

void MakePayXml(const QStringList &list, QString &xml)
{
    QString out = QStringLiteral("<xml> ");
    for (const QString &line : list) {
        const NameValue entry = splitLine(line);
        const QString value = isCDataName(entry.name) ? cdata(entry.value) : escapedText(entry.value);
        out += QLatin1Char('<') + entry.name + QLatin1Char('>') + value + QLatin1String("</") + entry.name
            + QLatin1Char('>');
    }
    out += QLatin1String("</xml>");
    xml = out;
}

bool JsonHasKey(const QJsonValue &obj, const QString &key)
{
    return obj.isObject() && obj.toObject().contains(key);
}

QString FormatTradeNo(const QDateTime &localTime, int random)
{
    // The bound keeps the random part at two digits: 7 gives "07" and 120 gives "99". With the 17
    // digits of the time the number has 19 digits.
    const int r = qBound(0, random, 99);
    return localTime.toString(QStringLiteral("yyyyMMddHHmmsszzz"))
        + QStringLiteral("%1").arg(r, 2, 10, QLatin1Char('0'));
}

void NewTradeNo(QString &tradeNo)
{
    const QDateTime now = tradeNoClock ? tradeNoClock() : QDateTime::currentDateTime();
    // bounded(100) yields 0 to 99, the range FormatTradeNo keeps unchanged.
    const int r = tradeNoRandom ? tradeNoRandom() : int(QRandomGenerator::global()->bounded(100));
    tradeNo = FormatTradeNo(now, r);
}

void SetTradeNoClock(TradeNoClock clock)
{
    tradeNoClock = clock;
}

void SetTradeNoRandom(TradeNoRandom random)
{
    tradeNoRandom = random;
}

bool IsMobileNo(const QString &text)
{
    const QString number = TrimBlanks(text);
    // The length is tested first, so at(0) is not reached for an empty text.
    if (number.size() != 11 || number.at(0) != QLatin1Char('1'))
        return false;
    // An explicit range is used because QChar::isDigit also accepts digits of other scripts.
    return std::all_of(
        number.begin(), number.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

void SmsResultText(const QString &code, QString &text)
{
    bool isNumber = false;
    // Blanks around the code are ignored and a sign is accepted, so "-1" finds its entry too.
    const int value = code.trimmed().toInt(&isNumber, 10);
    if (!isNumber)
        return;
    for (const SmsCode &entry : SmsCodes) {
        if (entry.code == value) {
            text = QString::fromUtf8(entry.text);
            return;
        }
    }
}
