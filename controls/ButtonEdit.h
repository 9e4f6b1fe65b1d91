#pragma once

#include <QLineEdit>
#include <QVariant>

namespace controls {

class EllipsisButton;

// A read-only text with a "…" button that opens a picker. The picker's result is kept
// as a shown text plus a key value; the module the button opens travels with the
// editor (the design keeps it in the button's hint).
class ButtonEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ButtonEdit(QWidget *parent = nullptr);

    void setKeyValue(const QVariant &key) { m_key = key; }
    QVariant keyValue() const { return m_key; }
    void setModule(const QString &module) { m_module = module; }
    QString module() const { return m_module; }
    // Sets the shown text and the key together; clearValue() empties both.
    void setChoice(const QString &text, const QVariant &key);
    void clearValue() { setChoice(QString(), QVariant()); }

    // The F2 key presses the button (a control default every window switches on).
    void setF2PressesButton(bool on) { m_f2 = on; }
    bool f2PressesButton() const { return m_f2; }
    EllipsisButton *button() const { return m_button; }
    void pressButton();

Q_SIGNALS:
    void buttonClicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    EllipsisButton *m_button;
    QVariant m_key;
    QString m_module;
    bool m_f2 = false;
};

} // namespace controls
