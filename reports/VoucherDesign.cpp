// The designer window: its layout, the settings it reads, the view scale and the
// attribute bar that follows the cell under the mouse. The commands are in
// VoucherDesignCommands.cpp.
#include "reports/VoucherDesign.h"

#include "reports/ParvelReport.h"
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Each item must begin with its point size: FontSizeItemNumber reads it back when the bar looks
// for the size of a cell. The text after the number is only shown.
const QStringList &fontSizeItems()
{
    static const QStringList items {"8  八号", "9  七号", "10 小六", "11 六号", "12 小五", "14 五号", "16 小四",
        "18 四号", "20 小三", "22 三号", "24 小二", "26 二号", "28 小一", "36 一号", "48 小初", "72 初号"};
    return items;
}

// The entry for "no band" must stay last, since the bar selects it as count - 1, both at the start
// and for a band it does not find.
const QStringList &bandNames()
{
    static const QStringList names {"标题", "页首", "组首", "表首", "内容", "承上页", "启下页", "表尾", "组尾", "总结",
        "页尾", "分页行", "交叉表头", "交叉数据", "交叉表脚", "空属性"};
    return names;
}

// The button is checkable because it shows the state of the followed cell as well as taking
// clicks. The parent owns it.
QToolButton *toggle(QWidget *parent, const char *name, const QString &hint, const QString &glyph)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setText(glyph);
    b->setCheckable(true);
    b->setAutoRaise(true);
    return b;
}

// Radio buttons with the same parent exclude one another, so the parent passed here decides which
// buttons form a set.
QRadioButton *radio(QWidget *parent, const char *name, const QString &caption)
{
    auto *r = new QRadioButton(caption, parent);
    r->setObjectName(QLatin1String(name));
    return r;
}

} // namespace

// Derives the enabled commands from the cell's merges and from the band of its row. With no cell
// the state is returned as it was constructed, and a cell without a row is treated as having an
// empty band.
DesignerCommandState DesignerCommandsFor(const TReportCell *current)
{
    DesignerCommandState state;
    if (!current)
        return state;
    state.vSplit = current->OwnedCellCount() > 0;
    const QString band = current->OwnerLine() ? current->OwnerLine()->BandProPerty() : QString();
    // The band is looked up in a text of band names; an empty band is in no band.
    if (!band.isEmpty()) {
        // For example, 内容 is found in both texts and enables both commands, while 页尾 is found only
        // in the second and enables the formula alone.
        state.dataField = QStringLiteral("组首组尾内容").contains(band);
        state.formula = QStringLiteral("连接上连接下表尾组尾页尾总结内容").contains(band);
    }
    return state;
}

// Only the leading whole number counts, so "150%" gives 150 and "+75" gives 75. Text without a
// number, a number too large for an int and anything outside 1 to 200 give 100.
int ParseViewScale(const QString &text)
{
    static const QRegularExpression leading(QStringLiteral("^\\s*([-+]?\\d+)"));
    const QRegularExpressionMatch m = leading.match(text);
    bool ok = false;
    const int value = m.hasMatch() ? m.captured(1).toInt(&ok) : 0;
    return ok && value > 0 && value <= 200 ? value : 100;
}

// The sign of the height is ignored and both divisions drop the remainder: -12 at 96 gives 8640 /
// 96 = 90, then 9 points, and -13 gives 97, then also 9. A devicecap of zero or less gives 0
// instead of a division by zero.
int PointSizeOfHeight(int fontHeight, int devicecap)
{
    if (devicecap <= 0)
        return 0;
    return qAbs(fontHeight) * 720 / devicecap / 10;
}

// Reads "10 小六" as 10; an item that does not start with digits gives 0.
int FontSizeItemNumber(const QString &item)
{
    static const QRegularExpression leading(QStringLiteral("^\\s*(\\d+)"));
    const QRegularExpressionMatch m = leading.match(item);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Qt builds this folder from the application's names, so these must be set before the first call
// for the same file to be found each time.
QString DesignerSettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/ParvelReport.ini");
}

