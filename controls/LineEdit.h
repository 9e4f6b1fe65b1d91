#pragma once

#include "controls/FieldLink.h"

#include <QLineEdit>

namespace controls {

// A data-bound one-line text editor: shows the current row's value of its field and
// writes what the user typed back when editing finishes (Enter or leaving the editor).
// An empty text is NULL. As a hyperlink editor the text is drawn as a link.
class LineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit LineEdit(QWidget *parent = nullptr);

    void setHyperlink(bool on);
    bool isHyperlink() const { return m_hyperlink; }

    platform::Value value() const;
    void setValue(const platform::Value &value);
    void setDataField(platform::MemDataSet *dataSet, const QString &fieldName);
    // Writes a text the user changed to the field now (a form does so before it saves,
    // whatever has the focus); false when nothing was written.
    bool commit();

private:
    FieldLink *m_link = nullptr;
    bool m_hyperlink = false;
};

} // namespace controls
