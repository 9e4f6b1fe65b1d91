/*
 * Builds a small dialog that reads its settings from Params and writes the entered value back
 * there. The constructor creates a text box and a number box in the same place and shows the one
 * that bNumber asks for. btnOkClick checks the input and either warns and stays open, or stores
 * the value under Text and ends with mrOk. Params must be filled before the form is constructed,
 * because the settings are not read again later.
 */
#include "dictionary/F_Input.h"

#include "controls/NumberEdit.h"
#include "foundation/AppVar.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

TfrmF_Input::TfrmF_Input(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    pnl1 = new QWidget(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    lblInput = new QLabel(pnl1);
    lblInput->setObjectName(QStringLiteral("lblInput"));
    edtInput = new QLineEdit(pnl1);
    edtInput->setObjectName(QStringLiteral("edtInput"));
    edtInput1 = new controls::NumberEdit(pnl1);
    edtInput1->setObjectName(QStringLiteral("edtInput1"));
    edtInput1->setDisplayFormat(QStringLiteral("#0.##"));
    edtInput1->hide();
    auto *rows = new QVBoxLayout(pnl1);
    rows->addWidget(lblInput);
    // The number box takes the text box's place, so both sit in the same row.
    rows->addWidget(edtInput);
    rows->addWidget(edtInput1);
    rows->addStretch();

    pnlv = new QWidget(this);
    pnlv->setObjectName(QStringLiteral("pnlv"));
    btnOk = new QPushButton(QStringLiteral("确定(&O)"), pnlv);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), pnlv);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout(pnlv);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnl1, 1);
    layout->addWidget(pnlv);
    resize(360, 150);

    connect(btnOk, &QPushButton::clicked, this, &TfrmF_Input::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

    SetDialogBorder(this);
    InitFormControls(this);

    setWindowTitle(Params->GetString(QStringLiteral("Caption")));
    lblInput->setText(Params->GetString(QStringLiteral("Lbl")));
    m_number = Params->GetBool(QStringLiteral("bNumber"));
    // bInteger counts only together with bNumber, so m_integer implies m_number.
    m_integer = m_number && Params->GetBool(QStringLiteral("bInteger"));
    m_mustInput = Params->GetBool(QStringLiteral("MustInput"));
    // The number box was hidden when it was built, so text mode has nothing to switch here.
    if (m_number) {
        edtInput->hide();
        edtInput1->show();
        edtInput1->setIntegerOnly(m_integer);
        edtInput1->setValue(platform::Value(Params->GetFloat(QStringLiteral("Text"))));
    } else {
        edtInput->setText(Params->GetString(QStringLiteral("Text")));
    }
}

void TfrmF_Input::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    // The mode was fixed in the constructor, so the focus goes to the box that was left visible.
    if (m_number)
        edtInput1->setFocus();
    else
        edtInput->setFocus();
}

void TfrmF_Input::btnOkClick()
{
    if (!m_number) {
        const QString text = edtInput->text();
        // Trimming serves the blank test alone: three blanks are refused, while " a " is stored
        // with its blanks.
        if (m_mustInput && text.trimmed().isEmpty()) {
            ShowWarn(QStringLiteral("请输入数据！"), QStringLiteral("提示"));
            edtInput->setFocus();
            return;
        }
        Params->Insert(QStringLiteral("Text"), text);
        setModalResult(mrOk);
        return;
    }
    // A blank box counts as 0. In whole-number mode a fraction or a number beyond 64 bits
    // is refused rather than handed back cut.
    const platform::Value value = edtInput1->value();
    const double number = value.hasValue() ? value.toDouble() : 0.0;
    bool valid = std::isfinite(number);
    qint64 whole = 0;
    if (m_integer) {
        // The limit lies below 2^63 (about 9.223e18), so the cast to qint64 cannot overflow. 12.5
        // fails because trunc gives 12; -3 passes and is stored as -3.
        valid = valid && std::trunc(number) == number && std::fabs(number) < 9.2e18;
        whole = valid ? qint64(number) : 0;
    }
    // With MustInput a blank box is refused too, since it became 0 above. Without MustInput a
    // blank is stored as 0.
    if (!valid || (m_mustInput && (m_integer ? whole == 0 : number == 0.0))) {
        ShowWarn(QStringLiteral("请输入正确的数据！"), QStringLiteral("提示"));
        edtInput1->setFocus();
        return;
    }
    if (m_integer)
        Params->Insert(QStringLiteral("Text"), QVariant::fromValue<qlonglong>(whole));
    else
        Params->Insert(QStringLiteral("Text"), number);
    setModalResult(mrOk);
}
