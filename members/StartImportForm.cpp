/*
 * Lets the user pick a workbook, checks it and writes its opening figures to the database. The
 * constructor builds the controls and wires them to the click handlers; btnOKClick then takes the
 * chosen path through reading, sheet checking and one of two imports. importBalances collects its
 * statements first and sends them as one batch, while importCounts sends a statement per row and
 * gathers the failures in a report. Both work through the shared QryPkg and LastErrMsg, so a
 * result must be read before the next query runs. A refused file leaves the dialog open for
 * another choice.
 */
#include "members/StartImportForm.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "members/OpeningImport.h"
#include "platform/MemDataSet.h"
#include "platform/ProgramDir.h"
#include "platform/Workbook.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// btnOKClick spells this folder name out in its warning about titles, so the two texts must change
// together.
const QString kSampleFolder = QStringLiteral("导入样例");

QPushButton *button(const QString &caption, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // In a dialog a push button is autoDefault unless told otherwise, and the focused one would
    // then take Enter. Turning it off leaves Enter to btnOK, the one made default in
    // buildControls.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfrmStartImport::TfrmStartImport(OpeningKind kind, const char *caption, const char *formName, QWidget *parent)
    : TfrmBaseFormStyle(parent)
    , openFolder([](const QUrl &url) { return QDesktopServices::openUrl(url); })
    , m_kind(kind)
{
    setWindowTitle(QString::fromUtf8(caption));
    setObjectName(QString::fromLatin1(formName));
    buildControls();
    // Needs the layout that buildControls installs; before that there is nothing to measure.
    adjustSize();
    SetDialogBorder(this);
    InitFormControls(this);
    // A package of its own on the shared connection: importBalances looks up existing rows here,
    // apart from the member lookups and the final batch, which use QryPkg.
    pData = new DBPkg(this);
    pData->SetConn(SQLConn);
}

TfrmStartImport::~TfrmStartImport() = default;

void TfrmStartImport::buildControls()
{
    edtFileName = new QLineEdit(this);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    edtFileName->setMinimumWidth(360);
    btnFile = new QToolButton(this);
    btnFile->setObjectName(QStringLiteral("btnFile"));
    btnFile->setText(QStringLiteral("..."));
    btnSEL = button(QStringLiteral("选择文件"), "btnSEL", this);
    btnSeeSample = button(QStringLiteral("查看导入样例"), "btnSeeSample", this);
    btnOK = button(QStringLiteral("确定(&0)"), "btnOK", this);
    btnOK->setDefault(true);
    btnCancel = button(QStringLiteral("取消(&C)"), "btnCancel", this);
    auto *file = new QHBoxLayout;
    file->addWidget(edtFileName, 1);
    file->addWidget(btnFile);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnSEL);
    buttons->addWidget(btnSeeSample);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("选择期初的EXCEL文件："), this));
    layout->addLayout(file);
    layout->addLayout(buttons);
    connect(btnFile, &QToolButton::clicked, this, &TfrmStartImport::btnSELClick);
    connect(btnSEL, &QPushButton::clicked, this, &TfrmStartImport::btnSELClick);
    connect(btnSeeSample, &QPushButton::clicked, this, &TfrmStartImport::btnSeeSampleClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmStartImport::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
}

void TfrmStartImport::btnSELClick()
{
    const QString current = edtFileName->text();
    // A path that still exists reopens the dialog at that place; with an empty start Qt falls back
    // to the working directory.
    const QString start = QFileInfo::exists(current) ? current : QString();
    const QString chosen = QFileDialog::getOpenFileName(
        this, QString(), start, QStringLiteral("EXCEL文件(*.xls *.xlsx)"), nullptr, QFileDialog::Options());
    // Cancelling the dialog returns an empty text, and the path already in the box stays.
    if (!chosen.isEmpty())
        edtFileName->setText(chosen);
}

// The samples are written by the program itself, so the folder always holds workbooks
// that this version reads.
void TfrmStartImport::btnSeeSampleClick()
{
    const QString folder = platform::ProgramFile(kSampleFolder);
    QString error;
    // Runs on each click before anything is opened, so a failed write shows its reason and no
    // folder appears.
    if (!WriteImportSamples(folder, &error)) {
        ShowError(error, QStringLiteral("错误"));
        return;
    }
    openFolder(QUrl::fromLocalFile(folder + QLatin1Char('/')));
}

