/*
 * Shows a member list made for phoning: the operator fills the find panel, a search fills the
 * grid, and a click on a dial or SMS cell acts on that row's number. The generic list supplies the
 * grid, tree and packages, while the find fields, the select and the showing step are replaced
 * here. MakeQueryString turns the editors and ticked tree nodes into one statement, and runQuery
 * executes it and then narrows the rows by shop. CellClick hands the chosen number on through
 * Params.
 */
#include "members/F_FastDail.h"

#include "controls/ButtonEdit.h"
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "controls/IconCell.h"
#include "dictionary/GridStyle.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/FormOpen.h"
#include "foundation/ShopLookups.h"
#include "members/CallListQuery.h"
#include "platform/FormRegistry.h"
#include "platform/WindowMessages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString DialField = QStringLiteral("DAIL");
const QString SmsField = QStringLiteral("SMS");

// The visible text decides: with an empty text, a key still held by the editor from an earlier
// choice is not used as a filter.
QString keyOf(const controls::ButtonEdit *edit)
{
    return edit->text().isEmpty() ? QString() : edit->keyValue().toString();
}

} // namespace

QWidget *CreateFastDail(QWidget *parent)
{
    // Stored before the object is built, because the base list's constructor runs first and must
    // be able to find the module there.
    Params->Insert(BagKey::ModName, TfrmF_FastDail::Module);
    return new TfrmF_FastDail(parent);
}

TfrmF_FastDail::TfrmF_FastDail(QWidget *parent)
    : TfrmBaseList(parent)
{
    setObjectName(QStringLiteral("frmF_FastDail"));
    ParamSelf.Insert(BagKey::SelfName, objectName());
    setWindowTitle(QStringLiteral("快速拨号"));
    // A list to call from: no commands that change members.
    for (QToolButton *b : {btnNew, btnEdit, btnDelete, btnOpe, btnOpe2, btnImport}) {
        // A widget placed in a QToolBar is hidden through the action that wraps it; hiding the
        // button itself does not work there. Hence the search for the action belonging to each
        // button.
        for (QAction *a : barTool->actions()) {
            if (barTool->widgetForAction(a) == b)
                a->setVisible(false);
        }
    }
    // Double-clicking a row would otherwise still reach the edit command, although its button is
    // hidden.
    disconnect(grdData->table(), &QTableView::doubleClicked, this, &TfrmBaseList::btnEditClick);
    buildFindPanel();

    // The grid may lack this column; FindGridColumn then gives a negative number and no icon
    // delegate is set. The SMS column below is treated the same way.
    if (const int dial = FindGridColumn(grdData, DialField); dial >= 0)
        grdData->table()->setItemDelegateForColumn(
            dial, new controls::IconCellDelegate(controls::DialIcon(), grdData->table()));
    if (const int sms = FindGridColumn(grdData, SmsField); sms >= 0)
        grdData->table()->setItemDelegateForColumn(
            sms, new controls::IconCellDelegate(controls::SmsIcon(), grdData->table()));
    connect(grdData->table(), &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        // A click reports the row's position in the view, while CellClick reads the data set, so
        // the position is translated first. A negative result means no record lies behind that
        // row.
        const int dataRow = grdData->model()->dataRowAt(index.row());
        if (dataRow >= 0)
            CellClick(dataRow, index.column());
    });
}

