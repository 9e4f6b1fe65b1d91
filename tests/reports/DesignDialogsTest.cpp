/*
 * Checks the report designer's dialogs: what each shows for a cell or surface, what it writes
 * back, and how formulas are checked and translated. The dialog tests share a fixture with one
 * selected cell on a small surface. They either fill and apply a dialog directly or run it through
 * Execute, with a callback queued beforehand to act as the user. CurrentCell, LastSelectedCell and
 * FormulaAccepted are global, so the fixture resets them after each test.
 */
#include "reports/Align.h"
#include "reports/BarCodeForm.h"
#include "reports/Color.h"
#include "reports/Border.h"
#include "reports/FieldVarItem.h"
#include "reports/FormAddField.h"
#include "reports/FormAddSys.h"
#include "reports/FormBandPrintProperty.h"
#include "reports/Formula.h"
#include "reports/ParvelReport.h"
#include "reports/PropDlg.h"
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"
#include "reports/diagonal.h"
#include "reports/margin.h"
#include "reports/page_set.h"
#include "reports/vsplit.h"
#include "tests/reports/ReportTestTable.h"
#include "tests/support/FakeReportPrinter.h"
#include "tests/support/FakeTextMeasurer.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Detail and master fields as the print-template list offers them.
class FieldList
{
public:
    FieldList()
    {
        // The order matters, because tests pick entries by index: 3 is 明细|金额, the one entry with
        // ValueOrText set. The M. and D. prefixes tell master fields from detail fields.
        add(QStringLiteral("主表|单号"), QStringLiteral("M.BILLNO"));
        add(QStringLiteral("明细|数量"), QStringLiteral("D.QTY"));
        add(QStringLiteral("明细|单价"), QStringLiteral("D.PRICE"));
        add(QStringLiteral("明细|金额"), QStringLiteral("D.AMT"), true);
    }
    // The list owns its items. A surface that is given the pointers must drop them without
    // deleting them.
    ~FieldList() { qDeleteAll(items); }
    void add(const QString &display, const QString &name, bool valueOrText = false)
    {
        auto *f = new TFieldVarItem;
        f->Display = display;
        f->Name = name;
        f->ValueOrText = valueOrText;
        items.append(f);
    }
    QList<TFieldVarItem *> items;
};

TEST(FormulaCheckTest, AcceptedFormulasAreStoredWithFieldNames)
{
    FieldList fields;
    // Display names are replaced by field names, while operators, numbers, brackets and 求和 pass
    // through unchanged. An empty formula is accepted too, and is stored as empty.
    const struct
    {
        const char *typed;
        const char *stored;
    } cases[] = {
        {"明细|数量*明细|单价", "D.QTY*D.PRICE"},
        {"求和(明细|金额)", "求和(D.AMT)"},
        {"(明细|数量+1.5)/2", "(D.QTY+1.5)/2"},
        {"主表|单号", "M.BILLNO"},
        {"12", "12"},
        {"", ""},
    };
    for (const auto &c : cases) {
        const FormulaCheck r = CheckFormula(QString::fromUtf8(c.typed), fields.items);
        EXPECT_TRUE(r.accepted) << c.typed << ": " << r.message.toStdString();
        EXPECT_EQ(r.returnStr, QString::fromUtf8(c.stored)) << c.typed;
    }
}

TEST(FormulaCheckTest, RefusalsNameTheFault)
{
    FieldList fields;
    // Positions count from 1 and name the offending character: in 1+*2 that is the second
    // operator, at 3. In 明细|数量+*2 the four ideographs take 8 bytes, the bar is 9 and the plus 10,
    // so the asterisk is 11. The case 1)+(2 has as many opening as closing brackets and fails on
    // their order alone.
    const struct
    {
        const char *typed;
        const char *message;
    } cases[] = {
        {"(1+2", "括号不能匹配！"},
        {"1+*2", "第 3 位操作符不能连接在一起！"},
        {"+1", "开始和结束不能是操作符！"},
        {"1+", "开始和结束不能是操作符！"},
        {"2(3)", "第 2 位括号之前不是操作符！"},
        {"(2)3", "第 3 位括号之后不是操作符！"},
        {"abc+1", "\" abc\"  该字段不存在！"},
        // A field name is not its display text: only what the list shows is accepted.
        {"D.QTY*2", "\" D.QTY\"  该字段不存在！"},
        {"1)+(2", "\"）\"  不能在 \"（\" 之前！"},
        {"求和(求和(1))", "求和不能插在中间！"},
        // Byte positions: each ideograph counts two.
        {"明细|数量+*2", "第 11 位操作符不能连接在一起！"},
    };
    for (const auto &c : cases) {
        const FormulaCheck r = CheckFormula(QString::fromUtf8(c.typed), fields.items);
        EXPECT_FALSE(r.accepted) << c.typed;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.typed;
    }
}

