#include "platform/DataProtection.h"
#include "tests/support/TempProgramDir.h"

#include <gtest/gtest.h>

// The cases use platform names unqualified; the directive stays in this unit's own namespace,
// apart from the other units a unity build compiles with it.
namespace data_protection_test {
using namespace platform;

TEST(DataProtection, RoundTripsAndRejectsChangedTextOrAnotherKey)
{
    QString sealed;
    {
        TempProgramDir home;
        ASSERT_TRUE(ProtectText(QStringLiteral("Sa#密码2024"), &sealed));
        EXPECT_TRUE(IsProtectedText(sealed));
        EXPECT_FALSE(sealed.contains(QStringLiteral("Sa#")));
        EXPECT_TRUE(home.isOwnerOnly(QStringLiteral("DataProtection.key")));

        QString again;
        ASSERT_TRUE(ProtectText(QStringLiteral("Sa#密码2024"), &again));
        EXPECT_NE(again, sealed) << "a fresh nonce each time";

        QString plain;
        ASSERT_TRUE(UnprotectText(sealed, &plain));
        EXPECT_EQ(plain, QStringLiteral("Sa#密码2024"));

        QString changed = sealed;
        changed[changed.size() - 3] = changed[changed.size() - 3] == QLatin1Char('A') ? 'B' : 'A';
        EXPECT_FALSE(UnprotectText(changed, &plain));
        EXPECT_FALSE(UnprotectText(QStringLiteral("ENC1:@@"), &plain));
        EXPECT_FALSE(UnprotectText(QStringLiteral("clear"), &plain));
    }
    TempProgramDir otherInstallation;
    QString plain;
    QString error;
    EXPECT_FALSE(UnprotectText(sealed, &plain, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace data_protection_test
