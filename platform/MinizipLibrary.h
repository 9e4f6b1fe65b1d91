#pragma once

#include <unzip.h>
#include <zip.h>

namespace platform {

// The libminizip calls the archive readers and writers make (.xlsx workbooks, database
// backups), each member named after its call. The library is loaded at the first archive
// opened or made, not with the program: no window before the sign-in needs one.
struct MinizipLibrary
{
    decltype(&::unzOpen64) unzOpen64;
    decltype(&::unzOpen2_64) unzOpen2_64;
    decltype(&::unzClose) unzClose;
    decltype(&::unzGoToFirstFile) unzGoToFirstFile;
    decltype(&::unzGoToNextFile) unzGoToNextFile;
    decltype(&::unzGetCurrentFileInfo64) unzGetCurrentFileInfo64;
    decltype(&::unzLocateFile) unzLocateFile;
    decltype(&::unzOpenCurrentFile) unzOpenCurrentFile;
    decltype(&::unzReadCurrentFile) unzReadCurrentFile;
    decltype(&::unzCloseCurrentFile) unzCloseCurrentFile;
    decltype(&::zipOpen64) zipOpen64;
    decltype(&::zipOpenNewFileInZip4_64) zipOpenNewFileInZip4_64;
    decltype(&::zipWriteInFileInZip) zipWriteInFileInZip;
    decltype(&::zipCloseFileInZip) zipCloseFileInZip;
    decltype(&::zipClose) zipClose;
};

// The loaded library; null when it or one of its calls is missing (then no archive opens
// or is made, and the caller says which library is missing). Loaded once, kept until the
// program ends.
const MinizipLibrary *Minizip();

// The calls made once an archive is open: the library is loaded by then.
inline const MinizipLibrary &MinizipCalls()
{
    return *Minizip();
}

// The file the library is loaded from, for the text that tells it is missing.
const char *MinizipFileName();

} // namespace platform