TEST(FormulaCheckTest, StoredFormulaShowsAsTyped)
{
    FieldList fields;
    // This is the way back from CheckFormula: field names become display names again and the rest
    // stays as stored.
    EXPECT_EQ(FormulaForDisplay(QStringLiteral("D.QTY*D.PRICE"), fields.items), QStringLiteral("明细|数量*明细|单价"));
    EXPECT_EQ(FormulaForDisplay(QStringLiteral("求和(D.AMT)"), fields.items), QStringLiteral("求和(明细|金额)"));
    EXPECT_EQ(FormulaForDisplay(QStringLiteral("(D.QTY+1.5)/2"), fields.items), QStringLiteral("(明细|数量+1.5)/2"));
    // A field the list no longer has goes with the operator after it.
    EXPECT_EQ(FormulaForDisplay(QStringLiteral("D.GONE*D.QTY"), fields.items), QStringLiteral("明细|数量"));
}

// A surface with one row of two cells on a fake page; the first cell is current and selected.
class DesignDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildTable(surface, 2, {{QStringLiteral("a"), QStringLiteral("b")}});
        cell = surface.LineList().first()->Cells().first();
        // Some dialogs write to the surface's selected cells and others to a cell they are handed,
        // so the same cell serves as both.
        surface.SelectCells().append(cell);
        CurrentCell = cell;
        LastSelectedCell = cell;
        // The pointers are shared with the fixture's own list, which keeps ownership.
        surface.FieldList = fields.items;
        link.surface = &surface;
    }
    void TearDown() override
    {
        // The shared cells must not outlive the surface they belong to.
        CurrentCell = nullptr;
        LastSelectedCell = nullptr;
        // A refused formula leaves this global false, which would carry over into the next test.
        FormulaAccepted = true;
        // The fixture's field list is destroyed before the surface, as it is declared after it, so
        // the surface must let go of the pointers here. The VarList items are different: tests
        // create them with new and nothing else frees them, so they are deleted.
        surface.FieldList.clear();
        qDeleteAll(surface.VarList);
        surface.VarList.clear();
    }

    // The order of declaration counts: the surface is given the printer's address, so the printer
    // is built before it and destroyed after it.
    FakeMeasurerScope measurer {10, 20};
    FakeReportPrinter printer;
    TParvelReport surface {nullptr, &printer};
    FieldList fields;
    TReportCell *cell = nullptr;
    DesignerLink link;
    MessageRecorder boxes;
};

