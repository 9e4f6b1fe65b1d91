/*
 * Edits a cell's formula, which is shown with field display texts but stored with field names.
 * FormShow runs the stored text through FormulaForDisplay, the keys and the field list edit the
 * memo, and BtEnsureClick runs CheckFormula, which splits the text at operators and translates
 * each part. OK repeats that check and closes only when it passes. The result reaches ApplyTo
 * through ReturnStr and the global FormulaAccepted, so a check must come before ApplyTo.
 */
#include "reports/Formula.h"

#include "platform/GbkCodec.h"
#include "platform/MessagePresenter.h"
#include "reports/DesignDialogParts.h"
#include "reports/FieldVarItem.h"
#include "reports/ParvelReport.h"
#include "reports/ReportCell.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

// The mark includes the opening parenthesis but only the four bytes before it are cut off, so the
// parenthesis stays in the work text and is counted against its closing one.
const QString sumMark = QStringLiteral("求和(");
// "求和" takes four bytes in the ANSI code page.
constexpr int sumBytes = 4;

bool oneOf(char c, const char *set)
{
    // strchr also finds the terminating zero, so without the first test the 0 that at() returns
    // outside the text would count as an operator.
    return c != 0 && std::strchr(set, c) != nullptr;
}

bool isNumber(const QString &part)
{
    for (const QChar c : part) {
        if (!c.isDigit() && c != QLatin1Char('.'))
            return false;
    }
    return !part.isEmpty();
}

const TFieldVarItem *fieldByDisplay(const QList<TFieldVarItem *> &fields, const QString &display)
{
    for (const TFieldVarItem *f : fields) {
        if (f->Display == display)
            return f;
    }
    return nullptr;
}

const TFieldVarItem *fieldByName(const QList<TFieldVarItem *> &fields, const QString &name)
{
    for (const TFieldVarItem *f : fields) {
        if (f->Name == name)
            return f;
    }
    return nullptr;
}

QString position(int i)
{
    return QStringLiteral("第 ") + QString::number(i);
}

// One walk over the work text of a formula.
class FormulaWalk
{
public:
    // Keeps references only, so the text, the fields and the result must outlive the walk.
    // Translated parts are appended to whatever returnStr already holds, such as the "求和" prefix.
    FormulaWalk(const QByteArray &work, const QList<TFieldVarItem *> &fields, FormulaCheck &result)
        : m_work(work)
        , m_fields(fields)
        , m_r(result)
    { }

    // False with the refusal in the result.
    bool run()
    {
        // Works on bytes, with i counted from 1. The second byte of a two-byte GBK character is
        // 0x40 or higher, above the operators and parentheses, so a byte that compares equal to
        // one of them is never half a character.
        const int n = int(m_work.size());
        const QByteArray sum = platform::ToGbk(sumMark);
        for (int i = 1; i <= n; ++i) {
            const char c = at(i);
            // "求和(求和(A))" arrives as "(求和(A))": the inner mark starts at the second byte and is
            // refused.
            if (i == 2 && m_work.mid(1, sum.size()) == sum)
                return refuse(QStringLiteral("求和不能插在中间！"));
            if (c == ')') {
                // A closing parenthesis may end the text or be followed by an operator or another
                // closing one; "(A)2" is refused at position 3.
                if (i < n && !oneOf(at(i + 1), "+-*/)"))
                    return refuse(position(i) + QStringLiteral(" 位括号之后不是操作符！"));
                --m_depth;
            }
            if (c == '(') {
                if (i == 1 || oneOf(at(i - 1), "+-*/("))
                    ++m_depth;
                else
                    return refuse(position(i) + QStringLiteral(" 位括号之前不是操作符！"));
            }
            // Tested at each byte, since "A)+(B" would be back at depth 0 by the end.
            if (m_depth < 0)
                return refuse(QStringLiteral("\"）\"  不能在 \"（\" 之前！"));
            // Also turns down "()" and a sign after a parenthesis: "(-1)" is refused at position
            // 2. The opening parenthesis is left out of the second set because "A*(B" is valid.
            if (i > 1 && oneOf(at(i - 1), "+-*/(") && oneOf(c, "+-*/)"))
                return refuse(position(i) + QStringLiteral(" 位操作符不能连接在一起！"));
            // In "A*(B+2)" the marks at 2, 3, 5 and 7 cut out "A", "", "B" and "2"; each part is
            // appended together with the mark that ends it.
            if (oneOf(c, "+-*/()")) {
                if (!appendPart(part(m_lastOperator, i), QString(QLatin1Char(c))))
                    return false;
                m_lastOperator = i;
            } else if (i == n) {
                if (!appendPart(part(m_lastOperator, n + 1), QString()))
                    return false;
            }
        }
        if (m_depth != 0)
            return refuse(QStringLiteral("括号不能匹配！"));
        return true;
    }

private:
    char at(int i) const { return i >= 1 && i <= m_work.size() ? m_work[i - 1] : 0; }
    // The text strictly between positions from and to.
    QString part(int from, int to) const { return platform::FromGbk(m_work.mid(from, to - from - 1)); }

