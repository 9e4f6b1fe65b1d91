/*
 * Routes card-reader calls either to an installed device or to functions resolved from a shared
 * library. One process-wide state holds the library, its function table and the installed device,
 * so all LibraryIdCardReader objects share them. InitCommExt is the call that loads the library
 * and has to come first; until then the other three operations answer 0. The last function
 * prepares a private folder for the current user.
 */
#include "platform/IdCardDevice.h"

#include "platform/VendorLibrary.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace platform {

namespace {

struct IdCardEntryPoints
{
    int (*initCommExt)() = nullptr;
    int (*authenticate)() = nullptr;
    int (*readContent)(int) = nullptr;
    int (*closeComm)() = nullptr;
};

struct IdCardLibraryState
{
    VendorLibrary library;
    IdCardEntryPoints api;
    IdCardDevice *installed = nullptr;
};

IdCardLibraryState &idCardState()
{
    static IdCardLibraryState s;
    return s;
}

// The addresses of the table's members are handed to load(), which fills them by export name; the
// names must match the library's exports exactly.
bool loadIdCardLibrary(const QString &name)
{
    IdCardEntryPoints &api = idCardState().api;
    return idCardState().library.load(name,
        {
            {"InitCommExt", reinterpret_cast<void **>(&api.initCommExt)},
            {"Authenticate", reinterpret_cast<void **>(&api.authenticate)},
            {"Read_Content", reinterpret_cast<void **>(&api.readContent)},
            {"CloseComm", reinterpret_cast<void **>(&api.closeComm)},
        });
}

// The table may be used only while the library is loaded: after unload() its pointers would lead
// into unmapped code, so callers ask here before each call.
const IdCardEntryPoints *loadedIdCard()
{
    return idCardState().library.isLoaded() ? &idCardState().api : nullptr;
}

} // namespace

IdCardDevice &IdCardReader()
{
    IdCardDevice *installed = idCardState().installed;
    return installed ? *installed : IdCardReaderLibrary();
}

IdCardDevice *SetIdCardDevice(IdCardDevice *device)
{
    IdCardDevice *previous = idCardState().installed;
    idCardState().installed = device;
    return previous;
}

LibraryIdCardReader &IdCardReaderLibrary()
{
    static LibraryIdCardReader reader;
    return reader;
}

void LibraryIdCardReader::setLibraryName(const QString &name)
{
    // Setting the same name again keeps the loaded library and its open port.
    if (name == m_name)
        return;
    m_name = name;
    // Unloading makes the next InitCommExt load the library under the new name.
    idCardState().library.unload();
}

QString LibraryIdCardReader::errorString() const
{
    return idCardState().library.errorString();
}

int LibraryIdCardReader::InitCommExt()
{
    if (!loadIdCardLibrary(m_name))
        return 0;
    return idCardState().api.initCommExt();
}

int LibraryIdCardReader::Authenticate()
{
    const IdCardEntryPoints *api = loadedIdCard();
    return api ? api->authenticate() : 0;
}

int LibraryIdCardReader::Read_Content(int active)
{
    const IdCardEntryPoints *api = loadedIdCard();
    return api ? api->readContent(active) : 0;
}

int LibraryIdCardReader::CloseComm()
{
    const IdCardEntryPoints *api = loadedIdCard();
    return api ? api->closeComm() : 0;
}

QString UserRuntimeDir()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        return {};
    const QString dir = base + QStringLiteral("/tesmar");
    // mkpath also succeeds when the folder is already there, so repeated calls give the same path.
    if (!QDir().mkpath(dir))
        return {};
    // The folder holds a resident's identity for a moment: nobody else may look in.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}

} // namespace platform
