#pragma once

#include "controls/FieldLink.h"

#include <QLineEdit>

#include <functional>

namespace controls {

// A number editor: blank is a valid entry and means NULL. Out of focus the value is
// shown through the display format (formatFloat); while focused the plain number is
// edited ("." as decimal point).
class NumberEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit NumberEdit(QWidget *parent = nullptr);

    void setDisplayFormat(const QString &format);
    QString displayFormat() const { return m_format; }
    // Whole numbers only: the decimal point is refused while typing.
    void setIntegerOnly(bool on) { m_integerOnly = on; }
    bool integerOnly() const { return m_integerOnly; }

    // A typed text the predicate refuses (a figure beyond what the box may hold) is not
    // taken: when the box is left or Enter is pressed the box shows its value again and
    // tells refused(); until then the box reads as its value.
    void setRefusal(std::function<bool(const QString &)> refuses) { m_refuses = std::move(refuses); }
    // Takes what is typed as leaving the box does (a command that reads the box calls it
    // first, as Enter may press it without leaving the box); false when it was refused.
    bool takeTyped();

    platform::Value value() const; // NULL when blank
    // The value as the box shows it out of focus (through its display format), also while
    // it is being typed into; empty when blank.
    QString shownText() const;
    // That text read back as a number (prefix, grouping and suffix dropped); NULL when
    // blank. A money box sends this, so that the figure charged is the figure on screen:
    // 12.345 shown as 12.35 is 12.35.
    platform::Value shownValue() const;
    void setValue(const platform::Value &value);
    void setDataField(platform::MemDataSet *dataSet, const QString &fieldName);

Q_SIGNALS:
    void valueEdited();
    void refused();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showValue();
    bool refuses(const QString &text) const { return m_refuses && m_refuses(text); }
    // The typed text as the box's number; false (and the value shown again) when refused.
    bool commitText();

    QString m_format;
    bool m_integerOnly = false;
    QString m_number; // the value as plain text; empty = NULL
    FieldLink *m_link = nullptr;
    std::function<bool(const QString &)> m_refuses;
};

} // namespace controls
