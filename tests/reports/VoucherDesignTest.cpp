#include "reports/VoucherDesign.h"

#include "platform/FormRegistry.h"
#include "platform/ProgramDir.h"
#include "platform/WindowMessages.h"
#include "reports/ParvelReport.h"
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"
#include "tests/support/FakeReportPrinter.h"
#include "tests/support/FakeTextMeasurer.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TempProgramDir.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

using platform::MessageButton;

// The band belongs to the line, so the state is worked out from the cell's row. The two flags are
// independent: 组首 allows a data field but no formula, and 表尾 the reverse.
TEST(DesignerCommandsTest, EnablingFollowsTheCurrentCellsBandAndMerge)
{
    const struct
    {
        const char *band;
        bool dataField;
        bool formula;
    } rows[] = {
        {"页首", false, false},
        {"内容", true, true},
        {"表尾", false, true},
        {"组首", true, false},
        {"组尾", true, true},
        {"总结", false, true},
        {"", false, false}, // an empty band is in no band list
        {"空属性", false, false},
    };
    // Declared before the lines so that it is in place when they create their cells and still
    // there when they are destroyed.
    FakeMeasurerScope measurer;
    for (const auto &row : rows) {
        TReportLine line;
        line.CreateLine(0, 2, 200);
        line.setBandProPerty(QString::fromUtf8(row.band));
        const DesignerCommandState state = DesignerCommandsFor(line.Cells().at(0));
        EXPECT_EQ(state.dataField, row.dataField) << row.band;
        EXPECT_EQ(state.formula, row.formula) << row.band;
        EXPECT_FALSE(state.vSplit) << row.band;
    }
    TReportLine top, below;
    top.CreateLine(0, 1, 100);
    below.CreateLine(0, 1, 100);
    // Owning another cell is what makes a vertical split possible. The unmerged cells in the loop
    // above all report false.
    top.Cells().at(0)->AddOwnedCell(below.Cells().at(0));
    EXPECT_TRUE(DesignerCommandsFor(top.Cells().at(0)).vSplit);
    // No current cell is a valid input and gives the default state.
    EXPECT_EQ(DesignerCommandsFor(nullptr), DesignerCommandState {});
}

TEST(DesignerCommandsTest, ViewBoxAndSizeTexts)
{
    const struct
    {
        // 200 is the largest scale taken as typed. Zero, negative, larger and unreadable input
        // falls back to 100, while trailing text after a number is ignored, so 75% gives 75.
        const char *text;
        int scale;
    } scales[] = {{"50", 50}, {"200", 200}, {"201", 100}, {"0", 100}, {"-25", 100}, {"abc", 100}, {"75%", 75}};
    for (const auto &s : scales)
        EXPECT_EQ(ParseViewScale(QString::fromUtf8(s.text)), s.scale) << s.text;
    // The number is read up to the first blank, however many blanks separate it from the size
    // name.
    EXPECT_EQ(FontSizeItemNumber(QStringLiteral("14 五号")), 14);
    EXPECT_EQ(FontSizeItemNumber(QStringLiteral("9  七号")), 9);
    // |-13| × 720 / 96 = 97, / 10 = 9: the default cell font shows as 9 points.
    EXPECT_EQ(PointSizeOfHeight(-13, 96), 9);
    EXPECT_EQ(DesignerPageSizeText(768, 1058), "[无文件名] 页面尺寸:768(W)X1058(H)");
}

// Stands for the main window: answers the save message as told and keeps what it read.
class SaveReceiver : public QWidget
{
public:
    // The result the designer gets back: 1 stands for stored, 0 for no row to store into, and 2
    // for a failed store in the tests below.
    platform::LResult answer = 1;
    QByteArray stored;
    int calls = 0;

protected:
    bool event(QEvent *event) override
    {
        // Other events must reach QWidget, or the widget would stop behaving as one.
        if (event->type() != platform::WindowMessageEvent::eventType())
            return QWidget::event(event);
        auto *message = static_cast<platform::WindowMessageEvent *>(event);
        if (message->message() == platform::UM_SAVEPRINTTEMPLATE) {
            ++calls;
            // The message carries no bytes here: the template is picked up from the program
            // folder, so the designer must have written the file before it sends the message. If
            // the file cannot be opened, the bytes from an earlier call stay.
            QFile file(platform::ProgramFile(QStringLiteral("printtmpfile.rpt")));
            if (file.open(QIODevice::ReadOnly))
                stored = file.readAll();
            message->setResult(answer);
        }
        return true;
    }
};