TEST_F(DesignDialogTest, FormulaDialogShowsStoredFormulaAndStoresTheCheckedOne)
{
    cell->SetCellContain(CellBinding::Formula, QStringLiteral("D.QTY*D.PRICE"), QStringLiteral("[计算]"),
        QStringLiteral("0.00"), &surface);
    TCalculatorFormulaFrm dialog(link);
    dialog.FormShow(*cell);
    EXPECT_EQ(dialog.MemoFul->toPlainText(), QStringLiteral("明细|数量*明细|单价"));
    // The check button stays off while the text is the stored formula and comes on with the first
    // edit.
    EXPECT_FALSE(dialog.BtEnsure->isEnabled());
    EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("0.00"));

    dialog.MemoFul->setPlainText(QString());
    EXPECT_TRUE(dialog.BtEnsure->isEnabled());
    // Inserting 求和() leaves the caret between the brackets, so the field inserted next becomes its
    // argument.
    dialog.InsertText(QStringLiteral("求和()"));
    dialog.InsertText(QStringLiteral("明细|金额"));
    EXPECT_EQ(dialog.MemoFul->toPlainText(), QStringLiteral("求和(明细|金额)"));
    // A successful check switches the button off again until the text changes. ApplyTo below
    // stores the checked formula with field names, while the cell itself shows the fixed text
    // [计算].
    EXPECT_TRUE(dialog.BtEnsureClick());
    EXPECT_FALSE(dialog.BtEnsure->isEnabled());
    dialog.RdAlign.setIndex(2);
    dialog.ApplyTo(*cell, *cell);
    EXPECT_EQ(cell->CellPrintProperty(), CellBinding::Formula);
    EXPECT_EQ(cell->CellPrintContain(), QStringLiteral("求和(D.AMT)"));
    EXPECT_EQ(cell->CellText(), QStringLiteral("[计算]"));
    EXPECT_EQ(cell->HorzAlign(), 2);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(DesignDialogTest, FormulaOkStaysOpenOnARefusalAndLeavesTheCell)
{
    cell->SetCellContain(CellBinding::Detail, QStringLiteral("QTY"), QStringLiteral("[数量]"), QString(), &surface);
    // Starts as true so that the test fails if the callback never runs.
    bool accepted = true;
    // Execute blocks until the dialog closes, so the user's actions are queued first. After the
    // refusal the dialog must still be open, and the Cancel click is what lets Execute return.
    RunOnNextModal([&](QWidget *w) {
        auto *dialog = static_cast<TCalculatorFormulaFrm *>(w);
        dialog->MemoFul->setPlainText(QStringLiteral("1+*2"));
        dialog->btnOK->click();
        accepted = dialog->result() == QDialog::Accepted;
        EXPECT_TRUE(dialog->isVisible());
        dialog->btnCancel->click();
    });
    EXPECT_FALSE(TCalculatorFormulaFrm::Execute(link, *cell, *cell, nullptr));
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(FormulaAccepted);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("第 3 位操作符不能连接在一起！"));
    // The old detail binding is still there: neither the refused formula nor the cancel wrote to
    // the cell.
    EXPECT_EQ(cell->CellPrintContain(), QStringLiteral("QTY"));
}

TEST_F(DesignDialogTest, FormulaCaretAndBackspace)
{
    TCalculatorFormulaFrm dialog(link);
    dialog.Backspace(); // nothing before the caret
    dialog.InsertText(QStringLiteral("12"));
    dialog.InsertText(QStringLiteral("求和()"));
    dialog.InsertText(QStringLiteral("3"));
    EXPECT_EQ(dialog.MemoFul->toPlainText(), QStringLiteral("12求和(3)"));
    dialog.Backspace();
    EXPECT_EQ(dialog.MemoFul->toPlainText(), QStringLiteral("12求和()"));
    // The caret counts characters, not the bytes used in the check's messages: 1, 2, 求, 和 and the
    // opening bracket make 5.
    EXPECT_EQ(dialog.MemoFul->textCursor().position(), 5);
}

TEST_F(DesignDialogTest, MarginDialogShowsZeroAsOneAndStoresIt)
{
    // Left 0 and right 150 both lie outside what the boxes can show, so they appear as 1 and 100.
    // Applying writes the shown values back, which changes these two margins although nobody
    // edited them; 10 and 20 come through as they were.
    surface.SetMargin(0, 10, 150, 20);
    surface.SetDataLine(30);
    surface.SetIsNewTable(false);
    TPageFaceFrm dialog;
    dialog.FillFrom(surface);
    EXPECT_EQ(dialog.LeftMargin->value(), 1);
    EXPECT_EQ(dialog.RightMargin->value(), 100);
    EXPECT_EQ(dialog.LineCountEdit->value(), 30);
    EXPECT_FALSE(dialog.NewTableBox->isChecked());
    dialog.TableCountEdit->setValue(3);
    dialog.ApplyTo(surface);
    EXPECT_EQ(surface.GetMargin(), (ReportRect {1, 10, 100, 20}));
    EXPECT_EQ(surface.TablePerPage(), 3);
    EXPECT_EQ(surface.DataLine(), 30);
}

TEST_F(DesignDialogTest, DiagonalMaskAddsTheCheckedBoxes)
{
    TBiasLineFrm dialog;
    EXPECT_EQ(dialog.mask(), 0u);
    // The left diagonals take bits 0 to 2 and the right ones bits 8 to 10. Checking them one after
    // another gives 1, 3, 7, 263, 775 and 1799.
    const struct
    {
        QCheckBox *box;
        quint32 bit;
    } boxesAndBits[] = {{dialog.LeftDiagonal1, 1}, {dialog.LeftDiagonal2, 2}, {dialog.LeftDiagonal3, 4},
        {dialog.RightDiagonal1, 256}, {dialog.RightDiagonal2, 512}, {dialog.RightDiagonal3, 1024}};
    quint32 expected = 0;
    for (const auto &b : boxesAndBits) {
        b.box->setChecked(true);
        expected += b.bit;
        EXPECT_EQ(dialog.mask(), expected);
    }
    // The six boxes are still checked from the loop, so setMask has to clear boxes as well as set
    // them.
    dialog.setMask(1 + 1024);
    EXPECT_TRUE(dialog.LeftDiagonal1->isChecked());
    EXPECT_FALSE(dialog.LeftDiagonal2->isChecked());
    EXPECT_TRUE(dialog.RightDiagonal3->isChecked());
}

