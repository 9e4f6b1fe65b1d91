#pragma once

#include <QString>

// The main window's menu select, as a test scripts its rows.
inline const QString MenuSql = QStringLiteral(
    "select *,case when code in (select PARENT from T_L_MENU where isnull(PARENT,'')<>'') Then 1 else 0 end as "
    "HAVENEXT from T_L_MENU where isnull(HIDE,0)=0 order by seq");
