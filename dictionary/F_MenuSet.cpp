/*
 * Runs a tabbed designer over nine database tables: four menu tables edited through a side panel
 * and five dictionary tables edited in their grids. The tabs, grids and panels are built from the
 * lists in pages() and panels(), and the page number is the index that ties tab, data package,
 * grid and definition together. On a menu page showRow copies the current row into the boxes, and
 * the buttons write the boxes to the database and read the page again. On a dictionary page the
 * grid changes its own data set, which saveDictionary then writes. pTool is a separate package for
 * quick-bar writes and the script query, so these leave the grids' data alone.
 */
#include "dictionary/F_MenuSet.h"

#include "controls/GridView.h"
#include "dictionary/DDPackage.h"
#include "foundation/BagKeys.h"
#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OrderedID.h"
#include "foundation/SqlText.h"
#include "platform/MemDataSet.h"
#include "platform/WindowMessages.h"

#include <QAction>
#include <QBuffer>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using platform::MemDataSet;
using platform::Value;

// One page of the designer: its grid, the select that fills it and, for the dictionary
// pages, the table and key its "保存" writes.
struct TfrmF_MenuSet::PageDef
{
    MenuSetPage page;
    const char *tab;
    const char *caption;
    const char *grid;
    const char *columns; // "FIELD:caption" or "FIELD", blank-separated
    const char *select;
    const char *table = nullptr; // dictionary pages only
    const char *key = nullptr;
    // Stays null on the menu pages, whose buttons come from panels() instead.
    const char *saveButton = nullptr;
    // Null also for DD_MOD, whose key is MOD and not ID; buildPage then leaves the button out.
    const char *newIdButton = nullptr;
};

