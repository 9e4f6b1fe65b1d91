// The designer window's commands: menus, tool bars, the pop-up menu and their
// handlers, each a thin call into the surface or into one of the designer dialogs.
#include "reports/VoucherDesign.h"

#include "reports/Align.h"
#include "reports/BarCodeForm.h"
#include "reports/Border.h"
#include "reports/Color.h"
#include "reports/FormAddField.h"
#include "reports/FormAddParent.h"
#include "reports/FormAddSys.h"
#include "reports/FormBandPrintProperty.h"
#include "reports/FormColor.h"
#include "reports/Formula.h"
#include "reports/ParvelReport.h"
#include "reports/PropDlg.h"
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"
#include "reports/diagonal.h"
#include "reports/margin.h"
#include "reports/page_set.h"
#include "reports/vsplit.h"

#include "platform/FormRegistry.h"
#include "platform/MessagePresenter.h"
#include "platform/ProgramDir.h"
#include "platform/WindowMessages.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace {

using Handler = void (TVoucherDesignfrm::*)();

// Shared by every message in these commands: it packs the arguments into one request and returns
// the button the presenter reports. Callers that only inform ignore the result; askYesNo compares
// it.
platform::MessageButton box(platform::MessageKind kind, const QString &text, const QString &caption,
    platform::MessageButtons buttons = platform::OkOnly,
    platform::MessageButton defaultButton = platform::MessageButton::None)
{
    platform::MessageRequest request;
    request.kind = kind;
    request.caption = caption;
    request.text = text;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    return platform::PresentMessage(request);
}

// True only when the answer is exactly Yes, so anything else the presenter returns counts as a
// refusal. defaultNo picks the preselected button: the two delete questions pass false and
// preselect Yes, while the close question passes true and preselects No, so that a quick Enter
// keeps the unsaved template open.
bool askYesNo(const QString &text, const QString &caption, bool defaultNo)
{
    return box(platform::MessageKind::Question, text, caption, platform::YesNo,
               defaultNo ? platform::MessageButton::No : platform::MessageButton::Yes)
        == platform::MessageButton::Yes;
}

// The refusal for commands that test LastSelectedCell themselves (borders and colour). It is
// separate from RequireCurrentCell, which tests CurrentCell and shows another text.
void needSelectedCell()
{
    box(platform::MessageKind::Warning, QStringLiteral("请选择单元格!!!"), QStringLiteral("警告"));
}

// A tool button's picture: a short glyph for its command on a small tile.
QIcon designerIcon(const QString &name)
{
    // Keyed by the object names that buildToolBars gives its actions, so renaming an action there
    // means renaming its key here. The table is static and is built once, on the first call.
    static const QHash<QString, QString> glyphs {{"sbSave", "存"}, {"TBpageSet", "机"}, {"TbpageproSet", "页"},
        {"Tbprint", "印"}, {"TbInserLine", "插行"}, {"TbAppendLine", "加行"}, {"TbDeleteLine", "删行"},
        {"SBInsertCell", "插格"}, {"SpAppendCell", "加格"}, {"SBDeleteCell", "删格"}, {"SBVAsunder", "横分"},
        {"SBHasunder", "纵分"}, {"SBUnionCell", "合并"}, {"SBCell", "边"}, {"SBDiganoal", "斜"}, {"SBFont", "字"},
        {"SBCellColor", "色"}, {"SPSnap", "齐"}, {"SBAllSet", "综"}, {"SBAddVar", "变"}, {"SBAddSys", "系"},
        {"SBAddField", "数"}, {"SBCaculate", "式"}, {"BarCodeSpeedButton", "码"}, {"BitmapSpeedButton", "图"}};
    // A name missing from the table yields an empty string, and the button then shows a bare
    // framed tile instead of failing.
    const QString glyph = glyphs.value(name);
    QPixmap pixmap(24, 24);
    pixmap.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x30, 0x50, 0x90));
    // Qt draws a rectangle outline one pixel beyond the given width and height, so 23 by 23 from
    // the origin covers the outermost pixels of the 24 by 24 pixmap.
    painter.drawRect(0, 0, 23, 23);
    QFont font(ReportFontFamily(QStringLiteral("宋体")));
    // A two-character glyph such as "插行" gets 10 pixels, which needs about 20 of the 24 available
    // across; a single one such as "存" can use 15.
    font.setPixelSize(glyph.size() > 1 ? 10 : 15);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter | Qt::TextWrapAnywhere, glyph);
    return QIcon(pixmap);
}

// Shared by the import and export dialogs, so both offer the same file types.
const QString kReportFilter = QStringLiteral("报表文件(*.rpt);;All Files (*.*)");

} // namespace

