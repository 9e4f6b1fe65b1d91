/*
 * Shows the business figures of one period, shop and operator on a fixed grid of labels, and
 * prints or exports them. The filter controls feed DateChange(), which turns them into m_period
 * and the caption labels. btnFindClick() sends that period with both lookup keys as one query into
 * pData, and fillFigures() copies the first row into the labels by column name. Preview and
 * printing hand pData to the report, while export reads the labels back; all three need
 * hasResult(). The constructor builds the filter and the figures before it joins the filter's
 * signals, because DateChange() uses those controls without null checks.
 */
#include "sales/F_Sum.h"

#include "controls/ButtonEdit.h"
#include "controls/DateEdit.h"
#include "controls/ToolBarButtons.h"
#include "dictionary/LookupSelect.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/DBProbe.h"
#include "foundation/FormControls.h"
#include "foundation/MessageBoxes.h"
#include "foundation/Rights.h"
#include "reports/BillPrint.h"
#include "platform/FormRegistry.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Asks for the whole of the figures panel, so that it scrolls only where the screen is lower.
class FigureArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    // QScrollArea limits its own hint to a size derived from the font height, which would be too
    // small for the panel. This hint is the panel's real size plus the frame on both sides;
    // without a widget the base hint applies.
    QSize sizeHint() const override
    {
        const int frame = 2 * frameWidth();
        return widget() ? widget()->size() + QSize(frame, frame) : QScrollArea::sizeHint();
    }
};

const QString NoPreviewData = QStringLiteral("没有可预览数据！");
const QString TemplateMod = QStringLiteral("PRO_GETCALCSUM_BYALL");
const QColor HeadingColour(147, 201, 255);

// Returns the chosen path, or an empty string when the dialog is cancelled or replacing a file is
// declined; btnExportClick() then stops without a message. The dialog's own overwrite question is
// switched off because the function asks its own below.
QString chooseWorkbook()
{
    QFileDialog dialog(platform::MainWindow(), QStringLiteral("另存为"));
    dialog.setObjectName(QStringLiteral("dlgSumSave"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("Excel 工作簿 (*.xlsx)")});
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    dialog.selectFile(QDir::home().filePath(QStringLiteral("综合统计报表.xlsx")));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString file = dialog.selectedFiles().first();
    // Checked on the dialog's result, which already carries the default suffix, so typing "a" asks
    // about "a.xlsx". Declining ends the export; the dialog does not come back.
    if (QFileInfo::exists(file)
        && !AskYesNo(QStringLiteral("%1 已存在。\n要替换它吗？").arg(QFileInfo(file).fileName()),
            QStringLiteral("确认另存为"), true))
        return {};
    return file;
}

} // namespace

