#include "shell/F_Log.h"

#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "dictionary/GridExport.h"
#include "foundation/AppVar.h"
#include "platform/GbkCodec.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QDateTime>
#include <QFileDialog>
#include <QPointer>
#include <QToolButton>

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MessageButton;
using platform::MessageKind;

namespace {

const QString LogSelect = QStringLiteral("select * from VIW_T_L_LOG order by CREATEDATE DESC");
const QList<platform::FieldDef> LogFields = {{"ID", FieldType::String}, {"LOGTYPE", FieldType::Integer},
    {"CREATEDATE", FieldType::DateTime}, {"EMPLOYNAME", FieldType::WideString}, {"DESCRIPTION", FieldType::WideString}};

class LogViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlobalObjects();
        ASSERT_TRUE(SqlDouble::connect(SQLConn));
        // The view answers newest first; after a clear it is empty.
        sql.on(LogSelect).rows(LogFields, {});
        sql.on(LogSelect)
            .rows(LogFields,
                {{"3", 3, QDateTime(QDate(2026, 5, 2), QTime(9, 30)), "店长", "用户进行了权限维护操作"},
                    {"2", 2, QDateTime(QDate(2026, 5, 1), QTime(18, 0)), "店长", "退出系统"},
                    {"1", 1, QDateTime(QDate(2026, 5, 1), QTime(8, 0)), "店长", "登陆系统"}})
            .times(1);
    }
    void TearDown() override { delete form; }

    void open()
    {
        form = new TfrmF_Log;
        form->show();
    }
    QString cell(int row, int column) const
    {
        controls::GridModel *m = form->grdData->model();
        return m->data(m->index(row, column), Qt::DisplayRole).toString();
    }
    int rows() const { return form->grdData->model()->rowCount(); }
    int sent(const QString &text) const { return int(sql.plainTexts().count(text)); }

    TempProgramDir dir;
    SqlDouble sql;
    MessageRecorder boxes;
    QPointer<TfrmF_Log> form;
};

} // namespace

TEST_F(LogViewerTest, ListsTheLogNewestFirstWithTheKindsNamed)
{
    open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("系统日志"));
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(cell(0, 0), QStringLiteral("修改系统信息"));
    EXPECT_EQ(cell(1, 0), QStringLiteral("退出系统"));
    EXPECT_EQ(cell(2, 0), QStringLiteral("登陆系统"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("店长"));
    EXPECT_EQ(cell(0, 3), QStringLiteral("用户进行了权限维护操作"));
    EXPECT_TRUE(cell(0, 1).contains(QStringLiteral("9:30")));
}

TEST_F(LogViewerTest, ClearAsksFirstThenEmptiesTheListUntilTheNextAction)
{
    open();
    boxes.script({MessageButton::Cancel});
    form->btnClear->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().buttons, platform::OkCancel);
    EXPECT_EQ(boxes.last().text, QStringLiteral("确定要清空所有日志信息？"));
    EXPECT_EQ(sent("delete from T_L_LOG"), 0);
    EXPECT_EQ(rows(), 3);

    boxes.clear();
    boxes.script({MessageButton::Ok});
    form->btnClear->click();
    EXPECT_EQ(sent("delete from T_L_LOG"), 1);
    EXPECT_EQ(sent(LogSelect), 2);
    EXPECT_EQ(rows(), 0);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().kind, MessageKind::Information);
    EXPECT_EQ(boxes.last().text, QStringLiteral("日志清除成功！"));
}

TEST_F(LogViewerTest, FailedClearKeepsTheListAndReportsNothingMore)
{
    sql.on(QStringLiteral("delete from T_L_LOG")).error(QStringLiteral("拒绝了 DELETE 权限"));
    open();
    boxes.script({MessageButton::Ok});
    form->btnClear->click();
    EXPECT_EQ(boxes.count(), 1); // the question only
    EXPECT_EQ(sent(LogSelect), 1);
    EXPECT_EQ(rows(), 3);
    EXPECT_TRUE(platform::FromGbk(dir.readFile(QStringLiteral("ErrorLog.txt"))).contains(QStringLiteral("DELETE")));
}

TEST_F(LogViewerTest, ExportProposesTheCaptionAndWritesTheShownTexts)
{
    open();
    const QString file = dir.path() + QStringLiteral("/log.txt");
    QString proposed;
    RunOnNextModal([&](QWidget *dialog) {
        auto *save = qobject_cast<QFileDialog *>(dialog);
        ASSERT_NE(save, nullptr);
        proposed = save->selectedFiles().value(0);
        save->selectFile(file);
        static_cast<QDialog *>(save)->accept();
    });
    form->btnEXPORT->click();
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("系统日志"))) << proposed.toStdString();
    const QString text = QString::fromUtf8(dir.readFile(QStringLiteral("log.txt")));
    EXPECT_TRUE(text.contains(QStringLiteral("日志类型"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("修改系统信息")));
    EXPECT_TRUE(text.contains(QStringLiteral("用户进行了权限维护操作")));
}
