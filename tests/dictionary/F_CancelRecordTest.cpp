/*
 * Checks the form that shows cancelled records as one tab page per row of a view, each page with a
 * grid filled by that row's own select. The tests register the view's rows and the page selects on
 * the SQL double before they create the form, then read its tabs, grids and message boxes. The
 * export test also goes through the right check and the file dialog.
 */
#include "dictionary/F_CancelRecord.h"

#include "controls/GridView.h"
#include "dictionary/GridExport.h"
#include "tests/dictionary/DictionaryTestBase.h"
#include "tests/support/ModalDriver.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QTabWidget>

using platform::FieldType;

namespace {

const char *const kView = "select * from VIW_T_DD_CANCEL";

class F_CancelRecordTest : public DictionaryTestBase
{
protected:
    // A row holds the tab caption, the module whose dictionary supplies the grid columns, and the
    // select for the page's data. The double answers by statement text, so kView has to equal what
    // the form sends.
    void view(const QList<QList<platform::Value>> &rows)
    {
        sql.on(kView).rows(
            {{"LBL", FieldType::WideString, 50}, {"MMOD", FieldType::WideString, 50}, {"MSQL", FieldType::Memo, 0}},
            rows);
    }
};

} // namespace

TEST_F(F_CancelRecordTest, EmptyViewGivesNoPages)
{
    view({});
    TfrmF_CancelRecord form;
    form.show();
    EXPECT_EQ(form.windowTitle(), "单据撤销统计表");
    EXPECT_EQ(form.pgcMain->count(), 0);
    form.mnuE1Click();
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(F_CancelRecordTest, OnePagePerRowInOrderAndAFailingSelectKeepsItsColumns)
{
    view({{"撤销消费", DictionaryFixture::PlainModule, "select * from VIW_CANCEL_SALE"},
        {"撤销充值", DictionaryFixture::PlainModule, "select * from VIW_CANCEL_BROKEN"}});
    sql.on("select * from VIW_CANCEL_SALE")
        .rows({{"ID", FieldType::WideString, 36}, {"CODE", FieldType::WideString, 20},
                  {"NAME", FieldType::WideString, 50}, {"REMARK", FieldType::WideString, 200}},
            {{"1", "01", "大厅", "x"}, {"2", "02", "包厢", "y"}});
    sql.on("select * from VIW_CANCEL_BROKEN").error("Invalid object name 'VIW_CANCEL_BROKEN'");
    TfrmF_CancelRecord form;
    form.show();
    ASSERT_EQ(form.pgcMain->count(), 2);
    EXPECT_EQ(form.pgcMain->tabText(0), "撤销消费");
    EXPECT_EQ(form.pgcMain->tabText(1), "撤销充值");
    controls::GridView *sale = form.pageGrid(0);
    controls::GridView *broken = form.pageGrid(1);
    ASSERT_TRUE(sale && broken);
    EXPECT_EQ(sale->dataSet()->recordCount(), 2);
    EXPECT_GE(broken->findColumn("NAME"), 0) << "the dictionary's columns stand without rows";
    EXPECT_EQ(broken->dataSet()->recordCount(), 0);
    EXPECT_EQ(boxes.count(), 0) << "a failing select shows nothing";
}

TEST_F(F_CancelRecordTest, ExportNeedsTheModulesExportRight)
{
    view({{"撤销消费", DictionaryFixture::PlainModule, "select * from VIW_CANCEL_SALE"}});
    sql.on("select * from VIW_CANCEL_SALE")
        .rows({{"CODE", FieldType::WideString, 20}, {"NAME", FieldType::WideString, 50}}, {{"01", "大厅"}});
    // The export right exists in T_L_PRI, so user 0007, to whom the test grants nothing, is
    // refused, while user -1 gets through to the file dialog.
    sql.on("select * from T_L_PRI where PRI='T_L_AREA_EXPORT'")
        .rows({{"PRI", FieldType::String, 50}}, {{"T_L_AREA_EXPORT"}});
    TfrmF_CancelRecord form;
    form.show();

    AppInfo->Insert("UserID", "0007");
    form.mnuE1Click();
    EXPECT_EQ(boxes.last().text, "您无权限执行此操作！");

    AppInfo->Insert("UserID", "-1");
    const QString target = home.filePath("cancelled.txt");
    QString proposed;
    // Has to be set up before the click, because the modal dialog keeps mnuE1Click from returning
    // until something closes it.
    RunOnNextModal([&](QWidget *dialog) {
        auto *save = qobject_cast<QFileDialog *>(dialog);
        ASSERT_NE(save, nullptr);
        proposed = save->selectedFiles().value(0);
        save->selectNameFilter(ExportFilterLines()[4]);
        save->selectFile(target);
        // QFileDialog declares accept as protected; through QDialog it is public, and the virtual
        // call still reaches the file dialog's own version.
        static_cast<QDialog *>(save)->accept();
    });
    form.mnuE1Click();
    EXPECT_TRUE(proposed.contains("撤销消费")) << proposed.toStdString();
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(boxes.last().caption, "提示") << boxes.last().text.toStdString();
}
