// The device layer under XMLFile: a descriptor with a record about the open file. A profile is for one thread, and
// whoever opened it closes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

enum class eIO_MSG : uint32_t {};
using IONotifyCallback = void (*)(eIO_MSG, void*, void*, unsigned int);

// The two rows open a file in the same three ways. Writing creates a missing file; writing alone also truncates.
enum class eIO_OPENFLAG : uint32_t {
    kRead = 0,
    kWrite = 1,
    kReadWrite = 2,

    kFileRead = 3,
    kFileWrite = 4,
    kFileReadWrite = 5,
};

struct IOFileRecord {
    static constexpr size_t kNameSize = 1024;

    uint32_t modificationTime;  // seconds
    uint32_t size;              // bytes, when the file was opened
    char path[kNameSize];       // cut to fit
    char secondName[kNameSize];
    char pathAgain[kNameSize];
};

struct IOConnProfile {
    static constexpr int32_t kNoDescriptor = -1;
    static constexpr uint32_t kFileDevice = 2;

    int32_t descriptor = kNoDescriptor;
    uint32_t deviceType = 0;
    uint32_t reserved[2] = {};
    std::unique_ptr<IOFileRecord> record;
    IONotifyCallback callback = nullptr;  // never called
};

enum IOResult : int { kIOError = -1, kIOSuccess = 0, kIOCannotOpen = 2 };

// All return an IOResult. Opening needs the device type kFileDevice and first closes what the profile had open.
int xrHoxIODeviceOpen(IOConnProfile* profile, const char* path, eIO_OPENFLAG flag, IONotifyCallback callback);
// One transfer each, which may be shorter than `count`. The pointer for its length may be NULL.
int xrHoxIODeviceRead(IOConnProfile* profile, void* buffer, uint32_t count, uint32_t* countRead);
int xrHoxIODeviceWrite(IOConnProfile* profile, const void* buffer, uint32_t count, uint32_t* countWritten, int unused);
int xrHoxIODeviceClose(IOConnProfile* profile);
