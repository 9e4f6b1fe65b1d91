/*
 * Tests the designer form for menus, quick bars, actions and dictionary tables against a SQL
 * double that holds a few fixed rows. Creating the form reads its tables and fills edit boxes
 * beside the lists; buttons then turn those boxes, or edited grid rows, into statements, after
 * which the list is read again. The tests compare the recorded statements in order, so they clear
 * the record just before the click they examine. The double does not apply writes, which means
 * that a re-read brings back the registered rows and not the saved ones.
 */
#include "dictionary/F_MenuSet.h"

#include "controls/GridView.h"
#include "tests/dictionary/DictionaryTestBase.h"
#include "tests/support/TestText.h"

#include <QApplication>
#include <QBuffer>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

using platform::FieldType;
using platform::MessageKind;
using platform::Value;

namespace {

// Encodes a plain 24 by 24 picture in memory. One colour throughout lets a test recognise the
// picture by its size and the pixel at 0, 0.
QByteArray png(QColor colour)
{
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Serves both as the text the double answers to and as the expected statement, so the two cannot
// drift apart.
const QString MenuSelect = QStringLiteral("select * from T_L_MENU order by MENULEVEL,SEQ");

// The designer's nine tables on the SQL double: two menu rows (the second with an empty
// HIDE), one head-bar row with a picture, one action and a little of each dictionary table.
class F_MenuSetTest : public DictionaryTestBase
{
protected:
    void SetUp() override
    {
        DictionaryTestBase::SetUp();
        sql.on(MenuSelect)
            .rows({{"ID", FieldType::Integer}, {"CODE", FieldType::String}, {"NAME", FieldType::String},
                      {"SEQ", FieldType::Integer}, {"PARENT", FieldType::String}, {"HIDE", FieldType::Integer},
                      {"MENULEVEL", FieldType::Integer}, {"ACTNAME", FieldType::String}},
                {{1, "BASE", "基础资料", 1, "", 0, 1, ""}, {2, "AREA", "区域", 2, "BASE", Value(), 2, "actArea"}});
        const QList<platform::FieldDef> bar = {{"ID", FieldType::String}, {"CODE", FieldType::String},
            {"NAME", FieldType::String}, {"SEQ", FieldType::Integer}, {"HIDE", FieldType::Integer},
            {"ACTNAME", FieldType::String}, {"PIC", FieldType::Blob}};
        sql.on("select * from T_L_HEADBAR order by SEQ")
            .rows(bar, {{"H1", "SALE", "开单", 1, 0, "actSale", png(Qt::red)}});
        // No row satisfies 1=2, so this select delivers the field list alone, whereas the one with
        // ID='H1' delivers the row to be edited.
        sql.on("select * from T_L_HEADBAR where 1=2").rows(bar);
        sql.on("select * from T_L_HEADBAR where ID='H1'")
            .rows(bar, {{"H1", "SALE", "开单", 1, 0, "actSale", png(Qt::red)}});
        sql.on("select * from T_L_LEFTBAR order by SEQ").rows(bar);
        sql.columns("T_L_HEADBAR", {"ID", "CODE", "NAME", "SEQ", "HIDE", "ACTNAME", "PIC"});
        sql.on("select * from T_L_ACTION")
            .rows({{"ID", FieldType::String}, {"NAME", FieldType::String}, {"FORMCLASS", FieldType::String},
                      {"MODNAME", FieldType::String}, {"PARVALUE", FieldType::String}, {"PRI", FieldType::String},
                      {"LBL", FieldType::String}, {"FORMTYPE", FieldType::String}},
                {{"A1", "区域档案", "TfrmBaseList", "T_L_AREA", "", "AREA", "", "MDI"}});
        sql.on("select * from T_DD_MOD_TABLE")
            .rows({{"MOD", FieldType::String}, {"LBL", FieldType::String}}, {{"T_X", "测试"}, {"T_Y", "其他"}});
        const QList<platform::FieldDef> col
            = {{"ID", FieldType::String}, {"MOD", FieldType::String}, {"COL", FieldType::String},
                {"TYPE", FieldType::String}, {"ISPK", FieldType::Integer}, {"SEQ", FieldType::Integer}};
        sql.on("select * from T_DD_COL_TABLE").rows(col, {{"C1", "T_X", "ID", "STR(36)", 1, 1}});
        // The query for one module returns QTY as well, which the query for the whole table above
        // does not. A result containing QTY must therefore come from this statement.
        sql.on("select * from T_DD_COL_TABLE where MOD='T_X' order by seq")
            .rows(col, {{"C1", "T_X", "ID", "STR(36)", 1, 1}, {"C2", "T_X", "QTY", "FLOAT", 0, 2}});
        sql.columns("T_DD_COL_TABLE", {"ID", "MOD", "COL", "TYPE", "ISPK", "SEQ"});
        sql.on("select * from T_L_STYLE")
            .rows({{"ID", FieldType::String}, {"MOD", FieldType::String}}, {{"S1", "T_X"}});
        // Empties the record so that the creation test sees just what the form itself sends.
        sql.clearTexts();
    }

    // Finds a widget by its object name. A misspelt name gives a null pointer, which boxText and
    // click would then dereference.
    QLineEdit *box(TfrmF_MenuSet &form, const char *name) { return form.findChild<QLineEdit *>(name); }
    QString boxText(TfrmF_MenuSet &form, const char *name) { return box(form, name)->text(); }
    void click(TfrmF_MenuSet &form, const char *name) { form.findChild<QPushButton *>(name)->click(); }
    // Counts statements equal to the whole text; one that merely contains it does not count.
    int selects(const QString &text) const { return int(sql.plainTexts().count(text)); }
};

} // namespace

TEST_F(F_MenuSetTest, CreationOpensTheTablesInOrderAndFillsTheSidePanels)
{
    TfrmF_MenuSet form;
    // The comparison is exact, so an additional select or a changed order fails here.
    // T_DD_BASEEDIT and T_DD_LISTFIND have no rows registered in this fixture.
    EXPECT_EQ(sql.plainTexts(),
        QStringList({MenuSelect, "select * from T_L_HEADBAR order by SEQ", "select * from T_L_LEFTBAR order by SEQ",
            "select * from T_L_ACTION", "select * from T_DD_MOD_TABLE", "select * from T_DD_COL_TABLE",
            "select * from T_DD_BASEEDIT", "select * from T_DD_LISTFIND", "select * from T_L_STYLE"}));
    ASSERT_EQ(form.pgcMenu->count(), 9);
    EXPECT_EQ(s(form.pgcMenu->tabText(0)), "事件设计器");
    EXPECT_EQ(s(form.pgcMenu->tabText(8)), "DD_STYLE样式编辑");
    EXPECT_EQ(form.grdMenu->dataSet(), form.pMenu->qry);

    EXPECT_EQ(s(boxText(form, "edtMENULEVEL")), "1");
    EXPECT_EQ(s(boxText(form, "edtCODE1")), "SALE");
    EXPECT_EQ(s(boxText(form, "edtFORMCLASS3")), "TfrmBaseList");
    // The index 1 goes with the widgets whose names end in 1, here the head bar's.
    EXPECT_EQ(form.picture(1).size(), QSize(24, 24));
    EXPECT_EQ(form.picture(1).pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(form.imgIMG1->pixmap().toImage().size() == QSize(24, 24));

    // Moving in the list follows in the panel; an empty HIDE shows 0.
    form.pMenu->qry->setRecNo(1);
    // Record numbers count from 0, so setRecNo(1) went to the second row.
    EXPECT_EQ(s(boxText(form, "edtCODE")), "AREA");
    EXPECT_EQ(s(boxText(form, "edtHIDE")), "0");
    EXPECT_EQ(s(boxText(form, "edtACTNAME")), "actArea");
}

TEST_F(F_MenuSetTest, MenuRowsAreWrittenAtOnceAndFailuresShowTheDatabaseText)
{
    TfrmF_MenuSet form;
    box(form, "edtCODE")->setText("SALE");
    box(form, "edtNAME")->setText("开单");
    box(form, "edtSEQ")->setText("3");
    box(form, "edtPARENT")->setText("BASE");
    box(form, "edtMENULEVEL")->setText("2");
    sql.clearTexts();
    click(form, "btnNew");
    // Numbers go in unquoted and text quoted. ACTNAME and HIDE were not typed; they come from the
    // first row, which filled the panel on creation. The ID is left out of the insert, and the
    // list is read again afterwards.
    EXPECT_EQ(sql.plainTexts(),
        QStringList({"insert into T_L_MENU(CODE, NAME, SEQ, PARENT, MENULEVEL, ACTNAME, HIDE) values('SALE','开单',3,"
                     "'BASE',2,'',0)",
            MenuSelect}));

    // Saving the second row writes it by its ID and stays on it after the re-read.
    form.pMenu->qry->setRecNo(1);
    // Changes one box, yet the update writes all the columns, taking the rest from the panel as
    // setRecNo filled it.
    box(form, "edtNAME")->setText("区域档案");
    sql.clearTexts();
    click(form, "btnEdit");
    EXPECT_EQ(sql.plainTexts(),
        QStringList({"update T_L_MENU set CODE='AREA',NAME='区域档案',SEQ=2,HIDE=0,PARENT='BASE',ACTNAME='actArea',"
                     "MENULEVEL=2 where ID='2'",
            MenuSelect}));
    EXPECT_EQ(form.pMenu->qry->recNo(), 1);

    // A number box holding text is refused before anything is sent.
    box(form, "edtSEQ")->setText("");
    sql.clearTexts();
    click(form, "btnEdit");
    EXPECT_TRUE(sql.plainTexts().isEmpty());
    EXPECT_EQ(boxes.last().kind, MessageKind::Warning);
    EXPECT_EQ(s(boxes.last().text), "“顺序”必须是整数！");

    sql.onPattern("^insert into T_L_MENU").error("违反了 UNIQUE KEY 约束");
    // The number has to be valid again, or the click would be refused before the insert could
    // reach the database error.
    box(form, "edtSEQ")->setText("9");
    click(form, "btnNew");
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_EQ(s(boxes.last().caption), "错误");
    EXPECT_TRUE(boxes.last().text.contains("违反了 UNIQUE KEY 约束")) << s(boxes.last().text);
}

TEST_F(F_MenuSetTest, ActionRowsNewAndSave)
{
    TfrmF_MenuSet form;
    box(form, "edtNAME3")->setText("会员'档案");
    sql.clearTexts();
    // The re-read after the insert refills the panel from the row A1. The update that follows thus
    // writes 区域档案 and not the name typed above, whose single quote was doubled in the insert.
    click(form, "btnNEW3");
    click(form, "btnEDIT3");
    EXPECT_EQ(sql.plainTexts(),
        QStringList({"insert into T_L_ACTION( NAME, FORMCLASS, MODNAME, PARVALUE, PRI, LBL, FORMTYPE ) "
                     "values('会员''档案','TfrmBaseList','T_L_AREA','','AREA','','MDI')",
            "select * from T_L_ACTION",
            "update T_L_ACTION set NAME='区域档案',FORMCLASS='TfrmBaseList',MODNAME='T_L_AREA',PARVALUE='',PRI='AREA',"
            "LBL='',FORMTYPE='MDI' where ID='A1'",
            "select * from T_L_ACTION"}));
}

TEST_F(F_MenuSetTest, QuickBarRowsGoThroughTheSaveWithTheirPicture)
{
    TfrmF_MenuSet form;
    const QString file = home.filePath("blue.png");
    home.writeFile("blue.png", png(Qt::blue));
    ASSERT_TRUE(form.loadPicture(1, file));
    EXPECT_EQ(s(form.imgIMG1->toolTip()), s(file));
    box(form, "edtCODE1")->setText("VIP");
    box(form, "edtNAME1")->setText("会员");
    box(form, "edtSEQ1")->setText("2");
    sql.clearTexts();
    click(form, "btnNEW1");
    EXPECT_EQ(s(boxes.last().text), "操作成功！");
    const QStringList sent = sql.plainTexts();
    const QStringList inserts = sent.filter("insert into T_L_HEADBAR", Qt::CaseInsensitive);
    ASSERT_EQ(inserts.size(), 1) << s(sent.join('\n'));
    // Unlike the menu page's insert, this one quotes the numbers too: '2' and '0'. HIDE and
    // actSale were not typed and come from the current row H1.
    EXPECT_TRUE(inserts[0].contains("'VIP','会员','2','0','actSale'")) << s(inserts[0]);
    EXPECT_EQ(sent.last(), "select * from T_L_HEADBAR order by SEQ");
    bool blobSent = false;
    // The picture travels beside the statement text as a blob, so the calls are searched for a PNG
    // whose first pixel is blue. The red picture of row H1 would not pass.
    for (const SqlDouble::Call &call : sql.calls()) {
        for (const QByteArray &bytes : call.blobs)
            blobSent = blobSent || QImage::fromData(bytes, "PNG").pixelColor(0, 0) == QColor(Qt::blue);
    }
    EXPECT_TRUE(blobSent);

    // Saving the current row edits it by ID; a failed save shows the error.
    sql.onPattern("(?i)^ *update T_L_HEADBAR").error("列名无效");
    box(form, "edtNAME1")->setText("收银");
    click(form, "btnEdit1");
    EXPECT_TRUE(sql.plainTexts().contains("select * from T_L_HEADBAR where ID='H1'"));
    EXPECT_EQ(s(boxes.last().caption), "错误");
    EXPECT_TRUE(boxes.last().text.contains("列名无效"));

    // Text in a number box stops the save before any statement goes out, and the message names the
    // box by its label.
    box(form, "edtHIDE1")->setText("否");
    sql.clearTexts();
    click(form, "btnNEW1");
    EXPECT_TRUE(sql.plainTexts().isEmpty());
    EXPECT_EQ(s(boxes.last().text), "“隐藏”必须是整数！");
}

TEST_F(F_MenuSetTest, DictionaryPagesSaveRenumberDeleteAndWriteTheScript)
{
    TfrmF_MenuSet form;
    form.pDD_COL->qry->edit();
    form.pDD_COL->qry->setValue("TYPE", Value("STR(40)"));
    // Posting changes the row in the dataset; the update goes to the database when the save button
    // is clicked.
    form.pDD_COL->qry->post();
    sql.clearTexts();
    click(form, "btnSaveDD_COL");
    EXPECT_EQ(s(boxes.last().text), "保存成功");
    EXPECT_EQ(sql.plainTexts().filter("update T_DD_COL_TABLE").size(), 1);

    click(form, "btnNEWID4");
    // Without a where clause this gives every style row a new ID, so the list has to be read again
    // to show them.
    EXPECT_TRUE(sql.plainTexts().contains("update T_L_STYLE set ID=NEWID()"));
    EXPECT_EQ(selects("select * from T_L_STYLE"), 1);
    EXPECT_EQ(s(boxes.last().text), "操作成功！");

    // Deleting on the module page takes its own current row, whatever the action table holds.
    sql.on("select * from T_L_ACTION").rows({{"ID", FieldType::String}});
    click(form, "btnRefreshAll");
    ASSERT_TRUE(form.pAction->qry->isEmpty());
    // The delete command works on the page in front, so the page is chosen before each trigger. On
    // this page record 1 is T_Y, which the first delete below must name.
    form.pgcMenu->setCurrentIndex(int(MenuSetPage::DDMod));
    form.pDD_MOD->qry->setRecNo(1);
    sql.clearTexts();
    form.mnuDelete->trigger();
    form.pgcMenu->setCurrentIndex(int(MenuSetPage::DDCol));
    form.mnuDelete->trigger();
    form.pgcMenu->setCurrentIndex(int(MenuSetPage::Action));
    form.mnuDelete->trigger(); // no rows: nothing
    EXPECT_EQ(sql.plainTexts(),
        QStringList({"delete from T_DD_MOD_TABLE where MOD='T_Y'", "select * from T_DD_MOD_TABLE",
            "delete from T_DD_COL_TABLE where MOD='T_X' AND COL='ID'", "select * from T_DD_COL_TABLE"}));

    sql.onPattern("^delete from T_L_MENU").error("DELETE 语句与 REFERENCE 约束冲突");
    form.pgcMenu->setCurrentIndex(int(MenuSetPage::Main));
    form.mnuDelete->trigger();
    EXPECT_EQ(s(boxes.last().caption), "错误");

    click(form, "btnSQL");
    // ISPK = 1 makes ID "not null" and puts it into the primary key; STR(36) becomes NVARCHAR(36)
    // and FLOAT becomes decimal(18,6). QTY appears because the script is built from the module's
    // own column query. The first column edited to STR(40) above is back at 36, as the double
    // answers with its registered row.
    EXPECT_EQ(s(form.mmo1->toPlainText()),
        "if exists (select * from dbo.sysobjects where id = object_id(N'T_X') and OBJECTPROPERTY(id, "
        "N'IsUserTable') = 1) drop table [T_X]  CREATE TABLE [T_X] ( [ID] [NVARCHAR](36)  not null, [QTY] "
        "[decimal](18,6) ,CONSTRAINT [PK_T_X] PRIMARY KEY  CLUSTERED (ID))");
}

TEST_F(F_MenuSetTest, DictionaryColumnsCanBeHiddenFromTheHeaderAndCachesRefreshed)
{
    TfrmF_MenuSet form;
    form.show();
    const int type = form.grdDD_COL->findColumn("TYPE");
    ASSERT_GE(type, 0);
    // Queued before the signal is emitted, so that it runs once the popup is open and events are
    // processed. It triggers the entry named TYPE and then closes the menu, which would otherwise
    // stay open.
    QTimer::singleShot(0, [] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        for (QAction *item : menu->actions()) {
            if (item->text() == "TYPE")
                item->trigger();
        }
        menu->close();
    });
    // Stands in for a right click on the header by emitting the signal directly.
    Q_EMIT form.grdDD_COL->table()->horizontalHeader()->customContextMenuRequested(QPoint(5, 5));
    EXPECT_FALSE(form.grdDD_COL->isColumnVisible(type));

    // "刷新缓存" reads the module table and every cached column dictionary again.
    const QString cached = GetDDColPkg(DictionaryFixture::PlainModule)->SelfSQL;
    // The dictionary was loaded into the cache just above, before the record is cleared, so
    // finding its select afterwards proves that the refresh read it again.
    sql.clearTexts();
    click(form, "btnRefresh");
    EXPECT_TRUE(sql.plainTexts().contains("select * from T_DD_MOD_TABLE"));
    EXPECT_TRUE(sql.plainTexts().contains(cached)) << s(cached);
}
