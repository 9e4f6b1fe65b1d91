/*
 * Edits one row of any module in a window whose editors, labels, defaults and checks come from the
 * data dictionary. The constructor makes just the frame; the first show builds the editors, opens
 * the row named by SelID or a new one, and then starts watching it for changes. The save commands
 * first commit pending typing and run the checks, then stamp and store the row; OK closes the
 * form, the two save-and-new commands load a fresh row into the same window. bEdit tells an
 * existing row from a new one throughout, and failures leave their text in LastErrMsg for the
 * command that shows it.
 */
#include "dictionary/BaseEdit.h"

#include "controls/ComboBox.h"
#include "controls/ControlLookup.h"
#include "controls/ImageBox.h"
#include "controls/LineEdit.h"
#include "dictionary/BaseEditRules.h"
#include "dictionary/DDCheck.h"
#include "dictionary/DDPackage.h"
#include "dictionary/EditBuilder.h"
#include "dictionary/F_ImgView.h"
#include "dictionary/MycxDBLookupEdit.h"
#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/BagKeys.h"
#include "foundation/DBProbe.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/IDCardReader.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/OrderedID.h"
#include "foundation/PinYin.h"
#include "foundation/ReadCard.h"
#include "foundation/ReadOnlyControls.h"
#include "foundation/Rights.h"
#include "foundation/SqlText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using platform::DataSetState;
using platform::MemDataSet;
using platform::Value;