TEST_F(DesignDialogTest, BarCodeStepTakesDigitsOnly)
{
    TBarCodeFrm dialog;
    // A step of 0 is shown as 1.
    dialog.setStep(0);
    EXPECT_EQ(dialog.stepText(), QStringLiteral("1"));
    dialog.edtBarCodeStepHE->clear();
    dialog.show();
    dialog.edtBarCodeStepHE->setFocus();
    // The letter, the dot, the minus and the space are dropped while typing, which leaves 123.
    QTest::keyClicks(dialog.edtBarCodeStepHE, QStringLiteral("1a.-2 3"));
    EXPECT_EQ(dialog.stepText(), QStringLiteral("123"));
    QTest::keyClick(dialog.edtBarCodeStepHE, Qt::Key_Backspace);
    EXPECT_EQ(dialog.stepText(), QStringLiteral("12"));
    // These keys carry no digit text and are refused, even the Left and Delete editing keys. Of
    // the keys without text tried here, Backspace, the two Enter keys and Escape are let through.
    for (int key : {int(Qt::Key_Left), int(Qt::Key_Delete), int(Qt::Key_Space)})
        EXPECT_FALSE(BarCodeStepKeyAllowed(key, QString())) << key;
    for (int key : {int(Qt::Key_Backspace), int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)})
        EXPECT_TRUE(BarCodeStepKeyAllowed(key, QString())) << key;
}

TEST_F(DesignDialogTest, BarCodeEmptyStepChangesNothing)
{
    // Accepting with an empty step makes Execute return false, and the cell stays a text cell. The
    // second run with 3 turns it into a bar code, so the refusal comes from the empty box alone.
    RunOnNextModal([](QWidget *w) {
        auto *dialog = static_cast<TBarCodeFrm *>(w);
        dialog->edtBarCodeStepHE->clear();
        dialog->accept();
    });
    EXPECT_FALSE(TBarCodeFrm::Execute(surface, *cell, *cell, nullptr));
    EXPECT_EQ(cell->CellType(), IsText);

    RunOnNextModal([](QWidget *w) {
        auto *dialog = static_cast<TBarCodeFrm *>(w);
        dialog->edtBarCodeStepHE->setText(QStringLiteral("3"));
        dialog->accept();
    });
    EXPECT_TRUE(TBarCodeFrm::Execute(surface, *cell, *cell, nullptr));
    EXPECT_EQ(cell->CellType(), IsBarCode);
    EXPECT_EQ(cell->BarCodeStep(), 3);
}

TEST_F(DesignDialogTest, SystemVariableOnTheLastPage)
{
    // The second argument chooses the list: true offers the built-in system variables, false the
    // variables of the surface.
    TSysVarSetFrm dialog(link, true);
    ASSERT_EQ(dialog.ComboBox1->count(), 8);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("设置单元格系统变量"));
    dialog.Preselect(*cell);
    // The cell has no binding yet, so nothing is preselected.
    EXPECT_EQ(dialog.ComboBox1->currentIndex(), -1);
    dialog.ComboBox1->setCurrentIndex(1);
    // The check box changes the kind of binding and not the variable: PAGENUM is stored as a
    // LastPageVariable.
    dialog.CBEndPrint->setChecked(true);
    dialog.ApplyTo(*cell);
    EXPECT_EQ(cell->CellPrintContain(), QStringLiteral("PAGENUM"));
    EXPECT_EQ(cell->CellPrintProperty(), CellBinding::LastPageVariable);
    EXPECT_EQ(cell->CellText(), QStringLiteral("[页次：XX]"));

    // A new dialog finds both the entry and the check mark from what the cell stores.
    TSysVarSetFrm again(link, true);
    again.Preselect(*cell);
    EXPECT_EQ(again.ComboBox1->currentIndex(), 1);
    EXPECT_TRUE(again.CBEndPrint->isChecked());
}

