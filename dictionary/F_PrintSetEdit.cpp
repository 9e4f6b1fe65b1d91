/*
 * Adds or edits one print template in T_F_PRINT through a small modal dialog. The constructor
 * builds the controls, fills the module list and, when PrintSetID is set, loads the stored row
 * into them. PrintSetID then decides the rest: the title, whether the module may be chosen, and
 * whether OK leads to an insert or an update. btnOKClick checks the input, has
 * PrintTemplateSaveBatch build the SQL text and runs it. The dialog closes with mrOk after a
 * successful save, so a failed one leaves the typed values on screen.
 */
#include "dictionary/F_PrintSetEdit.h"

#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/OrderedID.h"
#include "foundation/SqlText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The function only builds text and touches no database, so the caller has to run the result. With
// an empty id, newId must already hold a fresh ID; with an id, newId and modCaption are ignored,
// because an update leaves ID, CODE and MOD as they are. modValue still matters for an update, as
// it picks the module whose default flag is cleared.
QString PrintTemplateSaveBatch(const QString &id, const QString &newId, const QString &modCaption,
    const QString &modValue, const QString &name, bool isDefault)
{
    QString statement;
    if (!id.isEmpty()) {
        statement = QStringLiteral("update T_F_PRINT set Name=") + QuotedStr(name) + QLatin1Char(',')
            + (isDefault ? QStringLiteral("BDEFAULT=1") : QStringLiteral("BDEFAULT=0")) + QStringLiteral(" where ID=")
            + QuotedStr(id);
    } else {
        // The module's caption goes into CODE and its value into MOD; the clearing statement finds
        // a module's templates by MOD.
        statement = QStringLiteral("insert into T_F_PRINT(ID,CODE,NAME,BDEFAULT,MOD) values(") + QuotedStr(newId)
            + QLatin1Char(',') + QuotedStr(modCaption) + QLatin1Char(',') + QuotedStr(name) + QLatin1Char(',')
            + (isDefault ? QStringLiteral("1,") : QStringLiteral("0,")) + QuotedStr(modValue) + QLatin1Char(')');
    }
    QString batch = platform::TransactionBatchStart();
    // The clearing has to come before the statement itself. Take templates A (default) and B of
    // one module, with B being saved as default: first both get 0, then B gets 1. In the reverse
    // order B would lose the flag it had just been given. A template saved without the flag leaves
    // the others untouched.
    if (isDefault)
        batch += QStringLiteral("update T_F_PRINT set BDEFAULT=0 where MOD=") + QuotedStr(modValue)
            + QStringLiteral("; ");
    return batch + statement + QStringLiteral("; COMMIT TRAN;");
}