namespace {

const QString EditClientModule = QStringLiteral("T_L_CLIENT");
const QString SaveFailMsg = QStringLiteral("数据保存失败，请联系管理员");
const QString GoneRowMsg = QStringLiteral("要编辑的数据已不存在，可能已被其他用户删除！");
// SetSaveEnabled() looks for these two words in the caption and swaps them, so the captions made
// at creation have to use the same constants.
const QString EditMark = QStringLiteral("编辑");
const QString NewMark = QStringLiteral("新增");

// Reads a cell by row number instead of through the current record. The package must be open and
// the row valid; callers check both first.
QString editRowText(MemDataSet *ds, int row, const char *field)
{
    return ds->valueAt(row, ds->findField(QLatin1String(field))).toString();
}

bool editPkgOpen(DBPkg *pkg)
{
    return pkg && pkg->qry && pkg->qry->isActive();
}

// A freshly appended row counts as being edited too, so both states have to be posted before the
// checks.
bool isEditing(MemDataSet *ds)
{
    return ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert;
}

// The row of the module table for a module, -1 when there is none.
int moduleTableRow(const QString &module)
{
    // A blank name is refused at once, since it would otherwise match a module row whose MOD is
    // blank.
    if (!editPkgOpen(ModPkg) || module.trimmed().isEmpty())
        return -1;
    MemDataSet *ds = ModPkg->qry;
    for (int row = 0; row < ds->recordCount(); ++row) {
        // Names match without regard to case or surrounding blanks, and the first match wins.
        if (editRowText(ds, row, "MOD").trimmed().compare(module.trimmed(), Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

// The dictionary row of a column in the module's column dictionary, -1 when none.
int dictionaryRow(DBPkg *dd, const QString &col)
{
    if (!editPkgOpen(dd))
        return -1;
    for (int row = 0; row < dd->qry->recordCount(); ++row) {
        if (editRowText(dd->qry, row, "COL").trimmed().compare(col.trimmed(), Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

// Tells whether a field still waits for a value. NULL and "" are empty; a number 0 or a text of
// blanks is not.
bool emptyValue(const Value &v)
{
    if (!v.hasValue())
        return true;
    if (v.kind() == Value::Kind::Text)
        return v.toString().isEmpty();
    // 30 December 1899, midnight, is day zero of the Delphi and OLE date type. A date holding it
    // carries no real value and is treated like NULL.
    if (v.kind() == Value::Kind::DateTime || v.kind() == Value::Kind::Date)
        return v.toDateTimeMs() == Value(QDateTime(QDate(1899, 12, 30), QTime(0, 0))).toDateTimeMs();
    return false;
}

} // namespace

TfrmBaseEdit::TfrmBaseEdit(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    buildFrame();
}

TfrmBaseEdit::~TfrmBaseEdit()
{
    // As a child, the package would be deleted by the QObject destructor anyway, but only after
    // this class's own members are gone. Deleting it here lets signals it may still send find
    // m_seen and the rest alive; QObject takes it off the child list, so it is not deleted twice.
    delete pData;
}

void TfrmBaseEdit::buildFrame()
{
    SetDialogBorder(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlClient = new QWidget(this);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    layout->addWidget(pnlClient, 1);

    pnlButtom = new QWidget(this);
    pnlButtom->setObjectName(QStringLiteral("pnlButtom"));
    pnlButtom->setFixedHeight(41);
    auto *buttons = new QHBoxLayout(pnlButtom);
    buttons->setContentsMargins(8, 6, 8, 6);
    btnIC = new QPushButton(QStringLiteral("IC读卡"), pnlButtom);
    btnIC->setObjectName(QStringLiteral("btnIC"));
    // Hidden until FormCreateEdit() knows the module and the card options.
    btnIC->setVisible(false);
    buttons->addWidget(btnIC);
    buttons->addStretch(1);

    btnOK = new QToolButton(pnlButtom);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setText(QStringLiteral("确定[&0]"));
    btnOK->setShortcut(QKeySequence(QStringLiteral("Alt+0")));
    // The button face saves and closes, while only the arrow part opens the menu with the two
    // save-and-new commands.
    btnOK->setPopupMode(QToolButton::MenuButtonPopup);
    btnOK->setMinimumSize(96, 27);
    btnOKMenu = new QMenu(btnOK);
    mnuSaveNew = btnOKMenu->addAction(QStringLiteral("保存后新增[&N]"));
    mnuSaveNew->setObjectName(QStringLiteral("mnuSaveNew"));
    mnuCopySaveNew = btnOKMenu->addAction(QStringLiteral("保存后复制新增[&C]"));
    mnuCopySaveNew->setObjectName(QStringLiteral("mnuCopySaveNew"));
    btnOK->setMenu(btnOKMenu);
    buttons->addWidget(btnOK);

    btnCancel = new QPushButton(QStringLiteral("取消[&C]"), pnlButtom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setMinimumSize(80, 27);
    buttons->addWidget(btnCancel);
    layout->addWidget(pnlButtom);

    // Holds the saved row for the copy command, because the edited data set is reloaded before the
    // copy is written back.
    cdsCopy = new MemDataSet(this);
    cdsCopy->setObjectName(QStringLiteral("cdsCopy"));

    connect(btnOK, &QToolButton::clicked, this, &TfrmBaseEdit::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmBaseEdit::btnCancelClick);
    connect(btnIC, &QPushButton::clicked, this, &TfrmBaseEdit::btnICClick);
    connect(mnuSaveNew, &QAction::triggered, this, &TfrmBaseEdit::mnuSaveNewClick);
    connect(mnuCopySaveNew, &QAction::triggered, this, &TfrmBaseEdit::mnuCopySaveNewClick);
}

void TfrmBaseEdit::FormCreateEdit()
{
    // Show events can come again for the same window; a second pass would build all editors twice
    // and reload the row over the user's changes.
    if (m_created)
        return;
    m_created = true;
    ModName = Params ? Params->GetString(BagKey::ModName) : QString();
    // A blank SelID means a new row. The flag is fixed before the captions, the select and the
    // defaults, which all depend on it.
    bEdit = Params && !Params->GetString(BagKey::SelID).trimmed().isEmpty();

    pData = new DBPkg(this);
    pData->SetConn(SQLConn);
    pData->SetDD(GetDDColPkg(ModName));
    pDD = GetBaseEditPkg(ModName);

    // The editors have to exist before the steps below, which find them by name or type to place
    // them and to attach lookups, lists and masks.
    MakeControl();
    SetPosition();
    SetAllFKEdit();
    SetArea();
    SetPassword();
    MakeLabel();
    InitFormControls(this);
    MarkNotNullControls(this, pData->pDD);

    const int modRow = moduleTableRow(ModName);
    if (!HasOwnCaption())
        SetDefaultCaption(QStringLiteral("资料--") + (bEdit ? EditMark : NewMark));
    // A module listed in the module table gets its label as caption, such as label + "--" + the
    // edit or new mark; an unlisted one keeps the caption set before.
    if (modRow >= 0)
        setWindowTitle(editRowText(ModPkg->qry, modRow, "LBL") + QStringLiteral("--") + (bEdit ? EditMark : NewMark));

    const bool opened = bEdit ? openRow() : openNewRow();
    // The window still opens, so the user can read it and cancel, but nothing can be typed into a
    // row that is not there.
    if (!opened)
        pnlClient->setEnabled(false);

    SetSensitive();
    // Connected after the row was opened, so loading it and filling in its first defaults raise no
    // change events.
    watchDataChanges();

    const bool useIC = (AccOpt && AccOpt->GetInteger(QStringLiteral("UseIC")) == 1)
        || (AppInfo && AppInfo->GetInteger(QStringLiteral("OnlyIC")) == 1);
    const bool client = ModName.compare(EditClientModule, Qt::CaseInsensitive) == 0;
    btnIC->setVisible(
        client && AppInfo && AppInfo->GetString(QStringLiteral("AppType")) == QLatin1String("QZ_TESMAR") && useIC);
    if (auto *code = controls::findControl<QWidget>(this, QStringLiteral("edtCODE")); code && client && useIC)
        SetControlReadOnly(code, true);

    SetImg();
    // An existing row of a module whose rows may not be changed opens without its save commands.
    SetSaveEnabled();
}

void TfrmBaseEdit::showEvent(QShowEvent *event)
{
    // Runs before the base class handles the event, so the fixed size and the editors are in place
    // when the window appears.
    FormCreateEdit();
    TfrmBaseFormStyle::showEvent(event);
}

bool TfrmBaseEdit::openRow()
{
    // The module name enters the SQL as it is and must be a plain name; the ID is quoted as a
    // literal below.
    if (!CheckSqlName(ModName))
        return false;
    const QString id = Params->GetString(BagKey::SelID).trimmed();
    if (!pData->DBSQL(
            QStringLiteral("select * from ") + ModName + QStringLiteral(" where ID=") + QuotedStr(id), LastErrMsg))
        return false;
    if (!pData->qry->isEmpty())
        return true;
    // The row was deleted since the list showed it. An edit of the empty set would be
    // saved as a new row without an ID: the set is closed, so a save fails its checks.
    pData->qry->close();
    ShowWarn(GoneRowMsg, QStringLiteral("提示"));
    return false;
}

bool TfrmBaseEdit::openNewRow()
{
    // The condition 1=2 matches no row: the answer is an empty, open data set that has all the
    // table's fields, ready for an append.
    if (!CheckSqlName(ModName)
        || !pData->DBSQL(QStringLiteral("select * from ") + ModName + QStringLiteral(" where 1=2"), LastErrMsg))
        return false;
    MemDataSet *ds = pData->qry;
    if (!ds->append())
        return false;
    // ID and defaults are set while the row is still in insert state, ahead of the post below.
    cdsAfterInsert(ds);
    // The new row is kept posted while the user edits it: the editors follow a posted
    // row, and the save writes it as an insert all the same.
    return ds->post();
}

// ---- the nine operations --------------------------------------------------------

void TfrmBaseEdit::MakeControl()
{
    BuildEditControls(this, pnlClient, pData, ModName, pDD);
}

bool TfrmBaseEdit::CheckSaveSelf()
{
    // The card check concerns clients only; other modules pass. The helper answers true for a
    // refusal, hence the negation.
    if (ModName.compare(EditClientModule, Qt::CaseInsensitive) != 0)
        return true;
    return !LostCardRefuses(
        fieldValue(QStringLiteral("CODE")).toString(), fieldValue(QStringLiteral("CARDBACKNO")).toString());
}

// P1 in a column's dictionary row names a second column that must hold a different value. For
// example, COL = A with P1 = B refuses a row where both hold "x". The first clash ends the search
// and becomes the message.
bool TfrmBaseEdit::CheckSame()
{
    DBPkg *dd = pData->pDD;
    if (!editPkgOpen(dd))
        return true;
    for (int row = 0; row < dd->qry->recordCount(); ++row) {
        const QString p1 = editRowText(dd->qry, row, "P1").trimmed();
        if (p1.isEmpty())
            continue;
        const QString col = editRowText(dd->qry, row, "COL").trimmed();
        // A rule whose P1 column is not in the dictionary is skipped: there is no label for the
        // message, and the test below needs one.
        const int other = dictionaryRow(dd, p1);
        if (fieldValue(col).toString() == fieldValue(p1).toString() && other >= 0) {
            LastErrMsg = editRowText(dd->qry, row, "LBL") + QStringLiteral("和") + editRowText(dd->qry, other, "LBL")
                + QStringLiteral("不允许相同！");
            return false;
        }
    }
    return true;
}

// Called at the end of SetValue(), after the stamps, so a value set here would replace a stamp and
// still be saved with the row.
void TfrmBaseEdit::SetValueSelf() { }

void TfrmBaseEdit::SetPosition()
{
    // Fills MaxX and MaxY with the extent of the placed editors, from which the window size
    // follows. With 400 and 300 the width is at least 440 and the height 41 + 300 + 30 = 371.
    LayoutEditControls(pDD, this, MaxX, MaxY);
    if (MaxX <= 0 && MaxY <= 0) {
        // A module whose dictionary places no editor: say so in a window that still holds
        // its buttons, instead of a sliver nobody can use.
        auto *warning
            = new QLabel(QStringLiteral("此模块没有设置编辑界面，请先在数据字典中设置字段的编辑位置！"), pnlClient);
        warning->setObjectName(QStringLiteral("lblNoLayout"));
        warning->setStyleSheet(QStringLiteral("color: #c00000;"));
        warning->adjustSize();
        warning->move(20, 20);
        warning->show();
        // Fed into the same size formula as real editors: with the label at (20, 20), the window
        // keeps 20 pixels free to its right and 20 between it and the button panel.
        MaxX = warning->width();
        MaxY = warning->height() + 10;
    }
    // The client area: the window frame and caption are outside it here.
    setFixedSize(qMax(MaxX + 40, pnlButtom->sizeHint().width()), pnlButtom->height() + MaxY + 30);
}

void TfrmBaseEdit::MakeLabel()
{
    AddEditLabels(pDD, this, pnlClient);
}

void TfrmBaseEdit::cdsAfterInsert(MemDataSet *DataSet)
{
    // An existing row keeps its ID and values; only a row being added gets them here.
    if (bEdit || !DataSet)
        return;
    QString id;
    NewOrderedID(id);
    // The ID goes in before the defaults, so MakeDefVal() already sees that field as filled.
    DataSet->setValue(QStringLiteral("ID"), id);
    MakeDefVal();
}

void TfrmBaseEdit::dsDataChange(QObject *, const QString &Field)
{
    // Only a level chosen for a new client moves the end date; editing an existing client leaves
    // ENDDATE alone. The test also stops recursion, because setting ENDDATE can raise this event
    // again, but under another field name.
    if (ModName.compare(EditClientModule, Qt::CaseInsensitive) != 0 || bEdit
        || Field.compare(QLatin1String("T_L_CLIENTLEVEL_ID"), Qt::CaseInsensitive) != 0)
        return;
    const QString level = fieldValue(Field).toString();
    if (level.isEmpty()) {
        setField(QStringLiteral("ENDDATE"), Value::null());
        return;
    }
    QString error;
    // QryPkg is shared by other code, so the level's values are read right away, before another
    // select can replace them. A failed select or an unknown level leaves the end date as it is.
    if (!QryPkg->DBSQL(QStringLiteral("select * from T_L_CLIENTLEVEL where ID=") + QuotedStr(level), error)
        || QryPkg->qry->isEmpty())
        return;
    MemDataSet *lv = QryPkg->qry;
    const auto end = LevelEndDate(lv->value(QStringLiteral("ENDTYPE")).toString(), lv->value(QStringLiteral("ENDQTY")),
        QDate::currentDate(), lv->value(QStringLiteral("ENDDATE")));
    // No value means that the level sets no end date, which differs from a null value written into
    // the field.
    if (end)
        setField(QStringLiteral("ENDDATE"), *end);
}

void TfrmBaseEdit::SetPageChangeNotify() { }

// ---- checks, defaults, stamping -------------------------------------------------

bool TfrmBaseEdit::CheckSave()
{
    MemDataSet *ds = pData ? pData->qry : nullptr;
    if (!ds || !ds->isActive()) {
        LastErrMsg = QStringLiteral("保存数据失败，原因是：数据集未打开！");
        return false;
    }
    // Typed text first has to reach the row and the row has to be posted; otherwise the checks
    // below would test the values from before the last edit.
    commitEditors();
    if (isEditing(ds) && !ds->post()) {
        LastErrMsg = ds->errorString();
        return false;
    }
    // The chain stops at the first failure, so later checks do not run and cannot replace its
    // message. The flag !bEdit tells the repeat check that the row is new.
    return CheckNotNull(pData, this) && CheckNotRepeat(pData, !bEdit, this) && CheckSaveSelf() && CheckSame();
}

void TfrmBaseEdit::SetValue()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString user = AppInfo ? AppInfo->GetString(BagKey::UserID) : QString();
    if (!bEdit) {
        setField(QStringLiteral("CREATEDATE"), Value(now));
        setField(QStringLiteral("CREATEUSER"), user);
        // Gives the caller the ID of the row just made, since SelID was blank when the form
        // opened.
        if (Params)
            Params->Insert(BagKey::SelID, fieldValue(QStringLiteral("ID")).toString());
    } else {
        // On an existing row the creation stamps are only filled in when missing, so editing never
        // changes who made the row or when.
        if (emptyValue(fieldValue(QStringLiteral("CREATEDATE"))))
            setField(QStringLiteral("CREATEDATE"), Value(now));
        if (fieldValue(QStringLiteral("CREATEUSER")).toString().isEmpty())
            setField(QStringLiteral("CREATEUSER"), user);
    }
    SetValueSelf();
}

void TfrmBaseEdit::MakeDefVal()
{
    DBPkg *dd = pData->pDD;
    if (!editPkgOpen(dd))
        return;
    const DefaultBags bags {Params, AppInfo, AccOpt};
    // Read once for the whole row, so that several date defaults agree to the millisecond.
    const QDateTime now = QDateTime::currentDateTime();
    for (int row = 0; row < dd->qry->recordCount(); ++row) {
        const QString col = editRowText(dd->qry, row, "COL").trimmed();
        // The dictionary may list columns the select does not return; those are passed over.
        if (pData->qry->findField(col) < 0)
            continue;
        // The rule is told whether the field is still empty, and an answer without a value leaves
        // the field unchanged.
        const auto value = DefaultValue(editRowText(dd->qry, row, "TYPE"), editRowText(dd->qry, row, "DEFVAL"),
            emptyValue(fieldValue(col)), bags, now);
        if (value)
            setField(col, *value);
    }
}

void TfrmBaseEdit::SetSaveEnabled()
{
    Value notEdit;
    // The lock concerns existing rows only: a module with ISNOTEDIT = 1 still lets new rows be
    // saved. This is why the method runs again whenever bEdit has changed.
    const bool locked = bEdit && moduleRowValue("ISNOTEDIT", &notEdit) && notEdit.toInt() == 1;
    btnOK->setVisible(!locked);
    mnuSaveNew->setVisible(!locked);
    mnuCopySaveNew->setVisible(!locked);
    // After save-and-new the same window holds a new row, so the edit mark in the caption becomes
    // the new mark.
    QString caption = windowTitle();
    if (bEdit)
        caption.replace(NewMark, EditMark);
    else
        caption.replace(EditMark, NewMark);
    setWindowTitle(caption);
}

// ---- hooks made at creation -----------------------------------------------------

void TfrmBaseEdit::SetAllFKEdit()
{
    // Reaches only the lookups that exist at this moment; one created later would have a button
    // without an action.
    for (auto *lookup : findChildren<TMycxDBLookupEdit *>())
        lookup->setOnButtonClick([this](TMycxDBLookupEdit *sender) { cbxButtonClick(sender); });
}

void TfrmBaseEdit::SetAllHint()
{
    for (auto *lookup : findChildren<TMycxDBLookupEdit *>()) {
        // A hint already present is the module name that cbxButtonClick() opens, so it is not
        // overwritten.
        if (!lookup->GetHint().isEmpty())
            continue;
        // Editors are named by a three-letter prefix and the column: "edtT_L_SHOP_ID" leads to the
        // dictionary row of T_L_SHOP_ID, whose FKMOD names the module to look up.
        const int row = dictionaryRow(pData->pDD, lookup->objectName().mid(3));
        const QString fkMod = row < 0 ? QString() : editRowText(pData->pDD->qry, row, "FKMOD").trimmed();
        if (fkMod.isEmpty())
            continue;
        lookup->SetHint(fkMod);
        if (DBPkg *fk = OpenFKPkg(fkMod); editPkgOpen(fk))
            lookup->setLookup(fk->qry, QStringLiteral("ID"), QStringLiteral("NAME"));
    }
}

void TfrmBaseEdit::SetArea()
{
    auto *province = controls::findControl<controls::ComboBox>(this, QStringLiteral("edtPROVINCE"));
    auto *city = controls::findControl<controls::ComboBox>(this, QStringLiteral("edtCITY"));
    // The province list drives the city list, so nothing is set up unless the module has both
    // editors.
    if (!province || !city)
        return;
    FillEditComboBySQL(QStringLiteral("select * from T_L_PROVINCE"), QStringLiteral("proName"), province);
    // Connected after the province list was filled, so filling it does not start a city query.
    connect(province, &QComboBox::currentTextChanged, this, &TfrmBaseEdit::cbxProvincePropertiesChange);
}

void TfrmBaseEdit::cbxProvincePropertiesChange()
{
    auto *province = controls::findControl<controls::ComboBox>(this, QStringLiteral("edtPROVINCE"));
    auto *city = controls::findControl<controls::ComboBox>(this, QStringLiteral("edtCITY"));
    // With no province chosen the city list is left as it is instead of being queried for an empty
    // name.
    if (!province || !city || province->currentText().isEmpty())
        return;
    FillEditComboBySQL(QStringLiteral("select cityName from T_L_CITY where proID in (select proID from T_L_PROVINCE "
                                      "where proName=")
            + QuotedStr(province->currentText()) + QStringLiteral(")"),
        QStringLiteral("cityName"), city);
}

void TfrmBaseEdit::SetPassword()
{
    // Besides masking the text, an editor of this name makes saveRow() treat the row's statements
    // as secret.
    if (auto *password = controls::findControl<QLineEdit>(this, QStringLiteral("edtPASSWORD")))
        password->setEchoMode(QLineEdit::Password);
}

void TfrmBaseEdit::SetSensitive()
{
    auto *price = controls::findControl<QWidget>(this, QStringLiteral("edtCPRICE"));
    if (!price || HasRight(AppInfo ? AppInfo->GetString(BagKey::UserID) : QString(), QStringLiteral("SENSITIVE")))
        return;
    // The mask hides the price and the disabled state keeps it from being changed; the value
    // itself stays in the row and is saved with it.
    if (auto *edit = qobject_cast<QLineEdit *>(price))
        edit->setEchoMode(QLineEdit::Password);
    price->setEnabled(false);
}

void TfrmBaseEdit::SetImg()
{
    for (auto *image : findChildren<controls::ImageBox *>()) {
        image->installEventFilter(this);
        // Mouse events of a scroll area arrive at its viewport, not at the widget around it, so
        // both are watched.
        image->viewport()->installEventFilter(this);
    }
}

bool TfrmBaseEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // Climbs from the watched object to the image box, because the click may have landed on
        // its viewport. The event is consumed once the viewer has closed, so one double click does
        // not open it twice.
        for (QObject *o = watched; o && o != this; o = o->parent()) {
            if (auto *image = qobject_cast<controls::ImageBox *>(o)) {
                imgDblClick(image);
                return true;
            }
        }
    }
    return TfrmBaseFormStyle::eventFilter(watched, event);
}

// ---- commands -------------------------------------------------------------------

QStringList TfrmBaseEdit::SaveStatementsSelf()
{
    // An empty list lets saveRow() use the plain save; statements returned here would run in one
    // batch with the row's own.
    return {};
}

namespace {

// True when the row's save binds a picture or other binary value, which a batch text cannot carry.
bool savesBlobs(DBPkg *data, const QString &table)
{
    // The save statements are only generated and looked at here; nothing is sent to the server.
    QList<SaveStatement> statements;
    QString ignored;
    data->GetSaveStatements(table, QStringLiteral("ID"), &statements, ignored);
    return std::any_of(
        statements.cbegin(), statements.cend(), [](const SaveStatement &st) { return !st.blobs.isEmpty(); });
}

} // namespace

bool TfrmBaseEdit::saveRow()
{
    // Must come before the statements are made, or the stamps would be missing from them.
    SetValue();
    QString error;
    bool saved = false;
    const QStringList own = SaveStatementsSelf();
    // A typed password travels as a literal of the row's statements: they go as a secret
    // statement, so that neither the log nor the message keeps a piece of it, also when the
    // server quotes it back.
    const bool secret = controls::findControl<QLineEdit>(this, QStringLiteral("edtPASSWORD")) != nullptr;
    // The plain save is used when there is nothing to add to it and no password to hide, or when a
    // picture has to be bound. Otherwise the row is turned into text and sent as one batch.
    if (own.isEmpty() && (!secret || savesBlobs(pData, ModName))) {
        saved = pData->SaveData(ModName, QStringLiteral("ID"), error);
        // With a picture the row is saved as ever: the message is masked all the same.
        if (!saved && secret)
            error = MaskQuotedTexts(error);
    } else {
        QStringList row;
        saved = pData->GetSaveSQL(ModName, QStringLiteral("ID"), row, error);
        for (QString &statement : row)
            statement = statement.trimmed();
        // The row's own statements come first, so the additional ones can refer to a row that
        // already exists. TransactionBatch() wraps them together, so a failure in one should not
        // leave the others stored.
        const QStringList batch = row + own;
        // No statements at all means that nothing has changed; saved stays true, and no empty
        // batch is sent.
        if (saved && !batch.isEmpty()) {
            const QString sql = TransactionBatch(batch);
            saved = secret ? QryPkg->doSecretSQL(sql, error) : QryPkg->doSQL(sql, error);
        }
        if (saved)
            pData->qry->mergeChangeLog();
    }
    if (!saved) {
        LastErrMsg = error;
        WriteLogFile(ErrorLogFile, LastErrMsg);
    }
    return saved;
}

void TfrmBaseEdit::btnOKClick()
{
    if (!CheckSave()) {
        ShowError(LastErrMsg, QStringLiteral("提示"));
        return;
    }
    if (!saveRow()) {
        // A message containing 50000 is shown in its own words. Other failures show a general
        // text, and the details go to the log written by saveRow().
        ShowError(LastErrMsg.contains(QLatin1String("50000")) ? LastErrMsg : SaveFailMsg, QStringLiteral("错误"));
        return;
    }
    ShowInfo(QStringLiteral("恭喜，数据保存成功"), QStringLiteral("提示"));
    // The saved row may appear in lookup lists that are already loaded, so these are reloaded
    // before the form ends.
    RefreshAllFKPkg();
    const bool hasName = pData->qry->findField(QStringLiteral("NAME")) >= 0;
    AddOpLog(OpLogBusiness, SaveLogText(windowTitle(), hasName, fieldValue(QStringLiteral("NAME")).toString()));
    setModalResult(mrOk);
}

void TfrmBaseEdit::btnCancelClick()
{
    close();
}

void TfrmBaseEdit::afterSavedForNew()
{
    RefreshAllFKPkg();
    // Has to be cleared before openNewRow(): with bEdit still set, cdsAfterInsert() would return
    // early and the row would have neither ID nor defaults.
    bEdit = false;
    pnlClient->setEnabled(openNewRow());
}

void TfrmBaseEdit::mnuSaveNewClick()
{
    if (!CheckSave()) {
        ShowError(LastErrMsg, QStringLiteral("提示"));
        return;
    }
    if (!saveRow()) {
        ShowError(SaveFailMsg, QStringLiteral("错误"));
        return;
    }
    afterSavedForNew();
    // Follows the change of bEdit, which decides both the caption mark and whether the save
    // commands are shown.
    SetSaveEnabled();
    SetPageChangeNotify();
}

void TfrmBaseEdit::mnuCopySaveNewClick()
{
    MemDataSet *ds = pData->qry;
    // The copy has to include text still being typed, so the editors are committed and the row
    // posted before it is taken.
    commitEditors();
    if (ds->isActive() && isEditing(ds))
        ds->post();
    // The saved row, kept apart: the next select replaces the edited data set.
    cdsCopy->setFields(ds->fields());
    cdsCopy->open();
    // Without a current row the copy stays empty, and copyIntoNewRow() then leaves the new row
    // with its defaults.
    if (ds->isActive() && ds->recNo() >= 0) {
        std::vector<Value> row;
        for (int col = 0; col < ds->fieldCount(); ++col)
            row.push_back(ds->value(col));
        cdsCopy->appendLoaded(row);
    }
    if (!CheckSave()) {
        ShowError(LastErrMsg, QStringLiteral("提示"));
        return;
    }
    if (!saveRow()) {
        ShowError(SaveFailMsg, QStringLiteral("错误"));
        return;
    }
    afterSavedForNew();
    copyIntoNewRow();
    SetSaveEnabled();
    SetPageChangeNotify();
}

void TfrmBaseEdit::copyIntoNewRow()
{
    MemDataSet *ds = pData->qry;
    if (!ds->isActive() || ds->recNo() < 0 || cdsCopy->isEmpty() || !editPkgOpen(pDD))
        return;
    cdsCopy->first();
    for (int col = 0; col < ds->fieldCount(); ++col) {
        const QString name = ds->fields()[col].name;
        // Fields the new row already has are kept. Its ID is one of them, so the copy never takes
        // over the ID of the saved row; defaults win over copied values in the same way.
        if (ds->value(col).hasValue() || cdsCopy->findField(name) < 0)
            continue;
        int layoutRow = -1;
        for (int row = 0; row < pDD->qry->recordCount() && layoutRow < 0; ++row) {
            if (editRowText(pDD->qry, row, "COL").trimmed().compare(name, Qt::CaseInsensitive) == 0)
                layoutRow = row;
        }
        // Only columns of the edit layout are copied, and a layout row whose PROPERTY contains
        // NOTCOPY keeps its column out. Columns the user cannot see are therefore not carried over
        // unnoticed.
        if (layoutRow < 0
            || editRowText(pDD->qry, layoutRow, "PROPERTY").contains(QLatin1String("NOTCOPY"), Qt::CaseInsensitive))
            continue;
        setField(name, cdsCopy->value(name));
    }
    // setField() leaves the row in edit state, so it is posted again to match the way openNewRow()
    // hands it over.
    if (isEditing(ds))
        ds->post();
}

void TfrmBaseEdit::cbxButtonClick(TMycxDBLookupEdit *Sender)
{
    if (!Sender || !Sender->isEnabled() || IsControlReadOnly(Sender) || !Params)
        return;
    // The hint carries the module name to look up; an unknown or blank one ends here without
    // opening anything.
    const QString module = Sender->GetHint();
    const int row = moduleTableRow(module);
    if (row < 0)
        return;
    MemDataSet *ds = nullptr;
    QString field;
    ControlBinding(Sender, &ds, &field);
    const QPoint origin = Sender->mapToGlobal(QPoint(0, 0));
    // Cleared because Params is shared: a select left by an earlier lookup would be used in place
    // of this module's rows.
    Params->Insert(QStringLiteral("AddSQL"), QString());
    Params->Insert(QStringLiteral("SelModName"), module);
    // The pop-up's top is the editor's lower edge on the screen. An editor at y = 400 with a
    // height of 24 gives 424, so the list opens directly below it.
    Params->Insert(QStringLiteral("SelFormTop"), origin.y() + Sender->height());
    Params->Insert(QStringLiteral("SelFormLeft"), origin.x());
    Params->Insert(BagKey::SelID, fieldValue(field).toString());
    const bool tree = editRowText(ModPkg->qry, row, "BASE").trimmed().toUpper() == QLatin1String("TREE");
    ShowModalByName(tree ? QStringLiteral("TfrmBEFindTree") : QStringLiteral("TfrmBEFindList"));
    if (Params->GetInteger(BagKey::ModalResult) != 1)
        return;
    // Clearing writes NULL instead of empty text. SelID may be read only when bClear is false,
    // since the lookup leaves it untouched otherwise.
    setField(
        field, Params->GetBool(QStringLiteral("bClear")) ? Value::null() : Value(Params->GetString(BagKey::SelID)));
}

void TfrmBaseEdit::btnICClick()
{
    QString cardNo;
    ReadICCardNo(cardNo);
    // No card number leaves CODE unchanged, and the ID-card reader is still tried.
    if (!cardNo.isEmpty())
        setField(QStringLiteral("CODE"), cardNo);
    QStringList lines;
    ReadIDCard(lines);
    // Without an ID card the IC card number just written stays in CODE.
    if (lines.isEmpty())
        return;
    QHash<QString, QString> card;
    for (const QString &line : std::as_const(lines)) {
        const int eq = line.indexOf(QLatin1Char('='));
        // Splits at the first "=", so a value may contain more of them; a line without a key is
        // ignored. For example, "sex = F" is stored as SEX with the value F.
        if (eq > 0)
            card.insert(line.left(eq).trimmed().toUpper(), line.mid(eq + 1).trimmed());
    }
    // A key the card did not deliver gives empty text, so values of a card read earlier do not
    // remain in the row.
    for (const char *name : {"NAME", "ADDRESS", "SEX", "CARDNO"})
        setField(QLatin1String(name), card.value(QLatin1String(name)));
    const QDate birthday = QDate::fromString(card.value(QStringLiteral("BIRTHDAY")), QStringLiteral("yyyy-MM-dd"));
    // Text that is no date in the form yyyy-MM-dd, or is missing, becomes NULL instead of an
    // invalid date.
    setField(QStringLiteral("BIRTHDAY"), birthday.isValid() ? Value(birthday) : Value::null());
    // The ID-card number replaces an IC card number read just before.
    setField(QStringLiteral("CODE"), card.value(QStringLiteral("CARDNO")));
}

void TfrmBaseEdit::imgDblClick(QWidget *Sender)
{
    MemDataSet *ds = pData->qry;
    // Posted first because the viewer binds to this same data set and works on its current row.
    if (ds->isActive() && isEditing(ds))
        ds->post();
    QString field;
    MemDataSet *bound = nullptr;
    ControlBinding(Sender, &bound, &field);
    auto *viewer = new TfrmF_ImgView(this);
    // Leaves the deletion to this method. Were the form to free itself on closing, the delete
    // after exec() would hit a released object.
    viewer->setReleasedByCaller(true);
    viewer->imgPIC->setDataField(ds, field.isEmpty() ? QStringLiteral("PIC") : field);
    viewer->exec();
    delete viewer;
}

void TfrmBaseEdit::LblClick()
{
    // The name is taken from the editor and not from the row, so text that is still being typed
    // counts as well.
    auto *name = controls::findControl<QLineEdit>(this, QStringLiteral("edtName"));
    if (!name)
        return;
    QString initials;
    GetPYStr(name->text(), initials);
    setField(QStringLiteral("MEMORYCODE"), initials);
}

// ---- the edited row -------------------------------------------------------------

void TfrmBaseEdit::commitEditors()
{
    // A command button pressed without taking the focus would otherwise save without
    // the text being typed.
    for (const auto &[field, value] : TakePendingEdits(this, pData->qry))
        setField(field, value);
}

void TfrmBaseEdit::watchDataChanges()
{
    MemDataSet *ds = pData->qry;
    // Stores the present values as the baseline for rowChanged(). Without a current row the
    // baseline is empty.
    auto snapshot = [this] {
        m_seen.clear();
        MemDataSet *d = pData->qry;
        for (int col = 0; d->recNo() >= 0 && col < d->fieldCount(); ++col)
            m_seen.insert(d->fields()[col].name, d->value(col));
    };
    snapshot();
    // A reload, a move to another row and an insert bring in other values without a user's edit,
    // so they renew the baseline and raise no change events.
    connect(ds, &MemDataSet::contentReset, this, snapshot);
    connect(ds, &MemDataSet::currentChanged, this, snapshot);
    connect(ds, &MemDataSet::rowInserted, this, snapshot);
    connect(ds, &MemDataSet::rowChanged, this, &TfrmBaseEdit::rowChanged);
}

void TfrmBaseEdit::rowChanged()
{
    // The data set tells that the row changed, not which field: compare with the values
    // seen last and raise the change event once per changed field.
    MemDataSet *ds = pData->qry;
    QStringList changed;
    for (int col = 0; ds->recNo() >= 0 && col < ds->fieldCount(); ++col) {
        const QString name = ds->fields()[col].name;
        const Value v = ds->value(col);
        if (m_seen.value(name) != v) {
            // The baseline is updated and the names are collected before an event is raised. A
            // handler may set further fields and re-enter this method; it then finds only those. A
            // new client level, for instance, is reported once, and ENDDATE set by its handler in
            // a nested call.
            m_seen.insert(name, v);
            changed.append(name);
        }
    }
    for (const QString &name : std::as_const(changed))
        dsDataChange(pData->ds, name);
}

// On false the target is left untouched, so a caller has to test the answer before using the
// value.
bool TfrmBaseEdit::moduleRowValue(const char *field, Value *value) const
{
    const int row = moduleTableRow(ModName);
    if (row < 0 || ModPkg->qry->findField(QLatin1String(field)) < 0)
        return false;
    *value = ModPkg->qry->valueAt(row, ModPkg->qry->findField(QLatin1String(field)));
    return true;
}

// A missing field or a closed set reads as NULL, so callers can ask for optional columns such as
// CARDBACKNO without checking first.
Value TfrmBaseEdit::fieldValue(const QString &name) const
{
    MemDataSet *ds = pData ? pData->qry : nullptr;
    if (!ds || !ds->isActive() || ds->findField(name) < 0)
        return Value::null();
    return ds->value(name);
}

// Brings the row into edit state when needed but does not post it; that is left to the caller or
// to CheckSave(). A column the module lacks answers false and changes nothing, so stamps can be
// set without knowing the table.
bool TfrmBaseEdit::setField(const QString &name, const Value &value)
{
    MemDataSet *ds = pData ? pData->qry : nullptr;
    if (!ds || !ds->isActive() || ds->findField(name) < 0)
        return false;
    if (!isEditing(ds) && !ds->edit())
        return false;
    return ds->setValue(name, value);
}
