#include "platform/ZipFiles.h"
#include "shell/DatabaseBackup.h"
#include "shell/F_DataBackup.h"
#include "shell/F_DataRestore.h"
#include "controls/ButtonEdit.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/PythonReader.h"
#include "tests/support/SignedInMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>

using platform::FieldType;

namespace {

const QString FileList = QStringLiteral("restore filelistonly from disk=");

// Paths and names with a quote: each stays inside its own quotes.
TEST(DatabaseBackupSql, EveryPathAndNameIsQuoted)
{
    EXPECT_EQ(BackupDatabaseSql(QStringLiteral("/srv/o'neil/a.bak")),
        QStringLiteral("BACKUP DATABASE [QZ_TESMAR] TO DISK = '/srv/o''neil/a.bak' WITH INIT, NOUNLOAD, NOSKIP, "
                       "STATS=10, NOFORMAT"));
    EXPECT_EQ(RestoreFileListSql(QStringLiteral("/srv/o'neil/a.bak")),
        QStringLiteral("restore filelistonly from disk='/srv/o''neil/a.bak'"));
    EXPECT_EQ(RestoreDatabaseSql(QStringLiteral("/b'/a.bak"), QStringLiteral("QZ'_Data"), QStringLiteral("QZ_Log"),
                  QStringLiteral("/opt/t'm/Data")),
        QStringLiteral(
            "ALTER DATABASE [QZ_TESMAR] SET OFFLINE WITH ROLLBACK IMMEDIATE RESTORE DATABASE [QZ_TESMAR] "
            "FROM DISK = '/b''/a.bak' WITH FILE = 1, NOUNLOAD,REPLACE, STATS = 10, RECOVERY,MOVE 'QZ''_Data' "
            "TO '/opt/t''m/Data/QZ_TESMAR.MDF',MOVE 'QZ_Log' TO '/opt/t''m/Data/QZ_TESMAR.LDF' ALTER "
            "database [QZ_TESMAR] set  online "));
}

TEST(DatabaseBackupSql, ChosenNamesGetTheBakExtension)
{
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
    for (const char *name : {"20260301.bak", "a..b", "../x.bak", "/etc/x.bak", "sub/x.bak", "sub\\x.bak", "C:x", ""})
        EXPECT_EQ(platform::IsPlainZipEntryName(QLatin1String(name)), QByteArray(name) == "20260301.bak") << name;
}

// Backup and restore opened from their menu rows of the single-machine main window.
class DataRestoreScenario : public SignedInMain
{
protected:
    void SetUp() override
    {
        SignedInMain::SetUp();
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
        RunOnNextModal([path](QWidget *dialog) {
            auto *form = qobject_cast<TfrmF_DataRestore *>(dialog);
            ASSERT_TRUE(form);
            form->ReconnectDelayMs = 0;
            form->edtFile->setText(path);
            form->btnOK->click();
            if (form->isVisible())
                form->btnCancel->click();
        });
        trigger("btnTfrmF_DataRestore");
    }
    // True when `action` ends the program (its event loops) within five seconds.
    static bool endsTheProgram(const std::function<void()> &action)
    {
        QTimer::singleShot(0, action);
        QTimer stuck;
        stuck.setSingleShot(true);
        QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        stuck.start(5000);
        return QApplication::exec() == 0;
    }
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
    QString lastDatabase() const { return sql.opens().last().value(QStringLiteral("DataBase")); }
    // A ZIP made by the system's python: one member per name, each holding "bak".
    QString zipWith(const QString &zipName, const QStringList &members)
    {
        const QString zip = dir.filePath(zipName);
        QString error;
        const QString script = QStringLiteral("import json,sys,zipfile\n"
                                              "with zipfile.ZipFile(sys.argv[1],'w') as z:\n"
                                              "    for n in sys.argv[2:]: z.writestr(n,'bak')\n"
                                              "print(json.dumps({}))\n");
        EXPECT_FALSE(RunPythonJson(script, QStringList {zip} + members, &error).isNull()) << error.toStdString();
        return zip;
    }
};

TEST_F(DataRestoreScenario, BackupWritesTheStatementAndTellsTheFile)
{
    start();
    const QString path = dir.filePath(QStringLiteral("o'k.bak"));
    sql.on(BackupDatabaseSql(dir.filePath(QStringLiteral("bad.bak"))))
        .error(QStringLiteral("Cannot open backup device"));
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
        sql.clearTexts();
        int result = -1;
        RunOnNextModal([&](QWidget *dialog) {
            auto *form = qobject_cast<TfrmF_DataBackup *>(dialog);
            ASSERT_TRUE(form);
            EXPECT_EQ(form->windowTitle(), QStringLiteral("备份数据"));
            form->edtFile->setText(c.path);
            form->btnOK->click();
            if (form->isVisible())
                form->btnCancel->click();
        });
        trigger("btnTfrmF_DataBackup");
        result = Params->GetInteger(QStringLiteral("ModalResult"));
        EXPECT_EQ(result == 1, c.result == 1);
        const QString expected
            = c.message ? QString::fromUtf8(c.message) : QStringLiteral("备份成功，备份文件为：") + path;
        EXPECT_EQ(boxes.last().text, expected);
        if (!c.path.isEmpty())
            EXPECT_EQ(sql.plainTexts(), QStringList {BackupDatabaseSql(c.path)});
    }
}

