/*
 * Converts the report to and from a ReportTemplate value and moves that value through files and
 * streams. Saving runs from SaveToFile through SaveToStream, which collects the data with
 * TemplateData and has it encoded. Loading decodes into a local template first, and only a
 * successful read reaches LoadTemplate, so a refused file leaves the open report as it was. Merges
 * are stored as pairs of row and cell index instead of pointers. A successful save clears
 * m_editing.
 */
#include "reports/ParvelReport.h"

#include "reports/ReportCell.h"
#include "reports/ReportLine.h"
#include "reports/ReportTemplateFile.h"
#include "reports/ReportTemplateLines.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

namespace {

// Nothing the designer makes comes near this; a larger file is not a template.
constexpr qint64 MaxTemplateFileBytes = qint64(1) << 30;

// A missing cell, or one without a row, gives a default reference; that is how TemplateData
// records a cell that has no owner.
TemplateCellRef refOf(const TReportCell *cell)
{
    if (!cell || !cell->OwnerLine())
        return {};
    return {cell->OwnerLine()->Index(), cell->CellIndex()};
}

// Shows the refusal of a damaged or foreign template; an empty one is refused silently.
bool refuse(const TemplateReadError &error, const QString &message, QString *errorText)
{
    // The caller gets false with an empty text, which sets this case apart from a failure worth
    // reporting.
    if (error.kind == TemplateReadError::NoVersion) {
        if (errorText)
            errorText->clear();
        return false;
    }
    // The position and detail go to the log only; the user sees the general message.
    if (error.kind == TemplateReadError::Damaged)
        qWarning("report template refused at byte %lld: %s", error.offset, qPrintable(error.detail));
    ReportWarning(QStringLiteral("提示"), message);
    if (errorText)
        *errorText = message;
    return false;
}

} // namespace

// Takes a snapshot of the report by value. The scale is set to 100 whatever zoom is in use.
ReportTemplate TParvelReport::TemplateData() const
{
    ReportTemplate t;
    t.Scale = 100;
    t.Paper = m_paper;
    t.PageWidth = m_pageWidth;
    t.PageHeight = m_pageHeight;
    t.MarginPixels = MarginPixels();
    t.MarginMillimetres = m_marginMm;
    t.IsNewTable = m_newTable;
    t.DataLine = m_dataLine;
    t.SingleColor = m_singleColor;
    t.DoubleColor = m_doubleColor;
    t.TablePerPage = m_tablePerPage;
    t.Lines.reserve(m_lineList.size());
    for (const TReportLine *line : m_lineList) {
        TemplateLine &tl = t.Lines.emplace_back();
        tl.Fields = line->Fields();
        tl.Cells.reserve(line->Cells().size());
        for (const TReportCell *cell : line->Cells()) {
            TemplateCell &tc = tl.Cells.emplace_back();
            tc.Fields = cell->Fields();
            // Other cell types leave the picture at its default.
            if (cell->CellType() == IsBmp)
                tc.Picture = cell->CellBmp();
            // The references use Index and CellIndex as they stand: every layout pass renumbers them.
            tc.Owner = refOf(cell->OwnerCell());
            for (const TReportCell *owned : cell->CellsList())
                tc.Owned.append(refOf(owned));
        }
    }
    // The items are copied, not their pointers, so the template does not depend on the lifetime of
    // the report's own lists.
    for (const TFieldVarItem *item : FieldList)
        t.FieldList.append(*item);
    for (const TFieldVarItem *item : VarList)
        t.VarList.append(*item);
    return t;
}