class VoucherDesignTest : public ::testing::Test
{
protected:
    // Each case gets a configuration folder of its own: cases run in parallel processes.
    void SetUp() override
    {
        // qgetenv gives an empty value both for an unset and for an empty variable, so a separate
        // flag is needed to put the environment back exactly.
        m_hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        platform::SetMainWindow(&m_main);
    }
    void TearDown() override
    {
        if (m_hadConfig)
            qputenv("XDG_CONFIG_HOME", m_oldConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    // A shown designer with a 2 × 2 table, nothing changed.
    TVoucherDesignfrm *open()
    {
        // The table is created before the window is shown, because showing is the point from which
        // changes count. In the other order the tests would start with a changed design.
        m_window = std::make_unique<TVoucherDesignfrm>(nullptr, &m_none);
        m_window->ParvelReport1->NewTable(2, 2);
        m_window->show();
        m_window->ParvelReport1->RemoveAllSelectedCell();
        // These pointers are not members of the window, so they could still refer to cells of a
        // window from an earlier test. Clearing them makes each test start without a current cell.
        CurrentCell = nullptr;
        LastSelectedCell = nullptr;
        return m_window.get();
    }
    // Row and column count from zero, and open() must have run before this or action() is used. A
    // misspelt action name gives a null pointer.
    TReportCell *cell(int row, int col) const { return m_window->ParvelReport1->LineList().at(row)->Cells().at(col); }
    QAction *action(const char *name) const { return m_window->findChild<QAction *>(QLatin1String(name)); }

    QTemporaryDir m_config;
    bool m_hadConfig = false;
    QByteArray m_oldConfig;
    // Optional so that the screenshot test can drop the fake before it opens the window.
    std::optional<FakeMeasurerScope> m_measurer {std::in_place};
    TempProgramDir m_dir;
    MessageRecorder m_boxes;
    // Built with false it acts as a machine without a printer, which PrintWithoutAPrinterOnlyWarns
    // relies on.
    FakeReportPrinter m_none {false};
    SaveReceiver m_main;
    // Declared last and so destroyed first, while the main window, the printer and the recorder it
    // may use still exist.
    std::unique_ptr<TVoucherDesignfrm> m_window;
};

TEST_F(VoucherDesignTest, ShowingStartsCleanWithRulerAndPageSize)
{
    TVoucherDesignfrm *w = open();
    EXPECT_EQ(VoucherDesignfrm, w);
    EXPECT_EQ(w->windowTitle(), "报表格式设计");
    EXPECT_FALSE(w->Editing()) << "a new table before showing is not a change";
    EXPECT_TRUE(w->ParvelReport1->ShowRuler);
    EXPECT_EQ(w->statusText(2), "[无文件名] 页面尺寸:768(W)X1058(H)");
    EXPECT_EQ(w->ViewComboBox->currentText(), "100");
    EXPECT_EQ(w->fontsize->currentText(), "9  七号");
    EXPECT_EQ(w->CBBandProperty->currentText(), "空属性");
    // Destroying the window must also clear the global pointer to it, or later code would follow a
    // dangling one.
    m_window.reset();
    EXPECT_EQ(VoucherDesignfrm, nullptr);
}

TEST_F(VoucherDesignTest, SettingsFileHidesBarsAndIsNotWrittenBack)
{
    {
        // The inner block ends the life of the settings object, which writes its values to disk
        // before the file is read below.
        QSettings ini(DesignerSettingsFile(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("其他/Fonts"), 0);
        ini.setValue(QStringLiteral("其他/StatusBar"), 1);
    }
    ASSERT_TRUE(DesignerSettingsFile().startsWith(m_config.path()));
    QFile before(DesignerSettingsFile());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray written = before.readAll();
    before.close();

    TVoucherDesignfrm *w = open();
    EXPECT_FALSE(w->pnlArrBar->isVisible());
    EXPECT_FALSE(action("mArrBar")->isChecked());
    EXPECT_TRUE(w->ToolBarList->isVisible()) << "a missing key reads as 1";
    EXPECT_TRUE(action("mStauBar")->isChecked());
    // Showing the bar by hand makes the window differ from the file, so a write-back on closing
    // would be noticed.
    action("mArrBar")->trigger();
    EXPECT_TRUE(w->pnlArrBar->isVisible());
    m_window.reset();

    QFile after(DesignerSettingsFile());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), written);
}

TEST_F(VoucherDesignTest, CellCommandsWithoutACellOnlySayWhy)
{
    TVoucherDesignfrm *w = open();
    for (const char *name : {"SBAddField", "SBCaculate", "SBAddVar", "SBAddSys", "SPSnap", "SBFont", "N52"}) {
        // Cleared on each round so that the count of one belongs to this command alone.
        m_boxes.clear();
        action(name)->trigger();
        ASSERT_EQ(m_boxes.count(), 1) << name;
        EXPECT_EQ(m_boxes.last().text, "您没有选择单元格，请选择要操作的单元格，再进行操作!") << name;
        EXPECT_EQ(m_boxes.last().caption, "提示信息");
    }
    m_boxes.clear();
    action("SBDeleteCell")->trigger();
    EXPECT_EQ(m_boxes.count(), 0) << "deleting without a selected cell asks nothing";
    action("SBCell")->trigger();
    EXPECT_EQ(m_boxes.last().text, "请选择单元格!!!");
    EXPECT_EQ(w->ParvelReport1->LineList().size(), 2);
    EXPECT_FALSE(w->Editing());
}

TEST_F(VoucherDesignTest, AttributeBarFollowsTheCurrentCell)
{
    TVoucherDesignfrm *w = open();
    w->ParvelReport1->LineList().at(0)->setBandProPerty(QStringLiteral("页首"));
    w->ParvelReport1->LineList().at(1)->setBandProPerty(QStringLiteral("表尾"));
    cell(1, 1)->setHorzAlign(2);
    cell(1, 1)->setCellType(IsMoney);
    cell(1, 1)->SetCellContain(CellBinding::Formula, "D.AMT", "[计算]", "", w->ParvelReport1);

    w->ParvelReport1->AddSelectedCell(cell(0, 0));
    // Selecting a cell does not refresh the bar by itself in this test: the mouse-move handler is
    // called to do it. The repeat further down at the same point still refreshes, since the
    // selection has changed.
    w->ParvelReport1MouseMove(QPoint(5, 6));
    EXPECT_EQ(w->statusText(1), "X:5 Y:6");
    EXPECT_FALSE(action("SBAddField")->isEnabled());
    EXPECT_FALSE(action("SBCaculate")->isEnabled());
    EXPECT_FALSE(action("SBHasunder")->isEnabled());
    EXPECT_EQ(w->CBBandProperty->currentText(), "页首");

    // The old selection is dropped first so that the bottom right cell becomes the single selected
    // and current one.
    w->ParvelReport1->RemoveAllSelectedCell();
    w->ParvelReport1->AddSelectedCell(cell(1, 1));
    w->ParvelReport1MouseMove(QPoint(5, 6));
    EXPECT_FALSE(action("FMDataItem")->isEnabled());
    EXPECT_TRUE(action("MICalculate")->isEnabled());
    EXPECT_TRUE(action("PMCalCulate")->isEnabled());
    EXPECT_TRUE(w->right1->isChecked());
    EXPECT_TRUE(w->MoneyRB->isChecked());
    EXPECT_TRUE(w->CalculatorRadioButton->isChecked());
    EXPECT_EQ(w->CBBandProperty->currentText(), "表尾");
    EXPECT_TRUE(w->Editing()) << "binding the cell above was a change";

    // Picking a band in the box gives it to the current cell's row.
    w->CBBandProperty->setCurrentText(QStringLiteral("内容"));
    w->CBBandPropertyClick();
    EXPECT_EQ(w->ParvelReport1->LineList().at(1)->BandProPerty(), "内容");
    // The row changed from 表尾, which allows no data field, to 内容, which does. The action follows
    // without another mouse move.
    EXPECT_TRUE(action("SBAddField")->isEnabled());
}

TEST_F(VoucherDesignTest, ViewBoxScalesUntilTheNextClick)
{
    TVoucherDesignfrm *w = open();
    w->ViewComboBox->setCurrentText(QStringLiteral("50"));
    w->ViewComboBoxChange();
    EXPECT_EQ(w->ParvelReport1->ReportScale(), 50);
    // The page is 768 wide at 100, and 768 x 50 / 100 = 384.
    EXPECT_EQ(w->ParvelReport1->width(), 384);
    EXPECT_EQ(w->statusText(3), "请按鼠标左键恢复正常的编辑状态！");
    QTest::mouseClick(w->ParvelReport1, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(w->ParvelReport1->ReportScale(), 100);
    // The click restores the scale, and the hint in the status bar is checked after the next mouse
    // move.
    QTest::mouseMove(w->ParvelReport1, QPoint(60, 60));
    EXPECT_EQ(w->statusText(3), "");

    // 300 is above the largest accepted scale of 200, so it counts as 100.
    w->ViewComboBox->setCurrentText(QStringLiteral("300"));
    w->muRefreshClick();
    EXPECT_EQ(w->ParvelReport1->ReportScale(), 100);
}

TEST_F(VoucherDesignTest, SaveHandsTheTemplateToTheMainWindow)
{
    TVoucherDesignfrm *w = open();
    w->ParvelReport1->AddSelectedCell(cell(0, 0));
    w->ParvelReport1->SetCellText(QStringLiteral("收款单"));
    ASSERT_TRUE(w->Editing());

    // A failed store keeps the mark: closing still asks.
    m_main.answer = 2;
    // The message is handled before the call returns, so the count and the answer's effect can be
    // checked on the next lines.
    w->sbSaveClick();
    EXPECT_EQ(m_main.calls, 1);
    EXPECT_TRUE(w->Editing());
    // No row to store into is said, not swallowed.
    m_main.answer = 0;
    w->sbSaveClick();
    EXPECT_TRUE(w->Editing());
    EXPECT_EQ(m_boxes.last().kind, platform::MessageKind::Error);

    m_main.answer = 1;
    m_boxes.clear();
    w->sbSaveClick();
    EXPECT_FALSE(w->Editing());
    EXPECT_EQ(m_boxes.count(), 0);
    EXPECT_TRUE(m_dir.isOwnerOnly(QStringLiteral("printtmpfile.rpt")));
    // Three views of one template must agree: what the main window read from the file, what the
    // designer remembers as saved, and what it produces anew from the surface.
    EXPECT_EQ(m_main.stored, w->SavedBytes());
    EXPECT_EQ(m_main.stored, w->TemplateBytes());

    // The stored bytes bring the same template back.
    TVoucherDesignfrm again(nullptr, &m_none);
    ASSERT_TRUE(again.LoadTemplateBytes(m_main.stored));
    EXPECT_EQ(again.ParvelReport1->LineList().at(0)->Cells().at(0)->CellText(), "收款单");
    EXPECT_EQ(again.TemplateBytes(), m_main.stored);

    // After a save closing asks nothing.
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(m_boxes.count(), 0);
}

TEST_F(VoucherDesignTest, ClosingAChangedTemplateAsks)
{
    TVoucherDesignfrm *w = open();
    w->ParvelReport1->AddSelectedCell(cell(0, 0));
    w->ParvelReport1->SetCellColor(0xFF, NoFillColor);
    // The question is whether to give up the changes, so No keeps the window open and Yes closes
    // it without saving. The answer has to be scripted before the close that triggers the
    // question.
    m_boxes.script({MessageButton::No});
    w->close();
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().text, "报表格式已更改,是否放弃保存关闭?");
    EXPECT_EQ(m_boxes.last().kind, platform::MessageKind::Question);
    EXPECT_EQ(m_boxes.last().defaultButton, MessageButton::No);

    m_boxes.script({MessageButton::Yes});
    // Escape takes the same path as closing the window. The design still counts as changed after
    // the No, so the question comes again.
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(VoucherDesignTest, ExportAddsTheExtensionAndImportReadsItBack)
{
    TVoucherDesignfrm *w = open();
    w->ParvelReport1->AddSelectedCell(cell(1, 0));
    w->ParvelReport1->SetCellText(QStringLiteral("合计"));
    ASSERT_TRUE(w->ExportTemplate(m_dir.filePath(QStringLiteral("abc"))));
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("abc.rpt"))));
    EXPECT_FALSE(w->Editing());
    EXPECT_EQ(m_boxes.last().text, "模版导出成功！");

    TVoucherDesignfrm other(nullptr, &m_none);
    ASSERT_TRUE(other.ImportTemplate(m_dir.filePath(QStringLiteral("abc.rpt"))));
    EXPECT_EQ(other.ParvelReport1->LineList().at(1)->Cells().at(0)->CellText(), "合计");
    EXPECT_EQ(m_boxes.last().text, "模版导入成功！");

    // The first two characters, n and o, read as the version 0x6F6E, which no template has, so the
    // file is refused at its start.
    m_dir.writeFile(QStringLiteral("bad.rpt"), "not a template");
    EXPECT_FALSE(other.ImportTemplate(m_dir.filePath(QStringLiteral("bad.rpt"))));
    EXPECT_EQ(m_boxes.last().text, "导入模版失败，请联系管理员！");
    EXPECT_EQ(other.ParvelReport1->LineList().size(), 2) << "a refused file leaves the design as it was";
}