// A missing key counts as 1, so without a file all three bars are shown. Any other stored value
// than 1, including text that is no number, hides the bar.
DesignerSettings ReadDesignerSettings()
{
    QSettings ini(DesignerSettingsFile(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("其他"));
    DesignerSettings s;
    s.fonts = ini.value(QStringLiteral("Fonts"), 1).toInt() == 1;
    s.toolBar = ini.value(QStringLiteral("ToolBar"), 1).toInt() == 1;
    s.statusBar = ini.value(QStringLiteral("StatusBar"), 1).toInt() == 1;
    return s;
}

QString DesignerPageSizeText(int width, int height)
{
    return QStringLiteral("[无文件名] 页面尺寸:%1(W)X%2(H)").arg(width).arg(height);
}

// The scroll area and the surface are made first and the layout last, because it takes pnlArrBar
// and StatusBar1, which exist only after their build methods have run.
TVoucherDesignfrm::TVoucherDesignfrm(QWidget *parent, ReportPrinter *printer)
    : QDialog(parent)
    , m_printer(printer)
{
    setObjectName(QStringLiteral("VoucherDesignfrm"));
    setWindowTitle(QStringLiteral("报表格式设计"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    resize(1000, 720);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    // setWidget takes ownership of the holder. The surface is its child and has no layout:
    // ScrollBox1Resize alone places it here.
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("ScrollBoxClient"));
    ScrollBox1->setWidget(holder);
    // The viewport can change size while the window does not, for instance when a bar is hidden or
    // a scroll bar appears; eventFilter then centres the surface again.
    ScrollBox1->viewport()->installEventFilter(this);
    ParvelReport1 = new TParvelReport(holder, printer);
    ParvelReport1->setObjectName(QStringLiteral("ParvelReport1"));
    // Without tracking, moves would be reported only while a button is held down, and the
    // attribute bar could not follow the mouse.
    ParvelReport1->setMouseTracking(true);
    ParvelReport1->OnMouseMove = [this](const QPoint &p) { ParvelReport1MouseMove(p); };

    buildMenus();
    buildToolBars();
    buildAttributeBar();
    buildStatusBar();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(ControlBarTool);
    layout->addWidget(ScrollBox1, 1);
    layout->addWidget(pnlArrBar);
    layout->addWidget(StatusBar1);

    // The window made last is the one this shared pointer names.
    VoucherDesignfrm = this;
}

TVoucherDesignfrm::~TVoucherDesignfrm()
{
    // A later window may have taken the pointer over; it must then keep it.
    if (VoucherDesignfrm == this)
        VoucherDesignfrm = nullptr;
}

// Creates the controls of the bar and connects them to their commands. The connections use
// clicked, activated and textActivated, which Qt emits for user actions only. FormShow and
// followCurrentCell can therefore set the controls without changing the report; a signal such as
// toggled or currentIndexChanged would break that.
void TVoucherDesignfrm::buildAttributeBar()
{
    pnlArrBar = new QWidget(this);
    pnlArrBar->setObjectName(QStringLiteral("pnlArrBar"));
    // Two rows, so that the window fits a 1024 px screen: the font and alignment line, then
    // the cell kind and display groups.
    auto *rows = new QVBoxLayout(pnlArrBar);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(2);
    auto *row = new QHBoxLayout;
    auto *groups = new QHBoxLayout;
    rows->addLayout(row);
    rows->addLayout(groups);

    // Everything added through this goes to the first row, so the order of the calls is the order
    // on screen.
    auto labelled = [this, row](const QString &caption, QWidget *w) {
        row->addWidget(new QLabel(caption, pnlArrBar));
        row->addWidget(w);
    };
    fontbox = new QComboBox(pnlArrBar);
    fontbox->setObjectName(QStringLiteral("fontbox"));
    fontbox->setMinimumWidth(120);
    labelled(QStringLiteral("字体"), fontbox);
    fontsize = new QComboBox(pnlArrBar);
    fontsize->setObjectName(QStringLiteral("fontsize"));
    fontsize->addItems(fontSizeItems());
    labelled(QStringLiteral("大小"), fontsize);

    bold = toggle(pnlArrBar, "bold", QStringLiteral("粗体"), QStringLiteral("B"));
    italic = toggle(pnlArrBar, "italic", QStringLiteral("斜体"), QStringLiteral("I"));
    underline = toggle(pnlArrBar, "underline", QStringLiteral("下划线"), QStringLiteral("U"));
    left1 = toggle(pnlArrBar, "left1", QStringLiteral("水平居左"), QStringLiteral("左"));
    center1 = toggle(pnlArrBar, "center1", QStringLiteral("水平居中"), QStringLiteral("中"));
    right1 = toggle(pnlArrBar, "right1", QStringLiteral("水平居右"), QStringLiteral("右"));
    top1 = toggle(pnlArrBar, "top1", QStringLiteral("垂直靠上"), QStringLiteral("上"));
    medium1 = toggle(pnlArrBar, "medium1", QStringLiteral("垂直居中"), QStringLiteral("居"));
    bottom1 = toggle(pnlArrBar, "bottom1", QStringLiteral("垂直靠下"), QStringLiteral("下"));
    for (QToolButton *b : {bold, italic, underline, left1, center1, right1, top1, medium1, bottom1})
        row->addWidget(b);
    // The three style buttons share the handler of the font and size boxes.
    for (QToolButton *b : {bold, italic, underline})
        connect(b, &QToolButton::clicked, this, [this] { fontboxChange(); });
    // One exclusive group per direction: choosing right releases left or centre but leaves the
    // vertical choice alone. Without the groups all six could be down together.
    for (auto group : {std::initializer_list<QToolButton *> {left1, center1, right1}, {top1, medium1, bottom1}}) {
        auto *g = new QButtonGroup(pnlArrBar);
        for (QToolButton *b : group) {
            g->addButton(b);
            // The handler is not told which button was clicked.
            connect(b, &QToolButton::clicked, this, [this] { left1Click(); });
        }
    }
    connect(fontbox, &QComboBox::activated, this, [this] { fontboxChange(); });
    connect(fontsize, &QComboBox::activated, this, [this] { fontboxChange(); });

    CBBandProperty = new QComboBox(pnlArrBar);
    CBBandProperty->setObjectName(QStringLiteral("CBBandProperty"));
    CBBandProperty->addItems(bandNames());
    CBBandProperty->setCurrentIndex(int(bandNames().size()) - 1);
    labelled(QStringLiteral("行的属性"), CBBandProperty);
    connect(CBBandProperty, &QComboBox::activated, this, [this] { CBBandPropertyClick(); });

    // The cell kinds and the display kinds sit in separate boxes, so that one choice in each can
    // be checked at the same time.
    auto *kind = new QGroupBox(QStringLiteral("单元格类型"), pnlArrBar);
    kind->setObjectName(QStringLiteral("GroupBoxCellKind"));
    auto *kindRow = new QHBoxLayout(kind);
    CalculatorRadioButton = radio(kind, "CalculatorRadioButton", QStringLiteral("计算表达式"));
    VarRadioButton = radio(kind, "VarRadioButton", QStringLiteral("单元格变量"));
    DetailRadioButton = radio(kind, "DetailRadioButton", QStringLiteral("数据项"));
    MasterRadioButton = radio(kind, "MasterRadioButton", QStringLiteral("主表数据项"));
    NullRadioButton = radio(kind, "NullRadioButton", QStringLiteral("文本"));
    // These four are disabled here and have no click handler; followCurrentCell still checks them
    // to show the binding of a cell. Only the plain text kind is connected to a command.
    for (QRadioButton *r : {CalculatorRadioButton, VarRadioButton, DetailRadioButton, MasterRadioButton}) {
        r->setEnabled(false);
        kindRow->addWidget(r);
    }
    kindRow->addWidget(NullRadioButton);
    connect(NullRadioButton, &QRadioButton::clicked, this, [this] { NullRadioButtonMouseDown(); });
    groups->addWidget(kind);

    auto *show = new QGroupBox(QStringLiteral("显示属性"), pnlArrBar);
    show->setObjectName(QStringLiteral("GroupBoxDisplay"));
    auto *showRow = new QHBoxLayout(show);
    BarCodeRadioButton = radio(show, "BarCodeRadioButton", QStringLiteral("条形码"));
    MoneyRB = radio(show, "MoneyRB", QStringLiteral("货币类型"));
    MoneyTitleRB = radio(show, "MoneyTitleRB", QStringLiteral("货币类型标题"));
    TextRadioButton = radio(show, "TextRadioButton", QStringLiteral("文本"));
    for (QRadioButton *r : {BarCodeRadioButton, MoneyRB, MoneyTitleRB, TextRadioButton})
        showRow->addWidget(r);
    connect(BarCodeRadioButton, &QRadioButton::clicked, this, [this] { BarCodeSpeedButtonClick(); });
    connect(MoneyRB, &QRadioButton::clicked, this, [this] { MoneyRBMouseDown(); });
    connect(MoneyTitleRB, &QRadioButton::clicked, this, [this] { MoneyTitleRBMouseDown(); });
    connect(TextRadioButton, &QRadioButton::clicked, this, [this] { TextRadioButtonMouseDown(); });
    groups->addWidget(show);
    groups->addStretch();

    ViewComboBox = new QComboBox(pnlArrBar);
    ViewComboBox->setObjectName(QStringLiteral("ViewComboBox"));
    // Being editable, the box accepts any text; ParseViewScale settles what it means when the
    // entry is activated.
    ViewComboBox->setEditable(true);
    ViewComboBox->addItems({"200", "175", "150", "125", "100", "75", "50", "25"});
    ViewComboBox->setCurrentText(QStringLiteral("100"));
    labelled(QStringLiteral("查看比例"), ViewComboBox);
    connect(ViewComboBox, &QComboBox::textActivated, this, [this] { ViewComboBoxChange(); });
    row->addStretch();
}

void TVoucherDesignfrm::buildStatusBar()
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    for (int width : {100, 100, 500, 50}) {
        auto *panel = new QLabel(StatusBar1);
        // The number is the list's size before the panel is added, so StatusPanel0 to StatusPanel3
        // match the indexes that statusText and setStatusText take.
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(m_statusPanels.size()));
        panel->setFixedWidth(width);
        StatusBar1->addWidget(panel, width == 50 ? 1 : 0);
        m_statusPanels.append(panel);
    }
}

