/*
 * Lets a Qt date editor hold "no value" by using its minimum date as the empty mark and showing
 * that as a blank. User changes arrive through dateTimeChanged, go to the linked field if there is
 * one, and are announced with valueEdited. While m_setting is set, changes come from the code and
 * are not reported. clearValue and setToday write to the field themselves but leave the signal to
 * their callers.
 */
#include "controls/DateEdit.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace controls {

using platform::Value;

namespace {

// The stand-in the widget shows as empty: Qt's date editors cannot hold "no date".
const QDateTime emptyMark(QDate(1753, 1, 1), QTime(0, 0));

} // namespace

DateEdit::DateEdit(QWidget *parent, bool withTime)
    : QDateTimeEdit(parent)
{
    // Qt shows the special text when the editor stands at its minimum, so the empty mark has to be
    // the minimum for the blank to appear.
    setMinimumDateTime(emptyMark);
    setSpecialValueText(QStringLiteral(" "));
    setCalendarPopup(true);
    auto *calendar = new QCalendarWidget;
    auto *buttons = new QWidget(calendar);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(4, 2, 4, 2);
    auto *clear = new QPushButton(QStringLiteral("清除"), buttons);
    clear->setObjectName(QStringLiteral("btnClear"));
    auto *today = new QPushButton(QStringLiteral("今天"), buttons);
    today->setObjectName(QStringLiteral("btnToday"));
    row->addStretch();
    row->addWidget(today);
    row->addWidget(clear);
    if (auto *layout = qobject_cast<QBoxLayout *>(calendar->layout()))
        layout->addWidget(buttons);
    setCalendarWidget(calendar);
    connect(clear, &QPushButton::clicked, this, [this, calendar] {
        clearValue();
        // The calendar's window is the drop-down Qt shows it in; these buttons do not pick a date
        // in the calendar, so it has to be closed here.
        calendar->window()->close();
        Q_EMIT valueEdited();
    });
    connect(today, &QPushButton::clicked, this, [this, calendar] {
        setToday();
        calendar->window()->close();
        Q_EMIT valueEdited();
    });
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_setting)
            userChanged();
    });
    setWithTime(withTime);
    clearValue();
}

void DateEdit::setWithTime(bool on)
{
    m_withTime = on;
    applyFormat();
}

void DateEdit::applyFormat()
{
    setDisplayFormat(m_withTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd"));
}

bool DateEdit::isNull() const
{
    return dateTime() == emptyMark;
}

Value DateEdit::value() const
{
    if (isNull())
        return Value::null();
    if (m_withTime)
        return Value(dateTime());
    if (m_dateOnly || !m_timeOfDay.isValid() || m_timeOfDay == QTime(0, 0))
        return Value(date());
    // The hidden time goes back onto the date shown: given 2024-05-02 14:30, a date editor moved
    // to 3 May returns 2024-05-03 14:30.
    return Value(QDateTime(date(), m_timeOfDay));
}

void DateEdit::setValue(const Value &value)
{
    m_setting = true;
    const QDateTime dt = value.toDateTime();
    // NULL, an unreadable date and anything before the mark all become empty, and the kept time is
    // dropped so that it cannot stick to a date picked later.
    if (!value.hasValue() || !dt.isValid() || dt < emptyMark) {
        setDateTime(emptyMark);
        m_timeOfDay = QTime();
    } else {
        setDateTime(m_withTime ? dt : QDateTime(dt.date(), QTime(0, 0)));
        m_timeOfDay = dt.time();
    }
    m_setting = false;
}

void DateEdit::clearValue()
{
    setValue(Value::null());
    if (m_link)
        m_link->write();
}

void DateEdit::setToday()
{
    setValue(m_withTime ? Value(QDateTime::currentDateTime()) : Value(QDate::currentDate()));
    if (m_link)
        m_link->write();
}

void DateEdit::setDataField(platform::MemDataSet *dataSet, const QString &fieldName)
{
    // Made once and owned by the editor; later calls only point it at another field.
    if (!m_link)
        m_link = new FieldLink(
            this, [this] { return value(); }, [this](const Value &v) { setValue(v); });
    m_link->setField(dataSet, fieldName);
}

void DateEdit::userChanged()
{
    if (m_link)
        m_link->write();
    Q_EMIT valueEdited();
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
        clearValue();
        Q_EMIT valueEdited();
        return;
    }
    // Typing into an empty editor starts from today, not from the stand-in date.
    if (isNull() && !event->text().isEmpty() && event->text().at(0).isDigit()) {
        // Held so that today's date, a mere starting point, is not written to the field; the key
        // handled below reports its own change.
        m_setting = true;
        setDate(QDate::currentDate());
        m_setting = false;
    }
    QDateTimeEdit::keyPressEvent(event);
}

} // namespace controls
