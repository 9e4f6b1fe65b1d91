#pragma once

#include <QObject>
#include <QString>

namespace controls {

// The child of root whose design name (objectName) is name, letter case ignored, at
// any depth; null when there is none. The design names controls in mixed case and
// looks them up without regard to it ("edtCardNo" and "EDTCARDNO" are one control).
QObject *findControl(const QObject *root, const QString &name);

template <typename T> T *findControl(const QObject *root, const QString &name)
{
    return qobject_cast<T *>(findControl(root, name));
}

} // namespace controls
