/*
 * Edits the numbering rule of one business type at a time: prefix, daily or monthly serial,
 * separator, serial length and suffix. Choosing a type loads its row from T_F_BILLCODE into the
 * controls, and each change to a control rebuilds the preview from what is on screen, not from the
 * database. OK reads the row again, copies the controls into it and saves it. Loading and saving
 * use the same query and the same private DBPkg.
 */
#include "shell/F_SetBillCode.h"

#include "dictionary/BillCode.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/ComboUtils.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SqlText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using platform::Value;

namespace {

const QString Table = QStringLiteral("T_F_BILLCODE");

// Shared by ShowModule and btnOKClick, so the row that is saved is selected just as the one that
// was shown. The module is a value and goes in quoted.
QString ruleSelect(const QString &module)
{
    return QStringLiteral("select * from T_F_BILLCODE where [MOD]=") + QuotedStr(module);
}

} // namespace

TfrmF_SetBillCode::TfrmF_SetBillCode(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("单据/商品编号设置"));
    // The form has its own package on the shared connection, so queries made elsewhere through
    // another package do not replace the row being edited here.
    pData = new DBPkg(this);
    pData->SetConn(SQLConn);

    cbx1 = new QComboBox(this);
    cbx1->setObjectName(QStringLiteral("cbx1"));
    edtHead = new QLineEdit(this);
    edtHead->setObjectName(QStringLiteral("edtHead"));
    rdb1 = new QRadioButton(QStringLiteral("日流水"), this);
    rdb1->setObjectName(QStringLiteral("rdb1"));
    rdb2 = new QRadioButton(QStringLiteral("月流水"), this);
    rdb2->setObjectName(QStringLiteral("rdb2"));
    auto *dateKind = new QButtonGroup(this);
    dateKind->addButton(rdb1);
    dateKind->addButton(rdb2);
    chk1 = new QCheckBox(QStringLiteral("后方加分隔符“-”"), this);
    chk1->setObjectName(QStringLiteral("chk1"));
    edt2 = new QSpinBox(this);
    edt2->setObjectName(QStringLiteral("edt2"));
    // The range also limits values set from code: a stored length of 12 would be shown as 8, and
    // saved as 8 on OK.
    edt2->setRange(0, 8);
    edtButtom = new QLineEdit(this);
    edtButtom->setObjectName(QStringLiteral("edtButtom"));

    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(rdb1);
    dateRow->addWidget(rdb2);
    dateRow->addWidget(chk1);
    dateRow->addStretch(1);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("业务类型："), cbx1);
    form->addRow(QStringLiteral("编号前缀："), edtHead);
    form->addRow(QStringLiteral("日期格式："), dateRow);
    form->addRow(QStringLiteral("流水号位数："), edt2);
    form->addRow(QStringLiteral("编号后缀："), edtButtom);

    auto *grpPreview = new QGroupBox(QStringLiteral("编号预览"), this);
    grpPreview->setObjectName(QStringLiteral("grpPreview"));
    lblBillCode = new QLabel(grpPreview);
    lblBillCode->setObjectName(QStringLiteral("lblBillCode"));
    QFont bold = lblBillCode->font();
    bold.setBold(true);
    lblBillCode->setFont(bold);
    lblBillCode->setStyleSheet(QStringLiteral("color: red;"));
    auto *previewLayout = new QVBoxLayout(grpPreview);
    previewLayout->addWidget(lblBillCode);

    btnOK = new QPushButton(QStringLiteral("确定(&0)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("退出(&E)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(grpPreview);
    layout->addLayout(buttons);
    resize(420, 300);

    connect(btnOK, &QPushButton::clicked, this, &TfrmF_SetBillCode::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    connect(edtHead, &QLineEdit::textChanged, this, &TfrmF_SetBillCode::UpdatePreview);
    connect(edtButtom, &QLineEdit::textChanged, this, &TfrmF_SetBillCode::UpdatePreview);
    // Connecting one of the two radio buttons is enough: they exclude each other, so a switch
    // either way toggles rdb1.
    connect(rdb1, &QRadioButton::toggled, this, &TfrmF_SetBillCode::UpdatePreview);
    connect(chk1, &QCheckBox::toggled, this, &TfrmF_SetBillCode::UpdatePreview);
    connect(edt2, &QSpinBox::valueChanged, this, &TfrmF_SetBillCode::UpdatePreview);

    SetDialogBorder(this);
    InitFormControls(this);

    // The table name comes from AppInfo and is joined into the statement as an identifier, where
    // QuotedStr cannot help, so CheckSqlName has to accept it first. If it does not, the list
    // stays empty, no rule is loaded and OK does nothing.
    const QString ddMod = AppInfo->GetString(BagKey::DD_MOD);
    if (CheckSqlName(ddMod))
        FillComboBySQL(QStringLiteral("select [MOD],LBL from ") + ddMod
                + QStringLiteral(" where (BASE='BILL' or MOD='T_L_GOODS') ORDER BY SEQ"),
            QStringLiteral("MOD"), QStringLiteral("LBL"), false, cbx1);
    // Connected after the list is filled, so that filling it does not start a query; the first
    // module is then loaded by the direct call below.
    connect(cbx1, &QComboBox::currentIndexChanged, this, &TfrmF_SetBillCode::ShowModule);
    // Gives the controls their defaults even when there is no module to show.
    resetControls();
    if (cbx1->count() > 0)
        ShowModule();
}

// GetComboCode hands back the MOD code behind the selected entry, not the LBL text the user sees.
QString TfrmF_SetBillCode::currentModule() const
{
    QString module;
    GetComboCode(cbx1, module);
    return module;
}

// The defaults are a daily serial of four digits without separator, prefix or suffix. They also
// replace the previous module's values when a read fails, so those are not mistaken for the new
// module's.
void TfrmF_SetBillCode::resetControls()
{
    edtHead->clear();
    edtButtom->clear();
    rdb1->setChecked(true);
    edt2->setValue(4);
    chk1->setChecked(false);
    // Called directly because Qt's change signals are silent when a control already holds the
    // value being set.
    UpdatePreview();
}

void TfrmF_SetBillCode::ShowModule()
{
    if (!pData->DBSQL(ruleSelect(currentModule()), LastErrMsg)) {
        resetControls();
        return;
    }
    // A module without a row shows the values of the empty read: the user starts from blank.
    platform::MemDataSet *ds = pData->qry;
    edtHead->setText(ds->value(QStringLiteral("HEAD")).toString());
    // DAYSEQ 0 means a daily serial and any other value a monthly one; btnOKClick writes 0 or 1 to
    // match.
    if (ds->value(QStringLiteral("DAYSEQ")).toInt() == 0)
        rdb1->setChecked(true);
    else
        rdb2->setChecked(true);
    chk1->setChecked(ds->value(QStringLiteral("SPACEBAR")).toInt() == 1);
    edt2->setValue(int(ds->value(QStringLiteral("SEQNUM")).toInt()));
    edtButtom->setText(ds->value(QStringLiteral("BUTTOM")).toString());
    UpdatePreview();
}

// Builds a rule from the controls and shows the code it gives for today with serial number 1. A
// daily serial with separator and four digits goes in as daySeq 0, spaceBar 1, seqNum 4. It also
// runs in the middle of ShowModule, as each control is set, so it must not write to the controls
// itself.
void TfrmF_SetBillCode::UpdatePreview()
{
    BillCodeRule rule;
    rule.head = edtHead->text();
    rule.daySeq = rdb1->isChecked() ? 0 : 1;
    rule.spaceBar = chk1->isChecked() ? 1 : 0;
    rule.seqNum = edt2->value();
    rule.buttom = edtButtom->text();
    lblBillCode->setText(rule.code(QDate::currentDate(), 1));
}

void TfrmF_SetBillCode::btnOKClick()
{
    // With no module in the list there is no key to save under, so OK does nothing.
    if (cbx1->count() == 0)
        return;
    // Trimming serves only this test; the prefix is stored as typed, including any spaces around
    // it.
    if (edtHead->text().trimmed().isEmpty()) {
        ShowWarn(QStringLiteral("单号前缀不允许为空！"), TipCaption);
        edtHead->setFocus();
        return;
    }
    const QString module = currentModule();
    // The row is read again right before editing, so the values go into what is stored now and not
    // into what was loaded when the module was chosen.
    if (!pData->DBSQL(ruleSelect(module), LastErrMsg)) {
        ShowError(QStringLiteral("打开表:T_F_BILLCODE失败，原因是：") + LastErrMsg, TipCaption);
        return;
    }
    platform::MemDataSet *ds = pData->qry;
    // The chain stops at the first step that fails, so post() is reached only when every field was
    // accepted. MOD is set along with the rest because SaveData below is given it as the key.
    const bool written = ds->edit() && ds->setValue(QStringLiteral("HEAD"), Value(edtHead->text()))
        && ds->setValue(QStringLiteral("BUTTOM"), Value(edtButtom->text()))
        && ds->setValue(QStringLiteral("MOD"), Value(module))
        && ds->setValue(QStringLiteral("DAYSEQ"), Value(rdb1->isChecked() ? 0 : 1))
        && ds->setValue(QStringLiteral("SPACEBAR"), Value(chk1->isChecked() ? 1 : 0))
        && ds->setValue(QStringLiteral("SEQNUM"), Value(edt2->value())) && ds->post();
    if (!written) {
        // Drops the half-filled edit, so the dataset is not left in edit state for the next try.
        ds->cancel();
        ShowError(QStringLiteral("保存失败，请联系管理员！"), TipCaption);
        return;
    }
    // post() only completes the edit in memory; this call takes the row to the table. The dialog
    // closes only after it succeeds, and a failure leaves the input on screen.
    if (!pData->SaveData(Table, QStringLiteral("MOD"), LastErrMsg)) {
        ShowError(QStringLiteral("保存失败，请联系管理员！"), TipCaption);
        return;
    }
    ShowInfo(QStringLiteral("保存成功！"), TipCaption);
    setModalResult(mrOk);
}
