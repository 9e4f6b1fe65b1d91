#pragma once

#include "reports/ReportPage.h"
#include "reports/ReportPrinter.h"
#include "reports/ReportTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

class QIODevice;
class QObject;
class TReportLine;
struct ReportTemplate;

namespace platform {
class MemDataSet;
}

// A data set registered for a layout: "M" the master, "D" the detail set.
struct TDatasetItem
{
    platform::MemDataSet *pDataset = nullptr;
    QString strName;
};

// A report variable; the name is kept upper-cased.
struct TVarTableItem
{
    QString strVarName;
    QString strVarValue;
};

// How a caller wants one field shown: decimals (negative: the template's own format), the
// value hidden as "***", thousands separators.
struct ReportFieldAttribute
{
    QString FieldName;
    int Decimals = -1;
    bool Masked = false;
    bool Thousands = false;
};

// The design-time field and variable lists of the component (kept, not used by the layout).
struct TReportField
{
    QString FieldName;
    QString DisplayText;
    bool ValueOrText = false;
    // Assigning from another field copies its display text only.
    void Assign(const TReportField &other) { DisplayText = other.DisplayText; }
};
struct TReportVar
{
    QString VarName;
    QString DisplayText;
    void Assign(const TReportVar &other)
    {
        DisplayText = other.DisplayText;
        VarName = other.VarName;
    }
};
template <typename Item> class ReportCollection
{
public:
    Item &Add() { return m_items.emplace_back(); }
    int Count() const { return int(m_items.size()); }
    Item GetColumn(int index) const { return m_items.value(index); }
    void SetColumn(int index, const Item &item)
    {
        if (index >= 0 && index < m_items.size())
            m_items[index].Assign(item);
    }

private:
    QList<Item> m_items;
};
using TReportFields = ReportCollection<TReportField>;
using TReportVars = ReportCollection<TReportVar>;

// The run-time report every printing form owns: one template (from a file or a T_F_PRINT
// blob), the master and detail data, the report variables, and the pages and counters of
// the last layout (PreparePrint).
class TParvelReportStyle
{
public:
    // printer: the printer whose paper a loaded template sets up; the system's when null.
    explicit TParvelReportStyle(ReportPrinter *printer = nullptr);
    ~TParvelReportStyle();
    TParvelReportStyle(const TParvelReportStyle &) = delete;
    TParvelReportStyle &operator=(const TParvelReportStyle &) = delete;

    // Called before each template cell is filled during a layout (the counting pass that
    // finds the page totals fills the cells too).
    using TSetCellProperty = std::function<void(TParvelReportStyle *sender)>;
    TSetCellProperty SetCellProperty;

    // Kept with the owning form; the layout does not read them.
    QString PrintTitle;
    QString ReportTitle;
    QObject *FromDbGrid = nullptr;
    TReportVars ReportVarS;
    TReportFields ReportFields;
    bool AutoGroup = true;
    // The preview lets the user edit cells.
    bool EnableEdit = false;
    // Every master record is a group and every data set starts at its first record.
    bool allprint = true;
    bool PrintForWtReportPreview = false;
    QList<ReportFieldAttribute> FieldAttributeList;
    // Stamps the pages of the last layout.
    QDateTime FDateTime;

    // Templates. Writing a name of an existing file loads it; loadfile loads any non-empty
    // name. A refused template (not a template, a damaged or cut-off one) shows
    // "从数据库中读取文件时错误!" and leaves the loaded one as it was.
    QString ReportFile() const { return m_fileName; }
    void setReportFile(const QString &name);
    bool loadfile(const QString &name);
    // Reads from the start of the stream (a T_F_PRINT data blob); the stream stays the caller's.
    bool LoadFromStream(QIODevice &TargetFile);

    // Data: cells "D" and "D." references read the detail set, "M" the master set.
    platform::MemDataSet *DataSource() const { return m_detail; }
    void setDataSource(platform::MemDataSet *dataSet) { m_detail = dataSet; }
    platform::MemDataSet *MasterSource() const { return m_master; }
    void setMasterSource(platform::MemDataSet *dataSet) { m_master = dataSet; }
    // Registers a set for the next layout under an upper-cased name, replacing an earlier one.
    void SetDataset(const QString &strDatasetName, platform::MemDataSet *pDataSet);
    const QList<TDatasetItem> &DatasetList() const { return m_dList; }

    // Variables: names are upper-cased; a blank name does nothing.
    void SetVarValue(const QString &strVarName, const QString &strVarValue);
    QList<TVarTableItem> &VarList() { return m_varList; }
    // The text of a system variable (PAGENUM, PAGECOUNT, DATE ...) or a report variable;
    // a report variable of the same name wins. Empty for an unknown name.
    QString GetSystemVarText(const QString &name) const;

    // Forgets the data sets, variables and template lines.
    void Resetself();
    void ResetContent() { }
    // Removes template line I, releasing the merges its cells take part in.
    void DeleteLine(int I);
    // Removes one template cell as the designer deletes a selected cell: the cells it owns
    // (the merged cells below it) go with it. Its row stays, even when left without cells.
    // A cell that is not in this template is left alone.
    void DeleteCell(TReportCell *Cell);

