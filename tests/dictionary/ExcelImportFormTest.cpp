/*
 * Drives the two import windows as a user would, with real workbook files and recorded message
 * boxes. The Excel import goes through three pages: choose module and file, match columns, then
 * run; each check decides whether the page changes. Both windows take their start values from the
 * global Params, so a test sets those before opening. The bill detail import is opened by name as
 * a modal dialog and returns its result through Params as well.
 */
#include "dictionary/DictionaryForms.h"
#include "dictionary/F_BillDetailImport.h"
#include "dictionary/F_ExcelImport.h"

#include "foundation/FormOpen.h"
#include "platform/FormRegistry.h"
#include "tests/dictionary/ImportTestBase.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/WorkbookFiles.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QUrl>

using platform::FieldType;
using platform::MessageButton;
using platform::MessageKind;

namespace {

const QString ModuleList
    = QStringLiteral("SELECT [MOD],LBL FROM T_DD_MOD_TABLE where BASE='List' and ISNULL(ISSYS,0)=0 ORDER BY SEQ");

QStringList items(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

// One joined string lets a single comparison cover number, order and text of the items, and as a
// std::string it is readable when a test fails.
std::string barJoined(const QStringList &texts)
{
    return texts.join(QLatin1Char('|')).toStdString();
}

class ExcelImportFormTest : public ImportTestBase
{
protected:
    void SetUp() override
    {
        ImportTestBase::SetUp();
        // Registered before a test opens the form, which fills its module box from this select.
        // T_L_GOODS is therefore index 1 in the box.
        sql.on(ModuleList)
            .rows({{"MOD", FieldType::String}, {"LBL", FieldType::WideString}},
                {{"T_L_AREA", "区域"}, {"T_L_GOODS", "商品档案"}});
        workbook = home.filePath(QStringLiteral("商品.xlsx"));
        // The headings stand in another order than the module's columns, 说明 has no counterpart
        // there, and the second row lacks a price.
        ASSERT_TRUE(WorkbookFiles::WriteXlsx(workbook,
            {{"商品名称", "商品编码", "售价", "说明"}, {"橙汁", "A01", 8.5, "x"}, {"可乐", "A02", QVariant(), "y"}}));
    }
    void TearDown() override
    {
        // Goes before the base's teardown, while what the base set up is still there. A test that
        // opened no window leaves form null, which delete ignores.
        delete form;
        ImportTestBase::TearDown();
    }

    void open()
    {
        form = new TfrmF_ExcelImport;
        form->setReleasedByCaller(true);
        form->show(); // buttons on a page of a hidden window take no clicks
    }
    void click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    QWidget *page() const { return form->nbSet->currentWidget(); }
    // Drops files on the steps' panel as the desktop does.
    bool drop(const QStringList &paths)
    {
        // sendEvent delivers at once, so the data may live on the stack for both events.
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString &p : paths)
            urls.append(QUrl::fromLocalFile(p));
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form->nbSet, &enter);
        // Sent even if the drag was refused, so a page that takes no files has to ignore the drop
        // itself too. The result tells only whether the drag was accepted.
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form->nbSet, &dropped);
        return enter.isAccepted();
    }

    QString workbook;
    TfrmF_ExcelImport *form = nullptr;
};

} // namespace

TEST_F(ExcelImportFormTest, ImportsAWorkbookThroughTheThreeSteps)
{
    // Written in small letters to show that the module is found whatever the case.
    Params->Insert(QStringLiteral("ModName"), QStringLiteral("t_l_goods"));
    Params->Insert(QStringLiteral("ExcelName"), workbook);
    open();
    EXPECT_EQ(form->windowTitle(), "EXCEL导入");
    EXPECT_EQ(form->cbxModName->currentText(), "商品档案");
    EXPECT_EQ(form->edtFileName->text(), workbook);
    EXPECT_FALSE(form->btnPrev->isEnabled());
    EXPECT_FALSE(form->btnOk->isEnabled());

    click(form->btnNext);
    ASSERT_EQ(page(), form->second) << boxes.last().text.toStdString();
    // The asterisk marks the required columns and is part of the item text.
    EXPECT_EQ(barJoined(items(form->lstCol)), "商品编码*|商品名称*|类别|售价|库存|停用|网址");
    EXPECT_EQ(barJoined(items(form->lstExcel)), "商品名称|商品编码|售价|说明");
    // Pairs columns with equal captions, leaving the asterisk out of the comparison. Pairs follow
    // the order of the module's columns, not that of the sheet, and what has no partner stays
    // unmatched.
    click(form->btn1);
    EXPECT_EQ(barJoined(items(form->lstMatch)), "商品编码<==>商品编码|商品名称<==>商品名称|售价<==>售价");

    click(form->btnNext);
    ASSERT_EQ(page(), form->third);
    EXPECT_TRUE(form->btnOk->isEnabled());
    EXPECT_FALSE(form->btnNext->isEnabled());
    sql.clearTexts();
    // The answer to the confirmation has to be ready before the click, which asks and imports in
    // one go.
    boxes.script({MessageButton::Yes});
    click(form->btnOk);

    QStringList inserts;
    for (const QString &t : sql.plainTexts()) {
        // Keeps the part from "values(" on; the checks below compare only its end, where the
        // matched values stand in the order of the pairs.
        if (t.startsWith(QLatin1String("insert")))
            inserts.append(t.mid(t.indexOf(QLatin1String("values("))));
    }
    ASSERT_EQ(inserts.size(), 2) << barJoined(sql.plainTexts());
    EXPECT_TRUE(inserts[0].endsWith(QStringLiteral(",'A01','橙汁',8.5)")));
    // The empty price cell is written as 0, not as null.
    EXPECT_TRUE(inserts[1].endsWith(QStringLiteral(",'A02','可乐',0)")));
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.messages()[0].text,
        "确认资料无误并且开始导入数据？（同时请确认无其他员工导入数据或者操作客户档案，否则可能出错！）");
    EXPECT_EQ(boxes.last().text, "成功导入数据2条！日志位于" + home.filePath(QStringLiteral("导入失败行.txt")) + "！");
    EXPECT_EQ(form->pro->value(), 100);
    EXPECT_EQ(form->result(), mrOk);
    // Values left behind would preset the next import window.
    EXPECT_EQ(Params->GetString(QStringLiteral("ModName")), "") << "cleared when the window closes";
    EXPECT_EQ(Params->GetString(QStringLiteral("ExcelName")), "");
}

