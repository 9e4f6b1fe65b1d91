#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Whole files into and out of ZIP archives on disk, streamed (a database backup does not
// fit in memory comfortably).

// Whether a member name may be written into a folder: a plain file name, no folder part,
// no "..", not absolute. Anything else could write outside the folder.
bool IsPlainZipEntryName(const QString &name);

// Extracts every member of the archive into folder. Every name is checked first: when
// one is not plain, or the archive does not open, nothing is written. A member whose
// data is damaged (CRC) is removed again. False with *error.
bool ExtractZipFile(const QString &zipPath, const QString &folder, QStringList *written, QString *error);

// A new archive zipPath holding the file filePath (deflated) under its own file name.
bool ZipOneFile(const QString &filePath, const QString &zipPath, QString *error);

} // namespace platform
