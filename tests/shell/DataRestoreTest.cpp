/*
 * Checks the backup and restore statements as plain text, then runs both dialogs from their menu
 * rows against a scripted database, including restores from ZIP archives. A restore reads the file
 * list of the backup, takes the logical names from it, sends the restore batch on a connection to
 * master and ends the program; on failure it brings the database online and returns to the account
 * connection. The scenarios compare the statements sent, the connections opened and the content of
 * the Data folder, where live database files stand in to show that nothing is replaced. Dialogs
 * are modal, so their input is armed before the menu row is triggered.
 */
#include "platform/ZipFiles.h"
#include "shell/DatabaseBackup.h"
#include "shell/F_DataBackup.h"
#include "shell/F_DataRestore.h"
#include "controls/ButtonEdit.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/PythonReader.h"
#include "tests/support/SignedInMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPushButton>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>

using platform::FieldType;

namespace {

// Start of the file-list statement, used to cut the path out when its name is not known
// beforehand.
const QString FileList = QStringLiteral("restore filelistonly from disk=");

// Paths and names with a quote: each stays inside its own quotes.
TEST(DatabaseBackupSql, EveryPathAndNameIsQuoted)
{
    // A quote inside a literal is doubled, so "o'neil" becomes "o''neil" and the path cannot end
    // the literal early.
    EXPECT_EQ(BackupDatabaseSql(QStringLiteral("/srv/o'neil/a.bak")),
        QStringLiteral("BACKUP DATABASE [QZ_TESMAR] TO DISK = '/srv/o''neil/a.bak' WITH INIT, NOUNLOAD, NOSKIP, "
                       "STATS=10, NOFORMAT"));
    EXPECT_EQ(RestoreFileListSql(QStringLiteral("/srv/o'neil/a.bak")),
        QStringLiteral("restore filelistonly from disk='/srv/o''neil/a.bak'"));
    // Three of the four arguments carry a quote. The folder is the last one, and the builder adds
    // the fixed names QZ_TESMAR.mdf and QZ_TESMAR.ldf to it.
    EXPECT_EQ(RestoreDatabaseSql(QStringLiteral("/b'/a.bak"), QStringLiteral("QZ'_Data"), QStringLiteral("QZ_Log"),
                  QStringLiteral("/opt/t'm/Data")),
        QStringLiteral(
            "ALTER DATABASE [QZ_TESMAR] SET OFFLINE WITH ROLLBACK IMMEDIATE RESTORE DATABASE [QZ_TESMAR] "
            "FROM DISK = '/b''/a.bak' WITH FILE = 1, NOUNLOAD,REPLACE, STATS = 10, RECOVERY,MOVE 'QZ''_Data' "
            "TO '/opt/t''m/Data/QZ_TESMAR.mdf',MOVE 'QZ_Log' TO '/opt/t''m/Data/QZ_TESMAR.ldf' ALTER "
            "database [QZ_TESMAR] set  online "));
}

TEST(DatabaseBackupSql, ChosenNamesGetTheBakExtension)
{
    // A name that already ends in one of the accepted extensions is kept, whatever its letter
    // case; otherwise ".bak" is appended. "a.zip" becomes "a.zip.bak" when .BAK alone is accepted,
    // while "a.Zip" stays when .ZIP is accepted too.
    const struct
    {
        const char *chosen;
        QStringList extensions;
        const char *file;
    } cases[] = {
        {"a", {".BAK"}, "a.bak"},
        {"a.BaK", {".BAK"}, "a.BaK"},
        {"a.zip", {".BAK"}, "a.zip.bak"},
        {"a.Zip", {".BAK", ".ZIP"}, "a.Zip"},
        {"a.txt", {".BAK", ".ZIP"}, "a.txt.bak"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WithDefaultExtension(QLatin1String(c.chosen), c.extensions), QLatin1String(c.file)) << c.chosen;
}

TEST(ZipFiles, OnlyPlainEntryNamesAreWritten)
{
    // The first name is the one that may pass. Slashes of both kinds, a drive colon, the empty
    // name and two dots are refused, even in "a..b", which leads out of no folder.
    for (const char *name : {"20260301.bak", "a..b", "../x.bak", "/etc/x.bak", "sub/x.bak", "sub\\x.bak", "C:x", ""})
        EXPECT_EQ(platform::IsPlainZipEntryName(QLatin1String(name)), QByteArray(name) == "20260301.bak") << name;
}

// Backup and restore opened from their menu rows of the single-machine main window.
class DataRestoreScenario : public SignedInMain
{
protected:
    void SetUp() override
    {
        // The base class prepares the double and the window's surroundings, so it runs before the
        // menu is scripted.
        SignedInMain::SetUp();
        // The menu holds just the two rows needed. Their codes return as action names with "btn"
        // in front, which is what trigger() looks for.
        sql.on(QStringLiteral("select *,case when code in (select PARENT from T_L_MENU where isnull(PARENT,'')<>'') "
                              "Then 1 else 0 end as HAVENEXT from T_L_MENU where isnull(HIDE,0)=0 order by seq"))
            .rows({{"CODE", FieldType::String}, {"NAME", FieldType::String}, {"MENULEVEL", FieldType::Integer},
                      {"PARENT", FieldType::String}, {"SEQ", FieldType::Integer}, {"TYPE", FieldType::String},
                      {"FormClass", FieldType::String}, {"Mod", FieldType::String}, {"HAVENEXT", FieldType::Integer}},
                {{"TfrmF_DataBackup", "备份数据", 1, "", 1, "MODAL", "TfrmF_DataBackup", "", 0},
                    {"TfrmF_DataRestore", "恢复数据", 1, "", 2, "MODAL", "TfrmF_DataRestore", "", 0}});
    }
    void trigger(const char *action) { main->findChild<QAction *>(QLatin1String(action))->trigger(); }
    // Opens the restore from its row, chooses path and presses OK.
    void restore(const QString &path)
    {
        // Armed first, because trigger() returns only after the dialog has closed.
        RunOnNextModal([path](QWidget *dialog) {
            auto *form = qobject_cast<TfrmF_DataRestore *>(dialog);
            ASSERT_TRUE(form);
            form->ReconnectDelayMs = 0;
            form->edtFile->setText(path);
            form->btnOK->click();
            // A successful restore closes the form by itself. After a refusal it stays open, and
            // without Cancel its modal loop would never end.
            if (form->isVisible())
                form->btnCancel->click();
        });
        trigger("btnTfrmF_DataRestore");
    }
    // True when `action` ends the program (its event loops) within five seconds.
    static bool endsTheProgram(const std::function<void()> &action)
    {
        // Queued so that it runs inside exec() below: a request to quit made before the loop runs
        // has no effect.
        QTimer::singleShot(0, action);
        QTimer stuck;
        stuck.setSingleShot(true);
        // Ends the loop with 1 when the action did not, so a program that goes on gives false
        // instead of a hanging test.
        QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        stuck.start(5000);
        return QApplication::exec() == 0;
    }
    // Scripts one data file and one log file; restoreSql() builds its statement with the same two
    // logical names, so the two have to change together.
    void answerFileList(const QString &path)
    {
        sql.on(RestoreFileListSql(path))
            .rows({{"LogicalName", FieldType::String}, {"Type", FieldType::String}},
                {{"QZ_TESMAR_Data", "D"}, {"QZ_TESMAR_Log", "L"}});
    }
    QString restoreSql(const QString &path) const
    {
        return RestoreDatabaseSql(path, QStringLiteral("QZ_TESMAR_Data"), QStringLiteral("QZ_TESMAR_Log"),
            dir.filePath(QStringLiteral("Data")));
    }
    // The database of the most recent connection, which shows where the last statements went.
    QString lastDatabase() const { return sql.opens().last().value(QStringLiteral("DataBase")); }
    // A ZIP made by the system's python: per member its name, its method (stored, deflated,
    // bzip2, lzma) and its bytes; a name ending in "/" is a folder entry.
    struct Member
    {
        // Taken as written, without any cleaning, so a member can be given a name that leads out
        // of the folder.
        QString name;
        const char *method;
        const char *bytes;
    };
    // Builds the archive with an independent writer, which also offers methods and entry names the
    // restore refuses. Each member becomes three arguments in the order name, method, bytes, and
    // the script reads them in steps of three. The bytes travel as a command-line argument and
    // therefore must not contain a zero byte.
    QString zipWith(const QString &zipName, const QList<Member> &members)
    {
        const QString zip = dir.filePath(zipName);
        QStringList args {zip};
        for (const Member &m : members)
            args << m.name << QLatin1String(m.method) << QLatin1String(m.bytes);
        QString error;
        // The empty object printed at the end tells RunPythonJson that the script got through; a
        // failed script gives null.
        const QString script
            = QStringLiteral("import json,sys,zipfile\n"
                             "methods={'stored':zipfile.ZIP_STORED,'deflated':zipfile.ZIP_DEFLATED,"
                             "'bzip2':zipfile.ZIP_BZIP2,'lzma':zipfile.ZIP_LZMA}\n"
                             "a=sys.argv[2:]\n"
                             "with zipfile.ZipFile(sys.argv[1],'w') as z:\n"
                             "    for i in range(0,len(a),3):\n"
                             "        z.writestr(zipfile.ZipInfo(a[i]),a[i+2],compress_type=methods[a[i+1]])\n"
                             "print(json.dumps({}))\n");
        EXPECT_FALSE(RunPythonJson(script, args, &error).isNull()) << error.toStdString();
        return zip;
    }
    // The live database files the single-machine sign-in attaches.
    QMap<QString, QByteArray> liveFiles() const
    {
        return {{QStringLiteral("QZ_TESMAR.ldf"), "live log"}, {QStringLiteral("QZ_TESMAR.mdf"), "live data"}};
    }
    // Must be called before the restore under test, as the later comparison with liveFiles()
    // expects exactly these two files.
    void writeLiveFiles()
    {
        const QMap<QString, QByteArray> files = liveFiles();
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            ASSERT_TRUE(dir.writeFile(QStringLiteral("Data/") + it.key(), it.value()));
    }
    // The files of the Data folder with their bytes (an earlier backup of the test left aside).
    QMap<QString, QByteArray> dataFolder() const
    {
        // Name and content together, so a replaced file, an extra file and a missing file all show
        // up in one comparison.
        QMap<QString, QByteArray> files;
        for (const QString &name : QDir(dir.filePath(QStringLiteral("Data"))).entryList(QDir::Files)) {
            if (name != QLatin1String("20260301090000.bak"))
                files.insert(name, dir.readFile(QStringLiteral("Data/") + name));
        }
        return files;
    }
};

TEST_F(DataRestoreScenario, BackupWritesTheStatementAndTellsTheFile)
{
    start();
    const QString path = dir.filePath(QStringLiteral("o'k.bak"));
    // Scripted for this path alone; the backup to the other path is expected to succeed.
    sql.on(BackupDatabaseSql(dir.filePath(QStringLiteral("bad.bak"))))
        .error(QStringLiteral("Cannot open backup device"));
    // A null message stands for the success text, which is put together below because it contains
    // the path.
    const struct
    {
        QString path;
        const char *message;
        int result;
    } cases[] = {
        {QString(), "请选择文件路径！", 0},
        {dir.filePath(QStringLiteral("bad.bak")), "备份失败，请检查文件夹是否存在或者用户对文件夹有完全的读写权限！",
            0},
        {path, nullptr, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Leaves only the statements of this round for the comparison at the end.
        sql.clearTexts();
        int result = -1;
        RunOnNextModal([&](QWidget *dialog) {
            auto *form = qobject_cast<TfrmF_DataBackup *>(dialog);
            ASSERT_TRUE(form);
            EXPECT_EQ(form->windowTitle(), QStringLiteral("备份数据"));
            form->edtFile->setText(c.path);
            form->btnOK->click();
            // After a message the form is still open and has to be cancelled, or the trigger would
            // not return.
            if (form->isVisible())
                form->btnCancel->click();
        });
        trigger("btnTfrmF_DataBackup");
        // The form belongs to the menu code that opened it, so its result is read from Params
        // after the call.
        result = Params->GetInteger(QStringLiteral("ModalResult"));
        // Only success has a fixed value here; for the failed cases it is enough that the result
        // is not 1.
        EXPECT_EQ(result == 1, c.result == 1);
        const QString expected
            = c.message ? QString::fromUtf8(c.message) : QStringLiteral("备份成功，备份文件为：") + path;
        EXPECT_EQ(boxes.last().text, expected);
        if (!c.path.isEmpty()) {
            // Exactly one statement, sent for the failing path as well as for the good one.
            EXPECT_EQ(sql.plainTexts(), QStringList {BackupDatabaseSql(c.path)});
        }
    }
}

TEST_F(DataRestoreScenario, ARestoreRunsOnMasterThenEndsTheProgram)
{
    start();
    const QString bak = dir.filePath(QStringLiteral("old.bak"));
    answerFileList(bak);
    // The whole restore runs inside the event loop, so its own request to end the program is what
    // stops the loop.
    EXPECT_TRUE(endsTheProgram([&] { restore(bak); }));
    // Two statements and nothing else: the file list first, because the batch needs the logical
    // names it returns.
    EXPECT_EQ(sql.plainTexts(), (QStringList {RestoreFileListSql(bak), restoreSql(bak)}));
    EXPECT_EQ(lastDatabase(), QStringLiteral("master"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("恢复数据库成功！程序将会自动关闭，请手动重启程序"));
    EXPECT_FALSE(sent(QStringLiteral("退出系统"))) << "no exit sequence";
}

// A ZIP of the mail backup holds the .bak named like itself; a folder entry beside it is
// skipped and letter case does not matter. Only that member is extracted, to a new file in
// Data whose name no file there has, readable by the database service's group, restored and
// removed; the live database files are not touched.
TEST_F(DataRestoreScenario, OnlyTheBakNamedLikeTheArchiveIsExtractedToANewFile)
{
    start();
    writeLiveFiles();
    // A file of the same name as the member, as an earlier restore or the user may leave it.
    ASSERT_TRUE(dir.writeFile(QStringLiteral("Data/20260301090000.bak"), "older"));
    // Both archives have to lead to the same result. In the second, the member matches its archive
    // although ".BAK" and ".ZIP" are in upper case, and the zipped mdf must not reach the Data
    // folder.
    const struct
    {
        const char *why;
        QString zip;
    } cases[] = {
        {"the mail backup's archive",
            zipWith(QStringLiteral("20260301090000.zip"), {{QStringLiteral("20260301090000.bak"), "deflated", "bak"}})},
        {"a folder entry and other members beside it, another letter case",
            zipWith(QStringLiteral("20260301090000.ZIP"),
                {{QStringLiteral("sub/"), "stored", ""}, {QStringLiteral("QZ_TESMAR.mdf"), "deflated", "zipped mdf"},
                    {QStringLiteral("20260301090000.BAK"), "stored", "bak"}})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        sql.clearTexts();
        // The extracted file gets a hyphen and fourteen digits after its base name. They are not
        // known in advance, so the answer is tied to a pattern.
        sql.onPattern(QStringLiteral("^restore filelistonly from disk='.*/Data/20260301090000-\\d{14}\\.bak'$"))
            .rows({{"LogicalName", FieldType::String}, {"Type", FieldType::String}},
                {{"QZ_TESMAR_Data", "D"}, {"QZ_TESMAR_Log", "L"}});
        // Looks at the Data folder at the moment a message box appears. The extracted backup
        // exists then but is removed before the restore is over, so a later look would miss its
        // bytes and permissions.
        struct : MessageRecorder
        {
            QMap<QString, QPair<QByteArray, QFileDevice::Permissions>> data; // Data when the success box shows
            QString folder;
            platform::MessageButton present(const platform::MessageRequest &request) override
            {
                for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files)) {
                    QFile file(f.filePath());
                    file.open(QIODevice::ReadOnly);
                    data.insert(f.fileName(), {file.readAll(), f.permissions()});
                }
                // The base class still records the box and gives the answer.
                return MessageRecorder::present(request);
            }
        } seen;
        // Set before the restore starts; with an empty folder name the recorder would list the
        // wrong directory.
        seen.folder = dir.filePath(QStringLiteral("Data"));
        EXPECT_TRUE(endsTheProgram([&] { restore(c.zip); }));
        EXPECT_EQ(seen.last().text, QStringLiteral("恢复数据库成功！程序将会自动关闭，请手动重启程序"));
        const QStringList texts = sql.plainTexts();
        ASSERT_EQ(texts.size(), 2) << texts.join(QLatin1Char('\n')).toStdString();
        // Skips the prefix and the opening quote, then drops the closing quote, which leaves the
        // path as it was sent. The path must contain no quote of its own for this.
        const QString bak = texts[0].mid(FileList.size() + 1).chopped(1);
        EXPECT_EQ(texts[1], restoreSql(bak));
        const QString name = QFileInfo(bak).fileName();
        ASSERT_TRUE(seen.data.contains(name));
        EXPECT_EQ(seen.data[name].first, "bak");
        // permissions() also reports flags for the current user. The mask leaves owner, group and
        // others, so the comparison does not depend on who runs the test.
        const QFileDevice::Permissions everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        EXPECT_EQ(seen.data[name].second & everyone,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup)
            << "owner and group read and write, as the database files";
        EXPECT_FALSE(QFile::exists(bak)) << "the extracted backup is removed";
        EXPECT_EQ(dataFolder(), liveFiles()) << "nothing else written, nothing replaced";
    }
}

// Every refused archive leaves the Data folder as it was: the live database files keep their
// bytes, nothing is extracted and the database is not touched.
TEST_F(DataRestoreScenario, ArchivesThatCannotBeRestored)
{
    start();
    writeLiveFiles();
    // The archive is a.zip but the member is b.bak, so nothing is extracted and the archive itself
    // is given to the database, which refuses it.
    const QString otherName = zipWith(QStringLiteral("a.zip"), {{QStringLiteral("b.bak"), "deflated", "bak"}});
    sql.on(RestoreFileListSql(otherName)).error(QStringLiteral("The media family on device is incorrectly formed"));
    const QString copiedData = zipWith(QStringLiteral("Data.zip"),
        {{QStringLiteral("QZ_TESMAR.mdf"), "deflated", "copied mdf"},
            {QStringLiteral("QZ_TESMAR.ldf"), "deflated", "copied ldf"}});
    sql.on(RestoreFileListSql(copiedData)).error(QStringLiteral("The media family on device is incorrectly formed"));
    const char *readFailed = "读取数据失败，请联系管理员！（WIN7以上版本操作系统可能是由于权限不足导致）";
    const char *damaged = "解压缩文件失败，请确认文件是否损坏！";
    // Two kinds of refusal are expected. Without a member named like the archive, the database
    // fails on the ZIP and the read error appears. With an unacceptable member anywhere in the
    // archive, the whole archive counts as damaged, even when the backup beside it is good. The
    // overlong name is 1020 letters plus ".bak", 1024 bytes in all.
    const struct
    {
        const char *name;
        QString path;
        const char *message;
    } cases[] = {
        {"another name inside: the file list fails on the archive", otherName, readFailed},
        {"a copied Data folder: the live files are not replaced", copiedData, readFailed},
        {"an entry leaving the Data folder",
            zipWith(QStringLiteral("evil.zip"),
                {{QStringLiteral("evil.bak"), "deflated", "bak"},
                    {QStringLiteral("../Data/QZ_TESMAR.mdf"), "deflated", "x"}}),
            damaged},
        {"an absolute name",
            zipWith(QStringLiteral("abs.zip"),
                {{QStringLiteral("abs.bak"), "deflated", "bak"},
                    {dir.filePath(QStringLiteral("Data/QZ_TESMAR.ldf")), "deflated", "x"}}),
            damaged},
        {"a bzip2 member", zipWith(QStringLiteral("bz.zip"), {{QStringLiteral("bz.bak"), "bzip2", "bak"}}), damaged},
        {"a member of another method beside the backup",
            zipWith(QStringLiteral("lz.zip"),
                {{QStringLiteral("lz.bak"), "deflated", "bak"}, {QStringLiteral("x.txt"), "lzma", "x"}}),
            damaged},
        {"a name of 1024 bytes",
            zipWith(QStringLiteral("long.zip"),
                {{QStringLiteral("long.bak"), "deflated", "bak"},
                    {QString(1020, QLatin1Char('n')) + QStringLiteral(".bak"), "stored", "x"}}),
            damaged},
        {"a missing archive", dir.filePath(QStringLiteral("none.zip")), damaged},
        {"no path", QString(), "请选择恢复文件文件路径！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sql.clearTexts();
        // The list of connections keeps growing over the rounds, so each round compares with its
        // own starting value.
        const qsizetype opens = sql.opens().size();
        // Called without endsTheProgram(), because a refused archive must leave the program
        // running.
        restore(c.path);
        EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.message));
        EXPECT_TRUE(sql.plainTexts().filter(QStringLiteral("RESTORE DATABASE")).isEmpty());
        EXPECT_EQ(sql.opens().size(), opens) << "the connection is not switched";
        EXPECT_EQ(dataFolder(), liveFiles());
    }
    // A member name starting with "../" would land here, one level above Data, so this folder is
    // searched as well.
    EXPECT_EQ(
        QDir(dir.path()).entryList({QStringLiteral("*.bak"), QStringLiteral("*.mdf")}, QDir::Files), QStringList())
        << "nothing written beside the Data folder";
}

// A disk that fills up while the backup is extracted: every write() answers in full while the
// tail still sits in the file's buffer, and only the flush at the close meets the limit. A
// file-size limit stands in for the full disk (SIGXFSZ ignored, so the write fails with EFBIG
// as it would with ENOSPC); it is lifted again before anything else runs.
class FullDisk
{
public:
    explicit FullDisk(rlim_t bytes)
    {
        // Comes before the limit is lowered: by default this signal ends the process at the first
        // write beyond the limit.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_limit);
        rlimit limit = m_limit;
        // Lowers the soft limit and keeps the hard one, so the destructor can raise it again
        // without special rights.
        limit.rlim_cur = bytes;
        // Remembered so that the test can stop when no limit is in force; it would otherwise prove
        // nothing.
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FullDisk()
    {
        // The limit is lifted first and the old handler returns after it, so no write in between
        // can meet the limit with the signal active.
        setrlimit(RLIMIT_FSIZE, &m_limit);
        std::signal(SIGXFSZ, m_handler);
    }
    bool set() const { return m_set; }

private:
    rlimit m_limit {};
    void (*m_handler)(int) = nullptr;
    bool m_set = false;
};

TEST_F(DataRestoreScenario, ABackupCutShortOnAFullDiskIsNotRestored)
{
    start();
    writeLiveFiles();
    // Against the limit of 70000 bytes the last 3536 of these 73536 do not fit. The archive itself
    // stays far below the limit, because equal bytes compress well.
    const QByteArray bak(73536, 'b');
    const QString zip = zipWith(
        QStringLiteral("20260301090000.zip"), {{QStringLiteral("20260301090000.bak"), "deflated", bak.constData()}});
    // Were the short copy taken for a backup, the restore would read it and run.
    sql.onPattern(QStringLiteral("^restore filelistonly from disk='.*/Data/20260301090000-\\d{14}\\.bak'$"))
        .rows({{"LogicalName", FieldType::String}, {"Type", FieldType::String}},
            {{"QZ_TESMAR_Data", "D"}, {"QZ_TESMAR_Log", "L"}});
    const qsizetype opens = sql.opens().size();
    {
        // The archive is written before this point, and the limit ends with the block, so it
        // covers the restore and none of the checks.
        FullDisk full(70000);
        ASSERT_TRUE(full.set());
        restore(zip);
    }
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, platform::MessageKind::Error);
    EXPECT_EQ(boxes.last().text, QStringLiteral("解压缩文件失败，请确认文件是否损坏！"));
    // Not even the file list is asked for, so the failed extraction is noticed before the database
    // is involved.
    EXPECT_EQ(sql.plainTexts(), QStringList()) << "nothing sent to the database";
    EXPECT_EQ(sql.opens().size(), opens) << "the connection is not switched";
    EXPECT_EQ(dataFolder(), liveFiles()) << "the short copy is removed, the live files keep their bytes";
    EXPECT_TRUE(main->isVisible());
}

// A failed restore, from a ZIP too: the database is brought online again on master, the
// connection goes back to the account database and the extracted backup is removed.
TEST_F(DataRestoreScenario, AFailedRestoreReturnsToTheAccountDatabase)
{
    start();
    writeLiveFiles();
    const QString bak = dir.filePath(QStringLiteral("old.bak"));
    answerFileList(bak);
    // The file list still succeeds, so the failure comes from the batch, after the switch to
    // master.
    sql.on(restoreSql(bak)).error(QStringLiteral("RESTORE DATABASE is terminating abnormally"));
    const QString zip = zipWith(QStringLiteral("old.zip"), {{QStringLiteral("old.bak"), "deflated", "bak"}});
    sql.onPattern(QStringLiteral("^restore filelistonly from disk='.*/Data/old-\\d{14}\\.bak'$"))
        .rows({{"LogicalName", FieldType::String}, {"Type", FieldType::String}},
            {{"QZ_TESMAR_Data", "D"}, {"QZ_TESMAR_Log", "L"}});
    // The batch for the extracted copy contains a name made at run time, so it is recognised by
    // its start and by the path.
    sql.onPattern(QStringLiteral("^ALTER DATABASE \\[QZ_TESMAR\\] SET OFFLINE .*/Data/old-"))
        .error(QStringLiteral("RESTORE DATABASE is terminating abnormally"));
    for (const QString &path : {bak, zip}) {
        SCOPED_TRACE(path.toStdString());
        sql.clearTexts();
        // Marks where this round begins in the growing list of connections.
        const qsizetype opened = sql.opens().size();
        restore(path);
        // Names the file the user chose: for the ZIP that is the archive and not the extracted
        // copy, which is gone by then.
        EXPECT_EQ(boxes.last().text, QStringLiteral("恢复失败，请联系管理员！\n请重新恢复备份文件：") + path);
        const QStringList texts = sql.plainTexts();
        // File list, failed batch, and the statement that brings the database online. The third is
        // needed because the batch sets the database offline before it restores.
        ASSERT_EQ(texts.size(), 3);
        EXPECT_TRUE(texts[1].startsWith(QStringLiteral("ALTER DATABASE [QZ_TESMAR] SET OFFLINE")));
        EXPECT_EQ(texts[2], QStringLiteral("ALTER DATABASE [QZ_TESMAR] SET ONLINE"));
        const QList<platform::ConnParams> opens = sql.opens().mid(opened);
        // One connection to master for the batch and the online statement, then one back to the
        // account database.
        ASSERT_EQ(opens.size(), 2);
        EXPECT_EQ(opens[0].value(QStringLiteral("DataBase")), QStringLiteral("master")) << "online sent there";
        EXPECT_EQ(opens[1].value(QStringLiteral("DataBase")), QStringLiteral("QZ_TESMAR"));
        // The program keeps working after a failed restore, so the global connection has to be
        // open again.
        EXPECT_TRUE(SQLConn->connected());
        EXPECT_TRUE(main->isVisible()) << "the program goes on";
        EXPECT_EQ(dataFolder(), liveFiles()) << "the extracted backup is removed";
    }
}

} // namespace