TfrmF_Sum::TfrmF_Sum(QWidget *parent)
    : TfrmBaseFormStyle(parent)
    , openFile([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("frmF_Sum"));
    setWindowTitle(QStringLiteral("综合统计报表"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("barTool"));
    buildToolBar(bar);
    layout->addWidget(bar);
    layout->addWidget(buildFilter());
    pnlSum = new QGroupBox(QStringLiteral("员工销售情况"), this);
    pnlSum->setObjectName(QStringLiteral("pnlSum"));
    // Must agree with the grid constants in F_SumLayout.cpp: a left margin of 34 on both sides of
    // 6 columns of 122 gives 800, and a top of 62, 24 rows of 21 and 16 below give 582. Another
    // row or a wider column there needs a larger panel here, or labels are cut off.
    pnlSum->setFixedSize(34 * 2 + 6 * 122, 62 + 24 * 21 + 16);
    buildFigures();
    // The figures keep their fixed places; on a low screen they scroll in place of pushing
    // the window beyond it.
    auto *figures = new FigureArea(this);
    figures->setObjectName(QStringLiteral("sbxSum"));
    figures->setFrameShape(QFrame::NoFrame);
    figures->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The area is not told to resize its widget, so the panel keeps its fixed size and FigureArea
    // can ask for it before the form is shown.
    figures->setWidget(pnlSum);
    figures->setMinimumHeight(200);
    layout->addWidget(figures, 1);

    InitFormControls(this);
    pData = new DBPkg(this);
    pData->SetConn(SQLConn);
    pPrintD = std::make_unique<DBPkg>(this);
    pPrintD->SetConn(SQLConn);
    rptPrint.setMasterSource(pData->qry);
    rptPrint.setDataSource(pPrintD->qry);

    // The id "-1" leaves the shop filter without a preset. The preset comes before the first
    // DateChange() below, so the shop caption shows it from the start.
    const QString shopId = AppInfo->GetString(BagKey::T_L_SHOP_ID);
    if (shopId != QLatin1String("-1"))
        edtT_L_SHOP->setChoice(AppInfo->GetString(QStringLiteral("T_L_SHOP_NAME")), shopId);
    // Only the administrator and accounts without shop rights may ask for every shop (an
    // unanswered probe does not tell that the account has none).
    const bool hideShopClear
        = !IsSuperUser() && ProbeObject(QryPkg, QStringLiteral("FUN_GETSHOPPRI")) != ProbeResult::Absent;
    connect(edtT_L_SHOP, &controls::ButtonEdit::buttonClicked, this, [this, hideShopClear] {
        SelectLookupValue(edtT_L_SHOP, hideShopClear);
        DateChange();
    });
    connect(edtT_L_EMPLOY, &controls::ButtonEdit::buttonClicked, this, [this] {
        SelectLookupValue(edtT_L_EMPLOY, false);
        DateChange();
    });
    // Changing the choice makes two buttons emit toggled, one going off and one going on. Acting
    // only on the latter runs DateChange() once, when the new button is already checked.
    for (QRadioButton *b : {rdbToday, rdbYesterday, rdbWeek, rdbMonth, rdbThirty, rdbTime})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                DateChange();
        });
    connect(edtBeginDate, &QDateTimeEdit::dateTimeChanged, this, &TfrmF_Sum::DateChange);
    connect(edtEndDate, &QDateTimeEdit::dateTimeChanged, this, &TfrmF_Sum::DateChange);
    connect(btnFind, &QPushButton::clicked, this, &TfrmF_Sum::btnFindClick);
    rdbToday->setChecked(true);
    DateChange();
}

TfrmF_Sum::~TfrmF_Sum()
{
    delete pData;
}

void TfrmF_Sum::buildToolBar(QWidget *holder)
{
    // The cast is unchecked: the caller must pass a QToolBar, as the constructor does.
    auto *bar = static_cast<QToolBar *>(holder);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto button = [bar](const char *name, const char *caption) { return controls::AddBarButton(bar, name, caption); };
    btnPrint = button("btnPrint", "打印[P]");
    auto *menu = new QMenu(btnPrint);
    btnPreview = menu->addAction(QStringLiteral("打印预览[&Y]"));
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    btnPrintAll = menu->addAction(QStringLiteral("直接打印[&P]"));
    btnPrintAll->setObjectName(QStringLiteral("btnPrintAll"));
    btnPrint->setMenu(menu);
    btnPrint->setPopupMode(QToolButton::InstantPopup);
    btnExport = button("btnExport", "导出[&E]");
    btnExit = button("btnExit", "退出[&E]");
    connect(btnPreview, &QAction::triggered, this, &TfrmF_Sum::btnPreviewClick);
    connect(btnPrintAll, &QAction::triggered, this, &TfrmF_Sum::btnPrintAllClick);
    connect(btnExport, &QToolButton::clicked, this, &TfrmF_Sum::btnExportClick);
    connect(btnExit, &QToolButton::clicked, this, &QWidget::close);
}

