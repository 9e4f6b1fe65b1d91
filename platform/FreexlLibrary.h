#pragma once

#include <freexl.h>

namespace platform {

// The libfreexl calls the .xls reader makes, each member named after its call. The library
// is loaded at the first .xls read, not with the program: no window before the sign-in
// reads a workbook.
struct FreexlLibrary
{
    decltype(&::freexl_open) freexl_open;
    decltype(&::freexl_close) freexl_close;
    decltype(&::freexl_get_info) freexl_get_info;
    decltype(&::freexl_select_active_worksheet) freexl_select_active_worksheet;
    decltype(&::freexl_get_worksheet_name) freexl_get_worksheet_name;
    decltype(&::freexl_worksheet_dimensions) freexl_worksheet_dimensions;
    decltype(&::freexl_get_cell_value) freexl_get_cell_value;
};

// The loaded library; null when it or one of its calls is missing (then no .xls file can
// be read, and the reader says which library is missing). Loaded once, kept until the
// program ends.
const FreexlLibrary *Freexl();

// The calls made once a workbook is open: the library is loaded by then.
inline const FreexlLibrary &FreexlCalls()
{
    return *Freexl();
}

// The file the library is loaded from, for the text that tells it is missing.
const char *FreexlFileName();

} // namespace platform