namespace {

using Page = TfrmF_MenuSet::PageDef;

// For the Chinese captions, which are UTF-8 literals; QLatin1String, used here for plain ASCII
// names, would garble them.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Relies on the enum order: the four menu pages come before DDMod and the dictionary pages from
// there on.
bool isDictionary(MenuSetPage page)
{
    return page >= MenuSetPage::DDMod;
}

// A side panel: its group box, its boxes with their labels and its buttons.
struct PanelDef
{
    MenuSetPage page;
    const char *group;
    // The name is also the link to the data: "edt" plus the field, plus one digit on pages other
    // than Main. showRow cuts the field name out of it, so a box renamed freely would show the
    // wrong field or none.
    QList<QPair<const char *, const char *>> boxes; // name, label
    int bar; // 1 or 2 for the quick bars (picture box and its button), else 0
    QList<QPair<const char *, const char *>> buttons; // name, caption
};

// buildPanel and showRow take an entry by int(page), so the order here must be that of the first
// four MenuSetPage values. Button names must also be known to the handler table in buildPanel.
const QList<PanelDef> &panels()
{
    static const QList<PanelDef> list = {
        {MenuSetPage::Action, "grpAction",
            {{"edtNAME3", "名称："}, {"edtFORMCLASS3", "窗体名："}, {"edtMODNAME3", "模块名："},
                {"edtPARVALUE3", "参数："}, {"edtPRI3", "权限代码："}, {"edtLBL3", "标签："},
                {"edtFORMTYPE3", "窗体类型："}},
            0,
            {{"btnNEW3", "新增"}, {"btnEDIT3", "保存"}, {"btnRefresh", "刷新缓存"}, {"btnRefreshAll", "刷新所有数据"}}},
        {MenuSetPage::Main, "grpMenu",
            {{"edtCODE", "编号："}, {"edtNAME", "名称："}, {"edtSEQ", "顺序："}, {"edtPARENT", "父菜单："},
                {"edtHIDE", "隐藏："}, {"edtMENULEVEL", "层级："}, {"edtACTNAME", "事件名："}},
            0, {{"btnNew", "新增"}, {"btnEdit", "保存"}}},
        {MenuSetPage::HeadBar, "grpHeadBar",
            {{"edtCODE1", "编号："}, {"edtNAME1", "名称："}, {"edtSEQ1", "顺序："}, {"edtHIDE1", "隐藏："},
                {"edtACTNAME1", "事件名："}},
            1, {{"btnSelImg", "选择图片(24*24)"}, {"btnNEW1", "新增"}, {"btnEdit1", "保存"}}},
        {MenuSetPage::LeftBar, "grpLeftBar",
            {{"edtCODE2", "编号："}, {"edtNAME2", "名称："}, {"edtSEQ2", "顺序："}, {"edtHIDE2", "隐藏："},
                {"edtACTNAME2", "事件名："}},
            2, {{"btnSelImg2", "选择图片(24*24)"}, {"btnNEW2", "新增"}, {"btnEDIT2", "保存"}}},
    };
    return list;
}

// The position in this list must equal int(page), since pageDef looks entries up by index and the
// tabs are added in this order. A new page therefore needs the same place here, in the enum, in
// pageData and in the grid array of buildPage. Blanks separate the column entries, so a caption
// cannot contain one.
const QList<Page> &pages()
{
    static const QList<Page> list = {
        {MenuSetPage::Action, "tabAction", "事件设计器", "grdActName",
            "ID NAME:名称 FORMCLASS:窗体名 MODNAME:模块名 PARVALUE:参数 PRI:权限代码 LBL:标签 FORMTYPE:窗体类型",
            "select * from T_L_ACTION"},
        {MenuSetPage::Main, "tabMain", "程序主菜单", "grdMenu",
            "ID CODE:代码 NAME:名称 SEQ:顺序 PARENT:父菜单 HIDE:隐藏 MENULEVEL:层级 ACTNAME:事件名",
            "select * from T_L_MENU order by MENULEVEL,SEQ"},
        {MenuSetPage::HeadBar, "tabHeadBar", "顶部快捷栏菜单", "grdTopBar",
            "ID CODE:编号 NAME:名称 SEQ:顺序 HIDE:隐藏 ACTNAME:事件名 PIC:图片",
            "select * from T_L_HEADBAR order by SEQ"},
        {MenuSetPage::LeftBar, "tabLeftBar", "左侧快捷栏菜单", "grdLeftBar",
            "ID CODE:编号 NAME:名称 SEQ:顺序 HIDE:隐藏 ACTNAME:事件名 PIC:图片",
            "select * from T_L_LEFTBAR order by SEQ"},
        {MenuSetPage::DDMod, "tabDD_MOD", "DD_MOD模块编辑", "grdDD_MOD",
            "MOD BASE KIND CHILD LBL ISTABLE ISTREE SEQ ORDERBY TREEMOD TREEMODFIELD ISSYS ISNOTIMPORT ISNOTEXPORT "
            "VIW EDITFORM FINDVIEW ISNOTSTYLESET ISNOTINSERT ISNOTEDIT ISNOTDELETE OPELIST1 OPELIST2 RPTSQL NOCHART",
            "select * from T_DD_MOD_TABLE", "T_DD_MOD_TABLE", "MOD", "btnSaveDD_MOD"},
        {MenuSetPage::DDCol, "tabDD_COL", "DD_COL字段编辑", "grdDD_COL",
            "ID MOD COL LBL TYPE KIND ISPK FKMOD FKKEYFIELD ISCMB ISVM ISSYS ISNOTNULL ISNOTREPEAT DEFVAL ISCELLMERGE "
            "READONLY SUMTYPE SEQ HIDE FINDFIELD HINT ISNOTIMPORT P1 P2 P3",
            "select * from T_DD_COL_TABLE", "T_DD_COL_TABLE", "ID", "btnSaveDD_COL", "btnNewID1"},
        {MenuSetPage::DDEdit, "tabDD_EDIT", "BASEEDIT编辑界面设计", "grdDD_EDIT",
            "ID MOD COL LBL HINT SEQ CONTROL DISABLE COLNUMBER X Y W H VALUE PROPERTY", "select * from T_DD_BASEEDIT",
            "T_DD_BASEEDIT", "ID", "btnSaveDD_EDIT", "btnNEWID2"},
        {MenuSetPage::ListFind, "tabLISTFIND", "LISTFIND查询条件", "grdDD_FIND",
            "ID MOD COL LBL TYPE SEQ CONTROL CONDITION WIDTH SHOWINFASTFIND PROPERTY", "select * from T_DD_LISTFIND",
            "T_DD_LISTFIND", "ID", "btnSaveDD_FIND", "btnNEWID3"},
        {MenuSetPage::DDStyle, "tabDD_STYLE", "DD_STYLE样式编辑", "grdDD_STYLE",
            "ID MOD COL LBL WIDTH HIDE SEQ FIX FINDFIELD", "select * from T_L_STYLE", "T_L_STYLE", "ID",
            "btnSaveDD_STYLE", "btnNEWID4"},
    };
    return list;
}

const Page &pageDef(MenuSetPage page)
{
    // The list is static, so the reference stays valid for the life of the program.
    return pages()[int(page)];
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    // No picture gives an empty array, which writeBarRow then puts into PIC.
    if (image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The dictionary tables are wide: a right click on the header ticks columns in and out.
void allowColumnHiding(controls::GridView *grid)
{
    QHeaderView *header = grid->table()->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    // grid is the context object, so the connection ends together with the grid.
    QObject::connect(header, &QWidget::customContextMenuRequested, grid, [grid, header](const QPoint &at) {
        QMenu menu(grid);
        for (int column = 0; column < grid->columnCount(); ++column) {
            QAction *item = menu.addAction(grid->column(column).shownCaption());
            item->setCheckable(true);
            item->setChecked(grid->isColumnVisible(column));
            // column is captured by value because the loop variable is gone or changed by the time
            // an item is toggled.
            QObject::connect(item, &QAction::toggled, grid,
                [grid, column](bool visible) { grid->setColumnVisible(column, visible); });
        }
        // exec returns after the choice is made, so the menu can live on the stack; its items are
        // destroyed with it.
        menu.exec(header->mapToGlobal(at));
    });
}

} // namespace

// The order of the steps matters: the packages must exist before buildPage binds the grids to
// them, and the boxes must exist before showRow fills them.
TfrmF_MenuSet::TfrmF_MenuSet(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_MenuSet"));
    setWindowTitle(QStringLiteral("菜单控制器"));
    setWindowFlag(Qt::FramelessWindowHint);
    ParamSelf.Insert(BagKey::SelfName, objectName());

    pgcMenu = new QTabWidget(this);
    pgcMenu->setObjectName(QStringLiteral("pgcMenu"));
    pmDelete = new QMenu(this);
    pmDelete->setObjectName(QStringLiteral("pmDelete"));
    mnuDelete = pmDelete->addAction(QStringLiteral("删除[&D]"));
    mnuDelete->setObjectName(QStringLiteral("mnuDelete"));
    connect(mnuDelete, &QAction::triggered, this, &TfrmF_MenuSet::mnuDeleteClick);

    // Each entry is the address of a member, so the loop can create the nine packages and store
    // them in one go. They all share the connection SQLConn.
    DBPkg **data[] = {&pAction, &pMenu, &pHeadBar, &pLeftBar, &pDD_MOD, &pDD_COL, &pDD_EDIT, &pDD_Find, &pDD_Style};
    for (DBPkg **pkg : data) {
        *pkg = new DBPkg(this);
        (*pkg)->SetConn(SQLConn);
    }
    for (const Page &page : pages())
        buildPage(page);
    // Opened in the order menu, bars, actions, then the dictionary tables.
    const QueryTimeoutNotice notice;
    // The result of DBSQL is not tested here, so one failing select does not stop the pages after
    // it. showRow checks for itself whether a data set is active.
    for (MenuSetPage page :
        {MenuSetPage::Main, MenuSetPage::HeadBar, MenuSetPage::LeftBar, MenuSetPage::Action, MenuSetPage::DDMod,
            MenuSetPage::DDCol, MenuSetPage::DDEdit, MenuSetPage::ListFind, MenuSetPage::DDStyle}) {
        QString error;
        pageData(page)->DBSQL(QString::fromLatin1(pageDef(page).select), error);
    }
    for (const PanelDef &panel : panels()) {
        // The signal is connected after the data was opened, so the first row has to be shown by
        // hand.
        showRow(panel.page);
        MemDataSet *ds = pageData(panel.page)->qry;
        // Grid and signal are bound once to this qry object. A later reopen must therefore refill
        // the same object; if it were replaced, the panel would no longer follow the grid.
        connect(ds, &MemDataSet::currentChanged, this, [this, page = panel.page](int) { showRow(page); });
    }
    pTool = new DBPkg(this);
    pTool->SetConn(SQLConn);
    pgcMenu->setCurrentIndex(0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgcMenu);
    resize(1000, 620);
}

// Builds one tab from its definition. Menu pages get a read-only grid with a panel beside it;
// dictionary pages get an editable grid under its buttons, and DD_COL also the script box.
void TfrmF_MenuSet::buildPage(const PageDef &def)
{
    // Has no parent yet; addTab at the end hands it to pgcMenu.
    auto *tab = new QWidget;
    tab->setObjectName(QLatin1String(def.tab));
    DBPkg *pkg = pageData(def.page);
    auto *grid = new controls::GridView(tab);
    grid->setObjectName(QLatin1String(def.grid));
    grid->setDataSet(pkg->qry);
    for (const QString &entry : QString::fromUtf8(def.columns).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        controls::GridColumn column;
        // "NAME:名称" gives the field NAME with the caption 名称. "ID" has no colon, so its second
        // section, the caption, is empty.
        column.fieldName = entry.section(QLatin1Char(':'), 0, 0);
        column.caption = entry.section(QLatin1Char(':'), 1);
        // Main is the page where HIDE gets a check box; the two quick-bar pages show the same
        // field with the default editor.
        if (def.page == MenuSetPage::Main && column.fieldName == QLatin1String("HIDE"))
            column.editor = controls::EditorKind::Check;
        if (column.fieldName == QLatin1String("PIC"))
            column.editor = controls::EditorKind::Image;
        grid->addColumn(column);
    }
    grid->setIndicatorWidth(40);
    grid->setFilterRowVisible(true);
    const bool dictionary = isDictionary(def.page);
    // Menu rows are changed through the panel and its SQL, so typing in the grid is allowed on
    // dictionary pages alone, and so is the row for new entries.
    grid->setReadOnly(!dictionary);
    grid->setNewItemRowVisible(dictionary);
    if (!dictionary)
        grid->table()->setSelectionBehavior(QAbstractItemView::SelectRows);
    else
        allowColumnHiding(grid);
    grid->table()->setContextMenuPolicy(Qt::CustomContextMenu);
    // A table view reports the click in the coordinates of its viewport, not of the whole widget
    // with its headers, so the viewport has to do the mapping.
    connect(grid->table(), &QWidget::customContextMenuRequested, this,
        [this, grid](const QPoint &at) { pmDelete->exec(grid->table()->viewport()->mapToGlobal(at)); });
    connect(grid, &controls::GridView::newItemFailed, this,
        [](const QString &error) { ShowError(error, QStringLiteral("错误")); });

    auto *layout = new QHBoxLayout(tab);
    if (!dictionary) {
        layout->addWidget(grid, 1);
        layout->addWidget(buildPanel(def));
    } else {
        auto *column = new QVBoxLayout;
        auto *buttons = new QHBoxLayout;
        auto *save = new QPushButton(QStringLiteral("保存"), tab);
        save->setObjectName(QLatin1String(def.saveButton));
        // The page number is copied into the lambda, so the handler looks up its definition again
        // and needs no reference to def.
        connect(save, &QPushButton::clicked, this, [this, page = def.page] { saveDictionary(page); });
        buttons->addWidget(save);
        if (def.newIdButton) {
            auto *newId = new QPushButton(QStringLiteral("生成新ID"), tab);
            newId->setObjectName(QLatin1String(def.newIdButton));
            connect(newId, &QPushButton::clicked, this, [this, page = def.page] { newIds(page); });
            buttons->addWidget(newId);
        }
        buttons->addStretch();
        column->addLayout(buttons);
        column->addWidget(grid, 1);
        layout->addLayout(column, 1);
        // The script is made from column definitions, so its button and text box belong to this
        // page alone.
        if (def.page == MenuSetPage::DDCol) {
            auto *script = new QGroupBox(QStringLiteral("脚本生成"), tab);
            auto *scriptLayout = new QVBoxLayout(script);
            auto *btnSQL = new QPushButton(QStringLiteral("生成创建脚本"), script);
            btnSQL->setObjectName(QStringLiteral("btnSQL"));
            connect(btnSQL, &QPushButton::clicked, this, &TfrmF_MenuSet::btnSQLClick);
            mmo1 = new QPlainTextEdit(script);
            mmo1->setObjectName(QStringLiteral("mmo1"));
            mmo1->setTabChangesFocus(false);
            mmo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            scriptLayout->addWidget(btnSQL);
            scriptLayout->addWidget(mmo1, 1);
            script->setFixedWidth(300);
            layout->addWidget(script);
        }
    }
    // In the order of int(page), like pages(). Swapping two entries would give a member the grid
    // of another page.
    controls::GridView **grids[] = {
        &grdActName, &grdMenu, &grdTopBar, &grdLeftBar, &grdDD_MOD, &grdDD_COL, &grdDD_EDIT, &grdDD_FIND, &grdDD_STYLE};
    *grids[int(def.page)] = grid;
    // The tab index now equals int(page), because the constructor calls this in list order;
    // mnuDeleteClick depends on that.
    pgcMenu->addTab(tab, u(def.caption));
}

// Returns a group box without a parent; buildPage puts it into the tab's layout, which takes it
// over. The index below fits the four menu pages alone, as panels() has no entry for the others.
QWidget *TfrmF_MenuSet::buildPanel(const PageDef &def)
{
    const PanelDef &panel = panels()[int(def.page)];
    auto *group = new QGroupBox(QStringLiteral("新增/编辑菜单"));
    group->setObjectName(QLatin1String(panel.group));
    group->setFixedWidth(260);
    QGroupBox **groups[] = {&grpAction, &grpMenu, &grpHeadBar, &grpLeftBar};
    *groups[int(def.page)] = group;
    auto *form = new QFormLayout(group);
    for (const auto &[name, label] : panel.boxes) {
        auto *box = new QLineEdit(group);
        box->setObjectName(QLatin1String(name));
        form->addRow(u(label), box);
    }
    if (panel.bar != 0) {
        auto *image = new QLabel(group);
        image->setObjectName(panel.bar == 1 ? QStringLiteral("imgIMG1") : QStringLiteral("imgIMG2"));
        image->setFixedSize(48, 48);
        image->setAlignment(Qt::AlignCenter);
        image->setFrameShape(QFrame::StyledPanel);
        (panel.bar == 1 ? imgIMG1 : imgIMG2) = image;
        form->addRow(QStringLiteral("图片："), image);
    }
    using Slot = void (TfrmF_MenuSet::*)();
    // Maps button names to their slots. The names are case-sensitive (btnEdit1 but btnEDIT2), and
    // each button in panels() needs an entry: value() returns a null pointer for an unknown name,
    // which connect cannot use.
    const QHash<QString, Slot> handlers
        = {{"btnNEW3", &TfrmF_MenuSet::btnNEW3Click}, {"btnEDIT3", &TfrmF_MenuSet::btnEDIT3Click},
            {"btnRefresh", &TfrmF_MenuSet::btnRefreshClick}, {"btnRefreshAll", &TfrmF_MenuSet::btnRefreshAllClick},
            {"btnNew", &TfrmF_MenuSet::btnNewClick}, {"btnEdit", &TfrmF_MenuSet::btnEditClick},
            {"btnSelImg", &TfrmF_MenuSet::btnSelImgClick}, {"btnNEW1", &TfrmF_MenuSet::btnNEW1Click},
            {"btnEdit1", &TfrmF_MenuSet::btnEdit1Click}, {"btnSelImg2", &TfrmF_MenuSet::btnSelImg2Click},
            {"btnNEW2", &TfrmF_MenuSet::btnNEW2Click}, {"btnEDIT2", &TfrmF_MenuSet::btnEDIT2Click}};
    for (const auto &[name, caption] : panel.buttons) {
        auto *button = new QPushButton(u(caption), group);
        button->setObjectName(QLatin1String(name));
        connect(button, &QPushButton::clicked, this, handlers.value(QLatin1String(name)));
        form->addRow(button);
    }
    return group;
}

// The order must match int(page), as in pages(). The packages have to be created before the first
// call, since the pointers are copied as they are at that moment.
DBPkg *TfrmF_MenuSet::pageData(MenuSetPage page) const
{
    DBPkg *const data[] = {pAction, pMenu, pHeadBar, pLeftBar, pDD_MOD, pDD_COL, pDD_EDIT, pDD_Find, pDD_Style};
    return data[int(page)];
}

// Copies the current row into its side panel: each box shows the field its name gives
// ("edt" + field, and on the other panels a digit after it).
void TfrmF_MenuSet::showRow(MenuSetPage page)
{
    const PanelDef &panel = panels()[int(page)];
    MemDataSet *ds = pageData(page)->qry;
    // With no row the boxes are emptied, so the values of a deleted row do not stay behind.
    const bool hasRow = ds->isActive() && !ds->isEmpty();
    for (const auto &entry : panel.boxes) {
        auto *box = findChild<QLineEdit *>(QLatin1String(entry.first));
        // "edtFORMCLASS3" becomes FORMCLASS3 here and FORMCLASS once the digit is cut off. On Main
        // "edtMENULEVEL" is already MENULEVEL after the first step, and a further cut would spoil
        // it.
        QString field = box->objectName().mid(3);
        if (page != MenuSetPage::Main)
            field.chop(1);
        QString value = hasRow ? ds->value(field).toString() : QString();
        // An empty HIDE is shown as 0, so the box holds a number when the row is saved.
        if (page == MenuSetPage::Main && field == QLatin1String("HIDE") && value.isEmpty())
            value = QStringLiteral("0");
        box->setText(value);
    }
    if (panel.bar != 0 && hasRow) {
        const QByteArray bytes = ds->value(QStringLiteral("PIC")).toBytes();
        QImage image;
        if (!bytes.isEmpty() && image.loadFromData(bytes, "PNG")) {
            // Bars count from 1 and the array from 0: bar 2 uses index 1.
            m_pictures[panel.bar - 1] = image;
            (panel.bar == 1 ? imgIMG1 : imgIMG2)->setPixmap(QPixmap::fromImage(image));
        }
    }
}

// Box names are plain strings that the compiler cannot check; an unknown name yields an empty text
// and no error.
QString TfrmF_MenuSet::text(const QString &box) const
{
    auto *edit = findChild<QLineEdit *>(box);
    return edit ? edit->text() : QString();
}

// Reads from the current row, so callers first make sure that there is one.
QString TfrmF_MenuSet::currentId(DBPkg *pkg) const
{
    return pkg->qry->value(QStringLiteral("ID")).toString();
}

// Runs the package's own SelfSQL again, so a caller needs to know the package and not its select.
// The button handlers call this after a successful write to bring the grid up to date.
void TfrmF_MenuSet::reopen(DBPkg *pkg)
{
    const QueryTimeoutNotice notice;
    QString error;
    pkg->DBSQL(pkg->SelfSQL, error);
}

void TfrmF_MenuSet::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    // Tag is the target of the message; 0 means that no one asked to be told about the close.
    if (Tag() != 0)
        platform::PostMessage(Tag(), platform::UM_MAINCMD, 1, 1);
}

void TfrmF_MenuSet::btnNewClick()
{
    const MenuRowInput row {text("edtCODE"), text("edtNAME"), text("edtSEQ"), text("edtPARENT"), text("edtHIDE"),
        text("edtMENULEVEL"), text("edtACTNAME")};
    QString sql, refusal;
    // The builder checks the row as well: on false it has filled refusal, which is shown as a
    // warning, and nothing is sent to the database.
    if (!MenuInsertSql(row, &sql, &refusal)) {
        ShowWarn(refusal, QStringLiteral("提示"));
        return;
    }
    if (!QryPkg->doSQL(sql, LastErrMsg)) {
        ShowError(LastErrMsg, QStringLiteral("错误"));
        return;
    }
    reopen(pMenu);
}

// Works like btnNewClick, but updates the current row by its ID and then returns to it.
void TfrmF_MenuSet::btnEditClick()
{
    if (pMenu->qry->isEmpty())
        return;
    // Taken before the write and the reopen, because afterwards the current row may be a different
    // one.
    const QString id = currentId(pMenu);
    const MenuRowInput row {text("edtCODE"), text("edtNAME"), text("edtSEQ"), text("edtPARENT"), text("edtHIDE"),
        text("edtMENULEVEL"), text("edtACTNAME")};
    QString sql, refusal;
    if (!MenuUpdateSql(row, id, &sql, &refusal)) {
        ShowWarn(refusal, QStringLiteral("提示"));
        return;
    }
    if (!QryPkg->doSQL(sql, LastErrMsg)) {
        ShowError(LastErrMsg, QStringLiteral("错误"));
        return;
    }
    reopen(pMenu);
    // The list is sorted by MENULEVEL and SEQ, both of which may just have changed, so the row is
    // found again by its ID and not by its position.
    pMenu->qry->locate(QStringLiteral("ID"), Value(id));
}

void TfrmF_MenuSet::btnNEW3Click()
{
    // The values go over by position, so the order must be the one ActionInsertSql expects.
    // btnEDIT3Click lists the same boxes in the same order; a new field has to be added in both.
    const QStringList values {text("edtNAME3"), text("edtFORMCLASS3"), text("edtMODNAME3"), text("edtPARVALUE3"),
        text("edtPRI3"), text("edtLBL3"), text("edtFORMTYPE3")};
    if (!QryPkg->doSQL(ActionInsertSql(values), LastErrMsg)) {
        ShowError(LastErrMsg, QStringLiteral("错误"));
        return;
    }
    reopen(pAction);
}

void TfrmF_MenuSet::btnEDIT3Click()
{
    // Without a row there is no ID to update by.
    if (pAction->qry->isEmpty())
        return;
    const QStringList values {text("edtNAME3"), text("edtFORMCLASS3"), text("edtMODNAME3"), text("edtPARVALUE3"),
        text("edtPRI3"), text("edtLBL3"), text("edtFORMTYPE3")};
    if (!QryPkg->doSQL(ActionUpdateSql(values, currentId(pAction)), LastErrMsg)) {
        ShowError(LastErrMsg, QStringLiteral("错误"));
        return;
    }
    reopen(pAction);
}

void TfrmF_MenuSet::newBarRow(int bar)
{
    writeBarRow(bar, true);
}

void TfrmF_MenuSet::saveBarRow(int bar)
{
    // Editing needs a current row, whose ID writeBarRow puts into its select; a new row needs
    // none.
    if (!(bar == 1 ? pHeadBar : pLeftBar)->qry->isEmpty())
        writeBarRow(bar, false);
}

// A new or edited quick-bar row goes through pTool and the save of its change log.
bool TfrmF_MenuSet::writeBarRow(int bar, bool append)
{
    // The bar number is also the digit at the end of the box names: bar 2 reads edtSEQ2 and
    // edtHIDE2.
    const QString n = QString::number(bar);
    const QString table = bar == 1 ? QStringLiteral("T_L_HEADBAR") : QStringLiteral("T_L_LEFTBAR");
    DBPkg *list = bar == 1 ? pHeadBar : pLeftBar;
    const QString seq = text(QLatin1String("edtSEQ") + n);
    const QString hide = text(QLatin1String("edtHIDE") + n);
    QString refusal;
    // Both numbers are checked before anything is read or written. The second check is skipped if
    // the first one fails, so refusal speaks of one box.
    if (!CheckWholeNumber(seq, QStringLiteral("顺序"), &refusal)
        || !CheckWholeNumber(hide, QStringLiteral("隐藏"), &refusal)) {
        ShowWarn(refusal, QStringLiteral("提示"));
        return false;
    }
    // "where 1=2" matches no row but still returns the columns, which gives append an empty data
    // set of the right shape. An edit fetches the one row with the current ID.
    const QString select = QStringLiteral("select * from ") + table
        + (append ? QStringLiteral(" where 1=2") : QStringLiteral(" where ID=") + QuotedStr(currentId(list)));
    const QueryTimeoutNotice notice;
    if (!pTool->DBSQL(select, LastErrMsg)) {
        // A timeout that QueryTimeoutNotice speaks for gets no second message from here.
        if (!QueryTimeoutNotice::speaksFor(pTool->LastFailure()))
            ShowError(LastErrMsg, QStringLiteral("错误"));
        return false;
    }
    MemDataSet *ds = pTool->qry;
    if (append) {
        // The ID is made here and not left to the database, since SaveData below uses it as the
        // key.
        QString id;
        NewOrderedID(id);
        ds->append();
        // Now the data set holds one new row with its ID set; the fields below are filled the same
        // way for a new and an edited row.
        ds->setValue(QStringLiteral("ID"), Value(id));
    } else if (ds->isEmpty()) {
        // The select by ID found nothing, so there is no row to edit and nothing is written.
        return false;
    } else {
        ds->edit();
    }
    ds->setValue(QStringLiteral("CODE"), Value(text(QLatin1String("edtCODE") + n)));
    ds->setValue(QStringLiteral("NAME"), Value(text(QLatin1String("edtNAME") + n)));
    // CheckWholeNumber has passed both texts, so the conversion does not have to deal with letters
    // or fractions.
    ds->setValue(QStringLiteral("SEQ"), Value(seq.trimmed().toInt()));
    ds->setValue(QStringLiteral("HIDE"), Value(hide.trimmed().toInt()));
    ds->setValue(QStringLiteral("ACTNAME"), Value(text(QLatin1String("edtACTNAME") + n)));
    ds->setValue(QStringLiteral("PIC"), Value(pngBytes(picture(bar))));
    // The row has to be posted first, so that the change is complete when SaveData looks for it.
    ds->post();
    if (!pTool->SaveData(table, QStringLiteral("ID"), LastErrMsg)) {
        ShowError(LastErrMsg, QStringLiteral("错误"));
        return false;
    }
    ShowInfo(QStringLiteral("操作成功！"), QStringLiteral("提示"));
    // The row was written through pTool, so the page's own data set does not know it until it is
    // read again.
    reopen(list);
    return true;
}

bool TfrmF_MenuSet::loadPicture(int bar, const QString &path)
{
    QImage image;
    // Loading goes into a local image, so an unreadable file leaves the picture chosen before in
    // place.
    if (!image.load(path))
        return false;
    QLabel *box = bar == 1 ? imgIMG1 : imgIMG2;
    m_pictures[bar == 2 ? 1 : 0] = image;
    box->setPixmap(QPixmap::fromImage(image));
    box->setToolTip(path);
    return true;
}

void TfrmF_MenuSet::choosePicture(int bar)
{
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("PNG图片 (*.png)"));
    // An empty path means that the dialog was cancelled; nothing changes and no message appears.
    if (!path.isEmpty() && !loadPicture(bar, path))
        ShowError(QStringLiteral("无法读取图片：") + path, QStringLiteral("错误"));
}

