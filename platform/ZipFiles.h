#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Whole files into and out of ZIP archives on disk, streamed (a database backup does not
// fit in memory comfortably).

// Whether a member name may be written into a folder: a plain file name, no folder part,
// no "..", not absolute. Anything else could write outside the folder.
bool IsPlainZipEntryName(const QString &name);

// A stored name of this many bytes or more is refused, not cut to fit.
constexpr int MaxZipEntryNameBytes = 1024;

// Extracts the one member whose name equals member (letter case ignored) into target, a file
// created for it: an existing file is never replaced. Every entry is checked first, and when
// one fails nothing is written: a name that is not plain (a folder entry such as "sub/" is
// skipped), a name of MaxZipEntryNameBytes or more, a method other than stored or deflated,
// a directory that cannot be read. A member whose data is damaged (CRC), or whose bytes did
// not all reach the file (a write, the flush or the close failed, or the file holds fewer
// bytes than the archive says), is removed again.
// *found says whether the archive holds the member (nothing is written when it does not).
// False with *error.
bool ExtractZipMember(
    const QString &zipPath, const QString &member, const QString &target, bool *found, QString *error);

// A new archive zipPath holding the file filePath (deflated) under its own file name.
bool ZipOneFile(const QString &filePath, const QString &zipPath, QString *error);

} // namespace platform