    bool appendPart(const QString &p, const QString &op)
    {
        // Two marks side by side, as in "*(" or ")+", leave an empty part, so only the mark itself
        // is copied.
        if (p.isEmpty()) {
            m_r.returnStr += op;
            return true;
        }
        if (const TFieldVarItem *field = fieldByDisplay(m_fields, p)) {
            m_r.returnStr += field->Name + op;
            return true;
        }
        if (isNumber(p)) {
            m_r.returnStr += p + op;
            return true;
        }
        return refuse(QStringLiteral("\" ") + p + QStringLiteral("\"  该字段不存在！"));
    }

    bool refuse(const QString &message)
    {
        // returnStr keeps what was translated so far, so it may be used only when accepted is
        // true.
        m_r.accepted = false;
        m_r.message = message;
        return false;
    }

    const QByteArray &m_work;
    const QList<TFieldVarItem *> &m_fields;
    FormulaCheck &m_r;
    int m_depth = 0;
    int m_lastOperator = 0;
};

} // namespace

FormulaCheck CheckFormula(const QString &memo, const QList<TFieldVarItem *> &fields)
{
    FormulaCheck r;
    // An empty memo passes with an empty stored form.
    if (memo.isEmpty())
        return r;
    const QByteArray text = platform::ToGbk(memo);
    QByteArray work = text;
    if (memo.contains(sumMark)) {
        work = text.mid(sumBytes);
        r.returnStr = QStringLiteral("求和");
    }
    // The empty test must come first, as front() and back() need a byte. A leading sign such as
    // "-5" is refused here too.
    if (work.isEmpty() || oneOf(work.front(), "+-*/)") || oneOf(work.back(), "+-*/(")) {
        r.accepted = false;
        r.message = QStringLiteral("开始和结束不能是操作符！");
        return r;
    }
    FormulaWalk(work, fields, r).run();
    return r;
}

QString FormulaForDisplay(const QString &contain, const QList<TFieldVarItem *> &fields)
{
    QString memo;
    QString rest = contain;
    if (contain.contains(sumMark)) {
        memo = QStringLiteral("求和");
        rest = platform::FromGbk(platform::ToGbk(contain).mid(sumBytes));
    }
    QString part;
    // A part that is neither a field nor a number is dropped with the operator after it.
    auto flush = [&](const QString &op) {
        // With field X unknown, "X*2" loses "X*" and shows "2".
        if (part.isEmpty())
            memo += op;
        else if (const TFieldVarItem *field = fieldByName(fields, part))
            memo += field->Display + op;
        else if (isNumber(part))
            memo += part + op;
        part.clear();
    };
    for (const QChar c : rest) {
        // The range test guards the cast: U+4E2B cut to one byte is 0x2B, which would pass for
        // "+".
        if (c.unicode() < 128 && oneOf(char(c.unicode()), "+-*/()"))
            flush(QString(c));
        else
            part += c;
    }
    flush(QString());
    return memo;
}