TEST_F(VoucherDesignTest, PrintWithoutAPrinterOnlyWarns)
{
    open();
    action("Tbprint")->trigger();
    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().text, "未安装打印机");
    EXPECT_EQ(m_boxes.last().caption, "警告");
}

// The window fits a 1024 x 768 screen: the attribute bar takes two rows, and every control
// of it stays inside the window.
TEST_F(VoucherDesignTest, FitsA1024By768Screen)
{
    TVoucherDesignfrm *w = open();
    EXPECT_LE(w->minimumSizeHint().width(), 1024);
    EXPECT_LE(w->minimumSizeHint().height(), 768);
    w->resize(1024, 768);
    w->show();
    // Lets the event loop deliver the resize and lay out the bars before positions are measured.
    QTest::qWait(50);
    EXPECT_EQ(w->width(), 1024);
    for (QWidget *control : std::initializer_list<QWidget *> {
             w->fontbox, w->ViewComboBox, w->NullRadioButton, w->TextRadioButton, w->bottom1}) {
        // The controls sit in nested bars, so their own positions are relative to those. Mapping
        // their corner into the window makes the rectangles comparable.
        const QRect r(control->mapTo(w, QPoint(0, 0)), control->size());
        EXPECT_TRUE(w->rect().contains(r)) << control->objectName().toStdString();
    }
}

