#pragma once

#include <QString>
#include <QStringList>

// The resident ID-card reader. Its library reads the card and writes the card's text
// fields to wz.txt; ReadIDCard turns that file into key=value lines. The file holds a
// resident's identity, so it is written in the per-user runtime folder (the library
// writes into the current folder, which is switched there for the read) and removed
// as soon as it has been read. Nothing here shows a message.
//
// The reader's shared library is Config.ini [Devices] IDCardReaderLib ("termb").

// The nationality codes and names of GB 3304 (without the trailing 族), 56 rows of
// the form "01=汉", in code order.
const QStringList &NationNames();
// The name of a two-character nationality code; empty when the code is not listed.
QString NationName(const QString &code);

// Opens the reader's port, closing it again when that failed; true when it opened.
bool OpenIDReader();

// Adds to list, for the card on the reader, the lines NAME, SEX, BIRTHDAY, NATION,
// ADDRESS, OFFICE, CARDNO and DATELEN (key=value, fields with their padding as
// stored). SEX only for the codes 0 未知, 1 男, 2 女 and 9 未说明. Adds nothing when
// there is no reader or card, the read does not finish within a second, or wz.txt is
// missing or not exactly 256 bytes.
void ReadIDCard(QStringList &list);

// Characters 1-4, 5-6 and 7-8 of text joined by "-" or by ".": 19800704 -> 1980-07-04.
QString FormatDateDashes(const QString &text);
QString FormatDateDots(const QString &text);

// The start-up step of the ID-card unit, once the first window has shown: opens the reader once.
void IDCardReaderStartup();
// The clean-up step at process end: closes the reader's port.
void IDCardReaderCleanup();
