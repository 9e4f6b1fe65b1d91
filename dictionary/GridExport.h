#pragma once

#include "foundation/ExportWriters.h"

#include <QString>

class QObject;
class QWidget;

namespace platform {
class MemDataSet;
}

// What the export routines need of a grid view: its rows as it shows them and the
// data set behind it.
class ExportGridView
{
public:
    virtual ~ExportGridView() = default;
    // Every column in view order (hidden ones too) and the rows as the view shows them:
    // its sorting and filtering applied, groups expanded, the footer last.
    virtual const ExportSource &shownRows() const = 0;
    // The data set behind the view; null when the view has no data source or data set.
    virtual platform::MemDataSet *dataSet() const = 0;
    // The form the view lives on (the progress window is centred on it); may be null.
    virtual QWidget *form() const { return nullptr; }
};

// A view that shows a data set's rows as they are, in the given columns.
class DataSetGridView : public ExportGridView
{
public:
    DataSetGridView(platform::MemDataSet *dataSet, const QList<ExportColumn> &columns, QWidget *form = nullptr);
    const ExportSource &shownRows() const override { return m_rows; }
    platform::MemDataSet *dataSet() const override { return m_ds; }
    QWidget *form() const override { return m_form; }

private:
    platform::MemDataSet *m_ds;
    DataSetExportSource m_rows;
    QWidget *m_form;
};

// The writer the save dialog's answer picks: by the file's extension and, for
// ".xlsx", by the filter line chosen (1-based).
enum class ExportWay { GridXlsx, FormattedXlsx, SheetsXlsx, Xls, Text, Xml, Html, None };
ExportWay ExportWayFor(const QString &fileName, int filterIndex);

// The save dialog's filter lines, in order.
QStringList ExportFilterLines();

// Asks for the file in the save dialog (FileName as the proposed name) and writes
// the grid in the format the answer picks; tells the user how it went.
void ExportGrid(const ExportGridView &View, const QString &FileName);

// The tree form's export: does nothing.
void ExportTreeList(QObject *Tree, const QString &FileName);

// Writes every row of the view's data set, in the data set's own order, to a new
// workbook sheet by sheet (at most MaxRows data rows a sheet, never more than a sheet
// holds), with the progress window when ShowProgress. True when the file was saved;
// false with *ErrMsg set when it could not be written, false with *ErrMsg empty when
// there was nothing to export or the user stopped it.
bool ExportGridToExcelOle(const ExportGridView &View, const QString &FileName, const QString &SheetName,
    bool ShowProgress, int MaxRows, QString *ErrMsg = nullptr);
