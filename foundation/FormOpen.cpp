/*
 * Opens forms by the text of their class name, in three ways: modally, as a separate window, or
 * inside a page of a tab widget. The platform's form registry creates the form, and failures are
 * reported here instead of being thrown to the opener. Modal forms exchange arguments and results
 * with their opener through the Params bag, while g_modalDepth counts the modal loops now running.
 * Tab pages are recognised again by an object name built from the registered class name and a key.
 */
#include "foundation/FormOpen.h"

#include "foundation/AppError.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/BaseFormStyle.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "platform/FormRegistry.h"
#include "platform/WindowMessages.h"

#include <QDialog>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

// Which forms open, for a look from outside (QT_LOGGING_RULES="tesmar.forms.info=true").
Q_LOGGING_CATEGORY(formsLog, "tesmar.forms", QtWarningMsg)

namespace {

int g_modalDepth = 0;

// Ties the count to a block, so nested modal forms add up and the count drops again even if exec()
// is left by an exception.
struct ModalDepthScope
{
    ModalDepthScope() { ++g_modalDepth; }
    ~ModalDepthScope() { --g_modalDepth; }
};

Pkg &params()
{
    // The global objects may not exist yet when the first form is opened, so they are created on
    // demand.
    if (!Params)
        InitGlobalObjects();
    return *Params;
}

void keepMainWindowHandle(QWidget *form, QWidget *mainForm)
{
    // Base forms have a Tag of their own; other widgets carry the handle as a dynamic property of
    // the same name.
    const qint64 handle = platform::HandleOf(mainForm);
    if (auto *base = qobject_cast<TfrmBaseFormStyle *>(form))
        base->setTag(handle);
    else
        form->setProperty("Tag", handle);
}

// A base window still showing its default caption takes the opener's name for it.
void giveOpenerCaption(QWidget *form, const QString &caption)
{
    auto *base = qobject_cast<TfrmBaseFormStyle *>(form);
    const QString title = CaptionWithoutAccelerator(caption);
    if (base && !base->HasOwnCaption() && !title.isEmpty())
        base->setWindowTitle(title);
}

} // namespace

QString CaptionWithoutAccelerator(const QString &MenuCaption)
{
    // Matches one letter or digit in half or full width brackets, at the end of the caption only.
    // "Open (&O)" becomes "Open", while "List (12)" stays as it is because two characters stand in
    // the brackets. Any "&" left elsewhere is removed next, so "&File" gives "File".
    static const QRegularExpression accelerator(QStringLiteral("\\s*[\\[(（]&?[A-Za-z0-9][\\])）]\\s*$"));
    QString caption = MenuCaption;
    caption.remove(accelerator);
    caption.remove(QLatin1Char('&'));
    return caption.trimmed();
}

void SetDialogBorder(QWidget *Form)
{
    if (!Form)
        return;
    // setWindowFlags() hides a window that is showing, so its visibility is noted first and
    // restored at the end. The size is frozen at its present value, so the form must have its
    // final size before this call.
    const bool visible = Form->isVisible();
    Form->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    Form->setFixedSize(Form->size());
    if (visible)
        Form->show();
}

QString FindFormClass(const QString &ClassName, QString *ErrMsg)
{
    const QString name = platform::RegisteredFormClass(ClassName);
    // *ErrMsg is written only on failure; after a success it keeps whatever it held before.
    if (name.isEmpty() && ErrMsg)
        *ErrMsg = QStringLiteral("Class %1 not found").arg(ClassName);
    return name;
}