// An index outside the panels gives an empty text here and is ignored by setStatusText.
QString TVoucherDesignfrm::statusText(int panel) const
{
    return panel >= 0 && panel < m_statusPanels.size() ? m_statusPanels.at(panel)->text() : QString();
}

void TVoucherDesignfrm::setStatusText(int panel, const QString &text)
{
    if (panel >= 0 && panel < m_statusPanels.size()) {
        m_statusPanels.at(panel)->setText(text);
        // The panels have fixed widths, so the tool tip carries the full text when the panel cuts
        // it off.
        m_statusPanels.at(panel)->setToolTip(text);
    }
}

// Feeds the bytes to the surface as a stream. The result and the reason for a failure come
// straight from LoadFromStream.
bool TVoucherDesignfrm::LoadTemplateBytes(const QByteArray &bytes, QString *errorText)
{
    // QBuffer needs an array it may modify; the copy shares its data with bytes, so it costs
    // little.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const bool loaded = ParvelReport1->LoadFromStream(buffer, errorText);
    // A new template can change the size of the surface, so it is placed again.
    if (loaded)
        ScrollBox1Resize();
    return loaded;
}

QByteArray TVoucherDesignfrm::TemplateBytes() const
{
    // Reading the template out is no save: the unsaved mark stays as it is.
    const bool editing = ParvelReport1->Editing();
    std::unique_ptr<QBuffer> buffer = ParvelReport1->SaveToStream();
    ParvelReport1->setEditing(editing);
    // An empty array means that the surface gave no buffer.
    return buffer ? buffer->data() : QByteArray();
}

