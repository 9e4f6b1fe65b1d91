/*
 * Points TESMAR_HOME at a temporary folder while an object lives and puts the old setting back
 * afterwards. The file methods resolve names against that folder. The variable belongs to the
 * whole process, so nested objects must end in reverse order.
 */
#include "tests/support/TempProgramDir.h"

#include "platform/ProgramDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

TempProgramDir::TempProgramDir()
    : m_hadHome(qEnvironmentVariableIsSet("TESMAR_HOME"))
    , m_oldHome(qgetenv("TESMAR_HOME"))
{
    qputenv("TESMAR_HOME", QFile::encodeName(m_dir.path()));
    // Must follow the change of the variable, here as in the destructor.
    platform::ResetProgramDir();
}

TempProgramDir::~TempProgramDir()
{
    // Tells a variable that was set but empty from one that was not set.
    if (m_hadHome)
        qputenv("TESMAR_HOME", m_oldHome);
    else
        qunsetenv("TESMAR_HOME");
    platform::ResetProgramDir();
}

QString TempProgramDir::path() const
{
    return m_dir.path();
}

QString TempProgramDir::filePath(const QString &name) const
{
    return m_dir.filePath(name);
}

bool TempProgramDir::writeFile(const QString &name, const QByteArray &bytes) const
{
    const QString target = filePath(name);
    // QFile does not create missing folders, so they are made first.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    // A short write counts as a failure too.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray TempProgramDir::readFile(const QString &name) const
{
    QFile file(filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TempProgramDir::isOwnerOnly(const QString &name) const
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions permissions = QFile::permissions(filePath(name));
    // The owner must have both rights: a read-only file gives false.
    return QFile::exists(filePath(name)) && (permissions & others) == 0
        && permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QStringList filesUnderTemp(const TempProgramDir &home)
{
    QStringList out;
    QDirIterator it(home.filePath("Temp"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}
