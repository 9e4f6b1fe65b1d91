#include "platform/UpdateComponent.h"

#include "platform/HttpClient.h"
#include "platform/ProgramDir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// The information file must come quickly: the check holds up the start-up. A whole
// program file may take a while on a slow line; the start-up is long past by then.
constexpr int CheckConnectTimeoutMs = 5000;
constexpr int CheckTimeoutMs = 10000;
constexpr int FileTimeoutMs = 10 * 60 * 1000;

QString quoted(const QString &name)
{
    return QStringLiteral("“") + name + QStringLiteral("”");
}

bool isHexDigest(const QString &text)
{
    if (text.size() != 64)
        return false;
    for (QChar c : text) {
        if (!c.isDigit() && !(c >= QLatin1Char('a') && c <= QLatin1Char('f')))
            return false;
    }
    return true;
}

// The names come from the database: only a plain file name of the program folder may be
// replaced, never a path that leads elsewhere.
bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

// rename(2): replaces the target in one step and never falls back to a copy.
bool renameFile(const QString &from, const QString &to, QString *detail)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    *detail = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool isHttps(const QString &url)
{
    return QUrl(url).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// What a failed transfer means to the user; the words of libcurl go to the log only.
QString transferError(const HttpReply &reply, const QString &file)
{
    if (reply.status == 401 || reply.status == 407)
        return QStringLiteral("更新服务器要求输入密码");
    if (reply.status == 0)
        return QStringLiteral("无法连接更新服务器");
    if (reply.status >= 200 && reply.status < 300)
        return QStringLiteral("更新文件%1没有下载完整").arg(quoted(file));
    if (reply.status == 404 || reply.status == 410)
        return file.isEmpty() ? QStringLiteral("更新服务器上没有更新信息文件")
                              : QStringLiteral("更新服务器上没有更新文件%1").arg(quoted(file));
    return QStringLiteral("更新服务器回答 HTTP %1").arg(reply.status);
}

} // namespace

std::optional<UpdateInfo> ParseUpdateInfo(const QByteArray &text, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
    if (!doc.isObject()) {
        *error = QStringLiteral("更新信息文件不是 JSON 对象");
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    const double version = root.value(QLatin1String("version")).toDouble(-1);
    if (version < 1 || version > 1e9 || version != double(qint64(version))) {
        *error = QStringLiteral("更新信息文件的版本号不是正整数");
        return std::nullopt;
    }
    UpdateInfo info;
    info.version = int(version);
    const QJsonObject files = root.value(QLatin1String("files")).toObject();
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString digest = it.value().toString().trimmed().toLower();
        if (!isHexDigest(digest)) {
            *error = QStringLiteral("更新信息文件中%1的校验值不是 SHA-256").arg(quoted(it.key()));
            return std::nullopt;
        }
        info.digests.insert(it.key(), digest.toLatin1());
    }
    return info;
}

bool UpdateComponent::fail(const QString &error, const QString &detail)
{
    m_error = error;
    m_detail = detail;
    return false;
}

UpdateComponent::Found UpdateComponent::check()
{
    m_info = {};
    m_found = Found::Failed;
    m_error.clear();
    m_detail.clear();
    const QUrl url(m_infoUrl);
    if (!url.isValid() || url.host().isEmpty()) {
        fail(QStringLiteral("更新地址无效"));
        return m_found;
    }
    HttpRequest request;
    request.url = url.toEncoded();
    request.caFile = m_caFile;
    request.connectTimeoutMs = CheckConnectTimeoutMs;
    request.timeoutMs = CheckTimeoutMs;
    const HttpReply reply = HttpSend(request);
    if (!reply.ok) {
        fail(transferError(reply, QString()), reply.errorText);
        return m_found;
    }
    QString error;
    const std::optional<UpdateInfo> info = ParseUpdateInfo(reply.body, &error);
    if (!info) {
        fail(error);
        return m_found;
    }
    m_info = *info;
    if (m_info.version <= m_version)
        m_found = Found::NoNewer;
    else
        m_found = isHttps(m_infoUrl) ? Found::Newer : Found::NewerUnverified;
    return m_found;
}

QByteArray UpdateComponent::fileUrl(const QString &name) const
{
    // The files lie in the folder of the information file.
    QUrl url(m_infoUrl);
    QString path = url.path();
    path = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (path.isEmpty())
        path = QStringLiteral("/");
    url.setPath(path + name);
    url.setQuery(QString());
    url.setFragment(QString());
    return url.toEncoded();
}

