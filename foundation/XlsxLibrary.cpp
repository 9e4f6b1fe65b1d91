/*
 * Resolves the libxlsxwriter calls by name on the first call of Xlsx() and gives later callers
 * that same result.
 */
#include "foundation/XlsxLibrary.h"

#include "platform/LoadOnUse.h"

namespace {

const XlsxLibrary *loadXlsx()
{
    static XlsxLibrary x;
    using platform::ResolveCall;
// The member name doubles as the symbol looked up: XLSX_CALL(workbook_new) becomes
// ResolveCall(library, "workbook_new", &x.workbook_new).
#define XLSX_CALL(name) ResolveCall(library, #name, &x.name)
    // The soname the headers belong to.
    const XlsxLibrary *loaded = platform::LoadCallTable("libxlsxwriter.so." LXW_SOVERSION, x, [](void *library) {
        // Stops at the first call that does not resolve. A member added to XlsxLibrary needs an
        // entry here too, or it stays null.
        return XLSX_CALL(workbook_new) && XLSX_CALL(workbook_new_opt) && XLSX_CALL(workbook_close)
            && XLSX_CALL(workbook_add_worksheet) && XLSX_CALL(workbook_add_format) && XLSX_CALL(workbook_set_properties)
            && XLSX_CALL(worksheet_set_column) && XLSX_CALL(worksheet_merge_range) && XLSX_CALL(worksheet_write_blank)
            && XLSX_CALL(worksheet_write_boolean) && XLSX_CALL(worksheet_write_number)
            && XLSX_CALL(worksheet_write_string) && XLSX_CALL(format_set_align) && XLSX_CALL(format_set_bg_color)
            && XLSX_CALL(format_set_bold) && XLSX_CALL(format_set_border) && XLSX_CALL(format_set_font_name)
            && XLSX_CALL(format_set_font_size) && XLSX_CALL(format_set_num_format) && XLSX_CALL(lxw_strerror);
    });
#undef XLSX_CALL
    return loaded;
}

} // namespace

const XlsxLibrary *Xlsx()
{
    // Runs once even when threads race here; a null result is kept too, so a failed load is not
    // retried.
    static const XlsxLibrary *const x = loadXlsx();
    return x;
}
