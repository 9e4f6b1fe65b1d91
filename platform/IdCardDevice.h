#pragma once

#include <QString>

namespace platform {

// The desktop reader of resident ID cards. The operations are the reader library's
// own: InitCommExt answers non-zero when the port opened, Authenticate 1 when a card
// lies on the reader, Read_Content above 0 when it read the card and wrote the card's
// text fields to the file wz.txt in the process's current folder.
class IdCardDevice
{
public:
    virtual ~IdCardDevice() = default;

    virtual int InitCommExt() = 0;
    virtual int Authenticate() = 0;
    virtual int Read_Content(int active) = 0;
    virtual int CloseComm() = 0;
};

// The reader every caller uses: the device installed by SetIdCardDevice, else the
// reader's shared library (see LibraryIdCardReader).
IdCardDevice &IdCardReader();

// Puts device (not owned; it must outlive its use) in place of the shared library,
// or goes back to the library for nullptr. Answers the device installed before.
IdCardDevice *SetIdCardDevice(IdCardDevice *device);

// The shared library, loaded on the first InitCommExt. A bare name is looked up as
// the system looks up shared libraries ("termb" finds libtermb.so). The library must
// export these C functions:
//   int InitCommExt(void);
//   int Authenticate(void);
//   int Read_Content(int active);
//   int CloseComm(void);
// Without the library (or with one lacking an entry point) there is no reader:
// every call answers 0, which each of them reads as failure.
class LibraryIdCardReader : public IdCardDevice
{
public:
    static QString defaultLibraryName() { return QStringLiteral("termb"); }

    // The library the next InitCommExt loads; a different name unloads the current one.
    void setLibraryName(const QString &name);
    QString libraryName() const { return m_name; }
    // Why the last InitCommExt found no library; empty when it did.
    QString errorString() const;

    int InitCommExt() override;
    int Authenticate() override;
    int Read_Content(int active) override;
    int CloseComm() override;

private:
    QString m_name = defaultLibraryName();
};

// The process's library reader (the one IdCardReader() answers when nothing is installed).
LibraryIdCardReader &IdCardReaderLibrary();

// The per-user folder for short-lived private files (the ID-card reader's wz.txt):
// a "tesmar" folder in the user's runtime folder, readable by its owner only, made
// on demand. Empty when it cannot be made.
QString UserRuntimeDir();

} // namespace platform
