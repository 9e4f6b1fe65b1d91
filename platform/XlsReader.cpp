#include "platform/XlsReader.h"

#include "platform/FreexlLibrary.h"
#include "platform/XlsActiveSheet.h"

#include <QFile>

namespace platform {

namespace {

QString freexlError(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("文件不存在");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足");
    default:
        return QStringLiteral("文件已损坏（错误 %1）").arg(code);
    }
}

// The library's handle, closed on every way out.
class Handle
{
public:
    ~Handle()
    {
        if (m_handle)
            FreexlCalls().freexl_close(m_handle);
    }
    const void **out() { return &m_handle; }
    const void *get() const { return m_handle; }

private:
    const void *m_handle = nullptr;
};

WorkbookCell toCell(const FreeXL_CellValue &v)
{
    using Kind = WorkbookCell::Kind;
    WorkbookCell cell;
    switch (v.type) {
    case FREEXL_CELL_INT:
        cell.kind = Kind::Number;
        cell.number = v.value.int_value;
        break;
    case FREEXL_CELL_DOUBLE:
        cell.kind = Kind::Number;
        cell.number = v.value.double_value;
        break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        cell.kind = Kind::Text;
        cell.text = QString::fromUtf8(v.value.text_value);
        break;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: {
        const QString text = QString::fromUtf8(v.value.text_value);
        QDateTime when;
        if (v.type == FREEXL_CELL_DATE) {
            cell.kind = Kind::Date;
            when = QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        } else if (v.type == FREEXL_CELL_DATETIME) {
            cell.kind = Kind::DateTime;
            when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        } else {
            cell.kind = Kind::Time;
            when = QDateTime(QDate(1899, 12, 30), QTime::fromString(text, QStringLiteral("HH:mm:ss")));
        }
        if (when.isValid()) {
            cell.number = DateTimeToAutomationDate(when);
        } else {
            cell.kind = Kind::Text;
            cell.text = text;
        }
        break;
    }
    default:
        break;
    }
    return cell;
}

// The sheet that was active when the file was saved, as the library numbers its sheets;
// the first when the file does not tell.
unsigned short activeSheetIndex(const QString &fileName, unsigned int sheets)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const XlsActiveSheet active = ReadXlsActiveSheet(file.readAll());
    // The library lists the sheets it reads; when it lists as many as the workbook has,
    // the tab is its index, otherwise the tab's place among the worksheets.
    if (active.tab >= 0 && unsigned(active.sheets) == sheets)
        return (unsigned short)(active.tab);
    if (active.worksheet >= 0 && unsigned(active.worksheet) < sheets)
        return (unsigned short)(active.worksheet);
    return 0;
}

} // namespace

bool XlsReader::read(const QString &fileName, WorkbookSheet *sheet)
{
    m_error.clear();
    sheet->clear();
    const FreexlLibrary *freexl = Freexl();
    if (!freexl)
        return fail(QStringLiteral("EXCEL文件无法读取：缺少程序库 %1").arg(QLatin1String(FreexlFileName())));
    Handle xls;
    int rc = freexl->freexl_open(QFile::encodeName(fileName).constData(), xls.out());
    if (rc != FREEXL_OK)
        return fail(QStringLiteral("EXCEL文件无法读取：%1").arg(freexlError(rc)));
    unsigned int sheets = 0;
    if (freexl->freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        return fail(QStringLiteral("EXCEL文件已损坏：工作簿中没有工作表"));
    unsigned int password = 0;
    if (freexl->freexl_get_info(xls.get(), FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK
        && password == FREEXL_BIFF_OBFUSCATED)
        return fail(QStringLiteral("EXCEL文件无法读取：文件有密码保护"));
    const unsigned short index = activeSheetIndex(fileName, sheets);
    if (freexl->freexl_select_active_worksheet(xls.get(), index) != FREEXL_OK)
        return fail(QStringLiteral("EXCEL文件已损坏：缺少工作表"));
    const char *name = nullptr;
    if (freexl->freexl_get_worksheet_name(xls.get(), index, &name) == FREEXL_OK && name)
        sheet->name = QString::fromUtf8(name);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl->freexl_worksheet_dimensions(xls.get(), &rows, &columns) != FREEXL_OK)
        return fail(QStringLiteral("EXCEL文件已损坏：工作表的大小无法读取"));
    for (unsigned int r = 0; r < rows && r < unsigned(WorkbookSheet::MaxRows); ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            rc = freexl->freexl_get_cell_value(xls.get(), r, c, &value);
            if (rc != FREEXL_OK) {
                sheet->clear();
                return fail(QStringLiteral("EXCEL文件已损坏：第%1行第%2列无法读取").arg(r + 1).arg(c + 1));
            }
            sheet->setCell(int(r) + 1, int(c) + 1, toCell(value));
        }
    }
    return true;
}

} // namespace platform
