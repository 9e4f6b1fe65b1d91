#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace platform {

// The update information file (format in docs/update-info.md): the newest version's
// number and the SHA-256 of each file it delivers.
struct UpdateInfo
{
    int version = 0;
    QMap<QString, QByteArray> digests; // file name -> SHA-256 as 64 lower-case hex digits
};

// The information file's text read; nullopt with the reason in *error when it is not one.
std::optional<UpdateInfo> ParseUpdateInfo(const QByteArray &text, QString *error);

// The program's update component: asks the information file whether a newer version is
// published, and on request downloads the listed files into a temporary folder under the
// program's Temp folder, checks each against its digest and only then renames them into
// the program folder, where they take effect at the next start. Nothing it downloads is
// run. It shows nothing: its answers carry the texts the caller shows or logs.
class UpdateComponent
{
public:
    enum class Found {
        Failed, // the information file could not be read (error() says why)
        NoNewer,
        Newer, // digests read over HTTPS: install() may replace the files
        NewerUnverified, // read over plain http: the digests prove nothing, install() refuses
    };

    void setInfoFileUrl(const QString &url) { m_infoUrl = url; }
    QString infoFileUrl() const { return m_infoUrl; }
    void clearFiles() { m_files.clear(); }
    void addFile(const QString &name) { m_files.append(name); }
    QStringList files() const { return m_files; }
    void setVersion(int version) { m_version = version; }
    int version() const { return m_version; }
    // The certificate authority for HTTPS; empty: the system's certificate store.
    void setCaFile(const QString &file) { m_caFile = file; }

    // Reads the information file at infoFileUrl() (redirects are not followed, so an
    // HTTPS address cannot hand the digests over to plain http).
    Found check();
    int newestVersion() const { return m_info.version; }
    // Why the last check() or install() failed, in the user's words.
    QString error() const { return m_error; }
    // Libcurl's or the file system's own words for that failure, for the error log.
    QString detail() const { return m_detail; }

    // After a check() that answered Newer: every file of the list is downloaded and
    // checked before the first one is renamed into place; a failure at any point
    // leaves every file of the program folder as it was. False with error() set.
    bool install();
    // Whether the last install() changed the program folder: after success, and after a
    // failure only when a file already moved could not be put back.
    bool changedFiles() const { return m_changedFiles; }
    // After a failed install() that changed files: the folder under Temp that keeps the
    // program's original files (it is not removed); empty otherwise.
    QString keptFolder() const { return m_keptFolder; }

    // The rename that moves files into and out of the program folder (std::rename by
    // default); a test puts in one that fails as a failing disk would.
    using RenameFile = std::function<bool(const QString &from, const QString &to, QString *detail)>;
    void setRenameFile(RenameFile rename) { m_rename = std::move(rename); }

private:
    bool fail(const QString &error, const QString &detail = QString());
    bool download(const QString &name, const QString &folder);
    bool replace(const QStringList &names, const QString &newFolder, const QString &oldFolder);
    QByteArray fileUrl(const QString &name) const;

    QString m_infoUrl = QStringLiteral("http://");
    QStringList m_files;
    int m_version = 0;
    QString m_caFile;
    UpdateInfo m_info;
    Found m_found = Found::Failed;
    QString m_error;
    QString m_detail;
    bool m_changedFiles = false;
    QString m_keptFolder;
    RenameFile m_rename;
};

} // namespace platform
