#pragma once

#include <QString>

namespace platform {

// INI files with the semantics of the Windows profile functions, of our own:
// - section and key names are compared without regard to letter case and without
//   the blanks around them; the first matching section and key win;
// - a value loses the blanks around it and one pair of enclosing quotes (" or ');
// - a missing file, section or key yields the default; "Key=" yields an empty text;
// - lines whose first non-blank character is ";" are comments;
// - the file text is GBK (a file that starts with a UTF-8 byte-order mark is read
//   and written as UTF-8); lines end with CR LF.
QString IniReadString(const QString &path, const QString &section, const QString &key, const QString &defaultValue);

// Writes key=value into the section, creating the file, the section (appended at the
// end) or the key (after the section's last entry) as needed and keeping every other
// line, comment and the order. A new file is readable by its owner only: Config.ini
// holds the database password. The file is replaced atomically where the folder
// allows it. Refuses (false) an empty section or key, a section containing "]", a
// key containing "=" or starting with "[" or ";", and any name or value containing a
// line break: those would write other keys than the one asked for. Refuses as well
// a file that exists but cannot be read, which rewriting would empty.
bool IniWriteString(const QString &path, const QString &section, const QString &key, const QString &value);

} // namespace platform