// One command in one place (menu, pop-up or tool bar), named as the design names it there.
static QAction *addCommand(
    QWidget *owner, QWidget *place, const char *name, const QString &text, TVoucherDesignfrm *window, Handler handler)
{
    // The action belongs to owner, not to the menu or bar that shows it. Each call makes a new
    // action, so one command shown in three places has three actions, and enabling or disabling it
    // must reach all of them.
    auto *action = new QAction(text, owner);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(text);
    // The window is the connection's context object, so the connection ends with the window and
    // the captured pointer is not used after that. The lambda drops the checked flag that
    // triggered carries; handlers of checkable commands read it from their action instead.
    QObject::connect(action, &QAction::triggered, window, [window, handler] { (window->*handler)(); });
    // A tool bar creates a button widget for the action, and the button receives the same object
    // name. A lookup by name alone can therefore match two objects; ask for the type as well.
    if (auto *bar = qobject_cast<QToolBar *>(place)) {
        bar->addAction(action);
        if (QWidget *button = bar->widgetForAction(action))
            button->setObjectName(QLatin1String(name));
    } else {
        place->addAction(action);
    }
    // Returned so that the caller can make the action checkable or collect it in one of the lists
    // of commands that are enabled together.
    return action;
}

// Builds the main menu and the pop-up menu from the same handlers. ParvelReport1 must exist before
// this runs, because the last step hands it the pop-up menu. Actions whose availability depends on
// the current cell are also appended to the m_...Actions lists, which buildToolBars extends with
// its own buttons.
void TVoucherDesignfrm::buildMenus()
{
    using T = TVoucherDesignfrm;
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *file = MainMenu1->addMenu(QStringLiteral("文件(&F)"));
    addCommand(this, file, "mnuSave", QStringLiteral("保存报表格式"), this, &T::sbSaveClick);
    addCommand(this, file, "mnuImportTemp", QStringLiteral("导入模版"), this, &T::mnuImportTempClick);
    addCommand(this, file, "mnuExportTemp", QStringLiteral("导出模版"), this, &T::mnuExportTempClick);
    file->addSeparator();
    addCommand(this, file, "mnuPageSet", QStringLiteral("打印设置"), this, &T::TBpageSetClick);
    addCommand(this, file, "mnuPageProSet", QStringLiteral("页面设置"), this, &T::TbpageproSetClick);
    addCommand(this, file, "mnuPrint", QStringLiteral("打印"), this, &T::TbprintClick);
    file->addSeparator();
    addCommand(this, file, "muExit", QStringLiteral("退出"), this, &T::muExitClick);

    QMenu *view = MainMenu1->addMenu(QStringLiteral("查看(&V)"));
    m_toolBarAction = addCommand(this, view, "mToolBar", QStringLiteral("工具栏"), this, &T::mToolBarClick);
    m_arrBarAction = addCommand(this, view, "mArrBar", QStringLiteral("属性栏"), this, &T::mArrBarClick);
    m_statusBarAction = addCommand(this, view, "mStauBar", QStringLiteral("状态栏"), this, &T::mStauBarClick);
    // setChecked emits toggled but not triggered, and addCommand connects only triggered. Ticking
    // the items here therefore does not run the visibility handlers, so the widgets they show or
    // hide need not exist yet.
    for (QAction *a : {m_toolBarAction, m_arrBarAction, m_statusBarAction}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    addCommand(this, view, "muRefresh", QStringLiteral("刷新"), this, &T::muRefreshClick);

    QMenu *table = MainMenu1->addMenu(QStringLiteral("表格(&T)"));
    addCommand(this, table, "mnuInserLine", QStringLiteral("插入行"), this, &T::TbInserLineClick);
    addCommand(this, table, "mnuAppendLine", QStringLiteral("添加行"), this, &T::TbAppendLineClick);
    addCommand(this, table, "mnuDeleteLine", QStringLiteral("删除行"), this, &T::TbDeleteLineClick);
    table->addSeparator();
    addCommand(this, table, "mnuInsertCell", QStringLiteral("插入单元格"), this, &T::SBInsertCellClick);
    addCommand(this, table, "mnuAppendCell", QStringLiteral("添加单元格"), this, &T::SpAppendCellClick);
    addCommand(this, table, "mnuDeleteCell", QStringLiteral("删除单元格"), this, &T::SBDeleteCellClick);
    addCommand(this, table, "mnuVAsunder", QStringLiteral("横向拆分单元格"), this, &T::SBVAsunderClick);
    // Collected with the matching pop-up and tool bar actions, so that the three can be switched
    // together when the current cell changes.
    m_vSplitActions << addCommand(
        this, table, "VSplitCell", QStringLiteral("纵向拆分单元格"), this, &T::SBHasunderClick);
    addCommand(this, table, "mnuUnionCell", QStringLiteral("合并单元格"), this, &T::SBUnionCellClick);
    table->addSeparator();
    addCommand(this, table, "mnuCell", QStringLiteral("边框线..."), this, &T::SBCellClick);
    addCommand(this, table, "mnuDiganoal", QStringLiteral("斜线..."), this, &T::SBDiganoalClick);
    addCommand(this, table, "mnuFont", QStringLiteral("字体..."), this, &T::SetFont);
    addCommand(this, table, "mnuCellColor", QStringLiteral("颜色..."), this, &T::SBCellColorClick);
    addCommand(this, table, "mnuSnap", QStringLiteral("对齐..."), this, &T::SPSnapClick);
    addCommand(this, table, "mnuAllSet", QStringLiteral("综合属性..."), this, &T::SBAllSetClick);
    table->addSeparator();
    // The variable commands go through two wrappers without arguments, because Handler cannot
    // carry the sysVars flag of SBAddVarClick.
    addCommand(this, table, "mmAddVar", QStringLiteral("设置单元格变量"), this, &T::addVarCommand);
    addCommand(this, table, "mmAddSys", QStringLiteral("设置单元格系统变量"), this, &T::addSysCommand);
    m_dataFieldActions << addCommand(
        this, table, "FMDataItem", QStringLiteral("设置单元格数据项"), this, &T::SBAddFieldClick);
    m_formulaActions << addCommand(
        this, table, "MICalculate", QStringLiteral("设置单元格计算公式"), this, &T::SBCaculateClick);
    addCommand(this, table, "mnuBarCode", QStringLiteral("条形码"), this, &T::BarCodeSpeedButtonClick);
    addCommand(this, table, "mnuBitmap", QStringLiteral("加载图片"), this, &T::BitmapSpeedButtonClick);

    // The pop-up menu repeats most of the table menu and adds copy, paste, row property and
    // equal-width commands that the main menu does not have.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QMenu *pm = PopupMenu1;
    addCommand(this, pm, "pmInserLine", QStringLiteral("插入行"), this, &T::TbInserLineClick);
    addCommand(this, pm, "pmAppendLine", QStringLiteral("添加行"), this, &T::TbAppendLineClick);
    addCommand(this, pm, "pmDeleteLine", QStringLiteral("删除行"), this, &T::TbDeleteLineClick);
    // Copy row and copy cell share one handler: both only remember the current cell, and the paste
    // command chosen later decides whether a row or a single cell is pasted.
    addCommand(this, pm, "pmCopyLine", QStringLiteral("复制行"), this, &T::CopySourceClick);
    addCommand(this, pm, "N45", QStringLiteral("粘贴行"), this, &T::N45Click);
    addCommand(this, pm, "PMBandPrintPerporty", QStringLiteral("设置行属性"), this, &T::PMBandPrintPerportyClick);
    pm->addSeparator();
    addCommand(this, pm, "pmInsertCell", QStringLiteral("插入单元格"), this, &T::SBInsertCellClick);
    addCommand(this, pm, "pmAppendCell", QStringLiteral("添加单元格"), this, &T::SpAppendCellClick);
    addCommand(this, pm, "pmDeleteCell", QStringLiteral("删除单元格"), this, &T::SBDeleteCellClick);
    addCommand(this, pm, "pmCopyCell", QStringLiteral("复制单元格"), this, &T::CopySourceClick);
    addCommand(this, pm, "N52", QStringLiteral("粘贴单元格"), this, &T::N52Click);
    addCommand(this, pm, "N43", QStringLiteral("平均分配列"), this, &T::N43Click);
    addCommand(this, pm, "pmVAsunder", QStringLiteral("横向拆分单元格"), this, &T::SBVAsunderClick);
    m_vSplitActions << addCommand(
        this, pm, "PMVSplitCell", QStringLiteral("纵向拆分单元格"), this, &T::SBHasunderClick);
    addCommand(this, pm, "pmUnionCell", QStringLiteral("合并单元格"), this, &T::SBUnionCellClick);
    pm->addSeparator();
    addCommand(this, pm, "pmCell", QStringLiteral("边框线"), this, &T::SBCellClick);
    addCommand(this, pm, "pmDiganoal", QStringLiteral("斜线"), this, &T::SBDiganoalClick);
    addCommand(this, pm, "pmFont", QStringLiteral("字体"), this, &T::SetFont);
    addCommand(this, pm, "pmCellColor", QStringLiteral("颜色"), this, &T::SBCellColorClick);
    addCommand(this, pm, "pmSnap", QStringLiteral("对齐"), this, &T::SPSnapClick);
    addCommand(this, pm, "pmAllSet", QStringLiteral("综合属性"), this, &T::SBAllSetClick);
    pm->addSeparator();
    addCommand(this, pm, "pmAddVar", QStringLiteral("设置单元格变量"), this, &T::addVarCommand);
    addCommand(this, pm, "pmAddSys", QStringLiteral("设置单元格系统变量"), this, &T::addSysCommand);
    addCommand(this, pm, "pmAddField", QStringLiteral("设置单元格数据项"), this, &T::SBAddFieldClick);
    m_formulaActions << addCommand(
        this, pm, "PMCalCulate", QStringLiteral("设置单元格计算公式"), this, &T::SBCaculateClick);
    // The surface only receives the pointer to the menu; the menu itself stays a child of this
    // window.
    ParvelReport1->PopupMenu = PopupMenu1;
}

// Fills one strip with two bars. The object names passed to addCommand matter here beyond lookup,
// since the loop at the end uses them to find each button's picture.
void TVoucherDesignfrm::buildToolBars()
{
    using T = TVoucherDesignfrm;
    ControlBarTool = new QWidget(this);
    ControlBarTool->setObjectName(QStringLiteral("ControlBarTool"));
    auto *strip = new QHBoxLayout(ControlBarTool);
    strip->setContentsMargins(2, 0, 2, 0);
    ToolBarList = new QToolBar(QStringLiteral("单元格操作"), ControlBarTool);
    ToolBarList->setObjectName(QStringLiteral("ToolBarList"));
    ToolBarReportSet = new QToolBar(QStringLiteral("设置"), ControlBarTool);
    ToolBarReportSet->setObjectName(QStringLiteral("ToolBarReportSet"));
    // The report settings bar is placed first, to the left of the cell operations, although it is
    // created second. The stretch after both keeps them packed to the left when the window widens.
    strip->addWidget(ToolBarReportSet);
    strip->addWidget(ToolBarList);
    strip->addStretch();

    QToolBar *set = ToolBarReportSet;
    addCommand(this, set, "sbSave", QStringLiteral("保存"), this, &T::sbSaveClick);
    addCommand(this, set, "TBpageSet", QStringLiteral("打印机设置"), this, &T::TBpageSetClick);
    addCommand(this, set, "TbpageproSet", QStringLiteral("页面设置"), this, &T::TbpageproSetClick);
    addCommand(this, set, "Tbprint", QStringLiteral("打印"), this, &T::TbprintClick);

    QToolBar *list = ToolBarList;
    addCommand(this, list, "TbInserLine", QStringLiteral("插入行"), this, &T::TbInserLineClick);
    addCommand(this, list, "TbAppendLine", QStringLiteral("添加行"), this, &T::TbAppendLineClick);
    addCommand(this, list, "TbDeleteLine", QStringLiteral("删除行"), this, &T::TbDeleteLineClick);
    list->addSeparator();
    addCommand(this, list, "SBInsertCell", QStringLiteral("插入单元格"), this, &T::SBInsertCellClick);
    addCommand(this, list, "SpAppendCell", QStringLiteral("添加单元格"), this, &T::SpAppendCellClick);
    addCommand(this, list, "SBDeleteCell", QStringLiteral("删除单元格"), this, &T::SBDeleteCellClick);
    addCommand(this, list, "SBVAsunder", QStringLiteral("横向拆分单元格"), this, &T::SBVAsunderClick);
    m_vSplitActions << addCommand(
        this, list, "SBHasunder", QStringLiteral("纵向拆分单元格"), this, &T::SBHasunderClick);
    addCommand(this, list, "SBUnionCell", QStringLiteral("合并单元格"), this, &T::SBUnionCellClick);
    list->addSeparator();
    addCommand(this, list, "SBCell", QStringLiteral("边框线"), this, &T::SBCellClick);
    addCommand(this, list, "SBDiganoal", QStringLiteral("斜线"), this, &T::SBDiganoalClick);
    addCommand(this, list, "SBFont", QStringLiteral("字体"), this, &T::SetFont);
    addCommand(this, list, "SBCellColor", QStringLiteral("颜色"), this, &T::SBCellColorClick);
    addCommand(this, list, "SPSnap", QStringLiteral("对齐"), this, &T::SPSnapClick);
    addCommand(this, list, "SBAllSet", QStringLiteral("综合属性"), this, &T::SBAllSetClick);
    list->addSeparator();
    addCommand(this, list, "SBAddVar", QStringLiteral("设置单元格变量"), this, &T::addVarCommand);
    addCommand(this, list, "SBAddSys", QStringLiteral("设置单元格系统变量"), this, &T::addSysCommand);
    m_dataFieldActions << addCommand(
        this, list, "SBAddField", QStringLiteral("设置单元格数据项"), this, &T::SBAddFieldClick);
    m_formulaActions << addCommand(
        this, list, "SBCaculate", QStringLiteral("设置单元格计算公式"), this, &T::SBCaculateClick);
    addCommand(this, list, "BarCodeSpeedButton", QStringLiteral("条形码"), this, &T::BarCodeSpeedButtonClick);
    addCommand(this, list, "BitmapSpeedButton", QStringLiteral("加载图片"), this, &T::BitmapSpeedButtonClick);
    // Must come after all the addCommand calls, because it walks the actions already on the bars;
    // a command added later would have no picture on an icon-only button.
    for (QToolBar *bar : {ToolBarReportSet, ToolBarList}) {
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        for (QAction *a : bar->actions()) {
            // Separators are also in the action list but have no name and need no picture.
            if (!a->isSeparator())
                a->setIcon(designerIcon(a->objectName()));
        }
    }
}

// The common guard of the cell commands. On false the user has already been told, so callers just
// return without a message of their own. On true CurrentCell is not null and may be dereferenced.
bool TVoucherDesignfrm::RequireCurrentCell()
{
    if (CurrentCell)
        return true;
    box(platform::MessageKind::Information, QStringLiteral("您没有选择单元格，请选择要操作的单元格，再进行操作!"),
        QStringLiteral("提示信息"));
    return false;
}

// The result is null only when both cells are null. Handlers that dereference it call
// RequireCurrentCell first, which guarantees a cell even when LastSelectedCell is gone.
TReportCell *TVoucherDesignfrm::selectedCell() const
{
    // In ordinary use the two are the same cell; after a row deletion only the current one is left.
    return LastSelectedCell ? LastSelectedCell : CurrentCell;
}

// Bundles what the variable, field and formula dialogs need from this window. The alignment states
// are copied at the time of the call, so later changes on the bar do not reach a link already
// made; build a fresh one for each dialog.
DesignerLink TVoucherDesignfrm::dialogLink()
{
    DesignerLink link;
    link.surface = ParvelReport1;
    link.left1 = left1->isChecked();
    link.right1 = right1->isChecked();
    link.top1 = top1->isChecked();
    link.medium1 = medium1->isChecked();
    // The callback captures this window, so the link must not be used after the window is
    // destroyed.
    link.fontCommand = [this] { SetFont(); };
    return link;
}

// Saving has two stages: the surface writes the hand-over file, then the main window is told to
// store it. Only an answer of 1 from the main window clears the changed flag. If writing the file
// fails, the method stops before the message is sent, and m_savedBytes keeps its earlier value.
void TVoucherDesignfrm::sbSaveClick()
{
    const QString target = platform::ProgramFile(QStringLiteral("printtmpfile.rpt"));
    // Starts from no file, so that the open below creates a new one instead of reusing an old file
    // with its old permissions.
    QFile::remove(target);
    {
        // The hand-over file is made owner-only before anything is written into it.
        QFile file(target);
        // Opening for writing creates the file empty. The QFile is local to this block and closes
        // at its end, so it no longer holds the file when SaveToFile runs.
        if (file.open(QIODevice::WriteOnly))
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QString error;
    if (!ParvelReport1->SaveToFile(target, &error)) {
        box(platform::MessageKind::Error, error, QStringLiteral("错误"));
        return;
    }
    QFile written(target);
    // Read back from disk, so m_savedBytes reflects what the file really holds and not what the
    // surface meant to write. It becomes empty when the file cannot be opened.
    m_savedBytes = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    // The template is saved only once the main window has stored it into its row.
    ParvelReport1->setEditing(true);
    // SendMessage returns the receiver's answer, so the outcome is known on the next line. The
    // flag was set just before, whatever state SaveToFile left it in: 1 clears it, 0 reports that
    // no print style was found, and any other value leaves the template marked as changed without
    // a message here.
    const platform::LResult stored
        = platform::SendMessage(platform::HandleOf(platform::MainWindow()), platform::UM_SAVEPRINTTEMPLATE, 0, 0);
    if (stored == 1)
        ParvelReport1->setEditing(false);
    else if (stored == 0)
        box(platform::MessageKind::Error, QStringLiteral("没有找到要保存的打印样式，模版未保存！"),
            QStringLiteral("错误"));
}

// Does the work behind the menu command without a file dialog, so it can also be called with a
// known path. On failure it returns before the scroll area and the page size text are touched.
bool TVoucherDesignfrm::ImportTemplate(const QString &fileName)
{
    QString error;
    if (!ParvelReport1->LoadFromFile(fileName, &error)) {
        box(platform::MessageKind::Error, QStringLiteral("导入模版失败，请联系管理员！"), QStringLiteral("错误"));
        return false;
    }
    // These follow the load because both depend on the new template: the status text is read from
    // LastPageWidth and LastPageHeight.
    ScrollBox1Resize();
    setStatusText(2, DesignerPageSizeText(LastPageWidth, LastPageHeight));
    box(platform::MessageKind::Information, QStringLiteral("模版导入成功！"), QStringLiteral("提示"));
    return true;
}

void TVoucherDesignfrm::mnuImportTempClick()
{
    // An empty name means that the dialog was cancelled; nothing is loaded and no message appears.
    const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("打开报表文件"), QString(), kReportFilter);
    if (!name.isEmpty())
        ImportTemplate(name);
}

bool TVoucherDesignfrm::ExportTemplate(const QString &fileName)
{
    QString target = fileName;
    // Only a name without a suffix is extended: "bill" becomes "bill.rpt", while "bill.txt" is
    // kept as it is. The export dialog sets a default suffix too, but a direct caller relies on
    // this check.
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".rpt");
    QString error;
    if (!ParvelReport1->SaveToFile(target, &error)) {
        box(platform::MessageKind::Error, QStringLiteral("导出模版失败，请联系管理员！"), QStringLiteral("错误"));
        return false;
    }
    box(platform::MessageKind::Information, QStringLiteral("模版导出成功！"), QStringLiteral("提示"));
    return true;
}