QWidget *TfrmF_Sum::buildFilter()
{
    auto *panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("pnlFilter"));
    auto *grid = new QGridLayout(panel);
    auto radio = [panel](const char *name, const char *caption) {
        auto *b = new QRadioButton(QString::fromUtf8(caption), panel);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    rdbToday = radio("rdbToday", "今天");
    rdbYesterday = radio("rdbYesterday", "昨天");
    rdbWeek = radio("rdbWeek", "近一周");
    rdbMonth = radio("rdbMonth", "本月");
    rdbThirty = radio("rdbThirty", "近30天");
    rdbTime = radio("rdbTime", "按时间段");
    auto *periods = new QHBoxLayout;
    for (QRadioButton *b : {rdbToday, rdbYesterday, rdbWeek, rdbMonth, rdbThirty, rdbTime})
        periods->addWidget(b);
    edtBeginDate = new controls::DateEdit(panel, true);
    edtBeginDate->setObjectName(QStringLiteral("edtBeginDate"));
    edtEndDate = new controls::DateEdit(panel, true);
    edtEndDate->setObjectName(QStringLiteral("edtEndDate"));
    const QDate today = QDate::currentDate();
    // The custom period starts as the whole of today, to the last second, until the user edits it.
    edtBeginDate->setValue(QDateTime(today, QTime(0, 0)));
    edtEndDate->setValue(QDateTime(today, QTime(23, 59, 59)));
    periods->addWidget(edtBeginDate);
    periods->addWidget(new QLabel(QStringLiteral("至"), panel));
    periods->addWidget(edtEndDate);
    periods->addStretch(1);
    edtT_L_SHOP = new controls::ButtonEdit(panel);
    edtT_L_SHOP->setObjectName(QStringLiteral("edtT_L_SHOP"));
    edtT_L_SHOP->setModule(QStringLiteral("T_L_SHOP"));
    edtT_L_EMPLOY = new controls::ButtonEdit(panel);
    edtT_L_EMPLOY->setObjectName(QStringLiteral("edtT_L_EMPLOY"));
    edtT_L_EMPLOY->setModule(QStringLiteral("T_L_EMPLOY"));
    btnFind = new QPushButton(QStringLiteral("查询[&F]"), panel);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setAutoDefault(false);
    auto *choices = new QHBoxLayout;
    choices->addWidget(new QLabel(QStringLiteral("门店："), panel));
    choices->addWidget(edtT_L_SHOP);
    choices->addWidget(new QLabel(QStringLiteral("操作员："), panel));
    choices->addWidget(edtT_L_EMPLOY);
    choices->addWidget(btnFind);
    choices->addStretch(1);
    grid->addLayout(periods, 0, 0);
    grid->addLayout(choices, 1, 0);
    return panel;
}

// Needs pnlSum to exist. Places the caption line by hand and the table from SumCells(), and fills
// m_figures, through which fillFigures() finds a label, and m_gridLabels, from which the export is
// made.
void TfrmF_Sum::buildFigures()
{
    auto heading = [this](const char *name, const char *caption, int x, int width) {
        auto *label = new QLabel(QString::fromUtf8(caption), pnlSum);
        // The caption line ends at 30 + 21 = 51, above the table's top at 62.
        label->setGeometry(x, 30, width, 21);
        if (!name)
            return label;
        label->setObjectName(QLatin1String(name));
        return label;
    };
    heading(nullptr, "统计时间：", 34, 70);
    lblBeginDate1 = heading("lblBeginDate1", "", 104, 130);
    heading(nullptr, "至", 236, 20);
    lblEndDate1 = heading("lblEndDate1", "", 258, 130);
    heading(nullptr, "操作员：", 400, 56);
    lblEMPLOY1 = heading("lblEMPLOY1", "", 456, 110);
    heading(nullptr, "门店：", 580, 44);
    lblSHOP1 = heading("lblSHOP1", "", 624, 140);

    for (const SumCell &cell : SumCells()) {
        auto *label = new QLabel(pnlSum);
        label->setGeometry(SumCellGeometry(cell));
        label->setFrameShape(QFrame::Box);
        label->setLineWidth(1);
        const bool right = cell.kind == SumCell::Caption;
        label->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        if (cell.kind == SumCell::Figure) {
            // For a figure the cell's text is a result column, not something to show. "CashAll"
            // gives the label lblCashAll and the key "CASHALL", so the server's spelling of the
            // case does not matter. Two figures with the same column would share one key, and only
            // the later label would be filled.
            const QString column = QLatin1String(cell.text);
            label->setObjectName(QStringLiteral("lbl") + column);
            m_figures.insert(column.toUpper(), {label, cell.money});
        } else {
            label->setText(QString::fromUtf8(cell.text));
        }
        if (cell.kind == SumCell::Heading) {
            // The palette colour shows only together with setAutoFillBackground(); a plain label
            // does not paint its background.
            QPalette palette = label->palette();
            palette.setColor(QPalette::Window, HeadingColour);
            label->setPalette(palette);
            label->setAutoFillBackground(true);
        }
        // Captions, headings and notes are kept as well as figures, since the workbook repeats the
        // whole table.
        m_gridLabels.append({label, right});
    }
}

