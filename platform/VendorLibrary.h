#pragma once

#include <QLibrary>
#include <QString>

#include <initializer_list>

namespace platform {

// A device vendor's shared library, loaded on demand by its configured name and
// resolved as a whole: when the file or any entry point is missing the library
// counts as absent, so a half-matching file never reaches a call.
class VendorLibrary
{
public:
    struct EntryPoint
    {
        const char *name;
        void **slot;
    };

    // Loads fileName (a bare name is looked up the way the system looks up shared
    // libraries, "mwrf32" finding libmwrf32.so) unless it is the one loaded already,
    // and fills every slot. False, with errorString() and every slot null, when the
    // file or an entry point is missing.
    bool load(const QString &fileName, std::initializer_list<EntryPoint> entryPoints);
    void unload();
    bool isLoaded() const { return m_library.isLoaded(); }
    QString fileName() const { return m_requested; }
    QString errorString() const { return m_error; }

private:
    QLibrary m_library;
    QString m_requested;
    QString m_error;
};

} // namespace platform
