#pragma once

#include <QString>

namespace platform {

// The windows name the fonts of the original design ("宋体", "微软雅黑"). Debian has
// neither: fontconfig would map both to a Latin face and Chinese would show as
// boxes. This table maps them to the installed CJK faces; it is applied once, at
// start, after the application object exists (a second call does nothing).
void InstallFontTable();

// The installed face the design's family name stands for; the name itself when the
// table has no entry.
QString SubstituteFamily(const QString &designFamily);

} // namespace platform
