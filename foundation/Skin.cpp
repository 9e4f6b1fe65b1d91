/*
 * Reads named style sheets from one text file and puts a chosen one on the whole application. A
 * line that starts with the marker opens a skin, and the lines after it, up to the next marker,
 * are its sheet. Each call reads the file afresh, so nothing is cached between calls.
 */
#include "foundation/Skin.h"

#include "platform/ProgramDir.h"

#include <QApplication>
#include <QFile>
#include <QWidget>

namespace {

const QString skinMarker = QStringLiteral("@skin ");

struct SkinSheet
{
    QString name;
    QString sheet;
};

bool readSkins(const QString &path, QList<SkinSheet> *skins)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(skinMarker)) {
            // "@skin Blue " opens a skin named Blue with an empty sheet. Lines ahead of the first
            // marker belong to no skin and are dropped.
            skins->append({line.mid(skinMarker.size()).trimmed(), QString()});
        } else if (!skins->isEmpty()) {
            skins->last().sheet += line + QLatin1Char('\n');
        }
    }
    for (SkinSheet &skin : *skins) {
        // Drops the line feed added after the last line, along with blank lines that merely part
        // this skin from the next.
        while (skin.sheet.endsWith(QLatin1Char('\n')))
            skin.sheet.chop(1);
    }
    return true;
}

} // namespace

bool LoadSkinSheet(const QString &path, const QString &skinName, QString *sheet)
{
    QList<SkinSheet> skins;
    if (!readSkins(path, &skins))
        return false;
    const QString wanted = skinName.trimmed();
    for (const SkinSheet &skin : skins) {
        // A blank name never matches, not even a marker without a name. Of two skins with the same
        // name the first in the file wins.
        if (!wanted.isEmpty() && skin.name.compare(wanted, Qt::CaseInsensitive) == 0) {
            if (sheet)
                *sheet = skin.sheet;
            return true;
        }
    }
    return false;
}

QStringList SkinNames(const QString &path)
{
    QList<SkinSheet> skins;
    readSkins(path, &skins);
    QStringList names;
    for (const SkinSheet &skin : skins)
        names.append(skin.name);
    return names;
}

bool ApplySkin(QWidget *MainForm, const QString &SkinName)
{
    QString sheet;
    if (!LoadSkinSheet(platform::ProgramFile(QLatin1String(SkinFileName)), SkinName, &sheet))
        return false;
    qApp->setStyleSheet(sheet);
    // Keeps the name as the caller gave it, without outer blanks, not in the letter case of the
    // file.
    if (MainForm)
        MainForm->setProperty("SkinName", SkinName.trimmed());
    return true;
}
