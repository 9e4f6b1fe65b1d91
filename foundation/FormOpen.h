#pragma once

#include <QString>

class QTabWidget;
class QWidget;

// Screens never refer to each other's classes: a caller puts its arguments into
// Params, opens the form by the text of its class name and reads the results from
// Params afterwards. The classes are those of platform/FormRegistry.h.

// A single, non-resizable border with only the close box (no minimise or maximise).
void SetDialogBorder(QWidget *Form);

// The class name as registered (letter case and blanks around it ignored); an empty
// text and *ErrMsg = "Class <name> not found" for an unregistered name.
QString FindFormClass(const QString &ClassName, QString *ErrMsg = nullptr);

// Params "ModalResult" := 2 and "FormMode" := "Modal"; creates the form owned by the
// main window and shows it modally; afterwards "ModalResult" holds its modal result
// (1 = confirmed, 2 = cancelled or closed), the form is freed and "FormMode" is
// empty. An unregistered name (or a form that cannot be made or is not a dialog)
// goes to the application's error handler, leaves both keys as set above and
// answers false. Caption is the opener's name for the screen (a menu row's caption):
// a form that has no caption of its own shows it instead of its default one.
bool ShowModalByName(const QString &ClassName, const QString &Caption = QString());

// How many forms opened by ShowModalByName are showing at this moment, nested ones
// counted each. Unlike Params "FormMode", which a failed opening leaves at "Modal"
// and the closing of a nested form empties, this tells whether a modal form is open.
int ModalFormDepth();

// Opens a new form of the class owned by the main window, without waiting. No form
// of the program is a child of a multi-document area, so there is never an open one
// to bring forward and SameModule changes nothing. Errors go to ErrorLog.txt; nothing
// is shown. True when the form was opened.
bool ShowMDIByName(const QString &ClassName, bool SameModule);

// Shows the form in a page of the main window's tab area named "tab_" + the
// registered class name + "_" + Key: an existing page of that name is made active
// (the form is not created again); otherwise the form is created, put into a new
// page captioned "【" + its caption + "】" that becomes active, and it keeps the main
// window's handle in its Tag. Errors (unregistered class included) show the error
// box titled "错误". True when a page shows the form. Caption as for ShowModalByName:
// a list of a module the dictionary does not describe is named as its menu row names it.
bool ShowFormInTab(const QString &ClassName, const QString &Key, QWidget *MainForm, QTabWidget *Pages,
    const QString &Caption = QString());

// A menu's caption as a window title: without its accelerator ("商品档案[&G]" gives
// "商品档案", "IC写卡[I]" gives "IC写卡") and without the marks of the accelerator key.
QString CaptionWithoutAccelerator(const QString &MenuCaption);

// The page name ShowFormInTab uses.
QString TabPageName(const QString &RegisteredClassName, const QString &Key);