TEST_F(ExcelImportFormTest, FirstPageRefusesAMissingModuleOrFileAndADamagedWorkbook)
{
    open();
    struct Case
    {
        const char *why;
        int module;
        QString file;
        QByteArray bytes;
        MessageKind kind;
        const char *message;
    };
    const QString damaged = home.filePath(QStringLiteral("坏.xlsx"));
    // Index -1 leaves the box without a choice; 1 is T_L_GOODS. The cases run from the first check
    // to the last, each passing those before it.
    const Case cases[] = {
        {"no module", -1, workbook, {}, MessageKind::Warning, "请选择要导入的资料！"},
        {"no such file", 1, home.filePath(QStringLiteral("无.xlsx")), {}, MessageKind::Warning,
            "选定的EXCEL文件不存在，请重新选择！"},
        {"damaged workbook", 1, damaged, "PK\x03\x04 cut short", MessageKind::Error, "EXCEL文件已损坏"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Only the damaged case carries bytes, so only there is a file written.
        if (!c.bytes.isEmpty()) {
            EXPECT_TRUE(home.writeFile(QStringLiteral("坏.xlsx"), c.bytes));
        }
        form->cbxModName->setCurrentIndex(c.module);
        form->edtFileName->setText(c.file);
        boxes.clear();
        click(form->btnNext);
        EXPECT_EQ(page(), form->first) << c.why;
        EXPECT_EQ(boxes.count(), 1) << c.why;
        // The EXPECT above does not stop the loop, and last() needs at least one message.
        if (boxes.count() == 0)
            continue;
        EXPECT_EQ(boxes.last().kind, c.kind) << c.why;
        EXPECT_TRUE(boxes.last().text.startsWith(QString::fromUtf8(c.message))) << c.why;
    }
}

TEST_F(ExcelImportFormTest, MatchingByHandAndTheChecksOnOk)
{
    Params->Insert(QStringLiteral("ModName"), QStringLiteral("T_L_GOODS"));
    // The file comes in under ExcelFileName here and under ExcelName in the test above; the form
    // takes both.
    Params->Insert(QStringLiteral("ExcelFileName"), workbook);
    open();
    click(form->btnNext);
    ASSERT_EQ(page(), form->second);

    form->lstCol->setCurrentRow(0);
    form->lstExcel->setCurrentRow(1);
    click(form->btnMatch);
    // Rows 3 and 2 still are 售价 in both lists, since matched items are not taken out of them.
    form->lstCol->setCurrentRow(3);
    form->lstExcel->setCurrentRow(2);
    click(form->btnMatch);
    EXPECT_EQ(barJoined(items(form->lstMatch)), "商品编码<==>商品编码|售价<==>售价");
    form->lstMatch->setCurrentRow(1);
    // Removes the selected pair only.
    form->mnuN1Click();
    EXPECT_EQ(barJoined(items(form->lstMatch)), "商品编码<==>商品编码");

    // The third page opens although a required column has no match; that is checked on OK, which
    // goes back to the second page and selects the column concerned, row 1.
    click(form->btnNext);
    boxes.clear();
    click(form->btnOk);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_EQ(boxes.last().text, "必填项【商品名称*】没有内容匹配");
    EXPECT_EQ(page(), form->second);
    EXPECT_EQ(form->lstCol->currentRow(), 1);

    // Empties the matches. With none left the message about missing conditions comes first, before
    // the one about required columns.
    form->mnuN2Click();
    click(form->btnNext);
    click(form->btnOk);
    EXPECT_EQ(boxes.last().text, "没有任何导入条件，请选择！");
    EXPECT_EQ(form->result(), 0) << "still open";
}

TEST_F(ExcelImportFormTest, WorkbooksDroppedOnTheFirstPageOnly)
{
    open();
    const QString other = home.filePath(QStringLiteral("说明.txt"));
    // The text file is put first to show that the form searches the list instead of taking its
    // first entry.
    EXPECT_TRUE(drop({other, workbook}));
    EXPECT_EQ(form->edtFileName->text(), workbook) << "the first workbook among the dropped files";
    form->edtFileName->clear();
    EXPECT_FALSE(drop({other}));
    EXPECT_EQ(form->edtFileName->text(), "");

    form->edtFileName->setText(workbook);
    click(form->btnNext);
    ASSERT_EQ(page(), form->second);
    // This name has a workbook ending, so it is the page that refuses it, not the kind of file.
    EXPECT_FALSE(drop({home.filePath(QStringLiteral("另一个.xls"))}));
    EXPECT_EQ(form->edtFileName->text(), workbook);
}

TEST_F(ExcelImportFormTest, OpenDialogStartsOnTheCurrentFileAndFillsTheEditor)
{
    open();
    const QString chosen = home.filePath(QStringLiteral("会员.xlsx"));
    ASSERT_TRUE(WorkbookFiles::WriteXlsx(chosen, {{"姓名"}}));
    form->edtFileName->setText(workbook);
    QString startedOn;
    // The handler must be in place before the button's method is called, as that waits until the
    // dialog closes.
    RunOnNextModal([&](QWidget *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        ASSERT_TRUE(files);
        startedOn = files->selectedFiles().value(0);
        files->selectFile(chosen);
        static_cast<QDialog *>(files)->accept(); // QFileDialog keeps accept() protected
    });
    form->edtFileNamePropertiesButtonClick();
    EXPECT_EQ(startedOn, workbook);
    EXPECT_EQ(form->edtFileName->text(), chosen);
}

TEST_F(ExcelImportFormTest, ScreenshotWhenAsked)
{
    // The variable holds the path of the picture to write; without it the test is skipped.
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    Params->Insert(QStringLiteral("ModName"), QStringLiteral("T_L_GOODS"));
    Params->Insert(QStringLiteral("ExcelName"), workbook);
    open();
    click(form->btnNext);
    click(form->btn1);
    // Lets the event loop run, so that pending layout and painting are done before the window is
    // grabbed.
    QTest::qWait(200);
    EXPECT_TRUE(form->grab().save(target));
}

class BillDetailImportTest : public ImportTestBase
{
};

TEST_F(BillDetailImportTest, OkNeedsAnExistingFileAndCancelLeavesTheNameAlone)
{
    // ShowModalByName finds a form by its class name, so the classes have to be registered first.
    RegisterDictionaryForms();
    EXPECT_TRUE(platform::IsFormClassRegistered(QStringLiteral("TfrmF_ExcelImport")));
    const QString file = home.filePath(QStringLiteral("明细.xlsx"));
    ASSERT_TRUE(WorkbookFiles::WriteXlsx(file, {{"编号", "数量"}}));
    // An earlier name that neither a refused OK nor Cancel may overwrite.
    Params->Insert(QStringLiteral("ImportFileName"), QStringLiteral("之前的.xlsx"));

    RunOnNextModal([&](QWidget *dialog) {
        auto *form = qobject_cast<TfrmF_BillDetailImport *>(dialog);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->windowTitle(), "单据明细导入");
        EXPECT_TRUE(form->mmo1->isReadOnly());
        // An empty name and a path that does not exist are both refused, and the dialog stays
        // open.
        for (const QString &name : {QString(), file + QStringLiteral(".无")}) {
            form->edtFileName->setText(name);
            form->btnOKClick();
            EXPECT_EQ(boxes.last().text, "EXCEL文件不存在，请选择！");
            EXPECT_TRUE(form->isVisible());
        }
        // A valid file is filled in before Cancel, to show that only OK stores the name.
        form->edtFileName->setText(file);
        QTest::mouseClick(form->btnCancel, Qt::LeftButton);
    });
    EXPECT_TRUE(ShowModalByName(QStringLiteral("TfrmF_BillDetailImport")));
    EXPECT_EQ(Params->GetString(QStringLiteral("ImportFileName")), "之前的.xlsx");
    // ShowModalByName returns true for Cancel as well as for OK, so a caller has to read
    // ModalResult: 2 after Cancel, 1 after OK.
    EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 2);

    RunOnNextModal([&](QWidget *dialog) {
        auto *form = qobject_cast<TfrmF_BillDetailImport *>(dialog);
        ASSERT_TRUE(form);
        form->edtFileName->setText(file);
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
    });
    EXPECT_TRUE(ShowModalByName(QStringLiteral("TfrmF_BillDetailImport")));
    EXPECT_EQ(Params->GetString(QStringLiteral("ImportFileName")), file);
    EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 1);
}

TEST_F(BillDetailImportTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    TfrmF_BillDetailImport form;
    // The form lives on the stack and must not delete itself.
    form.setReleasedByCaller(true);
    form.show();
    QTest::qWait(200);
    EXPECT_TRUE(form.grab().save(target));
}
