/*
 * Fills a table of minizip function pointers from the shared library on the first call to Minizip,
 * which then hands out the same result each time.
 */
#include "platform/MinizipLibrary.h"

#include "platform/LoadOnUse.h"

namespace platform {

namespace {

const MinizipLibrary *loadMinizip()
{
    static MinizipLibrary z;
#define MINIZIP_CALL(name) ResolveCall(library, #name, &z.name)
    // The static table is reachable without a capture. The && chain stops at the first call that
    // does not resolve, leaving later ones untried.
    const MinizipLibrary *loaded = LoadCallTable(MinizipFileName(), z, [](void *library) {
        return MINIZIP_CALL(unzOpen64) && MINIZIP_CALL(unzOpen2_64) && MINIZIP_CALL(unzClose)
            && MINIZIP_CALL(unzGoToFirstFile) && MINIZIP_CALL(unzGoToNextFile) && MINIZIP_CALL(unzGetCurrentFileInfo64)
            && MINIZIP_CALL(unzLocateFile) && MINIZIP_CALL(unzOpenCurrentFile) && MINIZIP_CALL(unzReadCurrentFile)
            && MINIZIP_CALL(unzCloseCurrentFile) && MINIZIP_CALL(zipOpen64) && MINIZIP_CALL(zipOpenNewFileInZip4_64)
            && MINIZIP_CALL(zipWriteInFileInZip) && MINIZIP_CALL(zipCloseFileInZip) && MINIZIP_CALL(zipClose);
    });
#undef MINIZIP_CALL
    return loaded;
}

} // namespace

const MinizipLibrary *Minizip()
{
    // Initialised once, even with concurrent first callers; a null result is kept too, so a failed
    // load is not retried.
    static const MinizipLibrary *const z = loadMinizip();
    return z;
}

const char *MinizipFileName()
{
    // The soname of the library the build found (platform/CMakeLists.txt).
    return TESMAR_MINIZIP_SONAME;
}

} // namespace platform
