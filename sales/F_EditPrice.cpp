/*
 * Edits the list price and discount rate of one line and derives the unit price from them. The
 * constructor fills the boxes from Params before connecting them; after that each edit runs
 * RecalcPrice, and finishing the rate runs KeepRateInRange. btnOKClick bounds the rate once more,
 * writes the three values to Params and closes with mrOk. Cancel closes without writing to Params.
 */
#include "sales/F_EditPrice.h"

#include "controls/NumberEdit.h"
#include "foundation/AppVar.h"
#include "foundation/FormControls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString PriceFormat = QStringLiteral("0.##;-0.##");

// Blank, unreadable, infinite or NaN input counts as 0, so the product and the stored values start
// from finite numbers.
double number(const controls::NumberEdit *edit)
{
    bool ok = false;
    const double v = edit->value().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

controls::NumberEdit *priceEdit(QWidget *form, const char *name)
{
    auto *edit = new controls::NumberEdit(form);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDisplayFormat(PriceFormat);
    return edit;
}

} // namespace

TfrmF_EditPrice::TfrmF_EditPrice(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_EditPrice"));
    setWindowTitle(QStringLiteral("修改价格信息"));
    setWindowFlags(
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    edtSCRPRICE = priceEdit(this, "edtSCRPRICE");
    edtDISCRATE = priceEdit(this, "edtDISCRATE");
    edtPRICE = priceEdit(this, "edtPRICE");
    edtPRICE->setReadOnly(true);
    edtPRICE->setFocusPolicy(Qt::NoFocus);
    edtPRICE->setStyleSheet(QStringLiteral("background-color: #e8e8e8;"));
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("原  价："), this), 0, 0);
    grid->addWidget(edtSCRPRICE, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("折扣率："), this), 1, 0);
    grid->addWidget(edtDISCRATE, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("单  价："), this), 2, 0);
    grid->addWidget(edtPRICE, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    InitFormControls(this);
    // The line's own price is shown as it stands, even where it is not list price x rate;
    // only a change recomputes it.
    edtSCRPRICE->setValue(Params->GetFloat(QStringLiteral("SCRPRICE")));
    edtDISCRATE->setValue(Params->GetFloat(QStringLiteral("DISCRATE")));
    edtPRICE->setValue(Params->GetFloat(QStringLiteral("PRICE")));

    // The price follows every keystroke, not only a finished entry.
    for (controls::NumberEdit *edit : {edtSCRPRICE, edtDISCRATE}) {
        connect(edit, &QLineEdit::textEdited, this, &TfrmF_EditPrice::RecalcPrice);
        connect(edit, &controls::NumberEdit::valueEdited, this, &TfrmF_EditPrice::RecalcPrice);
    }
    // The range is enforced when entry ends, not while typing, so a half-typed rate is not
    // rewritten under the cursor.
    connect(edtDISCRATE, &QLineEdit::editingFinished, this, &TfrmF_EditPrice::KeepRateInRange);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_EditPrice::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    setFixedSize(sizeHint().expandedTo(QSize(260, 150)));
}

void TfrmF_EditPrice::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    edtSCRPRICE->setFocus();
    edtSCRPRICE->selectAll();
}

void TfrmF_EditPrice::RecalcPrice()
{
    edtPRICE->setValue(number(edtSCRPRICE) * number(edtDISCRATE));
}

// A rate outside 0 to 1 is taken to the nearer bound, as a range-checked edit does when
// it is left.
void TfrmF_EditPrice::KeepRateInRange()
{
    // A blank rate stays blank here; btnOKClick then stores it as 0 through number().
    if (edtDISCRATE->value().isNull())
        return;
    const double rate = number(edtDISCRATE);
    const double kept = std::clamp(rate, 0.0, 1.0);
    // A rate already in range must not recompute: merely passing through the box would otherwise
    // replace a stored price that differs from list price x rate.
    if (kept == rate)
        return;
    // A value set by code does not raise textEdited, so the price is recomputed explicitly: at
    // list price 200, a typed rate of 1.5 shows 300 until the rate becomes 1 and the price 200.
    edtDISCRATE->setValue(kept);
    RecalcPrice();
}

void TfrmF_EditPrice::btnOKClick()
{
    // The shortcut can press OK while the rate box still has focus, before editingFinished. This
    // must precede the inserts, as it may change both rate and price.
    KeepRateInRange();
    Params->Insert(QStringLiteral("SCRPRICE"), number(edtSCRPRICE));
    Params->Insert(QStringLiteral("DISCRATE"), number(edtDISCRATE));
    Params->Insert(QStringLiteral("PRICE"), number(edtPRICE));
    setModalResult(mrOk);
}
