/*
 * Runs a three-page import wizard over a stacked widget, with one set of buttons whose state
 * follows the current page. Next checks the first page's choices and loads the column and header
 * lists only when the module or file path differs from LastMod or LastPath. The pairs are kept as
 * plain text entries in lstMatch; OK checks them against the column list, then hands them with
 * Sheet, ModName and pDD to the importer. These three are filled by RefreshListD and RefreshListE,
 * so both must have succeeded before an import starts.
 */
#include "dictionary/F_ExcelImport.h"

#include "dictionary/DDPackage.h"
#include "dictionary/ExcelFileDialog.h"
#include "dictionary/ExcelImport.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/ComboUtils.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/TextUtils.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QLabel *newLabel(const QString &text, QWidget *parent, const QString &name = QString())
{
    auto *label = new QLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

QPushButton *newButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    // In a dialog an auto-default button takes over Enter once it has the focus; turning this off
    // leaves Enter to btnOk, which the constructor makes the default.
    button->setAutoDefault(false);
    return button;
}

QListWidget *newList(const QString &name, QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(name);
    return list;
}

void makeRed(QLabel *label)
{
    // Works on a copy of the label's palette, so only this label's text turns red.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(p);
}

bool isWorkbookName(const QString &path)
{
    // Only the last suffix counts and its case does not: "a.b.xlsx" gives "XLSX" and passes, while
    // "a.xlsm" is refused. A path longer than 255 characters is refused too.
    const QString suffix = QFileInfo(path).suffix().toUpper();
    return (suffix == QLatin1String("XLS") || suffix == QLatin1String("XLSX")) && path.size() <= 255;
}

QStringList itemTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

QString paramFileName(const QString &key)
{
    // Both an empty value and "0" mean that no file was passed, so callers need only test for an
    // empty result.
    const QString name = Params->GetString(key);
    return name.isEmpty() || name == QLatin1String("0") ? QString() : name;
}

} // namespace

TfrmF_ExcelImport::TfrmF_ExcelImport(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("EXCEL导入"));

    auto *pnlCButtom = new QWidget(this);
    pnlCButtom->setObjectName(QStringLiteral("pnlCButtom"));
    btnPrev = newButton(QStringLiteral("btnPrev"), QStringLiteral("上一步(&P)"), pnlCButtom);
    btnNext = newButton(QStringLiteral("btnNext"), QStringLiteral("下一步(&N)"), pnlCButtom);
    btnOk = newButton(QStringLiteral("btnOk"), QStringLiteral("确定(&0)"), pnlCButtom);
    btnOk->setDefault(true);
    btnCancel = newButton(QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"), pnlCButtom);
    auto *buttons = new QHBoxLayout(pnlCButtom);
    buttons->addStretch(1);
    for (QPushButton *b : {btnPrev, btnNext, btnOk, btnCancel})
        buttons->addWidget(b);

    pgcImport = new QTabWidget(this);
    pgcImport->setObjectName(QStringLiteral("pgcImport"));
    auto *tab1 = new QWidget(pgcImport);
    tab1->setObjectName(QStringLiteral("tab1"));
    pgcImport->addTab(tab1, QStringLiteral("EXCEL导入"));
    nbSet = new QStackedWidget(tab1);
    nbSet->setObjectName(QStringLiteral("nbSet"));
    nbSet->setToolTip(QStringLiteral("EXCEL文件可由外部文件拖动至此"));
    (new QVBoxLayout(tab1))->addWidget(nbSet);
    // The build order fixes the page indexes 0, 1 and 2, which the Prev and Next buttons step
    // through.
    buildFirstPage();
    buildSecondPage();
    buildThirdPage();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pgcImport, 1);
    layout->addWidget(pnlCButtom);
    resize(527, 442);

    pATool = new DBPkg(this);
    pATool->SetConn(SQLConn);
    pATool1 = new DBPkg(this);
    pATool1->SetConn(SQLConn);

    connect(btnPrev, &QPushButton::clicked, this, &TfrmF_ExcelImport::btnPrevClick);
    connect(btnNext, &QPushButton::clicked, this, &TfrmF_ExcelImport::btnNextClick);
    connect(btnOk, &QPushButton::clicked, this, &TfrmF_ExcelImport::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    connect(btnMatch, &QPushButton::clicked, this, &TfrmF_ExcelImport::btnMatchClick);
    connect(btn1, &QPushButton::clicked, this, &TfrmF_ExcelImport::btn1Click);

    SetDialogBorder(this);
    InitFormControls(this);

    VarsInit();
    // Files dropped from the desktop land on the steps' panel.
    nbSet->setAcceptDrops(true);
    // The drag and drop events of the plain stacked widget are handled in this form's eventFilter,
    // so no subclass of it is needed.
    nbSet->installEventFilter(this);
    nbSet->setCurrentWidget(first);
    // SetCmb may already put "ExcelName" into the file box. "ExcelFileName" is read after it and
    // so wins when both are given.
    SetCmb();
    SetBtn();
    const QString fileName = paramFileName(QStringLiteral("ExcelFileName"));
    if (!fileName.isEmpty())
        edtFileName->setText(fileName);
}

