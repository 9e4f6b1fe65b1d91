/*
 * Keeps a table of form factories under normalised class names and creates forms from it.
 * Registration, removal and lookup all go through lookupKey, so they agree on what counts as the
 * same name. During creation the component name waits on a stack, where the form under
 * construction can take it before CreateFormByName sets it as objectName. The state is
 * process-wide and has no lock.
 */
#include "platform/FormRegistry.h"

#include <QHash>
#include <QStringList>

#include <utility>

namespace platform {

namespace {

struct FormClass
{
    QString className;
    QString componentName;
    FormFactory factory;
};

QHash<QString, FormClass> &registry()
{
    static QHash<QString, FormClass> table;
    return table;
}

// A QPointer, so the slot reads null again once the window is destroyed.
QPointer<QWidget> &mainWindowSlot()
{
    static QPointer<QWidget> window;
    return window;
}

// The component names of the forms whose factories run, innermost last; an entry is
// emptied once the form has taken it.
QStringList &namesInCreation()
{
    static QStringList names;
    return names;
}

// Class names are compared as the dictionary compares them: blanks and control
// characters around them dropped, ASCII letters upper-cased.
QString lookupKey(const QString &className)
{
    QString key = className;
    while (!key.isEmpty() && key.front().unicode() <= 0x20)
        key.remove(0, 1);
    while (!key.isEmpty() && key.back().unicode() <= 0x20)
        key.chop(1);
    for (QChar &c : key) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return key;
}

} // namespace

void RegisterFormClass(const QString &className, const FormFactory &factory, const QString &componentName)
{
    FormClass entry;
    entry.className = className.trimmed();
    entry.componentName = componentName;
    if (entry.componentName.isEmpty()) {
        entry.componentName = entry.className;
        // Only a capital T is dropped, and only from a derived name; a componentName given by the
        // caller stays as it is.
        if (entry.componentName.startsWith(QLatin1Char('T')))
            entry.componentName.remove(0, 1);
    }
    entry.factory = factory;
    registry().insert(lookupKey(className), entry);
}

void UnregisterFormClass(const QString &className)
{
    registry().remove(lookupKey(className));
}

QString RegisteredFormClass(const QString &className)
{
    const auto it = registry().constFind(lookupKey(className));
    return it == registry().constEnd() ? QString() : it->className;
}

bool IsFormClassRegistered(const QString &className)
{
    return registry().contains(lookupKey(className));
}

QStringList RegisteredFormClasses()
{
    QStringList names;
    names.reserve(registry().size());
    for (const FormClass &entry : std::as_const(registry()))
        names.append(entry.className);
    names.sort(Qt::CaseInsensitive);
    return names;
}

QWidget *CreateFormByName(const QString &className, QWidget *parent, QString *errorText)
{
    const auto it = registry().constFind(lookupKey(className));
    // An entry with an empty factory counts as not found, since calling an empty std::function
    // throws.
    if (it == registry().constEnd() || !it->factory) {
        if (errorText)
            *errorText = QStringLiteral("Class %1 not found").arg(className);
        return nullptr;
    }
    // Copy the entry: a form's constructor may register or unregister classes.
    const FormClass entry = *it;
    // A factory may itself open another form, so the names form a stack: the inner name is pushed
    // and removed before the outer factory goes on.
    namesInCreation().append(entry.componentName);
    QWidget *form = entry.factory(parent);
    namesInCreation().removeLast();
    if (!form) {
        if (errorText)
            *errorText = QStringLiteral("Class %1 could not be created").arg(entry.className);
        return nullptr;
    }
    form->setObjectName(entry.componentName);
    return form;
}

QString TakeComponentNameInCreation()
{
    QStringList &names = namesInCreation();
    if (names.isEmpty())
        return QString();
    // The entry is emptied but not removed, because CreateFormByName removes it after the factory
    // returns. A second caller within the same form gets an empty name.
    return std::exchange(names.last(), QString());
}

void SetMainWindow(QWidget *window)
{
    mainWindowSlot() = window;
}

QWidget *MainWindow()
{
    return mainWindowSlot().data();
}

} // namespace platform
