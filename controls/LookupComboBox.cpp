/*
 * Offers the rows of a lookup set as choices and ties the chosen key to a data field. A change to
 * the lookup set rebuilds the items through fill(), which carries the current key over to the new
 * list. A choice made by the user is written through the field link, while setKey() only moves the
 * current item.
 */
#include "controls/LookupComboBox.h"

#include "controls/EllipsisButton.h"

#include <QKeyEvent>

namespace controls {

using platform::MemDataSet;
using platform::Value;

LookupComboBox::LookupComboBox(QWidget *parent)
    : QComboBox(parent)
{ }

void LookupComboBox::setLookup(MemDataSet *lookupSet, const QString &keyField, const QString &listField)
{
    // Without this the former set would go on refilling the box.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_lookup = lookupSet;
    m_keyField = keyField;
    m_listField = listField;
    if (lookupSet) {
        auto again = [this] { fill(); };
        m_connections << connect(lookupSet, &MemDataSet::contentReset, this, again)
                      << connect(lookupSet, &MemDataSet::rowInserted, this, again)
                      << connect(lookupSet, &MemDataSet::rowRemoved, this, again)
                      << connect(lookupSet, &MemDataSet::rowChanged, this, again);
    }
    fill();
}

void LookupComboBox::fill()
{
    // The key is read before clear() drops the items, and signals stay blocked so that listeners
    // do not see the box empty and refill. If no row has the key any more, the box ends without a
    // value.
    const QVariant key = currentKey();
    const QSignalBlocker blocker(this);
    clear();
    if (m_lookup && m_lookup->isActive()) {
        const int keyCol = m_lookup->findField(m_keyField);
        const int listCol = m_lookup->findField(m_listField);
        for (int row = 0; keyCol >= 0 && listCol >= 0 && row < m_lookup->recordCount(); ++row)
            addItem(m_lookup->valueAt(row, listCol).toString(), m_lookup->valueAt(row, keyCol).toVariant());
    }
    setKey(key);
}

bool LookupComboBox::setKey(const QVariant &key)
{
    int index = -1;
    // A NULL key must not reach the text comparison, where it would match an item whose key reads
    // as empty text. Keys are compared as text, so a number 5 finds an item keyed "5"; the first
    // match wins.
    if (key.isValid() && !key.isNull()) {
        for (int i = 0; i < count() && index < 0; ++i) {
            if (itemData(i).toString() == key.toString())
                index = i;
        }
    }
    setCurrentIndex(index);
    return index >= 0;
}

void LookupComboBox::setButtonVisible(bool on)
{
    if (on && !m_button) {
        m_button = new EllipsisButton(this);
        connect(m_button, &QToolButton::clicked, this, &LookupComboBox::buttonClicked);
    }
    if (m_button)
        m_button->setVisible(on);
}

void LookupComboBox::setDataField(MemDataSet *dataSet, const QString &fieldName)
{
    if (!m_link) {
        m_link = new FieldLink(
            this, [this] { return currentIndex() < 0 ? Value::null() : Value::fromVariant(currentKey()); },
            [this](const Value &v) { setKey(v.hasValue() ? v.toVariant() : QVariant()); });
        connect(this, &QComboBox::activated, m_link, &FieldLink::write);
    }
    m_link->setField(dataSet, fieldName);
}

void LookupComboBox::keyPressEvent(QKeyEvent *event)
{
    if (m_deleteClears && event->key() == Qt::Key_Delete) {
        clearValue();
        // setCurrentIndex() does not raise activated, so the cleared value has to be written here.
        if (m_link)
            m_link->write();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void LookupComboBox::showPopup()
{
    // With the ellipsis button the editor opens the form's picker, not a list.
    if (m_button && m_button->isVisible())
        return;
    QComboBox::showPopup();
}

} // namespace controls
