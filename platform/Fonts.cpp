/*
 * Maps font family names of the design to installed faces through one table, either for all of
 * Qt's font matching or for a single name on request.
 */
#include "platform/Fonts.h"

#include <QFont>

namespace platform {

namespace {

struct FontEntry
{
    const char16_t *designFamily;
    const char16_t *installedFamily;
};

// The English names are the same faces as the Chinese ones.
constexpr FontEntry fontTable[] = {
    {u"宋体", u"AR PL UMing CN"},
    {u"SimSun", u"AR PL UMing CN"},
    {u"微软雅黑", u"WenQuanYi Micro Hei"},
    {u"Microsoft YaHei", u"WenQuanYi Micro Hei"},
};

} // namespace

void InstallFontTable()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (const FontEntry &entry : fontTable)
        QFont::insertSubstitution(QString::fromUtf16(entry.designFamily), QString::fromUtf16(entry.installedFamily));
}

// Reads the table directly, so it works whether or not InstallFontTable has run. Letter case is
// ignored: "simsun" gives "AR PL UMing CN".
QString SubstituteFamily(const QString &designFamily)
{
    for (const FontEntry &entry : fontTable) {
        if (designFamily.compare(QString::fromUtf16(entry.designFamily), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(entry.installedFamily);
    }
    return designFamily;
}

} // namespace platform
