#pragma once

#include <cstddef>

namespace platform {

// The room a column store keeps beyond its records after a load (ColumnStore::reserveSpare):
// a quarter more records and text bytes, so that edits and inserts append without moving
// the columns. The packet reader takes this room at once, so the columns never move.
inline std::size_t WithSpareRecords(std::size_t records)
{
    return records + records / 4 + 64;
}

inline std::size_t WithSpareBytes(std::size_t bytes)
{
    return bytes + bytes / 4 + 4096;
}

} // namespace platform
