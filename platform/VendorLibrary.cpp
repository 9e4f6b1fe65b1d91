/*
 * A fresh load either fills every slot or leaves them all null, with the reason in m_error.
 */
#include "platform/VendorLibrary.h"

namespace platform {

bool VendorLibrary::load(const QString &fileName, std::initializer_list<EntryPoint> entryPoints)
{
    if (m_library.isLoaded() && fileName == m_requested)
        return true;
    unload();
    m_requested = fileName;
    // Cleared before the first failure can return, so no slot keeps an address from the library
    // just unloaded.
    for (const EntryPoint &entry : entryPoints)
        *entry.slot = nullptr;
    if (fileName.isEmpty()) {
        m_error = QStringLiteral("no library name is configured");
        return false;
    }
    m_library.setFileName(fileName);
    if (!m_library.load()) {
        m_error = m_library.errorString();
        return false;
    }
    // Every name is tried before giving up, so the error lists all the missing ones.
    QStringList missing;
    for (const EntryPoint &entry : entryPoints) {
        *entry.slot = reinterpret_cast<void *>(m_library.resolve(entry.name));
        if (!*entry.slot)
            missing << QString::fromLatin1(entry.name);
    }
    if (!missing.isEmpty()) {
        for (const EntryPoint &entry : entryPoints)
            *entry.slot = nullptr;
        // Left loaded, the library would make the next call with the same name return true early,
        // with the slots still null.
        m_library.unload();
        m_error = QStringLiteral("%1 lacks %2").arg(fileName, missing.join(QStringLiteral(", ")));
        return false;
    }
    m_error.clear();
    return true;
}

void VendorLibrary::unload()
{
    if (m_library.isLoaded())
        m_library.unload();
    m_requested.clear();
}

} // namespace platform
