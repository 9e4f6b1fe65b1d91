// The touch page of the sale window and its on-screen keyboard. The touch page shows the
// lines as cards beside a row of goods-type buttons over a card grid of goods: a tap on a
// goods card adds one unit of it, as a scan of its code does.

#include "sales/F_Sale.h"

#include "controls/DisplayFormat.h"
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "foundation/Config.h"
#include "foundation/DBPackage.h"
#include "foundation/MessageBoxes.h"

#include <QAction>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

using platform::MemDataSet;

namespace {

// Sent as the SQLCode argument when a goods-type button is clicked, with the ID of that type
// beside it.
const QString TouchGoodsProcedure = QStringLiteral("PRO_USR_GET_T_L_GOODSLIST_FOR_SALE");
// The first row adds a button for all goods that has no ID of its own. Its caption must stay equal
// to the text MakeTypeButton compares with: without a match btnGoodsAll stays null, no type is
// clicked at the start, and each showing of the page reads again.
const QString GoodsTypeSQL
    = QStringLiteral("SELECT NULL AS ID,'全部' AS NAME UNION ALL SELECT ID,NAME FROM T_L_GOODSTYPE ");
constexpr int TypeButtonWidth = 100;
constexpr int TypeScrollStep = 100;
constexpr int GoodsCardMinWidth = 150;
constexpr int GoodsCardHeight = 90;
constexpr int LineCardHeight = 64;

// A null set, an unknown field and a row outside the records all give an empty string. So the -1
// of rowOfID can be passed straight in, as TouchGoodsText does.
QString fieldText(MemDataSet *set, int row, const QString &field)
{
    const int col = set ? set->findField(field) : -1;
    return col < 0 || row < 0 || row >= set->recordCount() ? QString() : set->valueAt(row, col).toString();
}

// Keeps the same bounds as fieldText but gives 0 when there is nothing to read. Text that is no
// number also comes out as 0.
double fieldNumber(MemDataSet *set, int row, const QString &field)
{
    const int col = set ? set->findField(field) : -1;
    return col < 0 || row < 0 || row >= set->recordCount() ? 0.0 : set->valueAt(row, col).toDouble();
}

// The row whose ID equals id, letter case ignored; -1 when none. Read without moving the
// cursor: the cards are painted from here.
int rowOfID(MemDataSet *set, const QString &id)
{
    // A null or closed set counts as one without an ID column: col becomes -1 and the loop never
    // starts. The search is linear and runs twice for each painted line card, once for the name
    // and once for the unit.
    const int col = set && set->isActive() ? set->findField(QStringLiteral("ID")) : -1;
    for (int row = 0; col >= 0 && row < set->recordCount(); ++row) {
        if (set->valueAt(row, col).toString().compare(id, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

// The format has one half for positive and one for negative amounts; the second puts the minus
// sign after the currency sign.
QString touchYuan(double value)
{
    return controls::formatFloat(QStringLiteral("¥,0.##;¥-,0.##"), value);
}

// Shared by both delegates. It leaves its own pen on the painter, so callers wrap it in save and
// restore and set their text colour afterwards.
void drawCard(QPainter *painter, const QStyleOptionViewItem &option, const QRect &rect)
{
    const bool selected = option.state & QStyle::State_Selected;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), 6, 6);
    painter->fillPath(path, selected ? QColor(0xfff1d6) : QColor(Qt::white));
    painter->setPen(QPen(selected ? QColor(0xf08c00) : QColor(0xc8c8c8), selected ? 2 : 1));
    painter->drawPath(path);
}

// One line of the sale as a card: goods name and unit above, price, quantity and amount below.
class LineCardDelegate : public QStyledItemDelegate
{
public:
    using GoodsText = std::function<QString(const QString &goodsId, const QString &field)>;
    // The sale lines hold only the goods ID, so name and unit come through this callback. It runs
    // during painting and must neither move a cursor nor start a query.
    LineCardDelegate(GoodsText goodsText, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_goodsText(std::move(goodsText))
    { }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The grid model translates a view row into a data row, and -1 means there is no record
        // behind it. Using index.row() on the data set directly would tie the card to the wrong
        // line wherever the two differ.
        const auto *model = qobject_cast<const controls::GridModel *>(index.model());
        MemDataSet *lines = model ? model->dataSet() : nullptr;
        const int row = model ? model->dataRowAt(index.row()) : -1;
        if (!lines || row < 0)
            return;
        const QString goodsId = fieldText(lines, row, QStringLiteral("T_L_GOODS_ID"));
        QString name = m_goodsText(goodsId, QStringLiteral("NAME"));
        // Goods that neither the catalogue nor the cards know still get a readable card: the ID
        // stands in for the name.
        if (name.isEmpty())
            name = goodsId;
        const QString unit = m_goodsText(goodsId, QStringLiteral("UNIT"));

        painter->save();
        // The card itself shows the current line; the grid's row highlight would frame it.
        painter->fillRect(option.rect, option.palette.base());
        const QRect card = option.rect.adjusted(4, 3, -4, -3);
        drawCard(painter, option, card);
        // With a row of 64 pixels the card is 58 high and the inner area 50, which gives 25 to the
        // name half and 25 to the price half.
        const QRect inner = card.adjusted(10, 4, -10, -4);
        const QRect top(inner.left(), inner.top(), inner.width(), inner.height() / 2);
        const QRect bottom(inner.left(), top.bottom(), inner.width(), inner.height() - top.height());
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(Qt::black);
        // The name is cut at three quarters of the width so that it does not run into the unit at
        // the right. The bold font has to be set first, because the text is measured with the
        // painter's current font.
        painter->drawText(top, Qt::AlignLeft | Qt::AlignVCenter,
            painter->fontMetrics().elidedText(name, Qt::ElideRight, inner.width() * 3 / 4));
        painter->setFont(option.font);
        painter->setPen(Qt::darkGray);
        painter->drawText(top, Qt::AlignRight | Qt::AlignVCenter, unit);
        painter->setPen(Qt::black);
        painter->drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter,
            touchYuan(fieldNumber(lines, row, QStringLiteral("PRICE"))) + QStringLiteral("    数量 ")
                + controls::formatFloat(QStringLiteral("0.###"), fieldNumber(lines, row, QStringLiteral("QTY"))));
        painter->setFont(bold);
        painter->setPen(Qt::red);
        // The amount is the AMT stored in the line; it is not worked out here from price and
        // quantity.
        painter->drawText(
            bottom, Qt::AlignRight | Qt::AlignVCenter, touchYuan(fieldNumber(lines, row, QStringLiteral("AMT"))));
        painter->restore();
    }

    // The height must agree with the row height that buildTouchPage sets on the table, or the
    // halves of the card no longer fit the row.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), LineCardHeight};
    }

private:
    GoodsText m_goodsText;
};

// One goods of the touch grid as a card: name, unit and list price.
class GoodsCardDelegate : public QStyledItemDelegate
{
public:
    // The view is the parent as well as the source of the card size, so the delegate does not
    // outlive the pointer it keeps.
    explicit GoodsCardDelegate(QListView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    { }

    // A card fills its cell of the grid, so a tap anywhere on it counts.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return m_view->gridSize(); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Here the model is the data source itself, so the row of the index serves as the record
        // number without the translation LineCardDelegate needs. GoodsCardClick relies on the same
        // match.
        const auto *source = qobject_cast<const platform::DataSource *>(index.model());
        MemDataSet *goods = source ? source->dataSet() : nullptr;
        const int row = index.row();
        if (!goods)
            return;
        painter->save();
        const QRect card = option.rect.adjusted(4, 4, -4, -4);
        drawCard(painter, option, card);
        const QRect inner = card.adjusted(6, 4, -6, -4);
        // A cell of 90 pixels gives a card of 82 and an inner height of 74. A third is then 24,
        // the name gets 48 for wrapped text, and the price line takes the remaining 26, rounding
        // included.
        const int third = inner.height() / 3;
        const QRect nameRect(inner.left(), inner.top(), inner.width(), third * 2);
        const QRect priceRect(inner.left(), nameRect.bottom(), inner.width(), inner.height() - nameRect.height());
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(Qt::black);
        painter->drawText(nameRect, Qt::AlignCenter | Qt::TextWordWrap, fieldText(goods, row, QStringLiteral("NAME")));
        painter->setFont(option.font);
        painter->setPen(Qt::darkGray);
        painter->drawText(priceRect, Qt::AlignLeft | Qt::AlignVCenter, fieldText(goods, row, QStringLiteral("UNIT")));
        painter->setFont(bold);
        painter->setPen(Qt::red);
        painter->drawText(
            priceRect, Qt::AlignRight | Qt::AlignVCenter, touchYuan(fieldNumber(goods, row, QStringLiteral("SPRICE"))));
        painter->restore();
    }

private:
    QListView *m_view;
};

// The goods cards share the view's width: as many columns as fit, no horizontal scrolling.
class GoodsCardView : public QListView
{
public:
    explicit GoodsCardView(QWidget *parent)
        : QListView(parent)
    {
        setViewMode(QListView::IconMode);
        setFlow(QListView::LeftToRight);
        setWrapping(true);
        setResizeMode(QListView::Adjust);
        setMovement(QListView::Static);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        // ScrollGoods adds card heights in pixels to the scroll bar's value, which is right only
        // while the bar counts pixels and not items.
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The bar is hidden but still exists and keeps its range; the paging buttons below the
        // cards move it.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Taps must leave the focus in the entry box, since KeyboardKey types into whatever holds
        // it.
        setFocusPolicy(Qt::NoFocus);
        setSpacing(0);
        setItemDelegate(new GoodsCardDelegate(this));
        // A first grid size is needed before any layout, because the delegate's sizeHint answers
        // with the view's grid size.
        fitColumns();
    }

