#include "foundation/XlsxLibrary.h"
#include "platform/CryptoLibrary.h"
#include "platform/CurlLibrary.h"
#include "platform/FreexlLibrary.h"
#include "platform/MinizipLibrary.h"

#include <gtest/gtest.h>

// The libraries loaded at their first use are asked for by soname: a wrong soname, or a call
// the library does not export, would fail the user's first request, export or workbook read
// rather than the link. Each must load, with every call of its table, on the machine the
// program is built on.
TEST(LoadOnUse, EveryLibraryLoadedAtFirstUseLoadsHere)
{
    const struct
    {
        const char *library;
        bool loaded;
    } cases[] = {
        {"libcurl", platform::Curl() != nullptr},
        {"libcrypto", platform::Crypto() != nullptr},
        {"libxlsxwriter", Xlsx() != nullptr},
        {"libfreexl", platform::Freexl() != nullptr},
        {"libminizip", platform::Minizip() != nullptr},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(c.loaded) << c.library;
}
