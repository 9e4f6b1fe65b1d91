#pragma once

#include "controls/FieldLink.h"

#include <QDateTimeEdit>

namespace controls {

// A date or date-and-time editor that may hold no value. Empty is NULL (never
// 1899-12-30 or any other stand-in date); the drop-down calendar has Clear and Today.
// A date editor keeps the time of day of the value it was given unless it is told to
// drop it (setDateOnly, a control default every window switches on).
class DateEdit : public QDateTimeEdit
{
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr, bool withTime = false);

    bool withTime() const { return m_withTime; }
    void setWithTime(bool on);
    void setDateOnly(bool on) { m_dateOnly = on; }
    bool dateOnly() const { return m_dateOnly; }

    bool isNull() const;
    platform::Value value() const; // NULL, a date, or a date-time
    void setValue(const platform::Value &value);
    void clearValue();
    void setToday();

    void setDataField(platform::MemDataSet *dataSet, const QString &fieldName);

Q_SIGNALS:
    void valueEdited();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void userChanged();
    void applyFormat();

    bool m_withTime = false;
    bool m_dateOnly = false;
    bool m_setting = false;
    QTime m_timeOfDay; // kept from the value of a date editor
    FieldLink *m_link = nullptr;
};

} // namespace controls