// Brings m_period, the caption labels and the enabled state of the date fields in line with the
// filter. It runs on each change of the filter and sends no query.
void TfrmF_Sum::DateChange()
{
    const bool custom = rdbTime->isChecked();
    edtBeginDate->setEnabled(custom);
    edtEndDate->setEnabled(custom);
    // Custom stays when none of the five fixed periods is checked; only then do the values of the
    // two date fields count in SumPeriodFor().
    SumPeriodKind kind = SumPeriodKind::Custom;
    if (rdbToday->isChecked())
        kind = SumPeriodKind::Today;
    else if (rdbYesterday->isChecked())
        kind = SumPeriodKind::Yesterday;
    else if (rdbWeek->isChecked())
        kind = SumPeriodKind::Week;
    else if (rdbMonth->isChecked())
        kind = SumPeriodKind::Month;
    else if (rdbThirty->isChecked())
        kind = SumPeriodKind::Thirty;
    m_period = SumPeriodFor(kind, QDate::currentDate(), edtBeginDate->dateTime(), edtEndDate->dateTime());
    lblBeginDate1->setText(SumTimeText(m_period.begin));
    lblEndDate1->setText(SumTimeText(m_period.end));
    lblEMPLOY1->setText(edtT_L_EMPLOY->text().isEmpty() ? QStringLiteral("所有操作员") : edtT_L_EMPLOY->text());
    lblSHOP1->setText(edtT_L_SHOP->text().isEmpty() ? QStringLiteral("所有门店") : edtT_L_SHOP->text());
}

void TfrmF_Sum::btnFindClick()
{
    // Works the period out again from the current date: a form left open past midnight with "今天"
    // checked asks for the new day.
    DateChange();
    const QDate today = QDate::currentDate();
    if (SumDateTooOld(m_period.begin, today)) {
        ShowWarn(QStringLiteral("请输入正确的开始时间！"), TipCaption);
        // The date fields are disabled for the fixed periods and could not take the focus.
        if (edtBeginDate->isEnabled())
            edtBeginDate->setFocus();
        return;
    }
    if (SumDateTooOld(m_period.end, today)) {
        ShowWarn(QStringLiteral("请输入正确的结束时间！"), TipCaption);
        if (edtEndDate->isEnabled())
            edtEndDate->setFocus();
        return;
    }
    const QString sql = SumQuerySQL(m_period, edtT_L_SHOP->keyValue().toString(), edtT_L_EMPLOY->keyValue().toString());
    // Figures of an earlier query must not stand beside a failed one.
    for (const FigureLabel &f : std::as_const(m_figures)) {
        f.label->clear();
        f.label->setToolTip(QString());
    }
    // Created before the query and kept until the function returns. When it speaks for the
    // failure, the general read error is left out, so the user gets one message and not two.
    const QueryTimeoutNotice notice;
    if (!pData->DBSQL(sql, LastErrMsg)) {
        // Closed so that hasResult() does not offer a failed query to printing or export.
        pData->qry->close();
        if (!QueryTimeoutNotice::speaksFor(pData->LastFailure()))
            ShowError(ReadFailMsg, ErrorCaption);
        return;
    }
    fillFigures();
}

