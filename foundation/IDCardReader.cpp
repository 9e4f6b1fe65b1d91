/*
 * Reads a resident ID card through the reader's library and turns the text file it writes into
 * key=value lines. OpenIDReader chooses the library and opens the port; ReadIDCard then
 * authenticates the card, lets the library write wz.txt into a private folder, decodes the file
 * and removes it. The outcome of the last read is kept in one static value, which must be back at
 * 0 before the next card. The current folder is switched for the whole process during a read, so
 * relative paths used elsewhere at that moment would be affected.
 */
#include "foundation/IDCardReader.h"

#include "foundation/Config.h"
#include "platform/IdCardDevice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

namespace {

// The last field ends at byte 204 + 2 * 8 = 220, so insisting on this exact size keeps fieldText
// within the buffer, as it does no range check of its own.
constexpr qint64 WzFileSize = 256;
constexpr qint64 ReadTimeoutMs = 1000;

// The fields of wz.txt: byte offset and length in UTF-16 characters.
struct WzField
{
    // Offsets count bytes but lengths count two-byte characters, so a field takes twice its
    // length. The birthday starts at 36 and takes 16 bytes, which leads to 52, where the address
    // starts.
    int offset;
    int characters;
};
constexpr WzField NameField {0, 15};
constexpr WzField SexField {30, 1};
constexpr WzField NationField {32, 2};
constexpr WzField BirthdayField {36, 8};
constexpr WzField AddressField {52, 35};
constexpr WzField IdNumberField {122, 18};
constexpr WzField OfficeField {158, 15};
constexpr WzField ValidFromField {188, 8};
constexpr WzField ValidToField {204, 8};

// The sex codes of GB/T 2261.1.
struct SexCode
{
    char16_t code;
    const char16_t *name;
};
constexpr SexCode SexCodes[] = {{u'0', u"未知"}, {u'1', u"男"}, {u'2', u"女"}, {u'9', u"未说明"}};

// The result of the last content read; a read that succeeded is consumed by ReadIDCard.
int &lastReadResult()
{
    static int result = 0;
    return result;
}

platform::IdCardDevice &reader()
{
    return platform::IdCardReader();
}

// Joins each pair of bytes with the low byte first: 0x49 0x6C gives U+6C49, "汉". The casts to
// uchar keep bytes above 0x7F from being sign-extended. Padding stays in the text.
QString fieldText(const QByteArray &bytes, const WzField &field)
{
    QString text;
    text.reserve(field.characters);
    for (int i = 0; i < field.characters; ++i) {
        const int at = field.offset + 2 * i;
        text.append(QChar(char16_t(uchar(bytes.at(at)) | (uchar(bytes.at(at + 1)) << 8))));
    }
    return text;
}

QString sexName(const QString &code)
{
    for (const SexCode &sex : SexCodes) {
        if (code.size() == 1 && code.at(0).unicode() == sex.code)
            return QString::fromUtf16(sex.name);
    }
    return {};
}

// An unknown sex code drops its line, whereas an unlisted nationality still gives "NATION=" with
// nothing after it. Validity dates of 20100101 and 20300101 become
// "DATELEN=2010.01.01-2030.01.01".
QStringList decodeWzFile(const QByteArray &bytes)
{
    QStringList lines;
    lines << QStringLiteral("NAME=") + fieldText(bytes, NameField);
    const QString sex = sexName(fieldText(bytes, SexField));
    if (!sex.isEmpty())
        lines << QStringLiteral("SEX=") + sex;
    lines << QStringLiteral("BIRTHDAY=") + FormatDateDashes(fieldText(bytes, BirthdayField))
          << QStringLiteral("NATION=") + NationName(fieldText(bytes, NationField))
          << QStringLiteral("ADDRESS=") + fieldText(bytes, AddressField)
          << QStringLiteral("OFFICE=") + fieldText(bytes, OfficeField)
          << QStringLiteral("CARDNO=") + fieldText(bytes, IdNumberField)
          << QStringLiteral("DATELEN=") + FormatDateDots(fieldText(bytes, ValidFromField)) + QLatin1Char('-')
            + FormatDateDots(fieldText(bytes, ValidToField));
    return lines;
}

// The card's fields, or nothing for a missing file, another size or a failed read.
QStringList readWzFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != WzFileSize)
        return {};
    // Asking for one byte more than expected also catches a file that grew after its size was
    // tested.
    const QByteArray bytes = file.read(WzFileSize + 1);
    if (bytes.size() != WzFileSize)
        return {};
    return decodeWzFile(bytes);
}

