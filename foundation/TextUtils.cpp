/*
 * Small text helpers: a word filter, trimming, an MD5 digest and two lookups passed on to the
 * platform layer.
 */
#include "foundation/TextUtils.h"

#include "foundation/Pkg.h"
#include "platform/HostInfo.h"

#include <QCryptographicHash>
#include <QStringList>

namespace {

// In this order; the list ends with an empty entry, which matches nothing.
const char SqlFilterList[] = "and,delete,exec,insert,select,union,update,count,*,join,>,<,'',--,goto,1=1,1=2,1<>1,"
                             "left,right,mid,substring,replace,;,";

} // namespace

bool CheckSqlWords(const QString &text)
{
    static const QStringList words = QString::fromLatin1(SqlFilterList).split(QLatin1Char(','));
    // Entries are found anywhere in the text, not only as whole words: "brand" is refused because
    // it holds "and".
    for (const QString &word : words) {
        // The empty entry must be skipped, since every text contains the empty string and would be
        // refused.
        if (!word.isEmpty() && text.contains(word, Qt::CaseSensitive))
            return false;
    }
    return true;
}

QString TrimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Control characters go as well as blanks, but wider Unicode spaces stay, unlike with
    // QString::trimmed. A text of blanks alone ends with begin equal to end and gives an empty
    // result.
    while (begin < end && text.at(begin).unicode() <= ' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

QString TrimUpper(const QString &text)
{
    return Pkg::NormalName(TrimBlanks(text));
}

QString MD5Upper(const QString &text)
{
    // The digest is taken over the UTF-8 bytes and written as 32 hexadecimal digits.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

QString GetComputerNameStr()
{
    return platform::ComputerName();
}

QString GetLocalIP()
{
    return platform::LocalIPv4();
}
