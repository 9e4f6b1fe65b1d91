#pragma once

#include "platform/ColumnStore.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace platform {

enum class RowStatus : std::uint8_t;

// Version written into every packet; a reader refuses other versions with a clear text.
constexpr quint16 kDataPacketVersion = 1;

// The packet of the given records of a store, in that order. With statuses (one per
// record) the packet is a delta packet.
QByteArray encodePacket(const ColumnStore &store, const std::vector<int> &recs, const std::vector<RowStatus> *statuses);

// Reads a packet into a fresh store (records 0..n-1) and, for a delta packet, its row
// statuses. Bad input answers false with a readable text and leaves the store unusable.
bool decodePacket(const QByteArray &packet, ColumnStore *store, std::vector<RowStatus> *statuses, QString *error);

// The same from the zlib stream of a packet (header, deflate data, Adler-32), inflated
// straight into the store.
bool decodeCompressedPacket(
    const QByteArray &zlibStream, ColumnStore *store, std::vector<RowStatus> *statuses, QString *error);

} // namespace platform