void TVoucherDesignfrm::mnuExportTempClick()
{
    QFileDialog dialog(this, QStringLiteral("保存报表文件"), QString(), kReportFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("rpt"));
    // Export runs only when the dialog was accepted with a file; cancelling ends the command
    // silently.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        ExportTemplate(dialog.selectedFiles().first());
}

// Without a printer the user is warned and sets the page in the Tpageset dialog; with one, the
// printer's own setup is shown. Cancelling that setup leaves the template unmarked, but the scroll
// area and the page size text are refreshed on every path.
void TVoucherDesignfrm::TBpageSetClick()
{
    ReportPrinter &printer = ParvelReport1->printer();
    if (!printer.isInstalled()) {
        NoPrinter = true;
        box(platform::MessageKind::Warning, QStringLiteral("未安装打印机"), QStringLiteral("警告"));
        Tpageset::Execute(this);
        ParvelReport1->setEditing(true);
        ParvelReport1->CalcWndSize();
    } else if (printer.setupPrinter(this)) {
        ParvelReport1->setEditing(true);
        // Cleared before CalcWndSize and read again only after it, for the status text below. Keep
        // this order, or the panel could be given the zero.
        LastPageWidth = 0;
        ParvelReport1->CalcWndSize();
    }
    ScrollBox1Resize();
    setStatusText(2, DesignerPageSizeText(LastPageWidth, LastPageHeight));
}

