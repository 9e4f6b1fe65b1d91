/*
 * Asks for a target file, writes a grid's rows in the format its name calls for and reports the
 * result. ExportGrid runs the whole path: the save dialog yields a file and a filter line number,
 * ExportWayFor turns both into a way of writing, and the ExportOutcome that comes back decides
 * between a success box, an error box with a log entry, or silence. Two of the xlsx ways read the
 * data set itself with the shown columns: one behind the wait window, the other with a progress
 * window that can stop it.
 */
#include "dictionary/GridExport.h"

#include "dictionary/ExportProgress.h"
#include "dictionary/F_Wait.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "platform/FormRegistry.h"
#include "platform/MemDataSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

namespace {

const QString kWaitText = QStringLiteral("正在执行导出操作，请稍后，别乱点……");
// An xlsx sheet holds 1,048,576 rows: the caption row and this many data rows.
constexpr int kSheetDataRows = 1048575;
// More than one sheet holds; ExportGridToExcelOle lowers it to kSheetDataRows.
constexpr int kGridMaxRows = 2000000;

// Keeps the user-interface responsive without paying for an event round per row.
class EventPump
{
public:
    void run()
    {
        // The clock is invalid before the first call, which therefore handles events at once. It
        // restarts after the events, so the 20 ms do not include the time spent on them.
        if (m_clock.isValid() && m_clock.elapsed() < 20)
            return;
        QCoreApplication::processEvents();
        m_clock.restart();
    }

private:
    QElapsedTimer m_clock;
};

// One flag per column, in column order. A column whose field is not in the data set counts as a
// number and gets false.
QList<bool> textColumns(const platform::MemDataSet &ds, const QList<ExportColumn> &columns)
{
    using platform::FieldType;
    QList<bool> text;
    for (const ExportColumn &c : columns) {
        const int f = ds.findField(c.field);
        const FieldType type = f >= 0 ? ds.fields()[f].type : FieldType::Integer;
        text << (type == FieldType::String || type == FieldType::WideString || type == FieldType::DateTime
            || type == FieldType::TimeStamp);
    }
    return text;
}

QString filterExtension(const QString &filter)
{
    // "XML文件(*.xml)" leaves "xml)" after the "(*.", and dropping the last character gives "xml".
    const qsizetype star = filter.lastIndexOf(QLatin1String("(*."));
    return star < 0 ? QStringLiteral("xlsx") : filter.mid(star + 3).chopped(1);
}

// The save dialog: Qt's own dialog rather than the desktop's, so that it looks the
// same everywhere and the overwrite question goes through the program's boxes.
bool askExportFile(const QString &proposed, QString *file, int *filterIndex)
{
    const QStringList filters = ExportFilterLines();
    QString start = proposed;
    for (;;) {
        QFileDialog dialog(platform::MainWindow(), QStringLiteral("另存为"));
        dialog.setObjectName(QStringLiteral("dlgExportSave"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters(filters);
        dialog.selectFile(start);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        *file = dialog.selectedFiles().first();
        *filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
        // A name typed without extension takes the chosen filter line's ("xlsx" on the first).
        if (QFileInfo(*file).suffix().isEmpty())
            *file += QLatin1Char('.') + filterExtension(dialog.selectedNameFilter());
        // Checked after the extension is added, so the question names the file as it will be
        // returned. A refusal opens the dialog again with that name proposed.
        if (!QFileInfo::exists(*file)
            || AskYesNo(QStringLiteral("%1 已存在。\n要替换它吗？").arg(QFileInfo(*file).fileName()),
                QStringLiteral("确认另存为"), true))
            return true;
        start = *file;
    }
}

ExportOutcome failedWith(const QString &text)
{
    ExportOutcome o;
    o.error = text;
    return o;
}

ExportOutcome exportFormatted(const ExportGridView &view, const QString &file)
{
    platform::MemDataSet *ds = view.dataSet();
    if (!ds || !ds->isActive())
        return failedWith(QStringLiteral("表格没有打开的数据集"));
    const DataSetExportSource rows(ds, view.shownRows().columns());
    // Opened only after the data set check, so the early return leaves no wait window behind; it
    // is closed again before ExportGrid shows its result box.
    ShowWaitForm(kWaitText);
    const ExportOutcome out = WriteFormattedXlsx(rows, file);
    CloseWaitForm();
    return out;
}

} // namespace

DataSetGridView::DataSetGridView(platform::MemDataSet *dataSet, const QList<ExportColumn> &columns, QWidget *form)
    : m_ds(dataSet)
    , m_rows(dataSet, columns)
    , m_form(form)
{ }

// The order matters: ExportWayFor tells the xlsx ways apart by the line's place, counted from 1.
QStringList ExportFilterLines()
{
    return {
        QStringLiteral("EXCEL2007文件（极速模式）(*.xlsx)"),
        QStringLiteral("EXCEL2007文件（稳定模式一）(*.xlsx)"),
        QStringLiteral("EXCEL2007文件（稳定模式二）(*.xlsx)"),
        QStringLiteral("EXCEL2003文件(*.xls)"),
        QStringLiteral("文本文件(*.txt)"),
        QStringLiteral("XML文件(*.xml)"),
        QStringLiteral("HTML文件(*.htm)"),
    };
}

ExportWay ExportWayFor(const QString &fileName, int filterIndex)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : name.mid(dot).toUpper();
    if (ext == QLatin1String(".XLSX"))
        return filterIndex == 1 ? ExportWay::GridXlsx
            : filterIndex == 2  ? ExportWay::FormattedXlsx
                                : ExportWay::SheetsXlsx;
    if (ext == QLatin1String(".XLS"))
        return ExportWay::Xls;
    if (ext == QLatin1String(".TXT"))
        return ExportWay::Text;
    if (ext == QLatin1String(".XML"))
        return ExportWay::Xml;
    if (ext == QLatin1String(".HTM"))
        return ExportWay::Html;
    return ExportWay::None;
}

void ExportGrid(const ExportGridView &View, const QString &FileName)
{
    QString file;
    int filterIndex = 0;
    if (!askExportFile(FileName, &file, &filterIndex))
        return;
    const ExportSource &rows = View.shownRows();
    ExportOutcome out;
    switch (ExportWayFor(file, filterIndex)) {
    case ExportWay::GridXlsx:
        out = WriteGridXlsx(rows, file);
        break;
    case ExportWay::FormattedXlsx:
        out = exportFormatted(View, file);
        break;
    case ExportWay::SheetsXlsx: {
        QString error;
        // The name first proposed, not the one chosen in the dialog, is passed as the sheet name.
        out.ok = ExportGridToExcelOle(View, file, FileName, true, kGridMaxRows, &error);
        out.error = error;
        // Nothing to export or stopped by the user: no box either way.
        out.stopped = !out.ok && error.isEmpty();
        break;
    }
    case ExportWay::Xls:
        out = WriteGridXls(rows, file);
        break;
    case ExportWay::Text:
        out = WriteGridText(rows, file);
        break;
    case ExportWay::Xml:
        out = WriteGridXml(rows, file);
        break;
    case ExportWay::Html: {
        const QFileInfo info(file);
        out = WriteGridHtml(
            rows, info.dir().filePath(info.completeBaseName() + QStringLiteral(".html")), info.completeBaseName());
        break;
    }
    case ExportWay::None:
        return;
    }
    if (out.ok) {
        ShowInfo(QStringLiteral("恭喜，资料导出成功！"), QStringLiteral("提示"));
    } else if (!out.stopped) {
        // The cause goes to the log alone; the box shows a general text.
        WriteLogFile(ErrorLogFile, QStringLiteral("ExportGrid %1: %2").arg(file, out.error));
        ShowError(QStringLiteral("资料导出失败，请检查相关软件是否安装或文件冲突！"), QStringLiteral("错误"));
    }
}

void ExportTreeList(QObject *Tree, const QString &FileName)
{
    Q_UNUSED(Tree);
    Q_UNUSED(FileName);
}

// False with an empty ErrMsg means that no data set was open or that the user stopped; a failed
// write fills ErrMsg. ExportGrid relies on this difference to stay silent. ErrMsg may be null.
bool ExportGridToExcelOle(const ExportGridView &View, const QString &FileName, const QString &SheetName,
    bool ShowProgress, int MaxRows, QString *ErrMsg)
{
    if (ErrMsg)
        ErrMsg->clear();
    platform::MemDataSet *ds = View.dataSet();
    if (!ds || !ds->isActive())
        return false;
    // The data set's values as they are (a check box column writes its 1 or 0), by the
    // kinds of their fields; lookup columns write the name the grid shows.
    QList<ExportColumn> columns = View.shownRows().columns();
    // Changes a copy, so the grid's own columns keep their kinds. Lookup columns and those without
    // a field in the data set are left as they are.
    for (ExportColumn &c : columns) {
        const int f = ds->findField(c.field);
        if (!c.lookup && f >= 0)
            c.kind = ExportKindOf(ds->fields()[f].type);
    }
    const DataSetExportSource rows(ds, columns);

    // Guarded because events run during the export and may destroy the window.
    QPointer<TExportProgress> progress;
    if (ShowProgress) {
        progress = CreateExportProgress(View.form());
        progress->setStopFlag(0);
        progress->pbExport->setValue(0);
        progress->lblInfo->setText(QStringLiteral("请等待，正在导出数据……"));
        // At least 1, since a progress bar with a range of 0 to 0 shows a busy indicator instead
        // of progress.
        progress->pbExport->setMaximum(qMax(1, ds->recordCount()));
        QCoreApplication::processEvents();
    }
    SheetExportOptions options;
    options.sheetName = SheetName;
    // 2,000,000 becomes 1,048,575, and 0 or less becomes 1.
    options.maxRows = qBound(1, MaxRows, kSheetDataRows);
    options.textColumns = textColumns(*ds, columns);
    EventPump pump;
    if (ShowProgress) {
        // Holds references to the local progress and pump, so options must not outlive this call.
        // The pointer is tested again after the pump, whose events may have closed the window; a
        // vanished window counts as a stop.
        options.progress = [&progress, &pump](qint64 done) {
            if (!progress)
                return false;
            progress->pbExport->setValue(int(done));
            pump.run();
            return progress && progress->stopFlag() == 0;
        };
    }
    const ExportOutcome out = WriteSheetsXlsx(rows, FileName, options);
    // Harmless when the window is already gone, as the guarded pointer is then null.
    delete progress.data();
    if (!out.ok && !out.stopped && ErrMsg)
        *ErrMsg = out.error;
    return out.ok;
}