void TfrmStartImport::btnOKClick()
{
    // The box can be typed into, so its text is checked here and not just in the file dialog. An
    // empty text, a missing file and a folder all fail isFile.
    if (!QFileInfo(edtFileName->text()).isFile()) {
        ShowWarn(QStringLiteral("EXCEL文件不存在，请选择！"), TipCaption);
        edtFileName->setFocus();
        return;
    }
    platform::WorkbookSheet sheet;
    QString error;
    if (!platform::ReadWorkbook(edtFileName->text(), &sheet, &error)) {
        ShowError(error, QStringLiteral("错误"));
        return;
    }
    // Decided before the first query, so a sheet of the wrong shape or with other titles changes
    // nothing in the database.
    switch (CheckImportSheet(m_kind, sheet)) {
    case SheetCheck::BadShape:
        ShowWarn(QStringLiteral("EXCEL信息不正确，请检查！"), TipCaption);
        return;
    case SheetCheck::BadTitles:
        ShowWarn(QStringLiteral("标题栏信息不正确，请参考程序目录下“导入样例”文件夹中的样例！"), TipCaption);
        return;
    case SheetCheck::Ok:
        break;
    }
    if (m_kind == OpeningKind::Count)
        importCounts(sheet);
    else
        importBalances(sheet);
}

void TfrmStartImport::importBalances(const platform::WorkbookSheet &sheet)
{
    QList<ImportRow> rows;
    // Sheet rows count from 1 and row 1 holds the titles, so members start at 2. The same number
    // is kept in read.row and later reported to the user.
    for (int row = 2; row <= sheet.rowCount(); ++row) {
        QApplication::processEvents();
        ImportRow read;
        read.row = row;
        // An unreadable cell does not stop the loop: the flag travels with the row, as does an
        // empty clientId when no member was found, and RowsToImport gets both.
        read.valueRead = ImportCellValue(m_kind, sheet.cell(row, 2), &read.value);
        if (QryPkg->DBSQL(ImportMemberSql(sheet.text(row, 1)), LastErrMsg) && QryPkg->IsNotNull())
            read.clientId = QryPkg->GetStr(QStringLiteral("ID"));
        rows.append(read);
    }
    QList<int> skipped;
    QStringList statements;
    for (const ImportRow &row : RowsToImport(rows, &skipped)) {
        if (!pData->DBSQL(ImportExistingRowSql(m_kind, row.clientId), LastErrMsg)) {
            skipped << row.row;
            continue;
        }
        // No stored row gives an empty ID, which is how ImportRowStatements is told that this
        // member has no balance row yet.
        const QString existing = pData->IsNull() ? QString() : pData->GetStr(QStringLiteral("ID"));
        statements << ImportRowStatements(m_kind, row.clientId, existing, row.value);
    }
    // Row numbers from RowsToImport come first and failed lookups are added behind them, so 7 may
    // stand before 3; sorting restores the sheet's order for the summary.
    std::sort(skipped.begin(), skipped.end());
    // The rows go in one transaction: a failure leaves every balance as it was.
    if (!statements.isEmpty() && !QryPkg->doSQL(TransactionBatch(statements), LastErrMsg)) {
        ShowError(QStringLiteral("数据读取失败，请联系管理员！"), QStringLiteral("错误"));
        return;
    }
    ShowInfo(ImportSummary(skipped), TipCaption);
    setModalResult(mrOk);
}

void TfrmStartImport::importCounts(const platform::WorkbookSheet &sheet)
{
    // The fourth column is optional: it is read as the expiry date when its title says so,
    // otherwise an empty text goes into the statement.
    const bool withExpiry = sheet.text(1, 4) == QStringLiteral("到期日期");
    QString report;
    for (int row = 2; row <= sheet.rowCount(); ++row) {
        QApplication::processEvents();
        qint64 times = 0;
        // Reset because ImportCellValue gets a pointer to times; an unreadable cell is then sent
        // as 0.
        if (!ImportCellValue(m_kind, sheet.cell(row, 3), &times))
            times = 0;
        const QString sql = MakeStartJCSql(
            sheet.text(row, 1), sheet.text(row, 2), times, withExpiry ? sheet.text(row, 4) : QString());
        // Row 5 gives "EXCEL行[5]导入错误" on a new line. The database's message is appended later and
        // not passed through arg, so a percent sign in it stays as it is.
        const QString prefix = QStringLiteral("\r\nEXCEL行[%1]导入错误").arg(row);
        // Three ways to fail: the statement itself, an answer without a row, and a row whose
        // ErrCode is not 0. The loop goes on after each, and rows already accepted stay imported.
        if (!QryPkg->DBSQL(sql, LastErrMsg))
            report += prefix + QStringLiteral("，信息") + LastErrMsg;
        else if (QryPkg->IsNull())
            report += prefix;
        else if (QryPkg->GetInt(QStringLiteral("ErrCode")) != 0)
            report += prefix + QStringLiteral("，信息:") + QryPkg->GetStr(QStringLiteral("ErrMsg"));
    }
    if (report.isEmpty())
        ShowInfo(QStringLiteral("计次期初导入成功"), TipCaption);
    else
        ShowWarn(QStringLiteral("部分数据导入失败，如下：\r\n") + report, TipCaption);
    setModalResult(mrOk);
}