// Replaces the current report. The old rows are freed before the new ones are built, and layout
// and window size are computed last, when rows, page size and margins are all in place.
void TParvelReport::LoadTemplate(const ReportTemplate &t)
{
    m_singleColor = t.SingleColor;
    m_doubleColor = t.DoubleColor;
    FreeAllLines();
    m_reportScale = 100;
    // A template that carries no orientation keeps the one in use, which has to be saved before
    // m_paper is overwritten.
    const int orientation = m_paper.Orientation;
    m_paper = t.Paper;
    if (!t.HasOrientation)
        m_paper.Orientation = orientation;
    // Loading a template sets up the printer's paper, as the designer expects when it prints next.
    if (m_printer->isInstalled())
        m_printer->setPaper(m_paper);
    NoPageSetSize(t.PageWidth, t.PageHeight);
    LoadMargins(t.MarginPixels, t.MarginMillimetres);
    m_newTable = t.IsNewTable;
    m_dataLine = t.DataLine;
    m_tablePerPage = t.TablePerPage;

    m_lineList = MakeTemplateLines(t.Lines, this);

    // The report owns these items, so the old ones are deleted before the list is refilled with
    // copies.
    qDeleteAll(FieldList);
    FieldList.clear();
    for (const TFieldVarItem &item : t.FieldList)
        FieldList.append(new TFieldVarItem(item));
    qDeleteAll(VarList);
    VarList.clear();
    for (const TFieldVarItem &item : t.VarList)
        VarList.append(new TFieldVarItem(item));

    UpdateLines(true);
    CalcWndSize();
    update();
}

std::unique_ptr<QBuffer> TParvelReport::SaveToStream(QString *errorText)
{
    // The scale written is 100; the control keeps the size of the zoom it shows.
    m_reportScale = 100;
    // Called before TemplateData, so that any change it makes to the report is part of what is
    // written.
    ReadPrinterPaper();
    QByteArray bytes;
    if (!WriteReportTemplate(TemplateData(), &bytes, errorText))
        return nullptr;
    // Reached only when encoding succeeded; after a failure the report still counts as edited.
    m_editing = false;
    auto stream = std::make_unique<QBuffer>();
    stream->setData(bytes);
    stream->open(QIODevice::ReadWrite);
    // The buffer is handed over positioned at its end, so a reader has to seek to the start first,
    // as LoadFromStream does.
    stream->seek(stream->size());
    return stream;
}

bool TParvelReport::SaveToFile(const QString &FileName, QString *errorText)
{
    auto fail = [errorText](const QString &text) {
        if (errorText)
            *errorText = text;
        return false;
    };
    // SaveToStream clears m_editing before anything is on disk. The old value is kept so that a
    // failed write can put it back.
    const bool wasEditing = m_editing;
    std::unique_ptr<QBuffer> stream = SaveToStream(errorText);
    if (!stream)
        return false;
    // Written beside the old file and renamed over it: a failed save keeps the last good template.
    QSaveFile file(FileName);
    // A short write counts as a failure too. The target is replaced only by commit, the last of
    // the three steps.
    if (!file.open(QIODevice::WriteOnly) || file.write(stream->data()) != stream->size() || !file.commit()) {
        m_editing = wasEditing;
        return fail(QStringLiteral("无法保存文件 %1：%2").arg(FileName, file.errorString()));
    }
    return true;
}

bool TParvelReport::LoadFromFile(const QString &FileName, QString *errorText)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (errorText)
            *errorText = QStringLiteral("无法打开文件 %1：%2").arg(FileName, file.errorString());
        return false;
    }
    const QString refused = QStringLiteral("打开文件错误,此文件不是报表文件 --") + FileName;
    ReportTemplate t;
    TemplateReadError error;
    // Checked before readAll, so that an oversized file is never loaded into memory. The limit of
    // 1 << 30 bytes is 1 GiB.
    if (file.size() > MaxTemplateFileBytes) {
        error.kind = TemplateReadError::Damaged;
        error.detail = QStringLiteral("file of %1 bytes").arg(file.size());
        return refuse(error, refused, errorText);
    }
    if (!ReadReportTemplate(file.readAll(), &t, &error))
        return refuse(error, refused, errorText);
    LoadTemplate(t);
    return true;
}

bool TParvelReport::LoadFromStream(QIODevice &TargetFile, QString *errorText)
{
    const QString refused = QStringLiteral("打开文件错误,此文件不是Oskel报表文件");
    ReportTemplate t;
    TemplateReadError error;
    // Reading starts at the beginning wherever the device stood. If the seek fails on an empty
    // device, the refusal is silent; a failed seek with data present, or too large a size, is
    // reported as damage.
    if (!TargetFile.seek(0) || TargetFile.size() > MaxTemplateFileBytes) {
        error.kind = TargetFile.size() == 0 ? TemplateReadError::NoVersion : TemplateReadError::Damaged;
        return refuse(error, refused, errorText);
    }
    if (!ReadReportTemplate(TargetFile.readAll(), &t, &error))
        return refuse(error, refused, errorText);
    LoadTemplate(t);
    return true;
}