bool UpdateComponent::download(const QString &name, const QString &folder)
{
    HttpRequest request;
    request.url = fileUrl(name);
    request.caFile = m_caFile;
    // The digest decides, not the address: a mirror the server sends us to is fine.
    request.followRedirects = true;
    request.timeoutMs = FileTimeoutMs;
    const HttpReply reply = HttpSend(request);
    if (!reply.ok)
        return fail(transferError(reply, name), reply.errorText);
    const QByteArray digest = QCryptographicHash::hash(reply.body, QCryptographicHash::Sha256).toHex();
    if (digest != m_info.digests.value(name))
        return fail(QStringLiteral("更新文件%1的校验值不符").arg(quoted(name)));
    QFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(reply.body) != reply.body.size() || !file.flush())
        return fail(QStringLiteral("无法写入临时文件夹"), file.errorString());
    return true;
}

bool UpdateComponent::replace(const QStringList &names, const QString &newFolder, const QString &oldFolder)
{
    const RenameFile rename = m_rename ? m_rename : RenameFile(renameFile);
    QStringList done; // replaced so far, in order
    QStringList kept; // of those, the ones whose earlier file now lies in oldFolder
    // Back to the files as they were, newest change first; false when one stays changed.
    const auto undo = [&] {
        bool restored = true;
        QString ignored;
        for (qsizetype i = done.size() - 1; i >= 0; --i) {
            if (kept.contains(done[i]))
                restored &= rename(oldFolder + QLatin1Char('/') + done[i], ProgramFile(done[i]), &ignored);
            else
                restored &= QFile::remove(ProgramFile(done[i]));
        }
        return restored;
    };
    QString detail;
    for (const QString &name : names) {
        const QString target = ProgramFile(name);
        const QString fresh = newFolder + QLatin1Char('/') + name;
        const QString old = oldFolder + QLatin1Char('/') + name;
        const QFileInfo current(target);
        const bool hadOld = current.exists();
        bool ok = !hadOld || current.isFile();
        if (ok && hadOld) {
            // The replaced file's mode stays: a program file must stay executable.
            QFile::setPermissions(fresh, QFile::permissions(target));
            ok = rename(target, old, &detail);
        }
        bool restored = true;
        if (ok && !rename(fresh, target, &detail)) {
            ok = false;
            QString ignored;
            if (hadOld)
                restored = rename(old, target, &ignored);
        }
        if (!ok) {
            m_changedFiles = !(undo() && restored);
            return fail(QStringLiteral("更新文件%1无法放入程序文件夹").arg(quoted(name)), detail);
        }
        done.append(name);
        if (hadOld)
            kept.append(name);
    }
    return true;
}

bool UpdateComponent::install()
{
    m_error.clear();
    m_detail.clear();
    m_changedFiles = false;
    m_keptFolder.clear();
    if (m_found == Found::NewerUnverified)
        return fail(QStringLiteral("更新地址不是 HTTPS，下载的文件无法核实"));
    if (m_found != Found::Newer)
        return fail(QStringLiteral("没有可以安装的新版本"));
    QStringList names = m_files;
    names.removeDuplicates();
    if (names.isEmpty())
        return fail(QStringLiteral("没有要更新的文件"));
    for (const QString &name : names) {
        if (!isPlainFileName(name))
            return fail(QStringLiteral("更新文件名%1不合法").arg(quoted(name)));
        if (!m_info.digests.contains(name))
            return fail(QStringLiteral("更新信息文件中没有%1的校验值").arg(quoted(name)));
    }
    // Beside the program, so that the files move into place by rename on the same disk.
    QDir().mkpath(ProgramFile(QStringLiteral("Temp")));
    QTemporaryDir temp(ProgramFile(QStringLiteral("Temp/update-XXXXXX")));
    const QString newFolder = temp.filePath(QStringLiteral("new"));
    const QString oldFolder = temp.filePath(QStringLiteral("old"));
    if (!temp.isValid() || !QDir().mkpath(newFolder) || !QDir().mkpath(oldFolder))
        return fail(QStringLiteral("无法写入临时文件夹"), temp.errorString());
    for (const QString &name : names) {
        if (!download(name, newFolder))
            return false;
    }
    m_changedFiles = true;
    if (replace(names, newFolder, oldFolder))
        return true;
    if (m_changedFiles) {
        // A file could not be put back: its original lies only in the old folder.
        temp.setAutoRemove(false);
        m_keptFolder = QDir::toNativeSeparators(oldFolder);
    }
    return false;
}

} // namespace platform
