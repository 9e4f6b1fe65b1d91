/*
 * Checks that the font families named in the designs are mapped to installed faces, first in Qt's
 * substitution list and then in the font Qt really picks. The second check runs only where the
 * face is installed.
 */
#include "platform/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(Fonts, DesignFamiliesResolveToTheInstalledCjkFaces)
{
    // Installed twice on purpose: the size check below fails if a repeated call adds a second
    // substitute.
    platform::InstallFontTable();
    platform::InstallFontTable();
    const struct
    {
        QString design;
        QString installed;
    } rows[] = {
        {QStringLiteral("宋体"), QStringLiteral("AR PL UMing CN")},
        {QStringLiteral("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.design.toStdString());
        // Qt keeps substitutes in lower case.
        const QStringList substitutes = QFont::substitutes(row.design);
        EXPECT_EQ(substitutes.size(), 1);
        if (substitutes.isEmpty())
            continue;
        EXPECT_EQ(substitutes[0].compare(row.installed, Qt::CaseInsensitive), 0) << substitutes[0].toStdString();
        EXPECT_EQ(platform::SubstituteFamily(row.design), row.installed);
        if (!QFontDatabase::hasFamily(row.installed))
            continue; // the package is missing here; ./test installs it
        EXPECT_EQ(QFontInfo(QFont(row.design, 9)).family(), row.installed);
    }
    // A family without an entry in the table comes back unchanged.
    EXPECT_EQ(platform::SubstituteFamily(QStringLiteral("Arial")), QStringLiteral("Arial"));
}

} // namespace
