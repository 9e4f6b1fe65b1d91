/*
 * Runs the updater against test peers over HTTP and HTTPS and a temporary program folder, after
 * trying the parser of the information file alone. The fixture publishes version 14 while the
 * updater is told that it runs 13. A test adds the files, calls check() and then install(), and
 * looks at the requests made, the program files, the Temp folder and the error text. The peer's
 * answers and its request list outlast a single case, so the looping tests set them afresh for
 * each one.
 */
#include "platform/UpdateComponent.h"
#include "tests/support/HttpPeer.h"
#include "tests/support/TempProgramDir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>

using platform::ParseUpdateInfo;
using platform::UpdateComponent;
using Found = platform::UpdateComponent::Found;

namespace {

// The digest is in lower-case hex, 64 digits for the 32 bytes, as the information file carries it.
QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray infoFile(int version, const QList<QPair<QString, QByteArray>> &digests)
{
    // QJsonObject keeps its keys sorted, so the file says nothing about the order of the update;
    // that comes from the calls of addFile.
    QJsonObject files;
    for (const auto &[name, digest] : digests)
        files.insert(name, QString::fromLatin1(digest));
    return QJsonDocument(QJsonObject {{"version", version}, {"files", files}}).toJson();
}

ino_t inodeOf(const QString &path)
{
    struct stat st = {};
    // 0 stands for a file that cannot be examined. A file rewritten in place keeps its inode,
    // while one replaced by a rename gets that of the new file.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// An HTTPS update server with version 14 of two files, and a program folder holding the
// running version of the first (executable) and none of the second.
class UpdateComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(https.isReady());
        ASSERT_TRUE(dir.writeFile(QStringLiteral("tesmar"), OldProgram));
        // These permissions are 0750, which lets a test see that the replacement is still
        // executable.
        QFile::setPermissions(dir.filePath(QStringLiteral("tesmar")),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
        publish(https, infoFile(14, {{"tesmar", sha256(NewProgram)}, {"Tesmar.dat", sha256(NewData)}}));
    }

    static void publish(HttpPeer &peer, const QByteArray &info)
    {
        // Only the information varies between callers; the two files are always served with their
        // good contents, which also undoes a bad answer set earlier.
        peer.answerPath("/up/update.json", HttpPeerAnswer::json(info));
        peer.answerPath("/up/tesmar", HttpPeerAnswer::text(NewProgram, "application/octet-stream"));
        peer.answerPath("/up/Tesmar.dat", HttpPeerAnswer::text(NewData, "application/octet-stream"));
    }

    void configure(UpdateComponent &updater, const HttpPeer &peer, const QStringList &files) const
    {
        updater.setVersion(13);
        updater.setInfoFileUrl(peer.url(QStringLiteral("/up/update.json")));
        // The peer's own certificate serves as the authority by which the updater checks the HTTPS
        // connection.
        updater.setCaFile(https.certFile());
        for (const QString &name : files)
            updater.addFile(name);
    }

    static QList<QByteArray> paths(const HttpPeer &peer)
    {
        QList<QByteArray> list;
        for (const HttpPeerRequest &r : peer.requests())
            list << r.path;
        return list;
    }

    bool programFolderUnchanged() const
    {
        // The second file does not exist at the start, so its mere presence would already be a
        // change.
        return dir.readFile(QStringLiteral("tesmar")) == OldProgram
            && !QFile::exists(dir.filePath(QStringLiteral("Tesmar.dat")));
    }

    bool tempFolderEmpty() const
    {
        // A missing folder lists no entries either, so this also holds when Temp was never made or
        // has been removed.
        return QDir(dir.filePath(QStringLiteral("Temp"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty();
    }

    static inline const QByteArray OldProgram = "#!/bin/sh\necho 13\n";
    static inline const QByteArray NewProgram = "#!/bin/sh\necho 14\n";
    // The length is given because the data begins with a zero byte, which would otherwise end it
    // at once: 2 bytes and 4 Chinese characters of 3 bytes each make 14.
    static inline const QByteArray NewData = QByteArray("\x00\x01中文数据", 14);

    TempProgramDir dir;
    HttpPeer https {HttpPeerTls {}};
};

} // namespace

TEST(UpdateInfo, ReadsVersionAndDigestsAndRefusesWhatIsNoInformationFile)
{
    // A SHA-256 digest has 32 bytes and so 64 hex digits.
    const QByteArray digest(64, 'a');
    struct Case
    {
        const char *why;
        QByteArray text;
        int version; // 0: refused
        const char *error;
    };
    const Case cases[] = {
        {"digests in either letter case", "{\"version\":14,\"files\":{\"a.dat\":\"" + digest.toUpper() + "\"}}", 14,
            ""},
        {"no files at all", "{\"version\":20}", 20, ""},
        {"not JSON", "version=14", 0, "更新信息文件不是 JSON 对象"},
        {"no version", "{\"files\":{}}", 0, "更新信息文件的版本号不是正整数"},
        {"version as text", "{\"version\":\"14\"}", 0, "更新信息文件的版本号不是正整数"},
        {"version with a fraction", "{\"version\":14.5}", 0, "更新信息文件的版本号不是正整数"},
        {"digest too short", "{\"version\":14,\"files\":{\"a.dat\":\"abc\"}}", 0,
            "更新信息文件中“a.dat”的校验值不是 SHA-256"},
        {"digest not hexadecimal", "{\"version\":14,\"files\":{\"a.dat\":\"" + QByteArray(64, 'g') + "\"}}", 0,
            "更新信息文件中“a.dat”的校验值不是 SHA-256"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        QString error;
        const auto info = ParseUpdateInfo(c.text, &error);
        // 0 is free to mark a refusal, since an accepted version is a positive integer.
        if (c.version == 0) {
            EXPECT_FALSE(info);
            EXPECT_EQ(error, QString::fromUtf8(c.error));
            continue;
        }
        ASSERT_TRUE(info);
        EXPECT_EQ(info->version, c.version);
        // The case without files is accepted too, but has no digest to compare.
        if (info->digests.contains("a.dat")) {
            // The file gave this digest in upper case and it is expected back in lower case, the
            // form in which a computed digest is written.
            EXPECT_EQ(info->digests.value("a.dat"), digest);
        }
    }
}

// The files arrive in the order of the list, and only then replace the program's files,
// each by a rename: the running program's file (held open here) keeps its old contents, as
// a running program does, and the new one takes effect at the next start.
TEST_F(UpdateComponentTest, GoodUpdateReplacesEveryFileByRenameInListOrder)
{
    QFile running(dir.filePath(QStringLiteral("tesmar")));
    ASSERT_TRUE(running.open(QIODevice::ReadOnly));
    // Inode and permissions are noted before the install, as afterwards the name leads to the new
    // file.
    const ino_t oldInode = inodeOf(running.fileName());
    const auto oldMode = running.permissions();

    UpdateComponent updater;
    configure(updater, https, {QStringLiteral("tesmar"), QStringLiteral("Tesmar.dat")});
    // install() works from what check() found, so the test cannot go on without a newer version.
    ASSERT_EQ(updater.check(), Found::Newer) << updater.error().toStdString();
    EXPECT_EQ(updater.newestVersion(), 14);
    ASSERT_TRUE(updater.install()) << updater.error().toStdString() << updater.detail().toStdString();

    EXPECT_TRUE(updater.changedFiles());
    // The information file is requested once: install() does not fetch it again.
    EXPECT_EQ(paths(https), (QList<QByteArray> {"/up/update.json", "/up/tesmar", "/up/Tesmar.dat"}));
    EXPECT_EQ(dir.readFile(QStringLiteral("tesmar")), NewProgram);
    EXPECT_EQ(dir.readFile(QStringLiteral("Tesmar.dat")), NewData);
    EXPECT_NE(inodeOf(dir.filePath(QStringLiteral("tesmar"))), oldInode) << "a new file, not the old one rewritten";
    EXPECT_EQ(running.readAll(), OldProgram) << "the running program's file is untouched";
    EXPECT_EQ(QFile::permissions(dir.filePath(QStringLiteral("tesmar"))), oldMode) << "still executable";
    EXPECT_TRUE(tempFolderEmpty());
}

// Whatever goes wrong, nothing in the program folder changes, the reason is given, and the
// temporary folder goes away.
TEST_F(UpdateComponentTest, AnyFailureReplacesNothingAndSaysWhy)
{
    struct Case
    {
        const char *why;
        QStringList files;
        // Spoils one answer after the good set has been published; nullptr leaves the good set as
        // it is.
        std::function<void(HttpPeer &)> serve;
        const char *error;
        // The requests expected, in order. A file that is not listed or has a bad name stops the
        // update before any download, and a failed download stops those after it.
        QList<QByteArray> requested;
    };
    const QList<QByteArray> all {"/up/update.json", "/up/tesmar", "/up/Tesmar.dat"};
    const Case cases[] = {
        {"the second file differs from its digest", {"tesmar", "Tesmar.dat"},
            [](HttpPeer &p) { p.answerPath("/up/Tesmar.dat", HttpPeerAnswer::text("changed on the way")); },
            "更新文件“Tesmar.dat”的校验值不符", all},
        {"the server lacks the second file", {"tesmar", "Tesmar.dat"},
            [](HttpPeer &p) { p.answerPath("/up/Tesmar.dat", HttpPeerAnswer::error(404)); },
            "更新服务器上没有更新文件“Tesmar.dat”", all},
        {"the connection drops", {"tesmar", "Tesmar.dat"},
            [](HttpPeer &p) { p.answerPath("/up/Tesmar.dat", HttpPeerAnswer::connectionReset()); },
            "无法连接更新服务器", all},
        {"the server asks for a password", {"tesmar", "Tesmar.dat"},
            [](HttpPeer &p) { p.answerPath("/up/tesmar", HttpPeerAnswer::error(401)); }, "更新服务器要求输入密码",
            {"/up/update.json", "/up/tesmar"}},
        {"a file the information file does not list", {"tesmar", "Other.dll"}, nullptr,
            "更新信息文件中没有“Other.dll”的校验值", {"/up/update.json"}},
        {"a name that leads out of the program folder", {"tesmar", "../tesmar"}, nullptr, "更新文件名“../tesmar”不合法",
            {"/up/update.json"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Puts back the answers that the case before has spoiled, such as the 404 for the second
        // file.
        publish(https, infoFile(14, {{"tesmar", sha256(NewProgram)}, {"Tesmar.dat", sha256(NewData)}}));
        if (c.serve)
            c.serve(https);
        // Without this the list of paths would still hold the requests of earlier cases.
        https.clearRequests();
        UpdateComponent updater;
        configure(updater, https, c.files);
        // The check succeeds in every case; what goes wrong is met only by install().
        ASSERT_EQ(updater.check(), Found::Newer);
        EXPECT_FALSE(updater.install());
        EXPECT_EQ(updater.error(), QString::fromUtf8(c.error));
        EXPECT_EQ(paths(https), c.requested);
        EXPECT_FALSE(updater.changedFiles());
        // In the first three cases the first file arrived intact and still must not have been
        // moved: no file is replaced until all have been received and verified.
        EXPECT_TRUE(programFolderUnchanged());
        EXPECT_TRUE(tempFolderEmpty());
    }
}

// A file already moved into place goes back when a later one cannot follow.
TEST_F(UpdateComponentTest, ARenameThatFailsPutsBackTheFilesAlreadyMoved)
{
    // A folder where the second file should go: it cannot be replaced by a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Tesmar.dat")));
    UpdateComponent updater;
    // The order matters: tesmar is moved into place first, and only then does Tesmar.dat meet the
    // folder in its way.
    configure(updater, https, {QStringLiteral("tesmar"), QStringLiteral("Tesmar.dat")});
    ASSERT_EQ(updater.check(), Found::Newer);
    EXPECT_FALSE(updater.install());
    EXPECT_EQ(updater.error(), QStringLiteral("更新文件“Tesmar.dat”无法放入程序文件夹"));
    EXPECT_FALSE(updater.changedFiles()) << "the first file went back";
    EXPECT_EQ(dir.readFile(QStringLiteral("tesmar")), OldProgram);
    // The obstacle itself must be left alone too, not moved aside or removed.
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("Tesmar.dat"))).isDir());
    EXPECT_TRUE(tempFolderEmpty());
}

// When a file cannot be put back, the originals are kept in the folder the caller names to
// the user: removing it would lose the only copy of the program's earlier file.
TEST_F(UpdateComponentTest, AFailedPutBackKeepsTheOriginalsAndNamesTheirFolder)
{
    // The same obstacle as before makes the second move fail and so starts the putting back.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Tesmar.dat")));
    UpdateComponent updater;
    configure(updater, https, {QStringLiteral("tesmar"), QStringLiteral("Tesmar.dat")});
    // The disk refuses every move back out of the folder of the originals.
    updater.setRenameFile([](const QString &from, const QString &to, QString *detail) {
        // Only a move whose source lies in the folder "old" is refused, that is one putting an
        // original back. Setting the originals aside and moving new files in still work.
        if (from.contains(QLatin1String("/old/"))) {
            *detail = QStringLiteral("Input/output error");
            return false;
        }
        // std::rename replaces an existing target, which QFile::rename refuses to do.
        return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    });
    ASSERT_EQ(updater.check(), Found::Newer);
    EXPECT_FALSE(updater.install());
    EXPECT_EQ(updater.error(), QStringLiteral("更新文件“Tesmar.dat”无法放入程序文件夹"));
    // The first file could not go back, so the program folder is left changed even though the
    // install failed.
    EXPECT_TRUE(updater.changedFiles());
    EXPECT_EQ(dir.readFile(QStringLiteral("tesmar")), NewProgram);
    // An empty path would make the lookup below search the current folder, so the test stops here.
    ASSERT_FALSE(updater.keptFolder().isEmpty());
    EXPECT_TRUE(updater.keptFolder().startsWith(dir.filePath(QStringLiteral("Temp/"))));
    QFile original(QDir(updater.keptFolder()).filePath(QStringLiteral("tesmar")));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly)) << "the folder outlives the install";
    EXPECT_EQ(original.readAll(), OldProgram);

    // A later install that goes well keeps nothing.
    QDir(dir.path()).rmdir(QStringLiteral("Tesmar.dat"));
    updater.setRenameFile(nullptr);
    // The earlier check still serves: after the failed attempt install() can be called again
    // without a new one.
    ASSERT_TRUE(updater.install());
    EXPECT_TRUE(updater.keptFolder().isEmpty());
}

// What the information file's request can answer. Over plain http the version may be
// told, but the digests prove nothing: no file is downloaded or replaced.
TEST_F(UpdateComponentTest, CheckAnswers)
{
    HttpPeer http;
    publish(http, infoFile(14, {{"tesmar", sha256(NewProgram)}}));
    QString closedUrl;
    {
        HttpPeer gone;
        // The peer is gone at the end of this block, which leaves an address where nobody listens.
        closedUrl = gone.url(QStringLiteral("/up/update.json"));
    }
    struct Case
    {
        const char *why;
        QString url;
        // Run in the loop rather than when the table is built, because the cases overwrite each
        // other's answer for the same path.
        std::function<void()> serve; // on the HTTPS peer
        Found found;
        const char *error;
    };
    const QString secureUrl = https.url(QStringLiteral("/up/update.json"));
    const Case cases[] = {
        {"plain http", http.url("/up/update.json"), nullptr, Found::NewerUnverified, ""},
        {"the same version", secureUrl,
            [&] {
                publish(https, infoFile(13, {{"tesmar", sha256(NewProgram)}}));
            },
            Found::NoNewer, ""},
        {"no information file", secureUrl, [&] { https.answerPath("/up/update.json", HttpPeerAnswer::error(404)); },
            Found::Failed, "更新服务器上没有更新信息文件"},
        // An HTTPS address that would hand the digests over to plain http.
        {"redirected", secureUrl,
            [&] {
                https.answerPath("/up/update.json", HttpPeerAnswer::redirect(http.url("/up/update.json").toUtf8()));
            },
            Found::Failed, "更新服务器回答 HTTP 302"},
        {"nobody listening", closedUrl, nullptr, Found::Failed, "无法连接更新服务器"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        http.clearRequests();
        https.clearRequests();
        if (c.serve)
            c.serve();
        // A new updater for each case, so that no finding of an earlier check can carry over.
        UpdateComponent updater;
        updater.setVersion(13);
        updater.setInfoFileUrl(c.url);
        updater.setCaFile(https.certFile());
        updater.addFile(QStringLiteral("tesmar"));
        EXPECT_EQ(updater.check(), c.found);
        // Read before install() is called, which may set an error of its own.
        EXPECT_EQ(updater.error(), QString::fromUtf8(c.error));
        // No answer in the table allows an install, not even the newer version told over plain
        // http.
        EXPECT_FALSE(updater.install());
        // Both peers are counted together, so a redirect that was followed would show as 2
        // requests instead of 1.
        EXPECT_EQ(http.requestCount() + https.requestCount(), c.url == closedUrl ? 0 : 1)
            << "the information file only";
        EXPECT_TRUE(programFolderUnchanged());
    }
}