bool TVoucherDesignfrm::Editing() const
{
    return ParvelReport1->Editing();
}

// The list holds plain pointers, so the items are deleted before it is emptied; the other order
// would lose them. Pointers to these items kept elsewhere are invalid afterwards.
void TVoucherDesignfrm::ClearFieldList()
{
    qDeleteAll(ParvelReport1->FieldList);
    ParvelReport1->FieldList.clear();
}

// The new item belongs to the surface's list until ClearFieldList deletes it. Names are not
// compared, so adding the same field twice gives two entries.
void TVoucherDesignfrm::AddField(const QString &Display, const QString &Name, bool ValueOrText)
{
    auto *item = new TFieldVarItem;
    item->Display = Display;
    item->Name = Name;
    item->ValueOrText = ValueOrText;
    ParvelReport1->FieldList.append(item);
}

// The variables are owned in the same way as the fields and must be released in the same order.
void TVoucherDesignfrm::ClearVarList()
{
    qDeleteAll(ParvelReport1->VarList);
    ParvelReport1->VarList.clear();
}

// Leaves ValueOrText at the item's default; duplicates are kept here too.
void TVoucherDesignfrm::AddVar(const QString &Display, const QString &Name)
{
    auto *item = new TFieldVarItem;
    item->Display = Display;
    item->Name = Name;
    ParvelReport1->VarList.append(item);
}

// Returns only when the dialog is closed, with its result code. Fields, variables and the template
// therefore have to be supplied before this call.
int TVoucherDesignfrm::ShowModal()
{
    return exec();
}

// Can be null, as followCurrentCell drops a cell that has no row.
TReportCell *TVoucherDesignfrm::currentCell()
{
    return CurrentCell;
}

