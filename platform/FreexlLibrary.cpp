/*
 * Loads libfreexl on first use and fills a table of its calls, which later callers share.
 */
#include "platform/FreexlLibrary.h"

#include "platform/LoadOnUse.h"

namespace platform {

namespace {

const FreexlLibrary *loadFreexl()
{
    static FreexlLibrary f;
// One argument gives both the exported symbol and the member, so the two names must match. The &&
// chain stops at the first call that is missing.
#define FREEXL_CALL(name) ResolveCall(library, #name, &f.name)
    const FreexlLibrary *loaded = LoadCallTable(FreexlFileName(), f, [](void *library) {
        return FREEXL_CALL(freexl_open) && FREEXL_CALL(freexl_close) && FREEXL_CALL(freexl_get_info)
            && FREEXL_CALL(freexl_select_active_worksheet) && FREEXL_CALL(freexl_get_worksheet_name)
            && FREEXL_CALL(freexl_worksheet_dimensions) && FREEXL_CALL(freexl_get_cell_value);
    });
#undef FREEXL_CALL
    return loaded;
}

} // namespace

const FreexlLibrary *Freexl()
{
    // A null result is kept too, so a failed load is not tried again.
    static const FreexlLibrary *const f = loadFreexl();
    return f;
}

const char *FreexlFileName()
{
    // The soname of the library the build found (platform/CMakeLists.txt).
    return TESMAR_FREEXL_SONAME;
}

} // namespace platform