// With TESMAR_SCREENSHOT set (run under xvfb-run with QT_QPA_PLATFORM=xcb), the designer
// with a small template is saved there as a picture.
TEST_F(VoucherDesignTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    // The picture should show text measured with real fonts, so the fake goes before the window is
    // built.
    m_measurer.reset();
    TVoucherDesignfrm *w = open();
    w->resize(1024, 768);
    TParvelReport *s = w->ParvelReport1;
    s->LineList().at(0)->setBandProPerty(QStringLiteral("标题"));
    cell(0, 0)->setCellText(QStringLiteral("销售小票"));
    cell(0, 1)->SetCellContain(CellBinding::Variable, "DATE", "[日期 YYYY/MM/DD]", "", s);
    cell(1, 0)->SetCellContain(CellBinding::Detail, "NAME", "[商品名称]", "", s);
    cell(1, 1)->SetCellContain(CellBinding::Formula, "D.QTY*D.PRICE", "[计算]", "", s);
    s->UpdateLines(true);
    // The formula cell is selected before the mouse move so that the picture shows the attribute
    // bar filled in for it.
    s->AddSelectedCell(cell(1, 1));
    w->ParvelReport1MouseMove(QPoint(200, 120));
    QTest::qWait(200);
    // The picture format follows from the file name's extension, and save returns false if the
    // file cannot be written.
    EXPECT_TRUE(w->grab().save(target));
}

} // namespace
