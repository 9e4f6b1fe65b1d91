#pragma once

#include "controls/FieldLink.h"

#include <QPlainTextEdit>

namespace controls {

// A multi-line text editor with a vertical scroll bar; an empty text is NULL.
class MemoEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit MemoEdit(QWidget *parent = nullptr);

    platform::Value value() const;
    void setValue(const platform::Value &value);
    void setDataField(platform::MemDataSet *dataSet, const QString &fieldName);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    FieldLink *m_link = nullptr;
};

} // namespace controls