TCalculatorFormulaFrm::TCalculatorFormulaFrm(const DesignerLink &link, QWidget *parent)
    : QDialog(parent)
    , m_link(link)
{
    auto *formulaGroup = new QGroupBox(QStringLiteral("定义公式"), this);
    MemoFul = new QPlainTextEdit(formulaGroup);
    MemoFul->setObjectName(QStringLiteral("MemoFul"));
    // BtEnsure is not created until further down, so the memo must not receive text before then.
    connect(MemoFul, &QPlainTextEdit::textChanged, this, [this] { BtEnsure->setEnabled(true); });
    auto *keys = new QGridLayout;
    const struct
    {
        const char *name;
        const char *caption;
        const char *text;
    } calculator[] = {
        {"BT7", "7", "7"},
        {"BT8", "8", "8"},
        {"BT9", "9", "9"},
        {"BTA", "+", "+"},
        {"BT4", "4", "4"},
        {"BT5", "5", "5"},
        {"BT6", "6", "6"},
        {"BTB", "-", "-"},
        {"BT1", "1", "1"},
        {"BT2", "2", "2"},
        {"BT3", "3", "3"},
        {"BTC", "×", "*"},
        {"BT0", "0", "0"},
        {"BTG", ".", "."},
        {"BTE", "(", "("},
        {"BTD", "/", "/"},
        {"BTF", ")", ")"},
        {"BTSum", "求和", "求和()"},
    };
    // Four keys to a row: the 18 keys end at row 4, column 1, the back key takes column 2 and the
    // confirm button starts at column 3.
    int k = 0;
    for (const auto &key : calculator) {
        auto *button = new QPushButton(QString::fromUtf8(key.caption), formulaGroup);
        button->setObjectName(QLatin1String(key.name));
        const QString text = QString::fromUtf8(key.text);
        connect(button, &QPushButton::clicked, this, [this, text] { InsertText(text); });
        keys->addWidget(button, k / 4, k % 4);
        ++k;
    }
    auto *back = new QPushButton(QStringLiteral("←"), formulaGroup);
    back->setObjectName(QStringLiteral("RzBitBtn12"));
    connect(back, &QPushButton::clicked, this, &TCalculatorFormulaFrm::Backspace);
    keys->addWidget(back, k / 4, k % 4);
    ++k;
    BtEnsure = new QPushButton(QStringLiteral("公式确认"), formulaGroup);
    BtEnsure->setObjectName(QStringLiteral("BtEnsure"));
    connect(BtEnsure, &QPushButton::clicked, this, [this] { BtEnsureClick(); });
    keys->addWidget(BtEnsure, k / 4, k % 4, 1, 2);
    auto *formulaLayout = new QVBoxLayout(formulaGroup);
    formulaLayout->addWidget(MemoFul);
    formulaLayout->addLayout(keys);

    auto *fieldGroup = new QGroupBox(QStringLiteral("数据项"), this);
    LBField = new QListWidget(fieldGroup);
    LBField->setObjectName(QStringLiteral("LBField"));
    if (link.surface) {
        for (const TFieldVarItem *item : link.surface->FieldList)
            LBField->addItem(item->Display);
    }
    connect(LBField, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { InsertText(item->text()); });
    (new QVBoxLayout(fieldGroup))->addWidget(LBField);

    auto *formatGroup = new QGroupBox(QStringLiteral("格式"), this);
    Edit1 = new QLineEdit(formatGroup);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    IsCapitalization = new QCheckBox(QStringLiteral("是否大写显示数据项"), formatGroup);
    IsCapitalization->setObjectName(QStringLiteral("IsCapitalization"));
    auto *formatLayout = new QFormLayout(formatGroup);
    formatLayout->addRow(QStringLiteral("显示格式"), Edit1);
    formatLayout->addRow(IsCapitalization);

    QBoxLayout *alignRow = BuildAlignGroups(this, RdAlign, Rdsplace, link);

    auto *font = new QPushButton(QStringLiteral("字体"), this);
    font->setObjectName(QStringLiteral("btnFont"));
    auto *color = new QPushButton(QStringLiteral("颜色"), this);
    color->setObjectName(QStringLiteral("btnColor"));
    // The slots read the member copy, since the constructor's reference may no longer be valid
    // when a button is clicked.
    connect(font, &QPushButton::clicked, this, [this] { RunDesignerFont(m_link, this); });
    connect(color, &QPushButton::clicked, this, [this] { RunDesignerColor(m_link, this); });

    auto *top = new QHBoxLayout;
    top->addWidget(formulaGroup, 2);
    top->addWidget(fieldGroup, 1);
    auto *side = new QHBoxLayout;
    side->addWidget(formatGroup);
    side->addLayout(alignRow);
    auto *extra = new QHBoxLayout;
    extra->addWidget(font);
    extra->addWidget(color);
    extra->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(side);
    layout->addLayout(extra);
    AddOkCancelRow(this, layout, &btnOK, &btnCancel);
    // OK checks first and stays open on a refusal.
    disconnect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnOK, &QPushButton::clicked, this, &TCalculatorFormulaFrm::btnOkClick);
    SetupDesignDialog(this, QStringLiteral("设置单元格计算公式"));
}

