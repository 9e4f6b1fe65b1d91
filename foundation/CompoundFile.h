#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Writes a compound document (the container of .xls workbooks: 512-byte sectors, a
// sector allocation table, one directory) holding a single stream. Streams shorter
// than 4096 bytes are padded with zeros to that size so that they never go to the
// small-stream area, which readers then need not support.
bool WriteCompoundFile(QIODevice &out, const QString &streamName, const QByteArray &stream);
