#pragma once

#include "dictionary/GridExport.h"

#include <vector>

namespace controls {
class GridView;
}

// A grid view as the export routines see it: its columns in the order it shows them,
// its rows as it shows them (sorting and filtering applied, every group expanded
// whatever the view has open, the footer summaries last) and its data set.
class GridViewExport : public ExportGridView
{
public:
    explicit GridViewExport(controls::GridView *view);
    ~GridViewExport() override;

    const ExportSource &shownRows() const override;
    platform::MemDataSet *dataSet() const override;
    QWidget *form() const override;

private:
    class Rows;
    controls::GridView *m_view;
    std::unique_ptr<Rows> m_rows;
};