TEST_F(DesignDialogTest, VariableFromTheSurfaceList)
{
    for (const auto &[display, name] : {std::pair {"公司名称", "CORPNAME"}, std::pair {"电话", "TEL"}}) {
        auto *v = new TFieldVarItem;
        v->Display = QString::fromUtf8(display);
        v->Name = QString::fromUtf8(name);
        surface.VarList.append(v);
    }
    // The cell has text but no binding, so Preselect can find the entry only by the display name
    // in brackets.
    cell->setCellText(QStringLiteral("[电话]"));
    TSysVarSetFrm dialog(link, false);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("设置单元格变量"));
    dialog.Preselect(*cell);
    EXPECT_EQ(dialog.ComboBox1->currentIndex(), 1);
    dialog.ComboBox1->setCurrentIndex(0);
    dialog.ApplyTo(*cell);
    EXPECT_EQ(cell->CellPrintContain(), QStringLiteral("CORPNAME"));
    EXPECT_EQ(cell->CellPrintProperty(), CellBinding::Variable);
    EXPECT_EQ(cell->CellText(), QStringLiteral("[公司名称]"));
}

TEST_F(DesignDialogTest, DataFieldBindsTheSelectedCell)
{
    cell->SetCellContain(CellBinding::Detail, QStringLiteral("PRICE"), QStringLiteral("[单价]"), QString(), &surface);
    cell->setCapitalization(true);
    // The link carries the designer's alignment choices, and the dialog starts from them: right1
    // gives index 2 and medium1 index 1. The cell's own alignment is not what is shown.
    link.right1 = true;
    link.medium1 = true;
    TDataFieldSetFrm dialog(link);
    EXPECT_EQ(dialog.RdAlign.index(), 2);
    EXPECT_EQ(dialog.Rdsplace.index(), 1);
    // The cell stores PRICE without the prefix, and Preselect still has to find the entry named
    // D.PRICE.
    dialog.Preselect(*cell, *cell);
    EXPECT_EQ(dialog.ComboBox1->currentText(), QStringLiteral("明细|单价"));
    EXPECT_TRUE(dialog.IsCapitalization->isChecked());

    dialog.ComboBox1->setCurrentIndex(3);
    dialog.IsCapitalization->setChecked(false);
    // Binding splits the name D.AMT: the prefix becomes the Detail binding and AMT the content.
    // The cell's text is the display name in brackets, and ValueOrText comes from the field entry.
    dialog.ApplyTo(*cell);
    EXPECT_EQ(cell->CellPrintProperty(), CellBinding::Detail);
    EXPECT_EQ(cell->CellPrintContain(), QStringLiteral("AMT"));
    EXPECT_EQ(cell->CellText(), QStringLiteral("[明细|金额]"));
    EXPECT_TRUE(cell->ValueOrText());
    EXPECT_FALSE(cell->Capitalization());
    EXPECT_EQ(cell->HorzAlign(), 2);
    EXPECT_EQ(cell->VertAlign(), 1);
}

TEST_F(DesignDialogTest, AllPropertiesStartFromDefaultsAndApplyEveryGroup)
{
    // The cell is moved away from the defaults first, so a dialog that read it would show
    // different values from those expected below.
    cell->setLeftLine(false);
    cell->setDiagonal(1);
    cell->setHorzAlign(2);
    TPropertyForm dialog;
    EXPECT_EQ(dialog.lines().left, true);
    EXPECT_EQ(dialog.lines().leftWidth, 1);
    EXPECT_EQ(dialog.diagonal(), 0u);
    EXPECT_EQ(dialog.HorzAlign->currentText(), QStringLiteral("水平居左"));
    EXPECT_EQ(dialog.VertAlign->currentText(), QStringLiteral("垂直居中"));
    EXPECT_EQ(dialog.CellFont.faceName(), QStringLiteral("宋体"));

    // The stub answers in place of the colour dialog, which would otherwise wait for a user. It is
    // set globally, so it is taken out again right after the click.
    SetColorChooser([](quint32, QWidget *) { return std::optional<quint32>(0x0000FF); });
    dialog.findChild<QPushButton *>(QStringLiteral("btnForeColor"))->click();
    SetColorChooser({});
    dialog.VertAlign->setCurrentIndex(2);
    dialog.ApplyTo(surface);
    // Groups nobody touched are written as well: the left line returns, the diagonal goes and the
    // horizontal alignment falls back to 0, next to the chosen colour and vertical alignment.
    EXPECT_TRUE(cell->LeftLine());
    EXPECT_EQ(cell->Diagonal(), 0u);
    EXPECT_EQ(cell->HorzAlign(), 0);
    EXPECT_EQ(cell->VertAlign(), 2);
    EXPECT_EQ(cell->TextColor(), 0x0000FFu);
    EXPECT_EQ(cell->BkColor(), 0xFFFFFFu);
}

