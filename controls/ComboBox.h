#pragma once

#include "controls/FieldLink.h"

#include <QComboBox>

namespace controls {

// A combo box whose items may carry codes: the shown text is the item, the stored value
// its code (the text itself when the item has none). A fixed list accepts only its
// items; otherwise any typed text is the value.
class ComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ComboBox(QWidget *parent = nullptr);

    void addCodeItem(const QString &text, const QVariant &code = QVariant());
    // Items from a list in which every ";" separates (blanks are kept): "男;女;".
    void setItemList(const QString &list);
    void setFixedList(bool fixed);

    platform::Value value() const; // NULL when nothing is chosen or typed
    void setValue(const platform::Value &value);
    QVariant currentCode() const { return value().toVariant(); }
    bool setCurrentCode(const QVariant &code);

    void setDataField(platform::MemDataSet *dataSet, const QString &fieldName);

private:
    FieldLink *m_link = nullptr;
};

} // namespace controls
