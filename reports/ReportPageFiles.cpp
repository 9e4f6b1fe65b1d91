/*
 * Keeps each page of a layout as a file in a temporary folder. The constructor makes the folder,
 * write and read convert pages through the page file functions, and clear removes everything. A
 * null m_dir marks an object without a folder, either because making it failed or because it was
 * cleared, and the other methods test for it.
 */
#include "reports/ReportPageFiles.h"

#include "platform/ProgramDir.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

ReportPageFiles::ReportPageFiles(const QDateTime &stamp)
    : m_stamp((stamp.isValid() ? stamp : QDateTime::currentDateTime()).toString(QStringLiteral("yyMMddhhmmss")))
{
    const QString temp = platform::ProgramFile(QStringLiteral("Temp"));
    if (!QDir().mkpath(temp)) {
        m_error = QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(temp));
        return;
    }
    // Held locally until it proves valid, so that a set m_dir always means a usable folder.
    auto dir = std::make_unique<QTemporaryDir>(temp + QStringLiteral("/pages-XXXXXX"));
    if (!dir->isValid()) {
        m_error = dir->errorString();
        return;
    }
    m_dir = std::move(dir);
}

ReportPageFiles::~ReportPageFiles()
{
    clear();
}

QString ReportPageFiles::folder() const
{
    return m_dir ? m_dir->path() : QString();
}

QString ReportPageFiles::pagePath(int page) const
{
    return m_dir ? m_dir->filePath(QStringLiteral("%1-%2.Tmp").arg(m_stamp).arg(page)) : QString();
}

bool ReportPageFiles::exists(int page) const
{
    return m_dir && QFile::exists(pagePath(page));
}

bool ReportPageFiles::write(
    int page, const ReportPageHeader &header, const QList<TReportLine *> &lines, QString *errorText)
{
    if (!m_dir) {
        if (errorText)
            *errorText = m_error;
        return false;
    }
    QByteArray bytes;
    if (!WriteReportPageFile(header, lines, &bytes, errorText))
        return false;
    // QSaveFile puts the bytes in place only at commit, so a failed write leaves an earlier file
    // of this page as it was.
    QSaveFile file(pagePath(page));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    // This is the highest page number written, so rewriting page 1 after page 3 leaves it at 3.
    m_pages = qMax(m_pages, page);
    return true;
}

bool ReportPageFiles::read(int page, ReportPageHeader *header, QList<TReportLine *> *lines, QString *errorText) const
{
    QFile file(pagePath(page));
    if (!m_dir || !file.open(QIODevice::ReadOnly)) {
        if (errorText)
            *errorText = QStringLiteral("文件 \"%1 \" 不存在").arg(QDir::toNativeSeparators(pagePath(page)));
        return false;
    }
    return ReadReportPageFile(file.readAll(), header, lines, errorText);
}

void ReportPageFiles::clear()
{
    if (!m_dir)
        return;
    const QDir dir(m_dir->path());
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = dir.filePath(name);
        // Windows refuses to delete a read-only file, so write permission is given first.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(path);
    }
    m_dir.reset();
}
