#pragma once

#include "controls/FieldLink.h"

#include <QComboBox>
#include <QPointer>

namespace controls {

class EllipsisButton;

// A combo box whose items are the rows of a lookup list: the shown text is the list
// field, the item data the key field; no current item (index -1) means no value.
// Typing picks the first item that starts with the typed text, letter case ignored.
// With the ellipsis button (the lookup editor of the edit forms) a square "…" button
// takes the place of the drop-down arrow and raises buttonClicked; its hint names the
// module the form opens. Its own class so that the control defaults can treat it
// apart from plain combo boxes.
class LookupComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit LookupComboBox(QWidget *parent = nullptr);

    // Fills the items from the set and again whenever its rows change (not owned).
    void setLookup(platform::MemDataSet *lookupSet, const QString &keyField = QStringLiteral("ID"),
        const QString &listField = QStringLiteral("NAME"));

    // The key of the current row; an invalid variant when there is no value.
    QVariant currentKey() const { return currentIndex() < 0 ? QVariant() : currentData(); }
    bool setKey(const QVariant &key); // false (and no value) when no item has it
    void clearValue() { setCurrentIndex(-1); }

    // The Del key clears the value (a control default every window switches on).
    void setDeleteClears(bool on) { m_deleteClears = on; }
    bool deleteClears() const { return m_deleteClears; }

    void setButtonVisible(bool on);
    EllipsisButton *button() const { return m_button; }
    void setButtonHint(const QString &hint) { m_hint = hint; }
    QString buttonHint() const { return m_hint; }

    void setDataField(platform::MemDataSet *dataSet, const QString &fieldName);

Q_SIGNALS:
    void buttonClicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showPopup() override;

private:
    void fill();

    QPointer<platform::MemDataSet> m_lookup;
    QString m_keyField;
    QString m_listField;
    QList<QMetaObject::Connection> m_connections;
    EllipsisButton *m_button = nullptr;
    QString m_hint;
    bool m_deleteClears = false;
    FieldLink *m_link = nullptr;
};

} // namespace controls
