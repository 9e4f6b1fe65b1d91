/*
 * Exercises the registry that creates forms from their class names, and the slot that holds the
 * main window. The registry is shared by the whole process, so the tests register a small probe
 * dialog under names of their own and take them out again. Lookup, replacement, creation and the
 * error text of a failed creation are covered.
 */
#include "platform/FormRegistry.h"

#include <QDialog>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

class ProbeForm : public QDialog
{
public:
    using QDialog::QDialog;
};

// Keeps a class registered for the length of a scope. The destructor also runs when an ASSERT
// leaves the test early, so no name stays behind for the next test.
struct Registration
{
    Registration(const QString &name, const QString &component = QString())
        : m_name(name)
    {
        platform::RegisterFormClass<ProbeForm>(name, component);
    }
    ~Registration() { platform::UnregisterFormClass(m_name); }
    QString m_name;
};

TEST(FormRegistry, LooksUpClassNamesWithoutRegardToCaseOrBlanks)
{
    Registration reg(QStringLiteral("TfrmF_Probe"));
    for (const char *asked : {"TfrmF_Probe", "TFRMF_PROBE", "tfrmf_probe", "  TfrmF_Probe\t"}) {
        SCOPED_TRACE(asked);
        EXPECT_TRUE(platform::IsFormClassRegistered(QString::fromLatin1(asked)));
        EXPECT_EQ(platform::RegisteredFormClass(QString::fromLatin1(asked)), QStringLiteral("TfrmF_Probe"));
    }
    EXPECT_FALSE(platform::IsFormClassRegistered(QStringLiteral("TfrmF_Prob")));
}

// The listing is the registry's own content: a replaced class appears once, under the
// spelling of its last registration, and an unregistered one is gone.
TEST(FormRegistry, ListsTheRegisteredClassNamesOnceEach)
{
    Registration first(QStringLiteral("TfrmF_Zeta"));
    Registration second(QStringLiteral("TfrmF_Alpha"));
    // Differs from the first name only in case and outer blanks, so it replaces that entry. For
    // the same reason the destructor of `first` removes the replacement.
    platform::RegisterFormClass<ProbeForm>(QStringLiteral(" TFRMF_ZETA "));
    const QStringList names = platform::RegisteredFormClasses();
    EXPECT_EQ(names.count(QStringLiteral("TFRMF_ZETA")), 1);
    EXPECT_FALSE(names.contains(QStringLiteral("TfrmF_Zeta")));
    // Alpha was registered after Zeta but is listed before it: the order is by name, not by
    // registration.
    EXPECT_LT(names.indexOf(QStringLiteral("TfrmF_Alpha")), names.indexOf(QStringLiteral("TFRMF_ZETA")));
    platform::UnregisterFormClass(QStringLiteral("tfrmf_alpha"));
    EXPECT_FALSE(platform::RegisteredFormClasses().contains(QStringLiteral("TfrmF_Alpha")));
}

TEST(FormRegistry, CreatedFormCarriesItsComponentNameAndParent)
{
    Registration plain(QStringLiteral("TfrmF_Probe"));
    Registration named(QStringLiteral("TfrmOther"), QStringLiteral("frmSomethingElse"));
    QWidget owner;
    QString error;
    QPointer<QWidget> form = platform::CreateFormByName(QStringLiteral("tfrmf_probe"), &owner, &error);
    ASSERT_TRUE(form);
    // Without a component name the form takes its class name less the leading T.
    EXPECT_EQ(form->objectName(), QStringLiteral("frmF_Probe"));
    EXPECT_EQ(form->parentWidget(), &owner);
    // With no parent nothing else deletes the form, so the test owns it.
    std::unique_ptr<QWidget> other(platform::CreateFormByName(QStringLiteral("TfrmOther"), nullptr));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->objectName(), QStringLiteral("frmSomethingElse"));
}

TEST(FormRegistry, UnregisteredClassNamesTheClassInItsError)
{
    QString error;
    EXPECT_EQ(platform::CreateFormByName(QStringLiteral("TfrmMissing"), nullptr, &error), nullptr);
    EXPECT_EQ(error, QStringLiteral("Class TfrmMissing not found"));

    // A factory that returns null counts as a failed creation and must give an error text too.
    platform::RegisterFormClass(QStringLiteral("TfrmNothing"), [](QWidget *) -> QWidget * { return nullptr; });
    EXPECT_EQ(platform::CreateFormByName(QStringLiteral("TfrmNothing"), nullptr, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    platform::UnregisterFormClass(QStringLiteral("TfrmNothing"));
}

TEST(FormRegistry, MainWindowSlotForgetsADestroyedWindow)
{
    auto *window = new QWidget;
    platform::SetMainWindow(window);
    EXPECT_EQ(platform::MainWindow(), window);
    delete window;
    EXPECT_EQ(platform::MainWindow(), nullptr);
}

} // namespace