void TfrmF_FastDail::buildFindPanel()
{
    auto *grid = new QGridLayout(pnlFind);
    auto lookup = [this](const char *name, const char *module) {
        auto *e = new controls::ButtonEdit(pnlFind);
        e->setObjectName(QLatin1String(name));
        e->setModule(QLatin1String(module));
        e->setReadOnly(true);
        return e;
    };
    auto text = [this](const char *name) {
        auto *e = new QLineEdit(pnlFind);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    edtT_L_CLIENTTYPE = lookup("edtT_L_CLIENTTYPE", "T_L_CLIENTTYPE");
    edtT_L_CLIENTLEVEL = lookup("edtT_L_CLIENTLEVEL", "T_L_CLIENTLEVEL");
    edtT_L_SHOP = lookup("edtT_L_SHOP", "T_L_SHOP");
    edtCode = text("edtCode");
    edtName = text("edtName");
    edtMOBILE = text("edtMOBILE");
    edtBirthday = text("edtBirthday");
    edtEndDate = text("edtEndDate");
    for (QLineEdit *days : {edtBirthday, edtEndDate})
        days->setFixedWidth(40);
    // The window opens maximised; where it cannot (a small screen, no window manager) the
    // editors keep room for a name instead of shrinking to their buttons.
    for (QLineEdit *e : std::initializer_list<QLineEdit *> {
             edtT_L_CLIENTTYPE, edtT_L_CLIENTLEVEL, edtT_L_SHOP, edtCode, edtName, edtMOBILE})
        e->setMinimumWidth(110);
    const struct
    {
        const char *caption;
        QWidget *edit;
        int row, column;
    } cells[] = {{"会员类别：", edtT_L_CLIENTTYPE, 0, 0}, {"会员等级：", edtT_L_CLIENTLEVEL, 0, 2},
        {"所属门店：", edtT_L_SHOP, 0, 4}, {"卡号：", edtCode, 1, 0}, {"姓名：", edtName, 1, 2},
        {"手机：", edtMOBILE, 1, 4}};
    for (const auto &c : cells) {
        // Each editor sits one column to the right of its caption: captions use columns 0, 2 and
        // 4, editors 1, 3 and 5. The two day counts that follow have the number first, in column
        // 6, and their words in column 7.
        grid->addWidget(new QLabel(QString::fromUtf8(c.caption), pnlFind), c.row, c.column);
        grid->addWidget(c.edit, c.row, c.column + 1);
    }
    grid->addWidget(edtBirthday, 0, 6);
    grid->addWidget(new QLabel(QStringLiteral("天内生日的会员"), pnlFind), 0, 7);
    grid->addWidget(edtEndDate, 1, 6);
    grid->addWidget(new QLabel(QStringLiteral("天内到期的会员"), pnlFind), 1, 7);
    grid->addWidget(btnFind, 0, 8, 2, 1);
    // Column 9 is empty and takes the spare width, which keeps the fields together at the left.
    grid->setColumnStretch(9, 1);
}

void TfrmF_FastDail::showEvent(QShowEvent *event)
{
    // In place of the generic list's showing step, which would build the dictionary's
    // find fields and run the list's select: nothing is read before a search.
    TfrmBaseFormStyle::showEvent(event);
    if (m_dailShown)
        return;
    // Set at once, so a window shown again keeps the size the user gave it and its keys are not
    // set up twice.
    m_dailShown = true;
    // Applies to a top-level window only; embedded in another widget, the list leaves its size to
    // the host.
    if (isWindow())
        setWindowState(windowState() | Qt::WindowMaximized);
    SetAllFKEdit();
    SetKeyDown();
}

QString TfrmF_FastDail::MakeQueryString()
{
    FastDailFilter filter;
    filter.clientTypeId = keyOf(edtT_L_CLIENTTYPE);
    filter.clientLevelId = keyOf(edtT_L_CLIENTLEVEL);
    filter.shopId = keyOf(edtT_L_SHOP);
    filter.code = edtCode->text();
    filter.name = edtName->text();
    filter.mobile = edtMOBILE->text();
    filter.birthdayDays = edtBirthday->text();
    filter.endDateDays = edtEndDate->text();
    const int sel = dxmTree->findField(QStringLiteral("SEL"));
    const int id = dxmTree->findField(QStringLiteral("ID"));
    // Tree nodes count only when the list has a tree module and the tree has both fields. With
    // node A at SEL 1 and node B at SEL 0, treeIds holds just A; with nothing ticked it stays
    // empty.
    for (int row = 0; !TreeMod.isEmpty() && sel >= 0 && id >= 0 && row < dxmTree->recordCount(); ++row) {
        if (dxmTree->valueAt(row, sel).toInt() == 1)
            filter.treeIds.append(dxmTree->valueAt(row, id).toString());
    }
    return FastDailSearchSql(filter);
}

void TfrmF_FastDail::LoadData()
{
    runQuery();
}

bool TfrmF_FastDail::runQuery()
{
    QString error;
    // A failed select leaves the list as it was, without a word; every list is limited to
    // the employee's shops, also the one a tick in the tree asks for. A select cut off at its
    // time-out says so.
    const QueryTimeoutNotice notice;
    if (!pData->DBSQL(MakeQueryString(), error))
        return false;
    // Works on rows already loaded, so it has to follow each successful select.
    FilterByShopPri(pData, QStringLiteral("T_L_SHOP_ID"));
    return true;
}

void TfrmF_FastDail::CellClick(int dataRow, int column)
{
    platform::MemDataSet *ds = pData->qry;
    // Refusing negative columns matters for the comparisons below as well: a missing dial or SMS
    // column is also negative and would otherwise match.
    if (!ds->isActive() || dataRow < 0 || dataRow >= ds->recordCount() || column < 0)
        return;
    // A field absent from the result reads as empty text, which then fails the length test for
    // SMS.
    auto value = [ds, dataRow](const char *field) {
        const int col = ds->findField(QLatin1String(field));
        return col >= 0 ? ds->valueAt(dataRow, col).toString() : QString();
    };
    const QString mobile = value("MOBILE");
    if (column == FindGridColumn(grdData, DialField)) {
        // Number and member must be in Params before UM_DIAL goes out, as the message itself
        // carries neither.
        Params->Insert(QStringLiteral("CallNumber"), mobile);
        Params->Insert(QStringLiteral("CallClient"), value("ID"));
        platform::SendMessage(platform::HandleOf(platform::MainWindow()), platform::UM_DIAL);
    } else if (column == FindGridColumn(grdData, SmsField) && mobile.length() == 11) {
        // Reached only with a number of exactly 11 characters; with 10 or 12 a click on the SMS
        // cell does nothing. Dialling has no such limit.
        Params->Insert(QStringLiteral("SmsMobile"), mobile);
        ShowModalByName(QStringLiteral("TfrmF_SmsSend"));
    }
}