bool ShowModalByName(const QString &ClassName, const QString &Caption)
{
    Pkg &bag = params();
    // Cancel is stored before anything can fail, so an opener that reads only ModalResult takes a
    // failed opening for a cancelled one.
    bag.Insert(BagKey::ModalResult, int(mrCancel));
    bag.Insert(QStringLiteral("FormMode"), QStringLiteral("Modal"));
    QString error;
    QWidget *form = platform::CreateFormByName(ClassName, platform::MainWindow(), &error);
    if (!form) {
        HandleAppError(error);
        return false;
    }
    // The form could be destroyed while its modal loop runs. The QPointer then turns null, and the
    // delete further down does nothing.
    QPointer<QDialog> dialog = qobject_cast<QDialog *>(form);
    if (!dialog) {
        delete form;
        HandleAppError(QStringLiteral("Class %1 is not a dialog").arg(ClassName));
        return false;
    }
    giveOpenerCaption(dialog, Caption);
    // Freed here, at once, once the result is read; the form must not free itself too.
    if (auto *base = qobject_cast<TfrmBaseFormStyle *>(dialog.data()))
        base->setReleasedByCaller(true);
    // With this attribute set, exec() would delete the dialog itself as it returns.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    qCInfo(formsLog, "modal form %s", qPrintable(dialog->metaObject()->className()));
    int result = 0;
    {
        // The scope ends before the result is stored and the dialog deleted, so code run by the
        // dialog's destructor no longer finds this form counted.
        ModalDepthScope scope;
        result = dialog->exec();
    }
    // A dialog closed without a modal result (close box, Esc) was cancelled.
    bag.Insert(BagKey::ModalResult, result == QDialog::Rejected ? int(mrCancel) : result);
    delete dialog.data();
    bag.Insert(QStringLiteral("FormMode"), QString());
    return true;
}

int ModalFormDepth()
{
    return g_modalDepth;
}

bool ShowMDIByName(const QString &ClassName, bool SameModule)
{
    Q_UNUSED(SameModule);
    QString error;
    QWidget *form = platform::CreateFormByName(ClassName, platform::MainWindow(), &error);
    if (!form) {
        WriteLogFile(ErrorLogFile, error);
        return false;
    }
    // A form with a parent and no window flag would be drawn inside the main window. Adding the
    // flag makes it a window of its own while it keeps its owner.
    if (!form->isWindow())
        form->setWindowFlag(Qt::Window);
    form->show();
    return true;
}

QString TabPageName(const QString &RegisteredClassName, const QString &Key)
{
    // The class TfrmStock with the key "3" gives "tab_TfrmStock_3", so one class can have several
    // pages open under different keys.
    return QStringLiteral("tab_") + RegisteredClassName + QLatin1Char('_') + Key;
}

bool ShowFormInTab(
    const QString &ClassName, const QString &Key, QWidget *MainForm, QTabWidget *Pages, const QString &Caption)
{
    QString error;
    // The registered spelling is used from here on, because page names are compared with letter
    // case: two spellings of one class must lead to the same page.
    const QString registered = FindFormClass(ClassName, &error);
    // A page row of a form this program does not have opens nothing and shows nothing: the log names it.
    if (registered.isEmpty()) {
        HandleAppError(error);
        return false;
    }
    if (!Pages) {
        HandleAppError(QStringLiteral("No page control to show %1 in").arg(registered));
        return false;
    }
    const QString pageName = TabPageName(registered, Key);
    for (int i = 0; i < Pages->count(); ++i) {
        if (Pages->widget(i)->objectName() == pageName) {
            Pages->setCurrentIndex(i);
            return true;
        }
    }
    // Created without a parent, so nothing owns the form until setParent() below hands it to the
    // page. A return added between the two would have to delete it.
    QWidget *form = platform::CreateFormByName(registered, nullptr, &error);
    if (!form) {
        HandleAppError(error);
        ShowError(QStringLiteral("打开窗体失败！"), QStringLiteral("错误"));
        return false;
    }
    giveOpenerCaption(form, Caption);
    auto *page = new QWidget(Pages);
    page->setObjectName(pageName);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // Qt::Widget drops the window flags, so even a dialog is embedded in the page. Changing the
    // parent also hides the form, hence the show() at the end.
    form->setParent(page, Qt::Widget);
    // A dialog of fixed size keeps its size and sits at the page's top left, as a child window
    // does, instead of floating in the middle of the page.
    if (form->minimumSize() == form->maximumSize())
        layout->addWidget(form, 0, Qt::AlignLeft | Qt::AlignTop);
    else
        layout->addWidget(form);
    // The tab text is taken from the window title once, so giveOpenerCaption must have run before.
    // A later change of the title does not reach the tab through this code.
    const int index = Pages->addTab(page, QStringLiteral("【") + form->windowTitle() + QStringLiteral("】"));
    Pages->setCurrentIndex(index);
    keepMainWindowHandle(form, MainForm);
    form->show();
    return true;
}