// Lets the library read the card with the current folder switched to folder, for at
// most a second; the folder is switched back before this returns.
void readContentIn(const QString &folder)
{
    const QString previous = QDir::currentPath();
    // If the folder cannot be entered, no read takes place, as the library would write the card's
    // data into whatever folder is current.
    if (!QDir::setCurrent(folder))
        return;
    QElapsedTimer started;
    started.start();
    // Repeats the read until it reports a positive result or the time is up. The clock is tested
    // only between attempts, so an attempt under way is never cut short.
    while (started.elapsed() < ReadTimeoutMs && lastReadResult() <= 0)
        lastReadResult() = reader().Read_Content(1);
    QDir::setCurrent(previous);
}

QString joinDate(const QString &text, QChar separator)
{
    // The text is not checked to be a date. Missing characters come out empty, so "1980" gives
    // "1980--" with the dash separator.
    return text.mid(0, 4) + separator + text.mid(4, 2) + separator + text.mid(6, 2);
}

} // namespace

const QStringList &NationNames()
{
    static const QStringList names = [] {
        static const char16_t *const rows[] = {u"汉", u"蒙古", u"回", u"藏", u"维吾尔", u"苗", u"彝", u"壮", u"布依",
            u"朝鲜", u"满", u"侗", u"瑶", u"白", u"土家", u"哈尼", u"哈萨克", u"傣", u"黎", u"傈僳", u"佤", u"畲",
            u"高山", u"拉祜", u"水", u"东乡", u"纳西", u"景颇", u"柯尔克孜", u"土", u"达斡尔", u"仫佬", u"羌", u"布朗",
            u"撒拉", u"毛南", u"仡佬", u"锡伯", u"阿昌", u"普米", u"塔吉克", u"怒", u"乌孜别克", u"俄罗斯", u"鄂温克",
            u"德昂", u"保安", u"裕固", u"京", u"塔塔尔", u"独龙", u"鄂伦春", u"赫哲", u"门巴", u"珞巴", u"基诺"};
        QStringList list;
        // Codes come from the position in the table, padded to two digits, so the first row is
        // "01=汉" and the last "56=基诺". Inserting or moving a name would shift the codes after it.
        int code = 1;
        for (const char16_t *name : rows)
            list << QStringLiteral("%1=").arg(code++, 2, 10, QLatin1Char('0')) + QString::fromUtf16(name);
        return list;
    }();
    return names;
}

QString NationName(const QString &code)
{
    if (code.size() != 2)
        return {};
    // Including the "=" keeps the match to the whole code: "15" looks for "15=" and returns "土家".
    const QString prefix = code + QLatin1Char('=');
    for (const QString &row : NationNames()) {
        if (row.startsWith(prefix))
            return row.mid(prefix.size());
    }
    return {};
}

bool OpenIDReader()
{
    // The library name has to be set before InitCommExt is called on the reader.
    platform::IdCardReaderLibrary().setLibraryName(ReadIniStr(ConfigFileName, QStringLiteral("Devices"),
        QStringLiteral("IDCardReaderLib"), platform::LibraryIdCardReader::defaultLibraryName()));
    const int opened = reader().InitCommExt();
    if (opened == 0)
        reader().CloseComm();
    return opened != 0;
}

void ReadIDCard(QStringList &list)
{
    if (reader().Authenticate() != 1)
        return;
    const QString folder = platform::UserRuntimeDir();
    // Without a private folder the read is given up and no other folder is tried, because the file
    // holds identity data.
    if (folder.isEmpty())
        return;
    const QString path = QDir(folder).filePath(QStringLiteral("wz.txt"));
    // A file left behind by an earlier run must not pass for this card.
    QFile::remove(path);
    readContentIn(folder);
    if (lastReadResult() > 0)
        list << readWzFile(path);
    // Removed on the failure path too, since the library may have left a file although the read
    // did not succeed.
    QFile::remove(path);
    // A positive value left here would make the loop in readContentIn skip the next card's read.
    lastReadResult() = 0;
}

QString FormatDateDashes(const QString &text)
{
    return joinDate(text, QLatin1Char('-'));
}

QString FormatDateDots(const QString &text)
{
    return joinDate(text, QLatin1Char('.'));
}

void IDCardReaderStartup()
{
    // Builds the table ahead of the first card. The result of opening is ignored, so a missing
    // reader does not stop the start-up.
    NationNames();
    OpenIDReader();
}

void IDCardReaderCleanup()
{
    reader().CloseComm();
}
