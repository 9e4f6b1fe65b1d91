/*
 * Fills a pop-up grid from a module's table, view or fixed select and hands the chosen row back
 * through the shared Params bag. The constructor first builds the widgets, then reads the caller's
 * options, runs the first select and trims the buttons to what the module allows; the first show
 * places the window. Later finds rebuild the SQL from the panel, while OK writes the answer into
 * Params before it sets the modal result, because the caller reads the bag once the form has
 * ended. The free functions and the panel drag also serve the tree lookup, and a protected
 * constructor flag turns the form into its multi-select variant.
 */
#include "dictionary/BEFindList.h"

#include "controls/GridView.h"
#include "dictionary/DDCheck.h"
#include "dictionary/DDPackage.h"
#include "dictionary/FindPanel.h"
#include "dictionary/GridStyle.h"
#include "dictionary/ListFilters.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/Rights.h"
#include "foundation/ShopLookups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>
#include <QWindow>

namespace {

const QString NoDataMsg = QStringLiteral("没有数据可供选择！");

// A null bag reads as empty text, the same as an option the caller left out.
QString listParam(const char *name)
{
    return Params ? Params->GetString(QLatin1String(name)) : QString();
}

QString appText(const char *name)
{
    return AppInfo ? AppInfo->GetString(QLatin1String(name)) : QString();
}

} // namespace

// The user has already been told of a refusal when this answers false, so a caller just returns
// without a message of its own.
bool HasRightOrWarn(const QString &Right)
{
    if (HasRight(appText("UserID"), Right))
        return true;
    ShowWarn(QString::fromUtf8(NoOperationRightMsg), TipCaption);
    return false;
}

bool LookupSQLGiven(const QString &AddSQL)
{
    // Blanks around the text do not count: " 0 " is no select, just as "0" is none. Only the test
    // uses the trimmed copy; callers go on with the text they passed.
    const QString trimmed = AddSQL.trimmed();
    return !trimmed.isEmpty() && trimmed != QLatin1String("0");
}

QPushButton *NewLookupButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them besides the Enter handling in FormKeyDown().
    button->setAutoDefault(false);
    return button;
}

QVBoxLayout *LookupPopupLayout(QDialog *form, const QSize &size)
{
    // This replaces the whole set of window flags, and Qt hides a visible window when its flags
    // change, so call it while the form is being constructed.
    form->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    form->setSizeGripEnabled(true);
    form->resize(size);
    auto *outer = new QVBoxLayout(form);
    outer->setContentsMargins(0, 0, 0, 0);
    // Without a caption bar the window system draws no edge: the frame is the border.
    auto *frame = new QFrame(form);
    frame->setObjectName(QStringLiteral("frmBorder"));
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    outer->addWidget(frame);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    return layout;
}

// Works in coordinates relative to the screen's own corner. Example: screen 1920 x 1080, task bar
// 40, form 560 x 358, top 700, left 1500. 358 + 700 + 40 = 1098 exceeds 1080, so y becomes 700 -
// 358 - 20 = 322; 560 + 1500 = 2060 exceeds 1920, so x becomes 1920 - 560 = 1360. A form that just
// touches the limit stays where it is.
QPoint PlaceLookupForm(const QSize &screen, int taskbarHeight, const QSize &form, int top, int left)
{
    QPoint at(left, top);
    if (screen.height() < form.height() + top + taskbarHeight)
        at.setY(top - form.height() - 20);
    if (screen.width() < form.width() + left)
        at.setX(screen.width() - form.width());
    // Comes last so that the left edge wins: on a screen narrower than the form the step above
    // gives a negative x, which ends as 0.
    if (left < 0 || at.x() < 0)
        at.setX(0);
    return at;
}

