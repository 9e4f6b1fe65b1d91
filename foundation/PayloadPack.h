#pragma once

#include <QVariant>

class QIODevice;

// Packing of the data packets exchanged with the application server. A payload is a variant holding a byte
// array; a packed payload holds the zlib stream (header, deflate data, Adler-32) of the unpacked bytes at
// zlib's default level. Failures are swallowed: the result is then a null variant, which the caller's load of
// the packet rejects.

// The packed payload of Source; a null variant for a null Source or one that is not a byte array.
QVariant ZipVariant(const QVariant &Source);

// The unpacked bytes of a packed payload; a null variant for a null Source, a Source that is not a byte array
// or bytes that are not a complete zlib stream.
QVariant UnZipVariant(const QVariant &Source);

// A byte-array variant of the whole content of Stream (read from its start; the position is restored).
QVariant StreamToByteVariant(QIODevice *Stream);

// Replaces the content of Stream with the bytes of Source and rewinds it. Answers false when Stream cannot be
// rewritten (not open for writing, not a buffer or file).
bool ByteVariantToStream(const QVariant &Source, QIODevice *Stream);