void TVoucherDesignfrm::TbpageproSetClick()
{
    if (RequireCurrentCell())
        TPageFaceFrm::Execute(*ParvelReport1, this);
}

// Unlike the printer setup command, this one has nothing to offer without a printer: it records
// that in NoPrinter, warns and stops.
void TVoucherDesignfrm::TbprintClick()
{
    if (!ParvelReport1->printer().isInstalled()) {
        NoPrinter = true;
        box(platform::MessageKind::Warning, QStringLiteral("未安装打印机"), QStringLiteral("警告"));
        return;
    }
    ParvelReport1->PrintIt();
}

void TVoucherDesignfrm::muExitClick()
{
    close();
}

void TVoucherDesignfrm::mToolBarClick()
{
    // Qt toggles a checkable action before it emits triggered, so isChecked already gives the
    // state the user wants. The same holds for the two handlers below. Hiding ControlBarTool hides
    // both tool bars, since it contains them.
    ControlBarTool->setVisible(m_toolBarAction->isChecked());
}

void TVoucherDesignfrm::mArrBarClick()
{
    pnlArrBar->setVisible(m_arrBarAction->isChecked());
}

void TVoucherDesignfrm::mStauBarClick()
{
    StatusBar1->setVisible(m_statusBarAction->isChecked());
}

