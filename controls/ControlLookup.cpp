/*
 * Returns the first match among all descendants of root; an empty name finds nothing, as it would
 * otherwise match unnamed objects.
 */
#include "controls/ControlLookup.h"

namespace controls {

QObject *findControl(const QObject *root, const QString &name)
{
    if (!root || name.isEmpty())
        return nullptr;
    const QList<QObject *> children = root->findChildren<QObject *>();
    for (QObject *child : children) {
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return child;
    }
    return nullptr;
}

} // namespace controls