    const QList<TReportLine *> &LineList() const { return m_lineList; }
    int PageWidth() const { return m_pageWidth; }
    int PageHeight() const { return m_pageHeight; }
    ReportPaper Paper() const { return m_paper; }
    // True once a template gave the report its paper: a print then puts that paper on the
    // printer that prints.
    bool HasPaper() const { return m_paperLoaded; }
    ReportRect MarginPixels() const { return m_marginPx; }
    ReportRect MarginMillimetres() const { return m_marginMm; }
    bool NewTable() const { return m_newTable; }
    void setNewTable(bool on) { m_newTable = on; }
    int DataLine() const { return m_dataLine; }
    void setDataLine(int rows) { m_dataLine = rows; }
    int TablePerPage() const { return m_tablePerPage; }
    void setTablePerPage(int tables) { m_tablePerPage = tables; }
    quint32 SingleColor() const { return m_singleColor; }
    quint32 DoubleColor() const { return m_doubleColor; }
    // Height of the lines that hold no detail field.
    int HeaderHeight() const { return m_headerHeight; }

    // Counters of the last layout.
    int PageNum() const { return m_pageNum; }
    int PageCount() const { return m_pageCount; }
    int TableNum() const { return m_tableNum; }
    int TableCount() const { return m_tableCount; }
    int RowCount() const { return m_rowCount; }
    int GroupTableNum() const { return m_groupTableNum; }
    int GroupTableCount() const { return m_groupTableCount; }
    int TempLineCount() const { return m_tempLineCount; }
    int RowsPerPage() const { return m_rowsPerPage; }
    void setRowsPerPage(int rows) { m_rowsPerPage = rows; }
    // "Exception" when a field of a formula could not be read in the last layout.
    QString CalculateError() const { return m_calculateError; }

    // Lays the template out over the data into pages. IsBill keeps a table that does not
    // fit from starting a new page (receipts). False when nothing could be laid out: no
    // detail data ("数据集没有设置或没有打开！", shown), or a template the data does not fit
    // (a missing field, no rows per table): then errorText is "报表格式错误" for the caller
    // to show, and no page is kept. The page and table totals the cells show come from a
    // counting pass of this same layout.
    bool PreparePrint(bool IsBill, QString *errorText = nullptr);
    // The pages of the last layout.
    const std::vector<std::unique_ptr<ReportPage>> &Pages() const { return m_pages; }
    // Every page's texts (pages -> lines -> cells).
    QList<QList<QStringList>> DumpPages() const;

    // "D.AMT" gives "AMT", "M.NAME" gives "NAME", anything else an empty text.
    static QString StripSourcePrefix(const QString &name);

private:
    friend class ReportLayout;

    bool loadBytes(const QByteArray &bytes);
    void loadTemplate(const ReportTemplate &t);
    void freeLines();
    // Drops the pages and keeps their stores for the next layout's pages: a long report
    // would otherwise free and fetch all of its room again.
    void clearPages();
    std::unique_ptr<ReportPageStore> pageStore(size_t lines, size_t cells);

    ReportPrinter *m_printer;
    QString m_fileName;
    platform::MemDataSet *m_detail = nullptr;
    platform::MemDataSet *m_master = nullptr;
    QList<TDatasetItem> m_dList;
    QList<TVarTableItem> m_varList;
    QList<TReportLine *> m_lineList;
    std::vector<std::unique_ptr<ReportPage>> m_pages;
    std::vector<std::unique_ptr<ReportPageStore>> m_spareStores;
    // The texts a text field's cells showed, by data set, field and row, with the stored bytes
    // each was read from: printed again, a row whose bytes are the same shows the same text
    // without decoding it anew.
    struct KeptText
    {
        QByteArray utf8;
        QString text;
    };
    std::map<std::pair<const platform::MemDataSet *, int>, std::vector<KeptText>> m_keptTexts;
    // The same for a number field's cell whose values hardly repeat (a row's serial number):
    // each row's text with the value it was made from, while the cell's format and kind stay.
    struct KeptNumber
    {
        std::pair<quint64, bool> value;
        QString text;
        bool made = false;
    };
    struct KeptNumbers
    {
        QString format;
        quint32 kind = 0;
        bool byRow = false; // the cell's values were found to repeat too seldom to look up
        std::vector<KeptNumber> rows;
    };
    std::map<std::tuple<const platform::MemDataSet *, int, const TReportCell *>, KeptNumbers> m_keptNumbers;

    ReportPaper m_paper;
    bool m_paperLoaded = false;
    int m_pageWidth = 0;
    int m_pageHeight = 0;
    ReportRect m_marginPx;
    ReportRect m_marginMm;
    bool m_newTable = true;
    int m_dataLine = 57;
    int m_tablePerPage = 1;
    quint32 m_singleColor = NoFillColor;
    quint32 m_doubleColor = NoFillColor;
    int m_headerHeight = 0;

    int m_tableNum = 0;
    int m_tableCount = 0;
    int m_rowCount = 0;
    int m_groupTableNum = 0;
    int m_groupTableCount = 0;
    int m_tempLineCount = 0;
    int m_pageCount = 0;
    int m_pageNum = 0;
    int m_rowsPerPage = 0;
    QString m_calculateError;
};