TfrmF_ExcelImport::~TfrmF_ExcelImport()
{
    delete pATool;
    delete pATool1;
}

void TfrmF_ExcelImport::buildFirstPage()
{
    first = new QWidget(nbSet);
    first->setObjectName(QStringLiteral("first"));
    cbxModName = new QComboBox(first);
    cbxModName->setObjectName(QStringLiteral("cbxModName"));
    cbxModName->setMaxVisibleItems(20);
    edtFileName = new QLineEdit(first);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    AddExcelFileButton(this, edtFileName);

    auto *layout = new QVBoxLayout(first);
    layout->addWidget(newLabel(QStringLiteral("第一步：选择要导入的资料和EXCEL文件"), first));
    layout->addSpacing(12);
    layout->addWidget(newLabel(QStringLiteral("要导入的资料："), first));
    layout->addWidget(cbxModName);
    layout->addSpacing(12);
    layout->addWidget(newLabel(QStringLiteral("导入的EXCEL文件：（可由外部EXCEL文件拖动至此）"), first));
    layout->addWidget(edtFileName);
    layout->addStretch(1);
    nbSet->addWidget(first);
}

void TfrmF_ExcelImport::buildSecondPage()
{
    second = new QWidget(nbSet);
    second->setObjectName(QStringLiteral("second"));
    lstCol = newList(QStringLiteral("lstCol"), second);
    lstExcel = newList(QStringLiteral("lstExcel"), second);
    lstMatch = newList(QStringLiteral("lstMatch"), second);
    btnMatch = newButton(QStringLiteral("btnMatch"), QStringLiteral("<==>"), second);
    btn1 = newButton(QStringLiteral("btn1"), QStringLiteral("自动匹配"), second);

    pmRight = new QMenu(lstMatch);
    pmRight->setObjectName(QStringLiteral("pmRight"));
    QAction *mnuN1 = pmRight->addAction(QStringLiteral("删除此条(&D)"), this, &TfrmF_ExcelImport::mnuN1Click);
    mnuN1->setObjectName(QStringLiteral("mnuN1"));
    QAction *mnuN2 = pmRight->addAction(QStringLiteral("删除所有(&A)"), this, &TfrmF_ExcelImport::mnuN2Click);
    mnuN2->setObjectName(QStringLiteral("mnuN2"));
    lstMatch->setContextMenuPolicy(Qt::CustomContextMenu);
    // A list widget reports the menu position in the coordinates of its viewport, so the viewport,
    // not the list, must map it to the screen.
    connect(lstMatch, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { pmRight->popup(lstMatch->viewport()->mapToGlobal(at)); });

    auto *required = newLabel(QStringLiteral("（*必填）"), second);
    makeRed(required);
    auto *grid = new QGridLayout(second);
    // The grid has five columns: 0 and 1 share the database column list, 2 holds the workbook
    // headers, 3 the buttons and 4 the matches. The title spans them all.
    grid->addWidget(newLabel(QStringLiteral("第二步：选择匹配模式"), second), 0, 0, 1, 5);
    grid->addWidget(newLabel(QStringLiteral("数据库字段"), second), 1, 0);
    grid->addWidget(required, 1, 1, Qt::AlignRight);
    grid->addWidget(newLabel(QStringLiteral("EXCEL字段"), second), 1, 2);
    grid->addWidget(newLabel(QStringLiteral("匹配条件"), second), 1, 4);
    grid->addWidget(lstCol, 2, 0, 1, 2);
    grid->addWidget(lstExcel, 2, 2);
    auto *middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(btnMatch);
    middle->addWidget(newLabel(QStringLiteral("==>>"), second), 0, Qt::AlignHCenter);
    middle->addWidget(btn1);
    middle->addStretch(1);
    grid->addLayout(middle, 2, 3);
    grid->addWidget(lstMatch, 2, 4);
    // Stretch factors of 1, 1 and 2 give the match list about half the width, as each of its
    // entries is made from both a column and a header.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(4, 2);
    nbSet->addWidget(second);
}

