#pragma once

#include "foundation/BaseFormStyle.h"
#include "foundation/DBPackage.h"

#include <QHash>
#include <QString>

class QPushButton;
class QWidget;

// How an options control shows and gives its option's VALUE, chosen by the control's
// exact class. Unknown classes are not options.
enum class OptionControlKind {
    None,
    Text, // QLineEdit, controls::ButtonEdit
    Memo, // QPlainTextEdit, QTextEdit, controls::MemoEdit
    Spin, // QSpinBox
    Time, // QTimeEdit
    Combo, // QComboBox, controls::ComboBox (not editable = a fixed list)
    Check, // QCheckBox, controls::CheckBox
    Radio, // QRadioButton
    Color, // controls::ColorCombo: the design's colour integer
    Numeric, // controls::NumberEdit
    Currency, // QDoubleSpinBox
};

OptionControlKind OptionKindOf(const QWidget *control);
// The option a control edits: its name without the three-letter kind prefix.
QString OptionNameOf(const QWidget *control);
// Puts VALUE into the control as its kind shows it.
void LoadOptionControl(QWidget *control, const QString &value);
// The VALUE the control stands for now ("1"/"0" for check boxes, colours as integers).
QString OptionControlValue(const QWidget *control);

// The base of the settings dialogs over a NAME / VALUE table (Params ModName): every
// control of the dialog whose name without its first three characters is an option's
// NAME shows that option, and OK writes one row per control back, creating the rows that
// are missing. Descendants only lay out controls in pnl1; they may refuse a save in
// CheckNull (with LastErrMsg) and adjust controls after loading in SetNotNull.
//
// The options load when the dialog is first shown (descendants' controls exist only after
// their constructors), or when LoadOptions is called.
class TfrmF_OPT : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_OPT(QWidget *parent = nullptr);

    QString TableName;
    DBPkg *pData = nullptr;

    QWidget *pnl1 = nullptr;
    QWidget *pnl4 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    virtual bool CheckNull();
    virtual void SetNotNull();

    void LoadOptions();
    // Writes every option in one transaction; true after "数据保存成功！".
    bool btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QList<QWidget *> optionControls() const;
    int findOption(const QString &name) const;
    // The VALUE to store for an option: secret options sealed (false in *ok when that fails).
    QString storedValue(const QString &name, const QString &value, int row, bool *ok) const;
    bool saveInOneTransaction();

    bool m_loaded = false;
    // Fixed-list combo boxes whose stored VALUE is none of their items: the VALUE is
    // written back as it was unless the user picks an item.
    QHash<QWidget *, QString> m_keptValues;
};