TReportCell *TVoucherDesignfrm::lastSelectedCell()
{
    return LastSelectedCell;
}

// A window gets a show event each time it appears again. FormShow must run only for the first,
// since it clears the unsaved mark and resets the view controls.
void TVoucherDesignfrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Brings the window to its starting state: bars as the settings say, default view controls, ruler
// on and no unsaved mark.
void TVoucherDesignfrm::FormShow()
{
    setStatusText(2, DesignerPageSizeText(LastPageWidth, LastPageHeight));
    const DesignerSettings settings = ReadDesignerSettings();
    // Each bar is set together with its action, so that the check mark agrees with what is
    // visible.
    pnlArrBar->setVisible(settings.fonts);
    m_arrBarAction->setChecked(settings.fonts);
    ToolBarList->setVisible(settings.toolBar);
    m_toolBarAction->setChecked(settings.toolBar);
    StatusBar1->setVisible(settings.statusBar);
    m_statusBarAction->setChecked(settings.statusBar);

    // Changes the shown text only; the surface's scale is not touched by this.
    ViewComboBox->setCurrentText(QStringLiteral("100"));
    // The design's face names come first: the program maps them to installed fonts.
    fontbox->clear();
    // An installed face can appear a second time further down; findText then takes the entry at
    // the top.
    fontbox->addItems({QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("微软雅黑")});
    fontbox->addItems(QFontDatabase::families());
    fontbox->setCurrentIndex(0);
    // The text must equal an item exactly, both spaces included, or the selection does not change.
    fontsize->setCurrentText(QStringLiteral("9  七号"));

    ParvelReport1->CalcWndSize();
    // Font heights are turned into points with this value: at 144 per inch a height of -18 is 9
    // points, at 96 it would be 13.
    Devicecap = screen() ? qRound(screen()->logicalDotsPerInchY()) : ReportScreenDpi;
    ParvelReport1->setEditing(false);
    ParvelReport1->ShowRuler = true;
    ParvelReport1->update();
    ScrollBox1Resize();
}

void TVoucherDesignfrm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    ScrollBox1Resize();
}

// Only watches: the event is passed on, so the scroll area still handles its own resize.
bool TVoucherDesignfrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ScrollBox1->viewport() && event->type() == QEvent::Resize)
        ScrollBox1Resize();
    return QDialog::eventFilter(watched, event);
}

// Centres the surface in a direction where more than 20 pixels are spare, otherwise puts it 2
// pixels from the edge. A surface 800 wide in a viewport of 1000 goes to 100; one 1200 wide goes
// to 2 and the holder becomes 1204 wide, so it can be scrolled. Nothing happens while the surface
// or the scroll area is missing.
void TVoucherDesignfrm::ScrollBox1Resize()
{
    if (!ParvelReport1 || !ScrollBox1)
        return;
    const QSize client = ScrollBox1->viewport()->size();
    const QSize surface = ParvelReport1->size();
    const int left = surface.width() + 20 < client.width() ? (client.width() - surface.width()) / 2 : 2;
    const int top = surface.height() + 20 < client.height() ? (client.height() - surface.height()) / 2 : 2;
    QWidget *holder = ScrollBox1->widget();
    // The holder is never smaller than the viewport, which leaves room for the centred position.
    holder->resize(qMax(client.width(), left + surface.width() + 2), qMax(client.height(), top + surface.height() + 2));
    ParvelReport1->move(left, top);
}

// Takes the scale from the box and places the resized surface again. An empty box keeps the
// present scale, whereas other unusable text means 100.
void TVoucherDesignfrm::applyScale(bool withHint)
{
    if (withHint)
        setStatusText(3, QStringLiteral("请按鼠标左键恢复正常的编辑状态！"));
    const QString text = ViewComboBox->currentText();
    if (!text.isEmpty())
        ParvelReport1->SetScale(ParseViewScale(text));
    ScrollBox1Resize();
}

void TVoucherDesignfrm::ViewComboBoxChange()
{
    applyScale(true);
}

// Applies the scale in the box again without putting up the hint.
void TVoucherDesignfrm::muRefreshClick()
{
    applyScale(false);
}

