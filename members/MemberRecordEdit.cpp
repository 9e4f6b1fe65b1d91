/*
 * Edits one member row held in a DBPkg and saves it. Single fields go through RecordValue and
 * SetRecordValue, which tolerate a closed or empty set, and the lookup button stores its choice
 * the same way. A save takes two calls in order: CheckRecordSave posts and checks the row, then
 * StoreMemberRecord stamps it and hands it to SaveData. Refusals are left in LastErrMsg, and the
 * lookup dialogs take their arguments and give their results through the shared Params bag.
 */
#include "members/MemberRecordEdit.h"

#include "dictionary/BaseEditRules.h"
#include "dictionary/DDCheck.h"
#include "dictionary/DDPackage.h"
#include "dictionary/EditBuilder.h"
#include "dictionary/ListFilters.h"
#include "dictionary/MycxDBLookupEdit.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/FormOpen.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/ReadOnlyControls.h"

#include <QDateTime>

using platform::DataSetState;
using platform::MemDataSet;
using platform::Value;

namespace {

bool isOpen(DBPkg *pkg)
{
    return pkg && pkg->qry && pkg->qry->isActive();
}

bool isEditing(MemDataSet *ds)
{
    return ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert;
}

// Null and empty text both count as no date; a value of another kind counts as set.
bool emptyDate(const Value &v)
{
    return !v.hasValue() || (v.kind() == Value::Kind::Text && v.toString().isEmpty());
}

} // namespace

Value RecordValue(DBPkg *pData, const QString &name)
{
    if (!isOpen(pData) || pData->qry->findField(name) < 0 || pData->qry->isEmpty())
        return Value::null();
    return pData->qry->value(name);
}

bool SetRecordValue(DBPkg *pData, const QString &name, const Value &value)
{
    if (!isOpen(pData) || pData->qry->findField(name) < 0 || pData->qry->isEmpty())
        return false;
    MemDataSet *ds = pData->qry;
    // edit() is called only when the row is in neither editing state, so a row being inserted
    // stays an insert. The new value is left unposted.
    if (!isEditing(ds) && !ds->edit())
        return false;
    return ds->setValue(name, value);
}

void ChooseRecordLookup(TMycxDBLookupEdit *Sender, DBPkg *pData)
{
    if (!Sender || !Sender->isEnabled() || IsControlReadOnly(Sender))
        return;
    const QString module = Sender->GetHint();
    if (ModuleRow(module) < 0)
        return;
    MemDataSet *ds = nullptr;
    QString field;
    ControlBinding(Sender, &ds, &field);
    const QPoint origin = Sender->mapToGlobal(QPoint(0, 0));
    // Params is shared between dialogs, so AddSQL is emptied here lest a value left by an earlier
    // caller reach this lookup.
    Params->Insert(QStringLiteral("AddSQL"), QString());
    Params->Insert(QStringLiteral("SelModName"), module);
    Params->Insert(QStringLiteral("SelFormTop"), origin.y() + Sender->height());
    Params->Insert(QStringLiteral("SelFormLeft"), origin.x());
    Params->Insert(BagKey::SelID, RecordValue(pData, field).toString());
    const bool tree = ModuleValue(module, QStringLiteral("BASE")).trimmed().toUpper() == QLatin1String("TREE");
    ShowModalByName(tree ? QStringLiteral("TfrmBEFindTree") : QStringLiteral("TfrmBEFindList"));
    if (Params->GetInteger(BagKey::ModalResult) != 1)
        return;
    SetRecordValue(pData, field,
        Params->GetBool(QStringLiteral("bClear")) ? Value::null() : Value(Params->GetString(BagKey::SelID)));
}

bool CheckRecordSave(QWidget *Form, DBPkg *pData, bool isNew)
{
    MemDataSet *ds = pData ? pData->qry : nullptr;
    if (!ds || !ds->isActive()) {
        LastErrMsg = QStringLiteral("保存数据失败，原因是：数据集未打开！");
        return false;
    }
    // A command pressed without taking the focus would otherwise save without the text typed.
    for (const auto &[field, value] : TakePendingEdits(Form, ds))
        SetRecordValue(pData, field, value);
    if (isEditing(ds) && !ds->post()) {
        LastErrMsg = ds->errorString();
        return false;
    }
    // Required fields come first, and a missing one skips the uniqueness check. A refusal here
    // leaves the row posted in the data set, with SaveData not yet called.
    return CheckNotNull(pData, Form) && CheckNotRepeat(pData, isNew, Form);
}

// Expects an open set, which CheckRecordSave has established: pData and its qry are used here
// without a test.
bool StoreMemberRecord(DBPkg *pData, const QString &caption, bool announce)
{
    if (emptyDate(RecordValue(pData, QStringLiteral("CREATEDATE"))))
        SetRecordValue(pData, QStringLiteral("CREATEDATE"), Value(QDateTime::currentDateTime()));
    if (RecordValue(pData, QStringLiteral("CREATEUSER")).toString().isEmpty())
        SetRecordValue(pData, QStringLiteral("CREATEUSER"), AppInfo->GetString(BagKey::UserID));
    // The stamps put a row that was already posted back into edit mode, so it is posted again
    // before SaveData.
    if (isEditing(pData->qry))
        pData->qry->post();
    QString error;
    if (!pData->SaveData(QStringLiteral("T_L_CLIENT"), QStringLiteral("ID"), error)) {
        LastErrMsg = error;
        WriteLogFile(ErrorLogFile, error);
        ShowError(QStringLiteral("数据保存失败，请联系管理员"), QStringLiteral("错误"));
        return false;
    }
    if (announce)
        ShowInfo(QStringLiteral("恭喜，数据保存成功"), QStringLiteral("提示"));
    RefreshAllFKPkg();
    AddOpLog(OpLogBusiness, SaveLogText(caption, true, RecordValue(pData, QStringLiteral("NAME")).toString()));
    return true;
}
