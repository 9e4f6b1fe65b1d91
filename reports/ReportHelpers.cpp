#include "reports/ReportHelpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

void MakeNumberFormat(const QString &Prefix, int Decimals, bool Thousands, QString &Result)
{
    Result = Prefix + QStringLiteral("##0");
    if (Thousands)
        Result += u',';
    if (Decimals > 0)
        Result += u'.' + QString(Decimals, u'0');
}

bool DeleteFolderFiles(const QString &Folder, const QString &Mask)
{
    const QFileInfo folder(Folder);
    if (!folder.isDir() || !folder.isReadable())
        return false;
    // The mask names files of this folder only; "*.*" is the every-name mask of the
    // page-file code, which a Unix name filter would read as "names with a dot".
    const QString filter = Mask == u"*.*" ? QStringLiteral("*") : Mask;
    QDirIterator it(Folder, QStringList {filter}, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        if (!entry.permissions().testFlag(QFileDevice::WriteOwner))
            continue;
        QFile::remove(entry.absoluteFilePath());
    }
    return true;
}