    void fitColumns()
    {
        // Works out the columns from the width in sight. For 620 pixels: 620 / 150 gives 4 columns
        // and (620 - 4) / 4 gives cells of 154, 616 in all. A view narrower than 150 is treated as
        // 150 wide and keeps one column.
        const int width = qMax(GoodsCardMinWidth, viewport()->width());
        const int columns = qMax(1, width / GoodsCardMinWidth);
        // The layout wants a pixel to spare in each row.
        setGridSize(QSize((width - columns) / columns, GoodsCardHeight));
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // The base class handles the new size first; the cell width is then fitted to the changed
        // viewport.
        QListView::resizeEvent(event);
        fitColumns();
    }
};

// The button takes no focus, so the entry box keeps it, and is no auto-default button, so Enter in
// a dialog does not press it.
QPushButton *touchButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(40);
    return b;
}

QToolButton *arrowButton(QWidget *parent, const char *name, Qt::ArrowType arrow)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setArrowType(arrow);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(32, 40);
    return b;
}

// Keys of the on-screen keyboard, in the rows of a standard keyboard: the plain key and
// what it types with Shift.
struct KeyRow
{
    const char *plain;
    const char *shifted;
};
// The two strings of a row are matched position by position: buildKeyboard walks the plain one and
// takes the shifted character at the same index, so both must have the same length. They are read
// as Latin-1.
const KeyRow KeyRows[] = {
    {"`1234567890-=", "~!@#$%^&*()_+"},
    {"qwertyuiop[]\\", "QWERTYUIOP{}|"},
    {"asdfghjkl;'", "ASDFGHJKL:\""},
    {"zxcvbnm,./", "ZXCVBNM<>?"},
};

