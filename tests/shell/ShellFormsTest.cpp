#include "platform/FormRegistry.h"
#include "shell/ShellForms.h"

#include <gtest/gtest.h>

TEST(ShellForms, MainWindowIsRegisteredByClassName)
{
    RegisterShellForms();
    EXPECT_TRUE(platform::IsFormClassRegistered(QStringLiteral("TfrmF_Main")));
}