void TfrmF_ExcelImport::buildThirdPage()
{
    third = new QWidget(nbSet);
    third->setObjectName(QStringLiteral("third"));
    lblNowOpe = newLabel(QString(), third, QStringLiteral("lblNowOpe"));
    makeRed(lblNowOpe);
    auto *progress = new QGroupBox(QStringLiteral("进度"), third);
    pro = new QProgressBar(progress);
    pro->setObjectName(QStringLiteral("pro"));
    // The importer's progress callback delivers a percentage, which goes into the bar unscaled.
    pro->setRange(0, 100);
    pro->setValue(0);
    (new QVBoxLayout(progress))->addWidget(pro);

    auto *operation = new QHBoxLayout;
    operation->addWidget(newLabel(QStringLiteral("当前操作："), third));
    operation->addWidget(lblNowOpe, 1);
    auto *layout = new QVBoxLayout(third);
    layout->addWidget(newLabel(QStringLiteral("第三步：确定条件开始导入"), third));
    layout->addSpacing(12);
    layout->addLayout(operation);
    layout->addWidget(progress);
    layout->addStretch(1);
    nbSet->addWidget(third);
}

void TfrmF_ExcelImport::VarsInit()
{
    // With both values empty, any module code or path that is not empty counts as changed, so the
    // first Next fills the lists.
    LastMod.clear();
    LastPath.clear();
    MustInputCol.clear();
}

void TfrmF_ExcelImport::SetCmb()
{
    // MOD stands in brackets because it is an operator word in Access SQL.
    QString sql = QStringLiteral("SELECT [MOD],LBL FROM ") + AppInfo->GetString(BagKey::DD_MOD)
        + QStringLiteral(" where BASE='List'");
    // ISNULL takes one argument and gives true or false in Access, but takes a replacement value
    // in SQL Server, hence two spellings of one condition: a null ISSYS counts as 0, and only rows
    // with 0 are listed.
    sql += AppInfo->GetBool(BagKey::bAccess) ? QStringLiteral(" and iif(ISNULL(ISSYS),0,ISSYS)=0 ORDER BY SEQ")
                                             : QStringLiteral(" and ISNULL(ISSYS,0)=0 ORDER BY SEQ");
    FillComboBySQL2(sql, QStringLiteral("MOD"), QStringLiteral("LBL"), cbxModName);
    if (cbxModName->count() > 0)
        cbxModName->setCurrentIndex(0);
    const QString wanted = TrimUpper(Params->GetString(BagKey::ModName));
    // The combo shows labels while the parameter carries a module code, so the code is first
    // looked up in ModPkg, ignoring case and outer blanks, and its label is then searched in the
    // combo. When either search finds nothing, the first entry stays selected.
    if (!wanted.isEmpty() && ModPkg && ModPkg->qry) {
        const platform::MemDataSet *mods = ModPkg->qry;
        const int fMod = mods->findField(QStringLiteral("MOD")), fLbl = mods->findField(QStringLiteral("LBL"));
        for (int r = 0; r < mods->recordCount(); ++r) {
            if (TrimUpper(mods->valueAt(r, fMod).toString()) == wanted) {
                const int item = cbxModName->findText(mods->valueAt(r, fLbl).toString());
                if (item >= 0)
                    cbxModName->setCurrentIndex(item);
                break;
            }
        }
    }
    const QString fileName = paramFileName(QStringLiteral("ExcelName"));
    if (!fileName.isEmpty())
        edtFileName->setText(fileName);
}

// Leaves Next alone enabled on the first page, Prev and Next on the second, Prev and OK on the
// third. It reads the current page, so it has to be called after each page change.
void TfrmF_ExcelImport::SetBtn()
{
    btnOk->setEnabled(false);
    QWidget *page = nbSet->currentWidget();
    btnPrev->setEnabled(page != first);
    btnNext->setEnabled(page != third);
    btnOk->setEnabled(page == third);
}

void TfrmF_ExcelImport::btnPrevClick()
{
    // Going back clears no list, so the matches survive as long as neither the module nor the file
    // is changed. On the first page the index stays at 0.
    nbSet->setCurrentIndex(qMax(0, nbSet->currentIndex() - 1));
    SetBtn();
}