// Writes the changes the user made in the grid of this page, with the table and key from its
// definition. It suits dictionary pages alone, as table and key are null on the others.
void TfrmF_MenuSet::saveDictionary(MenuSetPage page)
{
    const Page &def = pageDef(page);
    if (!pageData(page)->SaveData(QLatin1String(def.table), QLatin1String(def.key), LastErrMsg)) {
        ShowError(LastErrMsg, QStringLiteral("错误"));
        return;
    }
    ShowInfo(QStringLiteral("保存成功"), QStringLiteral("提示"));
}

// Every row of the table gets a new ID; the grid is read again so that later saves use them.
void TfrmF_MenuSet::newIds(MenuSetPage page)
{
    // For DD_COL this reads "update T_DD_COL_TABLE set ID=NEWID()". SQL Server evaluates NEWID()
    // for each row, so the rows do not end up with the same ID.
    const QString sql
        = QStringLiteral("update ") + QLatin1String(pageDef(page).table) + QStringLiteral(" set ID=NEWID()");
    if (!QryPkg->doSQL(sql, LastErrMsg)) {
        ShowError(LastErrMsg, QStringLiteral("错误"));
        return;
    }
    reopen(pageData(page));
    ShowInfo(QStringLiteral("操作成功！"), QStringLiteral("提示"));
}