void MoveLookupForm(QWidget *form, int top, int left)
{
    // A point outside all screens gives null here; the primary screen then takes over, and with no
    // screen at all the form stays where it is.
    QScreen *screen = QGuiApplication::screenAt(QPoint(left, top));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen || !form)
        return;
    const QRect all = screen->geometry();
    // Only a bar along the bottom edge counts. With a screen bottom of 1079 and an available
    // bottom of 1039 this gives 40; a bar at the side or top leaves both equal and gives 0.
    const int taskbar = qMax(0, all.bottom() - screen->availableGeometry().bottom());
    // The position is made relative to the screen and shifted back in the move. On a second
    // monitor starting at x = 1920, a left of 2000 is placed as 80 and moved to 2000 again;
    // without the shift the width test would compare a desktop coordinate with one screen's width.
    const QPoint at
        = PlaceLookupForm(all.size(), taskbar, form->frameGeometry().size(), top - all.top(), left - all.left());
    form->move(at + all.topLeft());
}

// The window is the QObject parent, so the filter is deleted with it and needs no owner. The
// enabled callback is kept and asked again at each press, so its answer may change during the
// window's life.
PanelDrag::PanelDrag(QWidget *window, std::function<bool()> enabled)
    : QObject(window)
    , m_window(window)
    , m_enabled(std::move(enabled))
{ }

void PanelDrag::watch(QWidget *panel)
{
    if (panel)
        panel->installEventFilter(this);
}

bool PanelDrag::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && m_enabled()) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Other buttons pass through to the panel, so only a left press can start a drag.
        if (mouse->button() != Qt::LeftButton)
            return false;
        QWindow *handle = m_window->windowHandle();
        // startSystemMove() answers false where the platform cannot do it, and there is no window
        // handle before the native window exists. Either case switches to the manual move, which
        // the mouse-move branch below carries out.
        m_manual = !(handle && handle->startSystemMove());
        // The distance from the window's corner to the mouse stays constant while dragging.
        // Pressed at (500, 300) with the window at (450, 280) it is (50, 20); a move to (510, 310)
        // then puts the window at (460, 290).
        m_grab = mouse->globalPosition().toPoint() - m_window->pos();
        return true;
    }
    if (event->type() == QEvent::MouseMove && m_manual) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_window->move(mouse->globalPosition().toPoint() - m_grab);
        return true;
    }
    // Ends a manual move but lets the release travel on to the panel, unlike the press and the
    // moves, which are consumed.
    if (event->type() == QEvent::MouseButtonRelease)
        m_manual = false;
    return QObject::eventFilter(watched, event);
}

TfrmBEFindList::TfrmBEFindList(QWidget *parent)
    : TfrmBEFindList(parent, false)
{ }

// The variant travels as a flag because overrides of a derived class are not reachable while this
// constructor runs. build() must come before create(), which binds the grid and hides buttons made
// there.
TfrmBEFindList::TfrmBEFindList(QWidget *parent, bool multi)
    : TfrmBaseFormStyle(parent)
    , m_multi(multi)
{
    SetDefaultCaption(QStringLiteral("选择资料"));
    build();
    create();
}