void TVoucherDesignfrm::TbInserLineClick()
{
    ParvelReport1->InsertLine();
}

void TVoucherDesignfrm::TbAppendLineClick()
{
    ParvelReport1->AddLine();
}

void TVoucherDesignfrm::TbDeleteLineClick()
{
    if (askYesNo(QStringLiteral("确认要删除该行吗?"), QStringLiteral("询问"), false))
        ParvelReport1->DeleteLine();
}

// Remembers the cell itself and copies no content here. Without a current cell the remembered
// source is cleared as well, so a later paste cannot pick up an older one.
void TVoucherDesignfrm::CopySourceClick()
{
    if (!RequireCurrentCell()) {
        ParvelReport1->CopyCell = nullptr;
        return;
    }
    ParvelReport1->CopyCell = CurrentCell;
}

void TVoucherDesignfrm::N45Click()
{
    ParvelReport1->PasteLine();
}

void TVoucherDesignfrm::N52Click()
{
    if (!RequireCurrentCell())
        return;
    // The three steps build on each other: the content arrives first, the cell's minimum height is
    // then measured from it, and only then are the lines updated with that height.
    CurrentCell->PasteCell(ParvelReport1->CopyCell);
    // The pasted text needs its height measured like a typed one.
    CurrentCell->CalcMinCellHeight();
    ParvelReport1->UpdateLines(true);
}