TEST_F(DataRestoreScenario, ARestoreRunsOnMasterThenEndsTheProgram)
{
    start();
    const QString bak = dir.filePath(QStringLiteral("old.bak"));
    answerFileList(bak);
    EXPECT_TRUE(endsTheProgram([&] { restore(bak); }));
    EXPECT_EQ(sql.plainTexts(), (QStringList {RestoreFileListSql(bak), restoreSql(bak)}));
    EXPECT_EQ(lastDatabase(), QStringLiteral("master"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("恢复数据库成功！程序将会自动关闭，请手动重启程序"));
    EXPECT_FALSE(sent(QStringLiteral("退出系统"))) << "no exit sequence";
}

// A ZIP of the mail backup holds the .bak named like itself: it is restored from the
// Data folder and removed afterwards.
TEST_F(DataRestoreScenario, AZipIsExtractedIntoDataAndItsBakRestored)
{
    start();
    const QString zip = zipWith(QStringLiteral("20260301090000.zip"), {QStringLiteral("20260301090000.bak")});
    const QString bak = QDir::toNativeSeparators(dir.filePath(QStringLiteral("Data/20260301090000.bak")));
    answerFileList(bak);
    EXPECT_TRUE(endsTheProgram([&] { restore(zip); }));
    EXPECT_EQ(sql.plainTexts(), (QStringList {RestoreFileListSql(bak), restoreSql(bak)}));
    EXPECT_FALSE(QFile::exists(bak)) << "the extracted backup is removed";
}

TEST_F(DataRestoreScenario, ArchivesThatCannotBeRestored)
{
    start();
    const QString otherName = zipWith(QStringLiteral("a.zip"), {QStringLiteral("b.bak")});
    sql.on(RestoreFileListSql(otherName)).error(QStringLiteral("The media family on device is incorrectly formed"));
    const QString escaping
        = zipWith(QStringLiteral("evil.zip"), {QStringLiteral("evil.bak"), QStringLiteral("../x.bak")});
    const struct
    {
        const char *name;
        QString path;
        const char *message;
    } cases[] = {
        {"another name inside: the file list fails on the archive", otherName,
            "读取数据失败，请联系管理员！（WIN7以上版本操作系统可能是由于权限不足导致）"},
        {"an entry leaving the Data folder", escaping, "解压缩文件失败，请确认文件是否损坏！"},
        {"a missing archive", dir.filePath(QStringLiteral("none.zip")), "解压缩文件失败，请确认文件是否损坏！"},
        {"no path", QString(), "请选择恢复文件文件路径！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sql.clearTexts();
        const qsizetype opens = sql.opens().size();
        restore(c.path);
        EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.message));
        EXPECT_TRUE(sql.plainTexts().filter(QStringLiteral("RESTORE DATABASE")).isEmpty());
        EXPECT_EQ(sql.opens().size(), opens) << "the connection is not switched";
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.bak"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Data/evil.bak")))) << "nothing of that archive written";
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Data/b.bak"))));
}

TEST_F(DataRestoreScenario, AFailedRestoreReturnsToTheAccountDatabase)
{
    start();
    const QString bak = dir.filePath(QStringLiteral("old.bak"));
    answerFileList(bak);
    sql.on(restoreSql(bak)).error(QStringLiteral("RESTORE DATABASE is terminating abnormally"));
    restore(bak);
    EXPECT_EQ(boxes.last().text, QStringLiteral("恢复失败，请联系管理员！\n请重新恢复备份文件：") + bak);
    const QList<platform::ConnParams> opens = sql.opens();
    ASSERT_GE(opens.size(), 2);
    EXPECT_EQ(opens[opens.size() - 2].value(QStringLiteral("DataBase")), QStringLiteral("master"));
    EXPECT_EQ(lastDatabase(), QStringLiteral("QZ_TESMAR"));
    EXPECT_TRUE(SQLConn->connected());
    EXPECT_TRUE(main->isVisible()) << "the program goes on";
}

} // namespace
