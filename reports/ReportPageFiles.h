#pragma once

#include "reports/ReportPageFile.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

class QTemporaryDir;
class TReportLine;

// The page files of one layout, in a folder of their own under Temp beside the program,
// readable by the owner only. Two layouts never share a folder, so one cannot overwrite or
// delete the other's pages; the folder and every file in it go with the object.
class ReportPageFiles
{
public:
    // stamp names the files ("yymmddhhnnss-" + page + ".Tmp").
    explicit ReportPageFiles(const QDateTime &stamp);
    ~ReportPageFiles();
    ReportPageFiles(const ReportPageFiles &) = delete;
    ReportPageFiles &operator=(const ReportPageFiles &) = delete;

    // False when the folder could not be made (errorText says why).
    bool isValid() const { return m_dir != nullptr; }
    QString errorText() const { return m_error; }
    QString folder() const;
    QString pagePath(int page) const;
    bool exists(int page) const;
    int pageCount() const { return m_pages; }

    bool write(int page, const ReportPageHeader &header, const QList<TReportLine *> &lines, QString *errorText);
    // False with the reason for a missing or refused file; *lines then stays as it was.
    bool read(int page, ReportPageHeader *header, QList<TReportLine *> *lines, QString *errorText) const;
    // Deletes every page file (also read-only ones) and the folder; the object is spent then.
    void clear();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_stamp;
    QString m_error;
    int m_pages = 0;
};