void TfrmF_ExcelImport::btnNextClick()
{
    if (nbSet->currentWidget() == first) {
        pgcImport->setCurrentIndex(0);
        // Inner spaces are removed as well, so a text made only of blanks counts as no choice.
        if (TrimBlanks(cbxModName->currentText()).remove(QLatin1Char(' ')).isEmpty()) {
            ShowWarn(QStringLiteral("请选择要导入的资料！"), TipCaption);
            cbxModName->setFocus();
            return;
        }
        // An empty path or a folder fails this test too, not just a missing file.
        if (!QFileInfo(edtFileName->text()).isFile()) {
            ShowWarn(QStringLiteral("选定的EXCEL文件不存在，请重新选择！"), TipCaption);
            edtFileName->setFocus();
            return;
        }
    }
    QString module;
    GetComboCode(cbxModName, module);
    // Runs on each Next, not only from the first page. With both choices unchanged, neither list
    // is reloaded and the matches made on the second page are kept; a new file with the same
    // module reloads the headers only.
    if (module != LastMod && !RefreshListD())
        return;
    if (edtFileName->text() != LastPath && !RefreshListE())
        return;
    // Stored only after both loads have succeeded, so pressing Next again after a failure, with
    // the same choices, repeats the load that failed.
    LastMod = module;
    LastPath = edtFileName->text();
    // With three pages the index stops at 2.
    nbSet->setCurrentIndex(qMin(nbSet->count() - 1, nbSet->currentIndex() + 1));
    SetBtn();
}

bool TfrmF_ExcelImport::RefreshListD()
{
    MustInputCol.clear();
    GetComboCode(cbxModName, ModName);
    pDD = GetDDColPkg(ModName);
    lstCol->clear();
    // The old matches name columns of the previous module, so they are dropped even when loading
    // the new dictionary fails.
    lstMatch->clear();
    if (!pDD) {
        ShowError(LastErrMsg, QStringLiteral("错误"));
        return false;
    }
    lstCol->addItems(ImportColumnItems(pDD, ModName, &MustInputCol));
    return true;
}

bool TfrmF_ExcelImport::RefreshListE()
{
    lstExcel->clear();
    // Matches refer to headers of the previous workbook, so a new file discards them. Clearing
    // before the read also means that a failed read leaves no stale headers.
    lstMatch->clear();
    QString error;
    if (!platform::ReadWorkbook(edtFileName->text(), &Sheet, &error)) {
        // A workbook that cannot be read keeps the wizard on the first page, the file to be changed.
        pgcImport->setCurrentIndex(0);
        nbSet->setCurrentWidget(first);
        SetBtn();
        ShowError(error, QStringLiteral("错误"));
        edtFileName->setFocus();
        return false;
    }
    lstExcel->addItems(WorkbookHeaders(Sheet));
    return true;
}

void TfrmF_ExcelImport::btnMatchClick()
{
    QListWidgetItem *column = lstCol->currentItem();
    QListWidgetItem *header = lstExcel->currentItem();
    // An item can stay current after it has been deselected, so both tests are needed to pair only
    // what the user sees highlighted.
    if (!column || !header || !column->isSelected() || !header->isSelected())
        return;
    // A pair is added without looking for duplicates or fit; the matches are checked as a whole in
    // CheckImport, when OK is pressed.
    lstMatch->addItem(MatchEntry(column->text(), header->text()));
}

void TfrmF_ExcelImport::btn1Click()
{
    const QStringList matches = AutoMatch(itemTexts(lstCol), itemTexts(lstExcel));
    // The automatic result replaces the whole list, including pairs made by hand.
    lstMatch->clear();
    lstMatch->addItems(matches);
}

void TfrmF_ExcelImport::mnuN1Click()
{
    if (QListWidgetItem *item = lstMatch->currentItem(); item && item->isSelected())
        delete item;
}

void TfrmF_ExcelImport::mnuN2Click()
{
    lstMatch->clear();
}

void TfrmF_ExcelImport::edtFileNamePropertiesButtonClick()
{
    ChooseExcelFile(this, edtFileName);
}

// On failure it leaves the message in LastErrMsg for the caller to show and returns the wizard to
// the second page. A column index of 0 or more also selects the column concerned; a negative one
// leaves the selection as it is.
bool TfrmF_ExcelImport::CheckImport()
{
    const MatchCheck check = CheckMatches(itemTexts(lstCol), itemTexts(lstMatch));
    if (check.ok)
        return true;
    LastErrMsg = check.message;
    nbSet->setCurrentWidget(second);
    SetBtn();
    if (check.columnIndex >= 0)
        lstCol->setCurrentRow(check.columnIndex);
    return false;
}