void TCalculatorFormulaFrm::FormShow(const TReportCell &current)
{
    const QList<TFieldVarItem *> none;
    MemoFul->setPlainText(
        FormulaForDisplay(current.CellPrintContain(), m_link.surface ? m_link.surface->FieldList : none));
    MemoFul->moveCursor(QTextCursor::End);
    // Setting the text can fire textChanged and enable the button, so it has to be disabled
    // afterwards.
    BtEnsure->setEnabled(false);
    Edit1->setText(current.PrintFormat());
}

bool TCalculatorFormulaFrm::BtEnsureClick()
{
    const QList<TFieldVarItem *> none;
    const FormulaCheck r = CheckFormula(MemoFul->toPlainText(), m_link.surface ? m_link.surface->FieldList : none);
    // Set on a refusal too, so ApplyTo sees the latest outcome; ReturnStr then keeps its earlier
    // value.
    FormulaAccepted = r.accepted;
    if (!r.accepted) {
        platform::MessageRequest box;
        box.text = r.message;
        platform::PresentMessage(box);
        return false;
    }
    ReturnStr = r.returnStr;
    BtEnsure->setEnabled(false);
    return true;
}

void TCalculatorFormulaFrm::btnOkClick()
{
    // The check runs again even if the formula was confirmed, as the text may have changed since.
    if (BtEnsureClick())
        accept();
}

void TCalculatorFormulaFrm::InsertText(const QString &text)
{
    // textCursor() returns a copy: edits through it reach the document, but a position set on it
    // takes effect only with setTextCursor. "求和()" has four characters, so inserted at the start
    // it leaves the cursor at 4, which is then moved back to 3.
    QTextCursor cursor = MemoFul->textCursor();
    cursor.insertText(text);
    if (text == QStringLiteral("求和()"))
        cursor.setPosition(cursor.position() - 1);
    MemoFul->setTextCursor(cursor);
    MemoFul->setFocus();
}

void TCalculatorFormulaFrm::Backspace()
{
    QTextCursor cursor = MemoFul->textCursor();
    // deletePreviousChar would remove a whole selection; clearing it first limits the key to the
    // one character before the caret.
    cursor.clearSelection();
    if (cursor.position() == 0)
        return;
    cursor.deletePreviousChar();
    MemoFul->setTextCursor(cursor);
}

int TCalculatorFormulaFrm::horzAlign() const
{
    return RdAlign.alignment();
}

int TCalculatorFormulaFrm::vertAlign() const
{
    return Rdsplace.alignment();
}

void TCalculatorFormulaFrm::ApplyTo(TReportCell &current, TReportCell &selected) const
{
    // Alignment is applied even if the formula was refused; formula and capitalisation are not.
    if (m_link.surface)
        m_link.surface->SetCellAlign(horzAlign(), vertAlign());
    if (!FormulaAccepted)
        return;
    current.SetCellContain(CellBinding::Formula, ReturnStr, QStringLiteral("[计算]"), Edit1->text(), m_link.surface);
    selected.setCapitalization(IsCapitalization->isChecked());
}

bool TCalculatorFormulaFrm::Execute(
    const DesignerLink &link, TReportCell &current, TReportCell &selected, QWidget *parent)
{
    TCalculatorFormulaFrm dialog(link, parent);
    // FormShow sees only the current cell, so the selected cell's flag is loaded here.
    dialog.IsCapitalization->setChecked(selected.Capitalization());
    dialog.FormShow(current);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.ApplyTo(current, selected);
    return true;
}
