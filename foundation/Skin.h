#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Skins are named Qt style sheets kept in AllSkins.skinres beside the program (the
// format is in docs/skin-file.md). The chosen skin is applied to the whole
// application, so every window the program opens afterwards wears it.

inline constexpr char SkinFileName[] = "AllSkins.skinres";

// Applies the skin named SkinName (letter case ignored) from the skin file. When
// the file is missing or holds no such skin the windows keep their look and the
// answer is false.
bool ApplySkin(QWidget *MainForm, const QString &SkinName);

// The style sheet of the named skin in the skin file at path; false when the file
// cannot be read or has no such skin.
bool LoadSkinSheet(const QString &path, const QString &skinName, QString *sheet);

// The skin names of the skin file at path, in file order (for the skin dialog).
QStringList SkinNames(const QString &path);