// What a key types: letters follow Caps Lock and Shift together, other keys Shift alone.
QChar keyText(QChar plain, QChar shifted, bool shift, bool caps)
{
    // For letters Shift and Caps Lock cancel each other: with both on, the a key types a small a.
    // With Caps Lock alone the 1 key still types 1.
    if (plain.isLetter())
        return shift != caps ? shifted : plain;
    return shift ? shifted : plain;
}

} // namespace

// pgcSale must exist before this runs, because its page changes are connected here. The page is
// returned without a parent, for the caller to place. The goods cards get no model yet;
// MakeTypeButton sets it at the first read.
QWidget *TfrmF_Sale::buildTouchPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tab2"));

    grdList = new controls::GridView(page);
    grdList->setObjectName(QStringLiteral("grdList"));
    grdList->setReadOnly(true);
    grdList->setIndicatorWidth(0);
    grdList->setColumnAutoWidth(true);
    // A single column is enough, since LineCardDelegate paints the whole line into it. The field
    // bound here only gives the grid a cell to paint; the delegate reads the other fields from the
    // data set.
    controls::GridColumn card;
    card.fieldName = QStringLiteral("T_L_GOODS_ID");
    card.readOnly = true;
    grdList->addColumn(card);
    QTableView *cards = grdList->table();
    cards->horizontalHeader()->hide();
    // The table takes its row height from the header, not from the delegate's sizeHint, so it has
    // to be set here as well.
    cards->verticalHeader()->setDefaultSectionSize(LineCardHeight);
    cards->setShowGrid(false);
    cards->setItemDelegate(new LineCardDelegate(
        [this](const QString &goodsId, const QString &field) { return TouchGoodsText(goodsId, field); }, cards));
    lblTouchSum = new QLabel(QStringLiteral("合计金额："), page);
    lblTouchSum->setObjectName(QStringLiteral("lblTouchSum"));
    lblTouchSum->setStyleSheet(QStringLiteral("color: red; font-size: 18pt; font-weight: bold;"));
    auto *left = new QVBoxLayout;
    left->addWidget(grdList, 1);
    left->addWidget(lblTouchSum);

    imgLeft = arrowButton(page, "imgLeft", Qt::LeftArrow);
    imgRight = arrowButton(page, "imgRight", Qt::RightArrow);
    scbGoodsType = new QScrollArea(page);
    scbGoodsType->setObjectName(QStringLiteral("scbGoodsType"));
    scbGoodsType->setFrameShape(QFrame::NoFrame);
    scbGoodsType->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scbGoodsType->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scbGoodsType->setFixedHeight(44);
    // The panel keeps the width MakeTypeButton gives it. If the area resized it to fit, the
    // buttons beyond the edge could not be scrolled to, as they are placed by hand and no layout
    // reports their size.
    scbGoodsType->setWidgetResizable(false);
    pnlGoodsType = new QWidget;
    pnlGoodsType->setObjectName(QStringLiteral("pnlGoodsType"));
    scbGoodsType->setWidget(pnlGoodsType);
    connect(imgLeft, &QToolButton::clicked, this, [this] { ScrollGoodsType(-TypeScrollStep); });
    connect(imgRight, &QToolButton::clicked, this, [this] { ScrollGoodsType(TypeScrollStep); });
    auto *types = new QHBoxLayout;
    types->setSpacing(0);
    types->addWidget(imgLeft);
    types->addWidget(scbGoodsType, 1);
    types->addWidget(imgRight);

    grdGoods = new GoodsCardView(page);
    grdGoods->setObjectName(QStringLiteral("grdGoods"));
    connect(grdGoods, &QListView::clicked, this, &TfrmF_Sale::GoodsCardClick);

    btnPageUp = touchButton(page, "btnPageUp", QStringLiteral("向上翻页"));
    btnRowUp = touchButton(page, "btnRowUp", QStringLiteral("向上翻"));
    btnRowDown = touchButton(page, "btnRowDown", QStringLiteral("向下翻"));
    btnPageDown = touchButton(page, "btnPageDown", QStringLiteral("向下翻页"));
    // The first argument counts pages and the second rows of cards; negative values go up.
    connect(btnPageUp, &QPushButton::clicked, this, [this] { ScrollGoods(-1, 0); });
    connect(btnRowUp, &QPushButton::clicked, this, [this] { ScrollGoods(0, -1); });
    connect(btnRowDown, &QPushButton::clicked, this, [this] { ScrollGoods(0, 1); });
    connect(btnPageDown, &QPushButton::clicked, this, [this] { ScrollGoods(1, 0); });
    auto *paging = new QHBoxLayout;
    for (QPushButton *b : {btnPageUp, btnRowUp, btnRowDown, btnPageDown})
        paging->addWidget(b);

    auto *right = new QVBoxLayout;
    right->addLayout(types);
    right->addWidget(grdGoods, 1);
    right->addLayout(paging);

    auto *layout = new QHBoxLayout(page);
    layout->addLayout(left, 2);
    layout->addLayout(right, 3);

    // Catches page changes however they come about, so a click on a tab updates the caption and
    // starts the first read just as the button does.
    connect(pgcSale, &QTabWidget::currentChanged, this, &TfrmF_Sale::TouchPageShown);
    return page;
}

