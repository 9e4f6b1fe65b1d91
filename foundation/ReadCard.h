#pragma once

#include <QString>

// The contactless IC card reader: members' MIFARE Classic 1K cards carry the card
// number as text in block 62 (sector 15), right-aligned and left-padded with "0" to
// the block's 32 hexadecimal characters. The main window opens the reader once after
// sign-in and closes it when it closes; the routines below work between those calls.
// None of them shows a message: a missing reader, a card out of the field or a wrong
// key give an empty text or false, and the callers decide.
//
// Settings, read on every call:
// - the card key: option ICPass when not empty, else Config.ini [Login] ICPass when
//   it holds something other than the factory key, else the factory key;
// - option ICLENGTH: the card number's fixed length; 0 or absent means none;
// - Config.ini [Devices] CardReaderLib: the reader's shared library ("mwrf32").

// The sector and block that hold the member card number.
inline constexpr int CardNoSector = 15;
inline constexpr int CardNoBlock = 62;

// Masks the six floating-point exceptions of the processor for the whole run, so
// that faults give infinities or not-a-number values. A start-up step, run before
// any window exists.
void MaskFloatingPointExceptions();

// The handle of the open reader; 0 when none is open.
long CardReaderHandle();

// Opens the reader on port 0 at 115200 baud and keeps its handle when the reader
// answers. A reader still open from an earlier call is released first.
bool OpenCardReader();
// Releases the reader when one is open; failures of the library are ignored.
void CloseCardReader();

// Loads the key (12 hexadecimal characters) for the sector into the reader.
bool LoadCardKey(int sector, const QString &keyHex);
// The block of the card in the field as 32 hexadecimal characters; empty on any failure.
void ReadCardBlock(int sector, int block, QString &text);
// Writes data, left-padded with "0" to 32 characters, to the block and beeps. False at
// the first failing step, and for data of more than 32 or non-ASCII characters.
bool WriteCardBlock(int sector, int block, const QString &data);

// The member card number on the card in the field, or an empty text. A successful read
// beeps. With ICLENGTH L > 0 the number is the block's last L characters (left-padded
// with "0" when shorter); without a fixed length the block's leading zeros are dropped.
void ReadICCardNo(QString &cardNo);

// Writes the member card number to the card in the field, left-padded with "0" to
// ICLENGTH characters. Refuses, before touching the card, a number that would read
// back as another one: empty, not hexadecimal digits, longer than ICLENGTH, or (with
// no fixed length) starting with "0". Lower-case letters are written in upper case,
// as the card gives them back. errorText, when given, receives the reason of a refusal
// or failure.
bool WriteICCardNo(const QString &cardNo, QString *errorText = nullptr);
