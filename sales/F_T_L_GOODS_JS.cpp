/*
 * Builds the edit form of a timed billing item in code and ties its controls to the row's columns.
 * The constructor only makes and lays out the controls; Create then runs the generic set-up and
 * the binding, so a form made by the constructor alone is unbound. Object names are the link
 * between the two halves: renaming a control in buildControls changes the column it is bound to.
 */
#include "sales/F_T_L_GOODS_JS.h"

#include "controls/CheckBox.h"
#include "controls/ComboBox.h"
#include "controls/LineEdit.h"
#include "controls/MemoEdit.h"
#include "controls/NumberEdit.h"
#include "dictionary/EditBuilder.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Both unit boxes take this list, so the first and the further period offer the same units.
const QString UnitList = QStringLiteral("分钟;小时;天");

QLabel *label(QWidget *parent, const QString &text, const QString &name = QString())
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Fits controls whose constructor needs just a parent; chkISSTOP also takes a caption and is
// therefore built directly.
template <typename Control> Control *make(QWidget *parent, const char *name)
{
    auto *c = new Control(parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

controls::ComboBox *unitBox(QWidget *parent, const char *name)
{
    auto *box = make<controls::ComboBox>(parent, name);
    box->setItemList(UnitList);
    box->setFixedList(true);
    return box;
}

QLabel *yuan(QWidget *parent)
{
    return new QLabel(QStringLiteral("元"), parent);
}

} // namespace

TfrmF_T_L_GOODS_JS::TfrmF_T_L_GOODS_JS(QWidget *parent)
    : TfrmBaseEdit(parent)
{
    buildControls();
}

// The order matters: the constructor has made the named controls before the binding looks for
// them. By the naming rule edtLEN1 goes with LEN1 and cbxUNIT1 with UNIT1.
QWidget *TfrmF_T_L_GOODS_JS::Create(QWidget *parent)
{
    auto *form = new TfrmF_T_L_GOODS_JS(parent);
    form->FormCreateEdit();
    BindFormDataSource(form, form->pData);
    BindDataFields(form);
    return form;
}

void TfrmF_T_L_GOODS_JS::buildControls()
{
    QWidget *panel = pnlClient;
    edtCODE = make<controls::LineEdit>(panel, "edtCODE");
    edtNAME = make<controls::LineEdit>(panel, "edtNAME");

    grpCost = new QGroupBox(QStringLiteral("计费方式"), panel);
    grpCost->setObjectName(QStringLiteral("grpCost"));
    edtLEN1 = make<controls::NumberEdit>(grpCost, "edtLEN1");
    cbxUNIT1 = unitBox(grpCost, "cbxUNIT1");
    edtCOST1 = make<controls::NumberEdit>(grpCost, "edtCOST1");
    edtLEN2 = make<controls::NumberEdit>(grpCost, "edtLEN2");
    cbxUNIT2 = unitBox(grpCost, "cbxUNIT2");
    edtCOST2 = make<controls::NumberEdit>(grpCost, "edtCOST2");
    edtTOPAMT = make<controls::NumberEdit>(grpCost, "edtTOPAMT");
    // A cap of 0 means no limit. The form just says so beside the field and does not convert the
    // value.
    auto *noCap = new QLabel(QStringLiteral("（0表示不封顶）"), grpCost);
    noCap->setObjectName(QStringLiteral("lblNoCap"));
    noCap->setStyleSheet(QStringLiteral("color: red;"));

    // Six columns: caption, length, unit, caption, price, currency. Row 2 holds the cap, and its
    // note spans columns 3 to 5.
    auto *cost = new QGridLayout(grpCost);
    cost->addWidget(label(grpCost, QStringLiteral("首次计时：")), 0, 0);
    cost->addWidget(edtLEN1, 0, 1);
    cost->addWidget(cbxUNIT1, 0, 2);
    cost->addWidget(label(grpCost, QStringLiteral("收费：")), 0, 3);
    cost->addWidget(edtCOST1, 0, 4);
    cost->addWidget(yuan(grpCost), 0, 5);
    cost->addWidget(label(grpCost, QStringLiteral("每超时：")), 1, 0);
    cost->addWidget(edtLEN2, 1, 1);
    cost->addWidget(cbxUNIT2, 1, 2);
    cost->addWidget(label(grpCost, QStringLiteral("收费：")), 1, 3);
    cost->addWidget(edtCOST2, 1, 4);
    cost->addWidget(yuan(grpCost), 1, 5);
    cost->addWidget(label(grpCost, QStringLiteral("计费封顶：")), 2, 0);
    cost->addWidget(edtTOPAMT, 2, 1);
    cost->addWidget(yuan(grpCost), 2, 2);
    cost->addWidget(noCap, 2, 3, 1, 3);

    edtJF = make<controls::NumberEdit>(panel, "edtJF");
    // Points are whole numbers; the lengths and amounts above are not given this restriction.
    edtJF->setIntegerOnly(true);
    chkISSTOP = new controls::CheckBox(QStringLiteral("停用"), panel);
    chkISSTOP->setObjectName(QStringLiteral("chkISSTOP"));
    mmoREMARK = make<controls::MemoEdit>(panel, "mmoREMARK");
    mmoREMARK->setFixedHeight(60);

    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(16, 12, 16, 8);
    grid->addWidget(label(panel, QStringLiteral("编号："), QStringLiteral("lblCODE")), 0, 0);
    grid->addWidget(edtCODE, 0, 1);
    grid->addWidget(label(panel, QStringLiteral("名称："), QStringLiteral("lblNAME")), 0, 2);
    grid->addWidget(edtNAME, 0, 3);
    grid->addWidget(grpCost, 1, 0, 1, 4);
    grid->addWidget(label(panel, QStringLiteral("获得积分："), QStringLiteral("lblJF")), 2, 0);
    grid->addWidget(edtJF, 2, 1);
    grid->addWidget(chkISSTOP, 2, 3);
    // Aligned to the top so that the caption sits beside the memo's first line and not at its
    // middle.
    grid->addWidget(
        label(panel, QStringLiteral("备注："), QStringLiteral("lblREMARK")), 3, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(mmoREMARK, 3, 1, 1, 3);
    // The size is fixed, so another row of controls needs a larger height here.
    setFixedSize(520, 330);
}
