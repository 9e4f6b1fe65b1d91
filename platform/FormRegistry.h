#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace platform {

// Forms are opened by the text of their class name, so no screen needs another
// screen's class. Each library registers its forms in one function,
// Register<Library>Forms() (for example RegisterShellForms() declared in
// shell/ShellForms.h), which app/main.cpp calls in layer order before the main
// window exists. There are no static initialisers: they vanish from static libraries.

// Makes a new, not yet shown form; parent is its owner (null for none).
using FormFactory = std::function<QWidget *(QWidget *parent)>;

// Registers the factory under className; a second registration of the same name
// (letter case and surrounding blanks ignored) replaces the first. The form's
// component name (its objectName) is componentName, or the class name without its
// leading "T" when componentName is empty (TfrmF_Sale -> frmF_Sale).
void RegisterFormClass(const QString &className, const FormFactory &factory, const QString &componentName = QString());

// Convenience for the usual case: a form class constructible from its parent.
template <typename Form> void RegisterFormClass(const QString &className, const QString &componentName = QString())
{
    RegisterFormClass(
        className, [](QWidget *parent) -> QWidget * { return new Form(parent); }, componentName);
}

void UnregisterFormClass(const QString &className);

// The class name as it was registered ("" when unregistered); lookups ignore letter
// case and the blanks around the name.
QString RegisteredFormClass(const QString &className);
bool IsFormClassRegistered(const QString &className);

// Every registered class name as it was registered, sorted without regard to case: what
// the program can open by name, read from the registry itself.
QStringList RegisteredFormClasses();

// Creates a form of the registered class with the given parent and sets its
// objectName to the component name. Null with *errorText set when the class is
// unregistered ("Class <name> not found") or its factory made nothing.
QWidget *CreateFormByName(const QString &className, QWidget *parent, QString *errorText = nullptr);

// While CreateFormByName runs a factory: the component name of the form being made, to
// the first caller only (the form's base class, so that the name is known already while
// the constructors of its descendants run); empty otherwise.
QString TakeComponentNameInCreation();

// The application's main window: the owner of every form opened by name. Null until
// the main window sets itself.
void SetMainWindow(QWidget *window);
QWidget *MainWindow();

} // namespace platform