void TfrmF_Sale::btnTouchClick()
{
    SetTouchMode(pgcSale->currentWidget() != tab2);
}

// When the page really changes, currentChanged has already run TouchPageShown before the direct
// call below runs it once more.
void TfrmF_Sale::SetTouchMode(bool Touch)
{
    pgcSale->setCurrentWidget(Touch ? tab2 : tab1);
    // Switching to the page that is already shown changes nothing, so the caption is set here too.
    TouchPageShown();
}

void TfrmF_Sale::TouchPageShown()
{
    // btnGoodsAll doubles as the mark of a finished read: MakeTypeButton clears it before the
    // query and sets it once the button for all goods exists. Until m_shown is set, switching
    // pages changes the caption but reads nothing.
    const bool touch = pgcSale->currentWidget() == tab2;
    if (btnTouch)
        btnTouch->setText(touch ? QStringLiteral("标准模式[&T]") : QStringLiteral("触屏模式[&T]"));
    // The goods cards are read once somebody sells by touch, and again after a failed read.
    if (touch && !btnGoodsAll && m_shown)
        MakeTypeButton();
}

void TfrmF_Sale::RestorePage()
{
    bool ok = false;
    // A setting that is no number clears ok, and an index without a page yields a null widget.
    // Either way the comparison below fails and the standard page opens.
    const int index
        = ReadIniStr(ConfigFileName, QStringLiteral("Set"), QStringLiteral("PageIndex"), QStringLiteral("0"))
              .toInt(&ok);
    SetTouchMode(ok && pgcSale->widget(index) == tab2);
}

