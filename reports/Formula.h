#pragma once

#include "reports/FormAddParent.h"

#include <QList>
#include <QString>

class QListWidget;
class QPlainTextEdit;
class TFieldVarItem;
class TReportCell;

// The outcome of checking a typed formula: the stored form with field names in place
// of their display texts, or the refusal shown to the user.
struct FormulaCheck
{
    bool accepted = true;
    QString returnStr;
    QString message;
};

// Checks the formula as typed and translates it to the stored form ("明细|数量*明细|单价"
// becomes "D.QTY*D.PRICE"; "求和(明细|金额)" becomes "求和(D.AMT)"). Positions in the
// messages count bytes of the ANSI code page, from 1.
FormulaCheck CheckFormula(const QString &memo, const QList<TFieldVarItem *> &fields);
// A stored formula as the dialog shows it: field names back to display texts; a part that
// is neither a field nor a number is dropped with the operator after it.
QString FormulaForDisplay(const QString &contain, const QList<TFieldVarItem *> &fields);

// Whether the last formula check passed; the designer applies a formula only then.
inline bool FormulaAccepted = true;

// "设置单元格计算公式".
class TCalculatorFormulaFrm : public QDialog
{
public:
    explicit TCalculatorFormulaFrm(const DesignerLink &link, QWidget *parent = nullptr);

    void FormShow(const TReportCell &current);
    // The check of "公式确认"; true when it passed.
    bool BtEnsureClick();
    void btnOkClick();
    // Replaces the memo's selection with text; the caret goes after it, or between the
    // parentheses of "求和()".
    void InsertText(const QString &text);
    void Backspace();

    int horzAlign() const;
    int vertAlign() const;
    // Alignment, the formula into the current cell, capitalisation into the selected one.
    void ApplyTo(TReportCell &current, TReportCell &selected) const;
    static bool Execute(const DesignerLink &link, TReportCell &current, TReportCell &selected, QWidget *parent);

    QString ReturnStr;
    QPlainTextEdit *MemoFul = nullptr;
    QPushButton *BtEnsure = nullptr;
    QListWidget *LBField = nullptr;
    QLineEdit *Edit1 = nullptr;
    QCheckBox *IsCapitalization = nullptr;
    AlignRadioGroup RdAlign;
    AlignRadioGroup Rdsplace;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    DesignerLink m_link;
};
