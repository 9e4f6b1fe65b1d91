#pragma once

#include <QString>

// A data field or a variable offered to the designer. A field's Name is "M." or
// "D." followed by the field name; a variable's Name is the variable name.
class TFieldVarItem
{
public:
    QString Display;
    QString Name;
    bool ValueOrText = false;
};