void TfrmF_Sale::MakeTypeButton()
{
    // Made once and reused when a failed read is tried again, so the cards stay bound to the same
    // data source.
    if (!pTouch) {
        pTouch = new DBPkg(this);
        pTouch->SetConn(SQLConn);
        grdGoods->setModel(pTouch->ds);
    }
    // Buttons and group of an earlier try go first. btnGoodsAll points at one of those buttons, so
    // it has to be cleared right after them and before the query can return early.
    qDeleteAll(pnlGoodsType->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly));
    qDeleteAll(pnlGoodsType->findChildren<QButtonGroup *>(Qt::FindDirectChildrenOnly));
    btnGoodsAll = nullptr;
    // Must stay alive across the query. When speaksFor says that the notice covers the failure, no
    // second message is shown.
    const QueryTimeoutNotice notice;
    if (!QryPkg->DBSQL(GoodsTypeSQL, LastErrMsg)) {
        if (!QueryTimeoutNotice::speaksFor(QryPkg->LastFailure()))
            ShowError(ReadFailMsg, QStringLiteral("错误"));
        return;
    }
    // The result is copied out first, so nothing further down depends on QryPkg still holding it.
    QList<std::pair<QString, QString>> rows; // ID, NAME
    for (int row = 0; row < QryPkg->qry->recordCount(); ++row)
        rows.append(
            {fieldText(QryPkg->qry, row, QStringLiteral("ID")), fieldText(QryPkg->qry, row, QStringLiteral("NAME"))});
    // A button group is exclusive by default, so one type at a time stays checked. Being a child
    // of the panel, it is found and deleted at the next build.
    auto *group = new QButtonGroup(pnlGoodsType);
    int x = 0;
    for (const auto &[id, name] : rows) {
        auto *b = new QPushButton(name, pnlGoodsType);
        // Only the first button with this caption becomes btnGoodsAll. A goods type of the same
        // name in the table would follow as an ordinary type button.
        b->setObjectName(name == QStringLiteral("全部") && !btnGoodsAll ? QStringLiteral("btnGoodsAll")
                                                                        : QStringLiteral("btnGoodsType"));
        if (b->objectName() == QLatin1String("btnGoodsAll"))
            btnGoodsAll = b;
        // The tool tip carries the type's ID, and GoodsTypeClick reads it back as the filter.
        // Putting a friendlier text here would break the search.
        b->setToolTip(id);
        b->setCheckable(true);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        // The buttons are set side by side without a layout: the third one starts at x = 200.
        b->setGeometry(x, 0, TypeButtonWidth, scbGoodsType->height());
        group->addButton(b);
        connect(b, &QPushButton::clicked, this, [this, b] { GoodsTypeClick(b); });
        // A child added to a parent that is already visible stays hidden until it is shown.
        b->show();
        x += TypeButtonWidth;
    }
    // The width has to cover all buttons, or the arrows could not reach the last ones: four
    // buttons make 400 pixels.
    pnlGoodsType->resize(x, scbGoodsType->height());
    // The click emits the same signal as a tap and so loads the first set of cards.
    if (btnGoodsAll)
        btnGoodsAll->click();
}

