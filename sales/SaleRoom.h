#pragma once

#include <QString>

namespace platform {
class MemDataSet;
}

// The goods bill a room keeps open, as the sale window reads and writes it.

// " insert into T_L_COSTD_HANGUP(MID, ...) values(...)" per line in line order, with the
// prices as they stand (the room keeps what the guests were charged); empty without lines.
QString RoomSaleLinesSQL(platform::MemDataSet *lines, const QString &billId);
QString RoomBillHeaderSQL(const QString &linkId);
QString RoomBillLinesSQL(const QString &linkId);
