#pragma once

#include <xlsxwriter.h>

// The libxlsxwriter calls the workbook exports make, each member named after its call.
// The library is loaded at the first export, not with the program.
struct XlsxLibrary
{
    decltype(&::workbook_new) workbook_new;
    decltype(&::workbook_new_opt) workbook_new_opt;
    decltype(&::workbook_close) workbook_close;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet;
    decltype(&::workbook_add_format) workbook_add_format;
    decltype(&::workbook_set_properties) workbook_set_properties;
    decltype(&::worksheet_set_column) worksheet_set_column;
    decltype(&::worksheet_merge_range) worksheet_merge_range;
    decltype(&::worksheet_write_blank) worksheet_write_blank;
    decltype(&::worksheet_write_boolean) worksheet_write_boolean;
    decltype(&::worksheet_write_number) worksheet_write_number;
    decltype(&::worksheet_write_string) worksheet_write_string;
    decltype(&::format_set_align) format_set_align;
    decltype(&::format_set_bg_color) format_set_bg_color;
    decltype(&::format_set_bold) format_set_bold;
    decltype(&::format_set_border) format_set_border;
    decltype(&::format_set_font_name) format_set_font_name;
    decltype(&::format_set_font_size) format_set_font_size;
    decltype(&::format_set_num_format) format_set_num_format;
    decltype(&::lxw_strerror) lxw_strerror;
};

// The loaded library; null when it or one of its calls is missing (then no workbook can
// be made, and each export fails the way it does when the file cannot be created).
// Loaded once, kept until the program ends.
const XlsxLibrary *Xlsx();

// The calls made once a workbook exists: the library is loaded by then.
inline const XlsxLibrary &XlsxCalls()
{
    return *Xlsx();
}