bool TfrmF_ExcelImport::BeginImport(int &ImportCount)
{
    const QStringList matches = itemTexts(lstMatch);
    ExcelImporter importer(ModName, pDD, pATool, pATool1);
    importer.onStage = [this](const QString &stage) {
        lblNowOpe->setText(stage);
        // The import runs inside this click handler, so without serving the event queue here the
        // new stage text would not be painted until the end.
        QCoreApplication::processEvents();
    };
    // The queue is served between rows so that the bar and the label repaint.
    importer.onProgress = [this](int, int percent) {
        pro->setValue(percent);
        QCoreApplication::processEvents();
    };
    const bool ok = importer.run(Sheet, matches);
    // The importer is a local object, so its count, log path and start error are copied out before
    // it goes. btnOkClick decides by m_startError, not by the returned flag.
    ImportCount = importer.importCount();
    m_logPath = importer.logPath();
    m_startError = importer.error();
    return ok;
}

void TfrmF_ExcelImport::SendRefreshMsg()
{
    RefreshFKPkg(ModName);
}

void TfrmF_ExcelImport::btnOkClick()
{
    if (!CheckImport()) {
        ShowError(LastErrMsg, QStringLiteral("错误"));
        return;
    }
    if (!AskYesNo(QStringLiteral(
                      "确认资料无误并且开始导入数据？（同时请确认无其他员工导入数据或者操作客户档案，否则可能出错！）"),
            TipCaption, true))
        return;
    // The import serves the event queue while it runs, so an enabled form could take clicks and
    // start a second import or change the lists in the middle of this one.
    setEnabled(false);
    // Disabled on their own as well: enabling the form again does not enable children that were
    // disabled explicitly, so both buttons stay off until the start-error branch turns them on.
    btnOk->setEnabled(false);
    btnCancel->setEnabled(false);
    int count = 0;
    BeginImport(count);
    setEnabled(true);
    // Only a failed start counts as an error here. Once the import has started, the wizard reports
    // the count and the log path and closes, even if the count is 0.
    if (!m_startError.isEmpty()) {
        // The import could not start (no row was sent): the wizard stays open.
        btnOk->setEnabled(true);
        btnCancel->setEnabled(true);
        ShowError(m_startError, QStringLiteral("错误"));
        return;
    }
    SendRefreshMsg();
    ShowInfo(QStringLiteral("成功导入数据") + QString::number(count) + QStringLiteral("条！日志位于") + m_logPath
            + QStringLiteral("！"),
        TipCaption);
    // Client data is also cached under this second name, so refreshing the module's own entry
    // alone would leave that one stale.
    if (TrimUpper(ModName) == QLatin1String("T_L_CLIENT"))
        RefreshFKPkg(QStringLiteral("VIW_T_L_CLIENT_SEL"));
    setModalResult(mrOk);
}

void TfrmF_ExcelImport::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    // These parameters outlive the form; blanking them keeps the next opening from preselecting
    // this module and workbook.
    Params->Insert(BagKey::ModName, QString());
    Params->Insert(QStringLiteral("ExcelName"), QString());
}

QString TfrmF_ExcelImport::droppedWorkbook(const QEvent *event) const
{
    // The cast holds for all three event types handled here, since Qt derives the drag enter and
    // drag move events from QDropEvent.
    const QMimeData *mime = static_cast<const QDropEvent *>(event)->mimeData();
    // Drops count only on the first page, where the file is chosen; on later pages a new path
    // would no longer fit the lists on show.
    if (!mime || !mime->hasUrls() || nbSet->currentWidget() != first)
        return {};
    // The first local workbook wins: dropping notes.txt, a.xlsx and b.xls together gives a.xlsx.
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile() && isWorkbookName(url.toLocalFile()))
            return url.toLocalFile();
    }
    return {};
}

bool TfrmF_ExcelImport::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == nbSet && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // The same test as for the drop itself, so the cursor shows beforehand whether the file
        // will be taken.
        if (droppedWorkbook(event).isEmpty())
            drag->ignore();
        else
            drag->acceptProposedAction();
        return true;
    }
    if (watched == nbSet && event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString file = droppedWorkbook(event);
        if (!file.isEmpty()) {
            // Only the path is set; the workbook is read on the next press of Next, when the path
            // differs from LastPath.
            edtFileName->setText(file);
            drop->acceptProposedAction();
        }
        // Reported as handled even when nothing was taken, so the event does not go on to the
        // stacked widget.
        return true;
    }
    return TfrmBaseFormStyle::eventFilter(watched, event);
}