// Takes the first row only. Result columns without a label are skipped, and labels without a
// result column stay blank, as btnFindClick() cleared them before the query.
void TfrmF_Sum::fillFigures()
{
    if (!hasResult())
        return;
    platform::MemDataSet *ds = pData->qry;
    ds->first();
    for (int i = 0; i < ds->fieldCount(); ++i) {
        const auto it = m_figures.constFind(ds->fields().at(i).name.toUpper());
        if (it == m_figures.constEnd())
            continue;
        // A value that cannot be read as a number is shown as 0. The tooltip keeps the value's own
        // text, which may have more decimals than the label shows.
        const double value = ds->value(i).toVariant().toDouble();
        it->label->setText(SumFigureText(it->money, value));
        it->label->setToolTip(ds->value(i).toString());
    }
}

// False before the first query, after a failed one and after one without rows.
bool TfrmF_Sum::hasResult()
{
    return pData->qry->isActive() && !pData->qry->isEmpty();
}

bool TfrmF_Sum::loadTemplate()
{
    // The template is loaded first; if that fails, the query is not sent. The query gives pPrintD
    // exactly one row, the server's current time, as the report's data source beside the summary
    // row in the master source. False makes the callers stop without printing.
    if (!LoadDefaultTemplate(TemplateMod, rptPrint) || !pPrintD->DBSQL(QStringLiteral("select GETDATE()"), LastErrMsg))
        return false;
    rptPrint.setMasterSource(pData->qry);
    rptPrint.setDataSource(pPrintD->qry);
    rptPrint.allprint = false;
    return true;
}

void TfrmF_Sum::btnPreviewClick()
{
    if (!hasResult()) {
        ShowWarn(NoPreviewData, TipCaption);
        return;
    }
    if (loadTemplate())
        PrintWtReportPreview(rptPrint, true, nullptr, this, previewPrinters);
}

void TfrmF_Sum::btnPrintAllClick()
{
    if (!hasResult()) {
        ShowWarn(QStringLiteral("没有可打印数据！"), TipCaption);
        return;
    }
    if (loadTemplate())
        Print(rptPrint, false, printer, this);
}

void TfrmF_Sum::btnExportClick()
{
    if (!hasResult()) {
        ShowWarn(NoPreviewData, TipCaption);
        return;
    }
    const QString file = chooseWorkbook();
    if (file.isEmpty())
        return;
    QList<SumSheetCell> cells;
    // The sheet is made from what the labels show, so figures go out as formatted text and not as
    // numbers. geometry() is relative to pnlSum, so the scroll position does not shift the cells.
    for (const GridLabel &g : std::as_const(m_gridLabels))
        cells.append(SumSheetCellFor(g.label->geometry(), g.label->text(), g.rightAligned));
    const SumSheetHeading heading {lblBeginDate1->text(), lblEndDate1->text(), lblEMPLOY1->text(), lblSHOP1->text()};
    QString error;
    if (!WriteSumWorkbook(file, heading, cells, &error)) {
        ShowError(QStringLiteral("文件写入失败，请确认文件未被占用且目录可写！\n") + file + QLatin1Char('\n') + error,
            ErrorCaption);
        return;
    }
    // The workbook is already written here, so a failure to open it is only a warning that tells
    // where the file is.
    if (!openFile(QUrl::fromLocalFile(file)))
        ShowWarn(QStringLiteral("文件已保存至") + file + QStringLiteral("，但没有找到打开它的程序。"), TipCaption);
}
