/*
 * Reads and writes single INI entries by handling the whole file as a list of lines. Both public
 * functions go through readIni, which decodes the text, and locate, which finds the line numbers
 * of the section, the key and the section's last entry. Writing changes or inserts one line in
 * that list and hands it to writeIni, which encodes it as it was read and replaces the file.
 * Nothing is cached between calls, so each one sees the file as it is then.
 */
#include "platform/IniFile.h"

#include "platform/GbkCodec.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <optional>

namespace platform {

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");

struct IniText
{
    QStringList lines;
    bool utf8 = false;
    bool unreadable = false; // the file exists but could not be read
};

IniText readIni(const QString &path)
{
    IniText ini;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing file is an ordinary empty one; a file that exists but does not open is marked,
        // so that IniWriteString does not replace it with a single entry.
        ini.unreadable = file.exists();
        return ini;
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith(Utf8Bom)) {
        ini.utf8 = true;
        bytes.remove(0, Utf8Bom.size());
    }
    QString text = ini.utf8 ? QString::fromUtf8(bytes) : FromGbk(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ini.lines = text.split(QLatin1Char('\n'));
    // The final line break leaves an empty last element: "a\r\nb\r\n" splits into "a", "b" and "".
    // It is dropped because writeIni ends the text with a break itself; otherwise each write would
    // add a blank line.
    if (!ini.lines.isEmpty() && ini.lines.constLast().isEmpty())
        ini.lines.removeLast();
    return ini;
}

// The name of a "[name]" line (blanks around it removed); nothing for other lines.
std::optional<QString> sectionName(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    // A header without "]" is accepted, and the rest of the line is its name: "[Main" gives
    // "Main". Text after "]" is ignored.
    return trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
}

bool isEntry(const QString &line)
{
    const QString trimmed = line.trimmed();
    return !trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char(';')) && !trimmed.startsWith(QLatin1Char('['))
        && trimmed.contains(QLatin1Char('='));
}

bool sameName(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

struct Position
{
    qsizetype section = -1; // line of "[section]"
    qsizetype key = -1; // line of "key=value"
    qsizetype lastEntry = -1; // last entry line of the section
};

// Finds the places a read or write needs in one pass; a member stays -1 when its line does not
// exist.
Position locate(const QStringList &lines, const QString &section, const QString &key)
{
    Position pos;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::optional<QString> name = sectionName(lines.at(i));
        if (name) {
            // The next header ends the search, so a later section of the same name is not looked
            // at.
            if (inSection)
                break;
            inSection = sameName(*name, section);
            // Starting lastEntry at the header puts the first key of an empty section directly
            // below it.
            if (inSection)
                pos.section = pos.lastEntry = i;
            continue;
        }
        if (!inSection || !isEntry(lines.at(i)))
            continue;
        pos.lastEntry = i;
        // The scan goes on after the key is found, but the test for -1 keeps the first of
        // duplicate keys.
        if (pos.key < 0 && sameName(lines.at(i).section(QLatin1Char('='), 0, 0), key))
            pos.key = i;
    }
    return pos;
}

QString entryValue(const QString &line)
{
    QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    // The length test keeps a lone quote character from being taken as both ends of a pair.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

bool validNames(const QString &section, const QString &key, const QString &value)
{
    const QString s = section.trimmed();
    const QString k = key.trimmed();
    return !s.isEmpty() && !k.isEmpty() && !s.contains(QLatin1Char(']')) && !k.contains(QLatin1Char('='))
        && !k.startsWith(QLatin1Char('[')) && !k.startsWith(QLatin1Char(';')) && !hasLineBreak(section)
        && !hasLineBreak(key) && !hasLineBreak(value);
}

bool writeIni(const QString &path, const IniText &ini)
{
    QByteArray bytes;
    if (ini.utf8)
        bytes = Utf8Bom;
    const QString text = ini.lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    bytes += ini.utf8 ? text.toUtf8() : ToGbk(text);

    const bool existed = QFile::exists(path);
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The permissions are narrowed before the content is written, so a new file is not readable by
    // others even briefly.
    if (!existed)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

QString IniReadString(const QString &path, const QString &section, const QString &key, const QString &defaultValue)
{
    const IniText ini = readIni(path);
    const Position pos = locate(ini.lines, section, key);
    return pos.key < 0 ? defaultValue : entryValue(ini.lines.at(pos.key));
}

bool IniWriteString(const QString &path, const QString &section, const QString &key, const QString &value)
{
    if (!validNames(section, key, value))
        return false;
    IniText ini = readIni(path);
    if (ini.unreadable)
        return false;
    const Position pos = locate(ini.lines, section, key);
    const QString entry = key.trimmed() + QLatin1Char('=') + value;
    if (pos.key >= 0) {
        const QString &old = ini.lines.at(pos.key);
        // The key keeps the spelling it has in the file; blanks around it go: "  Host = a" becomes
        // "Host=b".
        ini.lines[pos.key] = old.left(old.indexOf(QLatin1Char('='))).trimmed() + QLatin1Char('=') + value;
    } else if (pos.section >= 0) {
        ini.lines.insert(pos.lastEntry + 1, entry);
    } else {
        ini.lines << QLatin1Char('[') + section.trimmed() + QLatin1Char(']') << entry;
    }
    return writeIni(path, ini);
}

} // namespace platform
