#pragma once

#include <QString>

namespace controls {

class GridView;

enum class GridExportFormat { Text, Html, Xml, Xlsx };

// Writes a grid as it stands to a file: the visible columns in their order with their
// captions, then every row in the grid's order with every group open (a group row is
// one cell with its text). Number columns go out as numbers where the format has them
// (XML spreadsheet, xlsx), everything else as the texts the grid shows. Text files are
// tab-separated UTF-8 with a byte-order mark. False with an error text when the file
// cannot be written.
bool exportGrid(const GridView *grid, const QString &fileName, GridExportFormat format, QString *error);

} // namespace controls