void TVoucherDesignfrm::PMBandPrintPerportyClick()
{
    if (RequireCurrentCell())
        TFrmBandPrintProperty::Execute(*CurrentCell, *selectedCell(), this);
}

void TVoucherDesignfrm::N43Click()
{
    ParvelReport1->ShareAlikeCell();
    // The widths of the cells have just changed, so the scroll area is adjusted after the surface.
    ScrollBox1Resize();
}

void TVoucherDesignfrm::SBInsertCellClick()
{
    // Inserting a cell has no call of its own on the surface; it is carried out as a VSplitCell
    // with 2.
    ParvelReport1->VSplitCell(2);
}

void TVoucherDesignfrm::SpAppendCellClick()
{
    ParvelReport1->AddCell();
}

// Tests LastSelectedCell, not the current cell, and returns silently without one, so the question
// is never asked with nothing selected. UpdateLines follows only a confirmed deletion.
void TVoucherDesignfrm::SBDeleteCellClick()
{
    if (!LastSelectedCell)
        return;
    if (askYesNo(QStringLiteral("确认要删除该单元格吗?"), QStringLiteral("询问"), false)) {
        ParvelReport1->DeleteCell();
        ParvelReport1->UpdateLines(false);
    }
}

void TVoucherDesignfrm::SBVAsunderClick()
{
    THorizontalSplitFrm::Execute(*ParvelReport1, this);
}