TEST_F(DesignDialogTest, BorderAndAlignStartFromTheSelectedCell)
{
    // Unlike the dialog for all properties, the border dialog reads the cell it is given, so these
    // values must show up in it.
    cell->setTopLine(false);
    cell->setBottomLineWidth(0);
    cell->setHorzAlign(1);
    cell->setVertAlign(2);
    RunOnNextModal([](QWidget *w) {
        auto *dialog = static_cast<TBorderLineFrm *>(w);
        EXPECT_FALSE(dialog->TopLine->isChecked());
        EXPECT_EQ(dialog->spnBottomLineWidth->value(), 0);
        dialog->findChild<QPushButton *>(QStringLiteral("btnClear"))->click();
        dialog->accept();
    });
    EXPECT_TRUE(TBorderLineFrm::Execute(surface, *cell, nullptr));
    // The left and right lines were still on before the clear button, so their absence shows that
    // its result reached the cell.
    EXPECT_FALSE(cell->LeftLine());
    EXPECT_FALSE(cell->RightLine());

    TFontAlignFrm align;
    align.setAlign(cell->HorzAlign(), cell->VertAlign());
    EXPECT_EQ(align.horzAlign(), 1);
    EXPECT_EQ(align.vertAlign(), 2);
}

TEST_F(DesignDialogTest, BandPrintPropertyWritesBothRows)
{
    // The band kind and the fixed height belong to the row, so they are read and checked through
    // the cell's line. Both arguments below are the same cell, which makes the two rows one here.
    TReportLine *line = cell->OwnerLine();
    line->setBandPrintProPerty(QStringLiteral("Band"));
    line->setFixRowHeight(true);
    TFrmBandPrintProperty dialog;
    dialog.FillFrom(*cell, *cell);
    EXPECT_TRUE(dialog.BandRadioButton->isChecked());
    EXPECT_TRUE(dialog.CbIsFixRowHeight->isChecked());
    dialog.VarRadioButton->setChecked(true);
    dialog.CbIsFixRowHeight->setChecked(false);
    dialog.ApplyTo(*cell, *cell);
    EXPECT_EQ(line->BandPrintProPerty(), QStringLiteral("Var"));
    EXPECT_FALSE(line->FixRowHeight());
}

TEST_F(DesignDialogTest, SpinRangesAndPageSize)
{
    THorizontalSplitFrm split;
    EXPECT_EQ(split.count(), 2);
    // Counts are pulled into the range 2 to 50: 80 becomes 50 and 1 becomes 2.
    split.setCount(80);
    EXPECT_EQ(split.count(), 50);
    split.setCount(1);
    EXPECT_EQ(split.count(), 2);

    // The page size is global and the OK button overwrites it, so it is saved here and put back at
    // the end. The checks in between do not stop the test, so the restore is reached even if one
    // fails.
    const int width = LastPageWidth, height = LastPageHeight;
    Tpageset page;
    page.setPageSize(2500, 600);
    // The width of 2500 is cut to 2000, while the height of 600 fits and is kept.
    EXPECT_EQ(page.pageWidth(), 2000);
    page.btnOk->click();
    EXPECT_EQ(LastPageWidth, 2000);
    EXPECT_EQ(LastPageHeight, 600);
    LastPageWidth = width;
    LastPageHeight = height;
}

TEST_F(DesignDialogTest, ScreenshotWhenAsked)
{
    // The variable holds the path of the picture to write; without it the test is skipped.
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    TCalculatorFormulaFrm dialog(link);
    dialog.MemoFul->setPlainText(QStringLiteral("求和(明细|数量*明细|单价)"));
    dialog.show();
    // Gives the event loop time to lay out and paint the dialog before it is grabbed.
    QTest::qWait(200);
    EXPECT_TRUE(dialog.grab().save(target));
}

} // namespace