void TfrmF_Sale::GoodsTypeClick(QPushButton *Sender)
{
    if (!pTouch || !Sender)
        return;
    Sender->setChecked(true);
    // The argument set is shared with other queries, so leftovers of an earlier call are cleared
    // before these two are added.
    SysSQLArgs->Clear();
    SysSQLArgs->Insert(QStringLiteral("T_L_GOODSTYPE_ID"), Sender->toolTip());
    SysSQLArgs->Insert(QStringLiteral("SQLCode"), TouchGoodsProcedure);
    QString err;
    // The result opens in pTouch, whose data source is the model of the cards, so they follow
    // without further work.
    if (!OpenSysSQL(pTouch, *SysSQLArgs, err))
        ShowError(ReadFailMsg, QStringLiteral("错误"));
    grdGoods->scrollToTop();
}

void TfrmF_Sale::GoodsCardClick(const QModelIndex &Index)
{
    // A click that hits no record, or a record without an ID, gives an empty text and adds
    // nothing. Otherwise MakeRow gets a quantity of 1.
    const QString goodsId = pTouch ? fieldText(pTouch->qry, Index.row(), QStringLiteral("ID")) : QString();
    if (!goodsId.isEmpty())
        MakeRow(ClientID(), goodsId, 1);
}

void TfrmF_Sale::ScrollGoods(int Pages, int Rows)
{
    // One step is a card height, 90 pixels. A view 500 high shows 5 whole rows, so a page moves
    // 450. The lower limits of 1 prevent a division by zero and keep a page at one row or more
    // when the view is lower than a card.
    const int row = grdGoods->gridSize().height();
    // A page is as many whole rows of cards as the view shows.
    const int page = qMax(1, grdGoods->viewport()->height() / qMax(1, row)) * row;
    // setValue holds the value within the bar's range, so steps past either end need no check.
    QScrollBar *bar = grdGoods->verticalScrollBar();
    bar->setValue(bar->value() + Pages * page + Rows * row);
}

void TfrmF_Sale::ScrollGoodsType(int Pixels)
{
    // The bar is switched off from view but still moves the area, and it stops at its ends by
    // itself. The step of 100 equals one button width.
    QScrollBar *bar = scbGoodsType->horizontalScrollBar();
    bar->setValue(bar->value() + Pixels);
}

QString TfrmF_Sale::TouchGoodsText(const QString &goodsId, const QString &field) const
{
    // The goods catalogue behind the line grid's goods column first, then the goods cards.
    for (int c = 0; c < grdData->columnCount(); ++c) {
        // A grid column counts only if it is the goods column, has a lookup set, and that set
        // knows the field asked for; otherwise the search goes on.
        const controls::GridColumn column = grdData->column(c);
        MemDataSet *catalogue = column.lookupSet;
        if (column.fieldName.compare(QLatin1String("T_L_GOODS_ID"), Qt::CaseInsensitive) != 0 || !catalogue
            || catalogue->findField(field) < 0)
            continue;
        // Goods found in the catalogue settle the answer even when the field is empty; the cards
        // are asked only for goods missing there.
        const int row = rowOfID(catalogue, goodsId);
        if (row >= 0)
            return fieldText(catalogue, row, field);
    }
    // pTouch is null until the touch page is first read, and both helpers accept that. Later it
    // holds only the goods of the type last clicked, so the answer may still be empty.
    MemDataSet *cards = pTouch ? pTouch->qry : nullptr;
    return fieldText(cards, rowOfID(cards, goodsId), field);
}

