#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A fresh, empty program folder for one test: TESMAR_HOME points to a temporary
// folder while the object lives; the previous setting comes back when it goes.
class TempProgramDir
{
public:
    TempProgramDir();
    ~TempProgramDir();
    TempProgramDir(const TempProgramDir &) = delete;
    TempProgramDir &operator=(const TempProgramDir &) = delete;

    QString path() const;
    QString filePath(const QString &name) const;
    // Writes the bytes to name (sub-folders are created); false when that fails.
    bool writeFile(const QString &name, const QByteArray &bytes) const;
    // The bytes of name; empty when it cannot be read.
    QByteArray readFile(const QString &name) const;
    // True when name exists and only its owner may read or write it.
    bool isOwnerOnly(const QString &name) const;

private:
    QTemporaryDir m_dir;
    bool m_hadHome = false;
    QByteArray m_oldHome;
};

// Every file left under the program's Temp folder (its sub-folders too).
QStringList filesUnderTemp(const TempProgramDir &home);
