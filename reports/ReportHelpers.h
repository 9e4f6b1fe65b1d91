#pragma once

#include <QString>

// A number display format: Prefix, then "##0", then "," when Thousands (a comma in the
// integer part asks for thousands separators), then "." and Decimals zeros when Decimals
// is above 0. So ("", 2, true) gives "##0,.00".
void MakeNumberFormat(const QString &Prefix, int Decimals, bool Thousands, QString &Result);

// Deletes every file of Folder whose name matches Mask ("*" and "?" wildcards; "*.*"
// matches every name). Sub-folders and read-only files stay, without error. False when
// the folder cannot be searched (it does not exist or cannot be read).
bool DeleteFolderFiles(const QString &Folder, const QString &Mask);