TfrmF_PrintSetEdit::TfrmF_PrintSetEdit(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("打印样式"));
    // An empty ID means a new template, and that is also the outcome when no Params were passed.
    PrintSetID = Params ? Params->GetString(QStringLiteral("PrintSetID")) : QString();

    Lb1 = new QLabel(QStringLiteral("模块："), this);
    Lb1->setObjectName(QStringLiteral("Lb1"));
    cbxMod = new QComboBox(this);
    cbxMod->setObjectName(QStringLiteral("cbxMod"));
    cbxMod->setMinimumWidth(220);
    lbl2 = new QLabel(QStringLiteral("名称："), this);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    chkBDEFAULT = new QCheckBox(QStringLiteral("默认"), this);
    chkBDEFAULT->setObjectName(QStringLiteral("chkBDEFAULT"));
    btnOK = new QPushButton(QStringLiteral("确定[&0]"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消[&C]"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_PrintSetEdit::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

    auto *grid = new QGridLayout;
    grid->addWidget(Lb1, 0, 0);
    grid->addWidget(cbxMod, 0, 1);
    grid->addWidget(lbl2, 1, 0);
    grid->addWidget(edtName, 1, 1);
    grid->addWidget(chkBDEFAULT, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(340, 160);
    SetDialogBorder(this);
    InitFormControls(this);

    // The module list must be filled before the stored row is read, because the findData call
    // below can select only a module that is already in the list.
    SetCbxValue();
    setWindowTitle(windowTitle() + (PrintSetID.isEmpty() ? QStringLiteral("-新增") : QStringLiteral("-编辑")));
    if (PrintSetID.isEmpty())
        return;
    // The module of a template is fixed once it exists: only its name and default flag change.
    cbxMod->setEnabled(false);
    QString err;
    // If the read fails or finds no row, the fields stay blank and the combo has no selection, so
    // btnOKClick refuses to save over the template.
    if (QryPkg->DBSQL(
            QStringLiteral("select ID,CODE,NAME,BDEFAULT,MOD from T_F_PRINT where ID=") + QuotedStr(PrintSetID), err)
        && QryPkg->IsNotNull()) {
        edtName->setText(QryPkg->GetStr(QStringLiteral("NAME")));
        // The row is matched by the MOD value kept as item data, not by the caption. For a value
        // that is not in the list findData gives -1, which leaves the combo without a selection.
        cbxMod->setCurrentIndex(cbxMod->findData(QryPkg->GetStr(QStringLiteral("MOD"))));
        chkBDEFAULT->setChecked(QryPkg->GetInt(QStringLiteral("BDEFAULT")) == 1);
    }
}

void TfrmF_PrintSetEdit::SetCbxValue()
{
    cbxMod->clear();
    QString err;
    // Declared before the query so that it exists for as long as the query runs.
    const QueryTimeoutNotice notice;
    if (!QryPkg->DBSQL(QStringLiteral("select * from T_F_PRINTMOD"), err))
        return;
    platform::MemDataSet *ds = QryPkg->GetDS();
    const int name = ds->findField(QStringLiteral("NAME"));
    const int mod = ds->findField(QStringLiteral("MOD"));
    // NAME is what the user sees, while MOD travels along as item data; btnOKClick reads both
    // back, the one for CODE and the other for MOD.
    for (int row = 0; row < ds->recordCount(); ++row)
        cbxMod->addItem(ds->valueAt(row, name).toString(), ds->valueAt(row, mod).toString());
    // A QComboBox selects its first item by itself when items are added to an empty one. Resetting
    // to -1 makes the user choose a module, and the check in btnOKClick relies on it.
    cbxMod->setCurrentIndex(-1);
}

void TfrmF_PrintSetEdit::btnOKClick()
{
    // Trimming is used for the blank check alone: a name of three spaces is refused, but " A " is
    // stored with its spaces.
    const QString name = edtName->text();
    if (name.trimmed().isEmpty()) {
        ShowWarn(QStringLiteral("请选择打印模版名称！"), QStringLiteral("提示"));
        edtName->setFocus();
        return;
    }
    if (cbxMod->currentIndex() < 0) {
        ShowWarn(QStringLiteral("请选择打印模块！"), QStringLiteral("提示"));
        cbxMod->setFocus();
        return;
    }
    const bool isDefault = chkBDEFAULT->isChecked();
    const QString modValue = cbxMod->currentData().toString();
    // Stays empty for an edit, where the batch does not use it.
    QString newId;
    if (PrintSetID.isEmpty())
        NewOrderedID(newId);
    const QString batch = PrintTemplateSaveBatch(PrintSetID, newId, cbxMod->currentText(), modValue, name, isDefault);
    // On failure the method returns without a modal result, so the dialog stays open and the user
    // can try again with the same input.
    if (!QryPkg->doTranSQL(batch, LastErrMsg)) {
        ShowError(QStringLiteral("数据保存失败，请联系管理员！"), QStringLiteral("错误"));
        return;
    }
    // Logged once the change is stored: a failed save has changed nothing worth logging.
    AddOpLog(OpLogBusiness,
        (PrintSetID.isEmpty() ? QStringLiteral("新增打印样式[") : QStringLiteral("编辑打印样式[")) + name
            + QLatin1Char(']'));
    ShowInfo(QStringLiteral("保存成功！"), QStringLiteral("提示"));
    setModalResult(mrOk);
}