void TVoucherDesignfrm::SBHasunderClick()
{
    ParvelReport1->SplitCell();
}

void TVoucherDesignfrm::SBUnionCellClick()
{
    ParvelReport1->CombineCell();
}

void TVoucherDesignfrm::SBCellClick()
{
    if (!LastSelectedCell) {
        needSelectedCell();
        return;
    }
    // The dialog takes the cell by reference, which is why the null test above must come first.
    // The selection counts here: a current cell alone is not enough.
    TBorderLineFrm::Execute(*ParvelReport1, *LastSelectedCell, this);
}

void TVoucherDesignfrm::SBDiganoalClick()
{
    TBiasLineFrm::Execute(*ParvelReport1, this);
}

void TVoucherDesignfrm::SetFont()
{
    if (!RequireCurrentCell())
        return;
    // ChooseCellFont starts from the surface's cellFont_d and returns an empty optional when no
    // font was chosen; the cell then stays as it is. The dialogs opened with a dialogLink reach
    // this same method through fontCommand.
    if (const std::optional<LogFontW> chosen = ChooseCellFont(ParvelReport1->cellFont_d(), this))
        ParvelReport1->SetCellFont(*chosen);
}

void TVoucherDesignfrm::SBCellColorClick()
{
    if (!LastSelectedCell) {
        needSelectedCell();
        return;
    }
    TColorSetFrm::Execute(*ParvelReport1, *LastSelectedCell, this);
}

void TVoucherDesignfrm::SPSnapClick()
{
    if (RequireCurrentCell())
        TFontAlignFrm::Execute(*ParvelReport1, *selectedCell(), this);
}

void TVoucherDesignfrm::SBAllSetClick()
{
    TPropertyForm::Execute(*ParvelReport1, this);
}

// One dialog serves both variable commands, and sysVars tells it which kind was asked for. The
// addVarCommand and addSysCommand wrappers below fix the flag for the menus and the tool bar.
void TVoucherDesignfrm::SBAddVarClick(bool sysVars)
{
    if (RequireCurrentCell())
        TSysVarSetFrm::Execute(dialogLink(), sysVars, *CurrentCell, this);
}

void TVoucherDesignfrm::addVarCommand()
{
    SBAddVarClick(false);
}

void TVoucherDesignfrm::addSysCommand()
{
    SBAddVarClick(true);
}

void TVoucherDesignfrm::SBAddFieldClick()
{
    // The dialog receives both cells: the current one and the one from selectedCell, which falls
    // back to the current cell when no selection is left. The guard makes both references valid.
    if (RequireCurrentCell())
        TDataFieldSetFrm::Execute(dialogLink(), *CurrentCell, *selectedCell(), this);
}

void TVoucherDesignfrm::SBCaculateClick()
{
    if (RequireCurrentCell())
        TCalculatorFormulaFrm::Execute(dialogLink(), *CurrentCell, *selectedCell(), this);
}

void TVoucherDesignfrm::BarCodeSpeedButtonClick()
{
    if (RequireCurrentCell())
        TBarCodeFrm::Execute(*ParvelReport1, *CurrentCell, *selectedCell(), this);
}

// Does not check for a cell itself and passes on what selectedCell gives, so a direct caller
// should make sure there is one, as BitmapSpeedButtonClick does before asking for a file. A
// failure is shown with the surface's own reason.
bool TVoucherDesignfrm::LoadPicture(const QString &fileName)
{
    QString error;
    if (!ParvelReport1->LoadBmp(selectedCell(), fileName, &error)) {
        box(platform::MessageKind::Error, error, QStringLiteral("错误"));
        return false;
    }
    return true;
}

