#pragma once

#include <QComboBox>

namespace controls {

// A combo box whose items are the rows of a lookup list (the item data holds the
// row's key); no current item (index -1) means no value. Its own class so that the
// control defaults can treat it apart from plain combo boxes.
class LookupComboBox : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    // The key of the current row; an invalid variant when there is no value.
    QVariant currentKey() const { return currentIndex() < 0 ? QVariant() : currentData(); }
    void clearValue() { setCurrentIndex(-1); }
};

} // namespace controls