QWidget *TfrmF_Sale::buildKeyboard()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("grpKeyBoard"));
    panel->setFixedHeight(210);
    auto *grid = new QGridLayout(panel);
    grid->setSpacing(3);
    // Every key is made here so that none takes the focus; a key that did would leave KeyboardKey
    // without a box to type into.
    auto key = [this, panel](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, panel);
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        return b;
    };
    // Each row starts one column further right, as on a real keyboard; columns are half keys.
    int r = 0;
    for (const KeyRow &row : KeyRows) {
        const QString plain = QString::fromLatin1(row.plain);
        const QString shifted = QString::fromLatin1(row.shifted);
        // The rows start at columns 0, 3, 4 and 5. That leaves room for Caps Lock and Shift at the
        // left, and in the first and third rows the keys end at column 25, so Backspace and Enter
        // begin at 26.
        const int start = r == 0 ? 0 : r + 2;
        for (int i = 0; i < plain.size(); ++i) {
            // Letter and digit keys are named after their key (btnKeyA, btnKey1), the others by code.
            const QString id = plain[i].isLetterOrNumber()
                ? QString(plain[i].toUpper())
                : QStringLiteral("%1").arg(plain[i].unicode(), 2, 16, QLatin1Char('0'));
            // The code is written as two hex digits: the semicolon key becomes btnKey3b.
            QPushButton *b = key(QStringLiteral("btnKey") + id, QString(plain[i]));
            // Both characters are kept on the button, for typing and for new captions. Keys
            // without these properties, such as Backspace, are passed over by UpdateKeyCaps.
            b->setProperty("plain", QString(plain[i]));
            b->setProperty("shifted", QString(shifted[i]));
            // Shift and Caps Lock are looked up at the moment of the click, so one connection
            // serves all four combinations.
            connect(b, &QPushButton::clicked, this, [this, b] {
                const QString p = b->property("plain").toString();
                const QString s = b->property("shifted").toString();
                KeyboardKey(QString(keyText(p[0], s[0], m_keyShift, m_keyCaps)));
            });
            grid->addWidget(b, r, start + i * 2, 1, 2);
        }
        ++r;
    }
    QPushButton *back = key(QStringLiteral("btnKeyBack"), QStringLiteral("退格"));
    grid->addWidget(back, 0, 26, 1, 4);
    btnKeyCaps = key(QStringLiteral("btnKeyCaps"), QStringLiteral("大写"));
    btnKeyCaps->setCheckable(true);
    grid->addWidget(btnKeyCaps, 2, 0, 1, 4);
    QPushButton *enter = key(QStringLiteral("btnKeyEnter"), QStringLiteral("回车"));
    grid->addWidget(enter, 2, 26, 1, 4);
    btnKeyShift = key(QStringLiteral("btnKeyShift"), QStringLiteral("Shift"));
    btnKeyShift->setCheckable(true);
    grid->addWidget(btnKeyShift, 3, 0, 1, 5);
    QPushButton *space = key(QStringLiteral("btnKeySpace"), QStringLiteral("空格"));
    grid->addWidget(space, 4, 8, 1, 14);

    // Backspace and Enter travel as control characters through the same method as text;
    // KeyboardKey sorts them out.
    connect(back, &QPushButton::clicked, this, [this] { KeyboardKey(QStringLiteral("\b")); });
    connect(enter, &QPushButton::clicked, this, [this] { KeyboardKey(QStringLiteral("\r")); });
    connect(space, &QPushButton::clicked, this, [this] { KeyboardKey(QStringLiteral(" ")); });
    connect(btnKeyCaps, &QPushButton::toggled, this, [this](bool on) {
        m_keyCaps = on;
        UpdateKeyCaps();
    });
    // Connected to toggled and not to clicked, because KeyboardKey releases Shift from code; the
    // flag and the captions must follow that too.
    connect(btnKeyShift, &QPushButton::toggled, this, [this](bool on) {
        m_keyShift = on;
        UpdateKeyCaps();
    });
    return panel;
}

void TfrmF_Sale::KeyboardKey(const QString &Key)
{
    // The keys take no focus: they type into the box the operator was in.
    QWidget *focus = focusWidget();
    auto *box = qobject_cast<QLineEdit *>(focus);
    // Enter sends no key event: it calls the handler of the barcode or client box directly and
    // does nothing elsewhere. It returns before the Shift release below, so Shift stays down.
    if (Key == QLatin1String("\r")) {
        if (focus == edtBarcode)
            BarcodeKeyDown();
        else if (focus == edtClient)
            ClientKeyDown();
        return;
    }
    // Both calls act on a selection if there is one: backspace deletes it and insert replaces it.
    // With no line edit in focus the key types nothing.
    if (box && Key == QLatin1String("\b"))
        box->backspace();
    else if (box)
        box->insert(Key);
    // Shift holds for one key, as on a touch keyboard.
    if (Key != QLatin1String("\b") && btnKeyShift->isChecked())
        btnKeyShift->setChecked(false);
}

void TfrmF_Sale::UpdateKeyCaps()
{
    // Without a keyboard panel the list is empty and nothing happens.
    for (QPushButton *b : grpKeyBoard ? grpKeyBoard->findChildren<QPushButton *>() : QList<QPushButton *>()) {
        const QString p = b->property("plain").toString();
        const QString s = b->property("shifted").toString();
        if (!p.isEmpty() && !s.isEmpty())
            b->setText(QString(keyText(p[0], s[0], m_keyShift, m_keyCaps)));
    }
}