void TVoucherDesignfrm::BitmapSpeedButtonClick()
{
    if (!RequireCurrentCell())
        return;
    const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("打开图片"), QString(),
        QStringLiteral("图片文件(*.bmp *.ico *.emf *.wmf *.jpg *.jpeg *.png);;All Files (*.*)"));
    if (!name.isEmpty())
        LoadPicture(name);
}

void TVoucherDesignfrm::NullRadioButtonMouseDown()
{
    if (!RequireCurrentCell())
        return;
    // Removes the data binding from the selected cell and marks the template as changed, so that
    // closing asks about it.
    selectedCell()->setCellPrintProperty(CellBinding::None);
    ParvelReport1->setEditing(true);
}

// Shared by the text, money and money title buttons. It acts on the current cell, not the selected
// one, marks the template as changed and repaints the surface so that the new type shows at once.
void TVoucherDesignfrm::setCurrentCellType(TCellType type)
{
    if (!RequireCurrentCell())
        return;
    CurrentCell->setCellType(type);
    ParvelReport1->setEditing(true);
    ParvelReport1->update();
}

void TVoucherDesignfrm::TextRadioButtonMouseDown()
{
    setCurrentCellType(IsText);
}

void TVoucherDesignfrm::MoneyRBMouseDown()
{
    setCurrentCellType(IsMoney);
}

void TVoucherDesignfrm::MoneyTitleRBMouseDown()
{
    setCurrentCellType(IsMoneyTitle);
}

void TVoucherDesignfrm::CBBandPropertyClick()
{
    // The second test covers a current cell that belongs to no line; there is then no row whose
    // band could be set.
    if (!RequireCurrentCell() || !CurrentCell->OwnerLine())
        return;
    CurrentCell->OwnerLine()->setBandProPerty(CBBandProperty->currentText());
    // Which commands are allowed depends on the band of the row, so the bar and the enabling are
    // brought in line again even though the current cell is the same.
    followCurrentCell(CurrentCell);
}

void TVoucherDesignfrm::left1Click()
{
    // Turns the button states into numbers, with 3 when no button of the group is checked. If
    // several were checked, right wins over centre and centre over left. With only center1 and
    // bottom1 checked, horz is 1 and vert is 2.
    const int horz = right1->isChecked() ? 2 : center1->isChecked() ? 1 : left1->isChecked() ? 0 : 3;
    const int vert = bottom1->isChecked() ? 2 : medium1->isChecked() ? 1 : top1->isChecked() ? 0 : 3;
    ParvelReport1->SetCellAlign(horz, vert);
}

// Rebuilds the whole font from all the controls on the bar, so changing one of them also applies
// the others as they stand. Without a current cell it returns silently, with no message as the
// commands would show.
void TVoucherDesignfrm::fontboxChange()
{
    if (!CurrentCell)
        return;
    QFont font(ReportFontFamily(fontbox->currentText()));
    // The item "14 五号" gives 14. A text without a leading number gives 0, and the font then falls
    // back to 9 points.
    const int size = FontSizeItemNumber(fontsize->currentText());
    font.setPointSize(size > 0 ? size : 9);
    font.setBold(bold->isChecked());
    font.setItalic(italic->isChecked());
    font.setUnderline(underline->isChecked());
    LogFontW logFont = LogFontFromFont(font);
    // The cell keeps the design's face name; painting maps it to an installed font.
    logFont.setFaceName(fontbox->currentText());
    ParvelReport1->SetCellFont(logFont);
}

void TVoucherDesignfrm::closeEvent(QCloseEvent *event)
{
    // The dialog's close runs reject(), which asks about unsaved changes.
    QDialog::closeEvent(event);
}

// An unchanged template closes without a question. Otherwise the user is asked whether to discard
// the changes, and only Yes lets the window close.
bool TVoucherDesignfrm::confirmClose()
{
    return !ParvelReport1->Editing()
        || askYesNo(QStringLiteral("报表格式已更改,是否放弃保存关闭?"), QStringLiteral("提示"), true);
}

// When the question is refused, QDialog::reject is not called and the window stays visible;
// QDialog::closeEvent then ignores the close request. The question belongs here alone: asking in
// closeEvent as well would show it twice.
void TVoucherDesignfrm::reject()
{
    // Esc and the close box go through the same question as the close command.
    if (confirmClose())
        QDialog::reject();
}

// No key is handled here. Passing the event on matters, because QDialog turns Esc into reject(),
// which asks about unsaved changes.
void TVoucherDesignfrm::keyPressEvent(QKeyEvent *event)
{
    QDialog::keyPressEvent(event);
}
