#pragma once

#include <QChar>
#include <QString>

// Mnemonic codes (column MEMORYCODE): the pinyin initials of a name, so that staff
// find goods and members by typing a few Latin letters.

// The mnemonic code of text: each character's initial when it has one, else the
// character itself (Latin letters, digits, blanks and punctuation stay as they are).
void GetPYStr(const QString &text, QString &initials);

// The initial of one character: the upper-case letter of its GBK code range in the
// first level of GB2312, else its entry in the character table; a null QChar when
// it has no initial.
QChar GetPYChar(QChar ch);

// The entry of the character table (second level of GB2312 and a few more); a null
// QChar when the character is not in it.
QChar GetPYCharW(QChar ch);
