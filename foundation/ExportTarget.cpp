/*
 * Reserves a uniquely named file that a writer fills through tempPath; commit renames it over the
 * target, and the destructor deletes it if that never succeeded.
 */
#include "foundation/ExportWriters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

ExportTarget::ExportTarget(const QString &path)
    : m_path(path)
{
    const QFileInfo info(path);
    QTemporaryFile temp(info.absoluteDir().filePath(QStringLiteral(".export-XXXXXX.tmp")));
    // The file must outlive this local object; from here on the destructor or commit deals with
    // it.
    temp.setAutoRemove(false);
    if (!temp.open()) {
        m_error = QStringLiteral("无法在 %1 中建立文件：%2").arg(info.absolutePath(), temp.errorString());
        return;
    }
    m_temp = temp.fileName();
}

ExportTarget::~ExportTarget()
{
    if (!m_temp.isEmpty())
        QFile::remove(m_temp);
}

bool ExportTarget::commit()
{
    if (m_temp.isEmpty())
        return false;
    // rename() replaces an existing target in one step.
    if (std::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_path).constData()) != 0) {
        m_error = QStringLiteral("无法写入 %1").arg(m_path);
        return false;
    }
    // QTemporaryFile creates files for the owner alone, and the rename keeps that.
    QFile::setPermissions(
        m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // An empty name stops the destructor from removing anything and makes a second commit return
    // false.
    m_temp.clear();
    return true;
}
