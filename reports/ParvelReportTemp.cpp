/*
 * Replaces the report on show with one read from a page file. The bytes pass a version check and
 * are parsed into local variables first, and the report's own state changes only after both
 * succeed, so a refused file leaves the old page as it was.
 */
#include "reports/ParvelReport.h"

#include "reports/ReportLine.h"
#include "reports/ReportPageFile.h"

#include <QFile>

bool TParvelReport::LoadTempFile(const QString &FileName, QString *errorText)
{
    auto fail = [errorText](const QString &text) {
        if (errorText)
            *errorText = text;
        return false;
    };
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法打开文件 %1：%2").arg(FileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    // A template (0xAA5D) or anything else is not a page: say so and keep what is shown.
    if (bytes.size() < 2 || quint8(bytes[0]) != (PageFileVersion & 0xFF)
        || quint8(bytes[1]) != (PageFileVersion >> 8)) {
        ReportWarning(QStringLiteral("提示"), SurfacePageFileRefused);
        return fail(SurfacePageFileRefused);
    }
    ReportPageHeader header;
    QList<TReportLine *> lines;
    QString error;
    if (!ReadReportPageFile(bytes, &header, &lines, &error))
        return fail(error);

    FreeAllLines();
    m_editCell = nullptr;
    m_reportScale = 100;
    NoPageSetSize(header.Width, header.Height);
    LoadMargins(header.MarginPixels, header.MarginMillimetres);
    m_newTable = header.NewTable;
    m_dataLine = header.DataLine;
    m_tablePerPage = header.TablePerPage;
    // Lines are parsed without this report, so each is attached before UpdateLines works on the
    // list.
    for (TReportLine *line : lines)
        line->setParvelReport(this);
    m_lineList = lines;
    UpdateLines(true);
    CalcWndSize();
    update();
    return true;
}