void TfrmF_MenuSet::mnuDeleteClick()
{
    // One menu serves the nine grids, and the open tab tells which of them is meant.
    const auto page = MenuSetPage(pgcMenu->currentIndex());
    DBPkg *pkg = pageData(page);
    MemDataSet *ds = pkg->qry;
    if (!ds->isActive() || ds->isEmpty())
        return;
    // Keys are taken from the current row, and MenuSetDeleteSql gets the page along with them to
    // build the statement for the right table.
    const QString sql = MenuSetDeleteSql(page, ds->value(QStringLiteral("ID")).toString(),
        ds->value(QStringLiteral("MOD")).toString(), ds->value(QStringLiteral("COL")).toString());
    if (!QryPkg->doSQL(sql, LastErrMsg)) {
        ShowError(LastErrMsg, QStringLiteral("错误"));
        return;
    }
    // The delete ran directly in the database and not through this data set, so the grid loses the
    // row by being read again.
    reopen(pkg);
}

void TfrmF_MenuSet::btnRefreshAllClick()
{
    for (const Page &page : pages())
        reopen(pageData(page.page));
}

void TfrmF_MenuSet::btnRefreshClick()
{
    const QueryTimeoutNotice notice;
    RefreshDDCache();
}

void TfrmF_MenuSet::btnSQLClick()
{
    // Cleared before the query, so a failed one leaves an empty box and not the script of another
    // module.
    mmo1->clear();
    // The current row of the DD_COL grid picks the module; its other columns are then read from
    // the database.
    const QString module = pDD_COL->qry->value(QStringLiteral("MOD")).toString();
    const QueryTimeoutNotice notice;
    if (!pTool->DBSQL(QStringLiteral("select * from T_DD_COL_TABLE where MOD=") + QuotedStr(module)
                + QStringLiteral(" order by seq"),
            LastErrMsg)) {
        if (!QueryTimeoutNotice::speaksFor(pTool->LastFailure()))
            ShowError(LastErrMsg, QStringLiteral("错误"));
        return;
    }
    // The script is built from the rows pTool has just read, in the order of seq. Changes in the
    // grid that have not been saved yet are not part of it.
    mmo1->setPlainText(CreateTableScript(module, pTool->qry));
}