void TfrmBEFindList::build()
{
    QVBoxLayout *layout = LookupPopupLayout(this, QSize(560, 358));
    pnlTop = new QGroupBox(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->resize(558, 45);
    btnFind = NewLookupButton(pnlTop, "btnFind", QStringLiteral("查询(&F)"));
    btnFind->resize(75, 25);
    layout->addWidget(pnlTop);
    grdData = new controls::GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    // The tick column has to be editable, so only the single-choice list locks the whole grid.
    grdData->setReadOnly(!m_multi);
    grdData->setIndicatorWidth(30);
    grdData->setColumnAutoWidth(true);
    layout->addWidget(grdData, 1);
    pnl1 = new QWidget(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    auto *buttons = new QHBoxLayout(pnl1);
    buttons->setContentsMargins(6, 4, 6, 4);
    chkClear = new QCheckBox(QStringLiteral("清空现有数据"), pnl1);
    chkClear->setObjectName(QStringLiteral("chkClear"));
    buttons->addWidget(chkClear);
    buttons->addStretch(1);
    btnNew = NewLookupButton(pnl1, "btnNew", QStringLiteral("新增(&N)"));
    btnEdit = NewLookupButton(pnl1, "btnEdit", QStringLiteral("编辑(&E)"));
    btnRefresh = NewLookupButton(pnl1, "btnRefresh", QStringLiteral("刷新(&R)"));
    btnOK = NewLookupButton(pnl1, "btnOK", QStringLiteral("确定(&O)"));
    btnCancel = NewLookupButton(pnl1, "btnCancel", QStringLiteral("取消(&C)"));
    for (QPushButton *b : {btnNew, btnEdit, btnRefresh, btnOK, btnCancel})
        buttons->addWidget(b);
    layout->addWidget(pnl1);

    connect(btnFind, &QPushButton::clicked, this, &TfrmBEFindList::btnFindClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmBEFindList::btnOKClick);
    connect(btnNew, &QPushButton::clicked, this, &TfrmBEFindList::btnNewClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmBEFindList::btnEditClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmBEFindList::btnRefreshClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    // The lambda goes through the virtual gridDoubleClicked(), so a derived list changes what a
    // double click does without connecting again.
    connect(grdData->table(), &QAbstractItemView::doubleClicked, this, [this] { gridDoubleClicked(); });
    // bShow turns true at the end of the first show event, so a press cannot drag the window
    // before it has been placed.
    auto *drag = new PanelDrag(this, [this] { return bShow; });
    drag->watch(pnlTop);
    drag->watch(pnl1);
}

void TfrmBEFindList::create()
{
    ModName = listParam("SelModName");
    // The module name and AddSQL are kept in the form's own bag because Params is shared: the edit
    // and style forms opened from here also use it, and FindSQL() must still see the select this
    // form was opened with.
    ParamSelf.Insert(BagKey::ModName, ModName);
    ParamSelf.Insert(QStringLiteral("AddSQL"), listParam("AddSQL"));
    pData = new DBPkg(this);
    pData->SetConn(SQLConn);
    BindGridToPkg(pData, grdData);
    pData->SetDD(GetDDColPkg(ModName));
    if (m_multi)
        BuildFieldsFromDD(pData, this, true);
    BuildGridColumns(pData, grdData, m_multi);
    // The module name is the default source of the rows. FINDVIEW may replace it below, but
    // rights, styles and filters go on using ModName.
    ViwName = ModName;

    if (ModuleRow(ModName) >= 0) {
        const bool system = ModuleValue(ModName, QStringLiteral("ISSYS")).toInt() == 1;
        for (QPushButton *b : {btnNew, btnEdit, btnRefresh})
            b->setVisible(!system);
        if (appText("DBType") == QLatin1String("QZ_TESMAR")) {
            btnNew->hide();
            btnEdit->hide();
        }
        const QString findView = ModuleValue(ModName, QStringLiteral("FINDVIEW")).trimmed();
        if (!findView.isEmpty())
            ViwName = findView;
    }
    // A fixed select is sent as given: no creator or shop filter fragment and no ORDERBY clause is
    // added to its text.
    const bool fixedSelect = LookupSQLGiven(listParam("AddSQL"));
    runSelect(fixedSelect ? listParam("AddSQL") : creationSQL());

    platform::MemDataSet *ds = pData->qry;
    if (ds->isActive()) {
        // The shop filter works on the loaded rows. The shop module itself is matched by its ID,
        // other modules by their T_L_SHOP_ID column; NotFilter = 1 skips the step.
        if (!Params || Params->GetInteger(QStringLiteral("NotFilter")) != 1)
            FilterByShopPri(
                pData, ModName == QLatin1String("T_L_SHOP") ? QStringLiteral("ID") : QStringLiteral("T_L_SHOP_ID"));
        // Located after the filter, which starts again at the first row.
        const QString selId = listParam("SelID");
        if (!selId.isEmpty())
            ds->locate(QStringLiteral("ID"), platform::Value(selId));
    }
    BuildFindPanel(ModName, pnlTop, true);
    // A fixed select ignores the find editors, so they are not offered.
    if (fixedSelect)
        pnlTop->hide();
    // Freezes the height the panel has after its editors were built, so that resizing the form
    // gives the extra space to the grid.
    pnlTop->setFixedHeight(pnlTop->height());
    ApplyGridStyle(grdData, ModName, true, m_multi);

    DBPkg *layout = GetBaseEditPkg(ModName);
    // Without an edit layout there is nothing to edit with. This has to follow the setVisible()
    // calls above, which would otherwise show the two buttons again.
    if (!layout || !layout->qry->isActive() || layout->qry->recordCount() == 0) {
        btnNew->hide();
        btnEdit->hide();
    }
    if (Params && Params->GetInteger(QStringLiteral("HideClear")) == 1)
        chkClear->hide();
}

QString TfrmBEFindList::selectHead() const
{
    const QString head = ListSelectHead(ViwName);
    if (!m_multi || head.isEmpty())
        return head;
    // Swaps the start of the select and keeps the rest: "select * from V where 1=1 " becomes
    // "select 0 AS SEL,* from V where 1=1 ". It relies on ListSelectHead() starting with exactly
    // that text, since its length is cut off unchecked.
    return QStringLiteral("select 0 AS SEL,* from ") + head.mid(QStringLiteral("select * from ").size());
}

QString TfrmBEFindList::creationSQL()
{
    // The head already holds "where 1=1", so filter fragments can be strung on in turn, and the
    // order clause has to be the last piece.
    QString sql = selectHead();
    if (sql.isEmpty())
        return {};
    if (!m_multi)
        sql += ModuleGoodsShopFilter(ModName);
    sql += ModuleCreatorFilter(ModName);
    if (!m_multi)
        sql += ModuleShopFilter(ModName);
    return sql + OrderByFragment(ModuleValue(ModName, QStringLiteral("ORDERBY")));
}

QString TfrmBEFindList::FindSQL()
{
    const QString addSQL = ParamSelf.GetString(QStringLiteral("AddSQL"));
    if (LookupSQLGiven(addSQL))
        return addSQL;
    QString sql = selectHead();
    if (sql.isEmpty())
        return {};
    // Counts child widgets and leaves out other children such as layouts. The find button is one
    // of them, so a count above 1 means the panel holds something besides the button.
    int controls = 0;
    for (QObject *child : pnlTop->children())
        controls += child->isWidgetType() ? 1 : 0;
    if (!pnlTop->isHidden() && controls > 1)
        sql += FindPanelSQL(pnlTop, ModName, false);
    if (!m_multi)
        sql += ModuleGoodsShopFilter(ModName);
    return sql + ModuleCreatorFilter(ModName) + OrderByFragment(ModuleValue(ModName, QStringLiteral("ORDERBY")));
}

void TfrmBEFindList::runSelect(const QString &sql)
{
    // Empty when the view is no plain SQL name: nothing is sent then.
    if (sql.isEmpty())
        return;
    // A named object, so that it lives until the select has returned; a temporary would be
    // destroyed before the query starts.
    const QueryTimeoutNotice notice;
    QString error;
    pData->DBSQL(sql, error);
}

void TfrmBEFindList::btnFindClick()
{
    runSelect(FindSQL());
}

void TfrmBEFindList::btnRefreshClick()
{
    const QueryTimeoutNotice notice;
    pData->Refresh();
}

void TfrmBEFindList::btnOKClick()
{
    const bool clear = chkClear->isChecked();
    // bClear is written on both paths, so the caller never reads the answer of an earlier lookup.
    // With clear set, SelID is not touched and the caller has to test bClear first.
    Params->Insert(QStringLiteral("bClear"), clear);
    if (clear) {
        setModalResult(mrOk);
        return;
    }
    platform::MemDataSet *ds = pData->qry;
    // No modal result is set here, so the list stays open after the warning.
    if (!ds->isActive() || ds->recordCount() == 0) {
        ShowWarn(NoDataMsg, TipCaption);
        return;
    }
    Params->Insert(BagKey::SelID, ds->value(QStringLiteral("ID")).toString());
    if (ds->findField(QStringLiteral("NAME")) >= 0)
        Params->Insert(QStringLiteral("SelName"), ds->value(QStringLiteral("NAME")).toString());
    setModalResult(mrOk);
}

void TfrmBEFindList::openEditForm()
{
    // The edit form takes its module and row from Params. SelID must therefore be set before this
    // call: empty opens a new row, an ID opens that row.
    Params->Insert(BagKey::ModName, ModName);
    if (!pData->qry->isActive() || ModuleRow(ModName) < 0)
        return;
    QString form = ModuleValue(ModName, QStringLiteral("EDITFORM")).trimmed();
    if (form.isEmpty())
        form = QStringLiteral("TfrmBaseEdit");
    ShowModalByName(form);
    const QueryTimeoutNotice notice;
    // Runs whatever the edit form answered, because its save-and-new commands may have stored rows
    // before it was cancelled.
    pData->Refresh();
}

void TfrmBEFindList::btnNewClick()
{
    if (!HasRightOrWarn(ModName + QStringLiteral("_NEW")))
        return;
    Params->Insert(BagKey::SelID, QString());
    openEditForm();
}

void TfrmBEFindList::btnEditClick()
{
    if (!HasRightOrWarn(ModName + QStringLiteral("_EDIT")))
        return;
    if (!pData->qry->isActive() || pData->qry->recordCount() == 0)
        return;
    Params->Insert(BagKey::SelID, pData->qry->value(QStringLiteral("ID")).toString());
    openEditForm();
}

// Called with F5 or F6 only: F5 stores the present grid style, F6 opens the style form and applies
// the result when that ends with 1.
void TfrmBEFindList::styleKey(int key)
{
    if (!HasRightOrWarn(ModName + QStringLiteral("_STYLE")))
        return;
    if (key == Qt::Key_F5) {
        // The lookup shows only the find fields: saving its whole grid would hide every
        // other column of the module's list.
        if (SaveShownGridStyle(grdData, ModName))
            RefreshStylePkg(ModName);
        else
            ShowError(LastErrMsg, QStringLiteral("错误"));
        return;
    }
    Params->Insert(BagKey::ModName, ModName);
    ShowModalByName(QStringLiteral("TfrmF_SetStyle"));
    if (Params->GetInteger(BagKey::ModalResult) == 1) {
        RefreshStylePkg(ModName);
        ApplyGridStyle(grdData, ModName, false, false);
    }
}

void TfrmBEFindList::FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift)
{
    TfrmBaseFormStyle::FormKeyDown(sender, Key, Shift);
    auto *w = qobject_cast<QWidget *>(sender);
    const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
    // The sender is the focused part inside the grid. Keys from there never reach the find
    // handling below, whether or not they were used.
    if (w && w != grdData && grdData->isAncestorOf(w)) {
        if (enter) {
            // The key is cleared before the action runs, which marks it as used even though the
            // action may open a message or end the form.
            Key = 0;
            btnOKClick();
        } else if (!m_multi && (Key == Qt::Key_F5 || Key == Qt::Key_F6)) {
            const int key = Key;
            Key = 0;
            styleKey(key);
        }
        return;
    }
    // Enter in a find editor runs the find.
    const bool findEditor
        = qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w);
    if (enter && w && findEditor && pnlTop->isAncestorOf(w)) {
        Key = 0;
        btnFindClick();
    }
}

void TfrmBEFindList::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    // Only the first show places the window, so a later show leaves it where the user dragged it.
    if (!m_placed) {
        m_placed = true;
        MoveLookupForm(this, Params ? Params->GetInteger(QStringLiteral("SelFormTop")) : 0,
            Params ? Params->GetInteger(QStringLiteral("SelFormLeft")) : 0);
    }
    bShow = true;
}

void TfrmBEFindList::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    // Params outlives the form: a 1 left here would also hide the check box or skip the shop
    // filter in the next lookup.
    if (Params) {
        Params->Insert(QStringLiteral("HideClear"), 0);
        Params->Insert(QStringLiteral("NotFilter"), 0);
    }
}
