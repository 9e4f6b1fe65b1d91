/*
 * Gives the controls of a form their shared defaults and looks a control up by its object name.
 * InitFormControls walks all descendants of the form, and initControl sends each through one chain
 * of exact class tests in which at most one branch applies. Plain line edits share a single
 * ControlKeys event filter, which turns F2 into a press of the edit's own button.
 */
#include "foundation/FormControls.h"

#include "foundation/LogFile.h"
#include "platform/Localizer.h"
#include "controls/ButtonEdit.h"
#include "controls/CheckBox.h"
#include "controls/ComboBox.h"
#include "controls/DateEdit.h"
#include "controls/LookupComboBox.h"
#include "platform/ProgramDir.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

constexpr int chineseLocale = 2052;

template <typename T> bool isExactly(const QObject *object)
{
    // Comparing meta-object addresses rejects subclasses, which qobject_cast would accept. The
    // static_casts that follow a successful test rely on this match.
    return object->metaObject() == &T::staticMetaObject;
}

// The editor's own button: the first action added to it, not Qt's internal ones
// (the clear button).
QAction *buttonOf(QLineEdit *edit)
{
    const QList<QAction *> actions = edit->actions();
    for (QAction *action : actions) {
        if (!action->objectName().startsWith(QLatin1String("_q_")))
            return action;
    }
    return nullptr;
}

class ControlKeys : public QObject
{
public:
    static ControlKeys *instance()
    {
        // One filter serves all plain line edits. It belongs to qApp, so the application object
        // must exist before the first call.
        static ControlKeys *keys = new ControlKeys(qApp);
        return keys;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_F2 && isExactly<QLineEdit>(watched)) {
            // F2 is swallowed as soon as a button is found, even if its action is disabled and
            // trigger() does nothing. Without a button the key goes on to the edit as usual.
            if (QAction *button = buttonOf(static_cast<QLineEdit *>(watched))) {
                button->trigger();
                return true;
            }
        }
        return false;
    }

private:
    using QObject::QObject;
};

void activateLocalizer(platform::Localizer *localizer)
{
    const QString path = platform::ProgramFile(QStringLiteral("DevLocal.ini"));
    if (!QFile::exists(path)) {
        WriteLogFile(ErrorLogFile, QStringLiteral("DevLocal.ini not Found!"));
        return;
    }
    QString error;
    if (!localizer->loadFile(path, chineseLocale, &error))
        WriteLogFile(ErrorLogFile, error);
}

void initControl(QObject *object)
{
    if (isExactly<QCheckBox>(object)) {
        auto *box = static_cast<QCheckBox *>(object);
        box->setTristate(false);
        box->setProperty("ValueChecked", 1);
        box->setProperty("ValueUnchecked", 0);
    } else if (isExactly<controls::CheckBox>(object)) {
        static_cast<controls::CheckBox *>(object)->setStoredValues(1, 0);
    } else if (isExactly<QDateEdit>(object)) {
        object->setProperty("DateOnly", true);
    } else if (isExactly<controls::DateEdit>(object)) {
        static_cast<controls::DateEdit *>(object)->setDateOnly(true);
    } else if (isExactly<QComboBox>(object) || isExactly<controls::ComboBox>(object)) {
        // One cast serves both classes, since controls::ComboBox derives from QComboBox.
        static_cast<QComboBox *>(object)->setMaxVisibleItems(20);
    } else if (isExactly<controls::LookupComboBox>(object)) {
        static_cast<controls::LookupComboBox *>(object)->setDeleteClears(true);
    } else if (isExactly<controls::ButtonEdit>(object)) {
        static_cast<controls::ButtonEdit *>(object)->setF2PressesButton(true);
    } else if (isExactly<QLineEdit>(object)) {
        object->installEventFilter(ControlKeys::instance());
    } else if (isExactly<platform::Localizer>(object)) {
        activateLocalizer(static_cast<platform::Localizer *>(object));
    }
}

} // namespace

void InitFormControls(QWidget *Form)
{
    if (!Form)
        return;
    // The search is recursive and asks for QObject, not QWidget, so that non-visual components are
    // found too. The form itself is not in the list.
    const QList<QObject *> children = Form->findChildren<QObject *>();
    for (QObject *child : children)
        initControl(child);
}

QWidget *FindFormControl(QWidget *Form, const QString &Name)
{
    // Unnamed widgets have an empty object name, so an empty Name would otherwise match the first
    // of them. When several names match, the first one found wins.
    if (!Form || Name.isEmpty())
        return nullptr;
    for (QWidget *child : Form->findChildren<QWidget *>()) {
        if (child->objectName().compare(Name, Qt::CaseInsensitive) == 0)
            return child;
    }
    return nullptr;
}