// Runs on each move over the surface: it refreshes the status panels and then lets the attribute
// bar follow the current cell, unless MouseCheck is set.
void TVoucherDesignfrm::ParvelReport1MouseMove(const QPoint &point)
{
    // The hint that applyScale puts in this panel stays until the scale is 100 again.
    if (ParvelReport1->ReportScale() == 100)
        setStatusText(3, QString());
    ScrollBox1Resize();
    const LogFontW font = ParvelReport1->cellFont();
    setStatusText(0, QStringLiteral("%1 [%2]").arg(font.faceName()).arg(PointSizeOfHeight(font.lfHeight, Devicecap)));
    setStatusText(1, QStringLiteral("X:%1 Y:%2").arg(point.x()).arg(point.y()));
    if (CurrentCell && !MouseCheck)
        followCurrentCell(CurrentCell);
}

// Copies the state of a cell into the controls and changes nothing in the cell. Font, alignment,
// band and commands come from the cell passed in; the kind and display buttons come from the last
// selected cell when there is one.
void TVoucherDesignfrm::followCurrentCell(TReportCell *cell)
{
    // A cell that has lost its row cannot be followed: forget it rather than fail.
    if (!cell->OwnerLine()) {
        CurrentCell = nullptr;
        muRefreshClick();
        return;
    }
    // Keeps the combo boxes silent until the method ends, whichever signal a listener uses.
    const QSignalBlocker blockFont(fontbox);
    const QSignalBlocker blockSize(fontsize);
    const QSignalBlocker blockBand(CBBandProperty);
    const QList<QToolButton *> horz {left1, center1, right1};
    const QList<QToolButton *> vert {top1, medium1, bottom1};
    // The alignment value is the index into the list, so the lists must keep the order left,
    // centre, right and top, middle, bottom. Other values leave the buttons as they are.
    if (cell->HorzAlign() >= 0 && cell->HorzAlign() <= 2)
        horz.at(cell->HorzAlign())->setChecked(true);
    if (cell->VertAlign() >= 0 && cell->VertAlign() <= 2)
        vert.at(cell->VertAlign())->setChecked(true);
    const LogFontW font = cell->LogFont();
    italic->setChecked(font.lfItalic != 0);
    underline->setChecked(font.lfUnderline != 0);
    // Only a weight of exactly 700 shows as bold; 600 or 800 does not.
    bold->setChecked(font.lfWeight == 700);

    const TReportCell *selected = LastSelectedCell ? LastSelectedCell : cell;
    switch (selected->CellType()) {
    case IsBarCode:
        BarCodeRadioButton->setChecked(true);
        break;
    case IsMoney:
        MoneyRB->setChecked(true);
        break;
    case IsMoneyTitle:
        MoneyTitleRB->setChecked(true);
        break;
    // Picture cells have no button of their own and show as text.
    default:
        TextRadioButton->setChecked(true);
        break;
    }
    switch (selected->CellPrintProperty()) {
    case CellBinding::Formula:
        CalculatorRadioButton->setChecked(true);
        break;
    case CellBinding::Master:
        MasterRadioButton->setChecked(true);
        break;
    case CellBinding::Detail:
        DetailRadioButton->setChecked(true);
        break;
    // Both variable bindings share one button, so the bar does not tell them apart.
    case CellBinding::Variable:
    case CellBinding::LastPageVariable:
        VarRadioButton->setChecked(true);
        break;
    default:
        NullRadioButton->setChecked(true);
        break;
    }

    // Uses the followed cell, even when the buttons above describe the selected one.
    const DesignerCommandState state = DesignerCommandsFor(cell);
    for (QAction *a : std::as_const(m_dataFieldActions))
        a->setEnabled(state.dataField);
    for (QAction *a : std::as_const(m_vSplitActions))
        a->setEnabled(state.vSplit);
    for (QAction *a : std::as_const(m_formulaActions))
        a->setEnabled(state.formula);

    // A band that is empty or not in the list shows as the last entry.
    const int band = CBBandProperty->findText(cell->OwnerLine()->BandProPerty());
    CBBandProperty->setCurrentIndex(band >= 0 ? band : CBBandProperty->count() - 1);
    const int face = fontbox->findText(font.faceName());
    // A face that is not in the list leaves the name shown before.
    if (face >= 0)
        fontbox->setCurrentIndex(face);
    const int points = PointSizeOfHeight(font.lfHeight, Devicecap);
    for (int i = 0; i < fontsize->count(); ++i) {
        // The first item with the same number wins. At 96 per inch a height of -16 is 12 points
        // and selects "12 小五"; -18 is 13 points, which no item has, so the size shown before
        // stays.
        if (FontSizeItemNumber(fontsize->itemText(i)) == points) {
            fontsize->setCurrentIndex(i);
            break;
        }
    }
}
