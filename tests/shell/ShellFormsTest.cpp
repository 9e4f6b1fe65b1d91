/*
 * Registers the shell's forms and checks that the main window and five administration dialogs can
 * then be found under the class names by which they are opened.
 */
#include "platform/FormRegistry.h"
#include "shell/ShellForms.h"

#include <gtest/gtest.h>

TEST(ShellForms, MainWindowIsRegisteredByClassName)
{
    RegisterShellForms();
    EXPECT_TRUE(platform::IsFormClassRegistered(QStringLiteral("TfrmF_Main")));
}

TEST(ShellForms, AdministrationDialogsAreRegisteredForTheMenu)
{
    RegisterShellForms();
    for (const char *name : {"TfrmF_Log", "TfrmSetPass", "TfrmF_SetBillCode", "TfrmF_SHOPPRI", "TfrmUserPri"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(platform::IsFormClassRegistered(QLatin1String(name)));
    }
}
