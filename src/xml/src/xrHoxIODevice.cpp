/*
 * Opens, reads, writes and closes a file on behalf of a caller's IOConnProfile, whose descriptor
 * and record are the state that the calls share. Opening fills both, reading and writing go
 * through one transfer routine that needs an open descriptor, and closing clears both, so that a
 * second close does nothing. A transfer may move fewer bytes than asked and still succeed; the
 * caller learns the real number through the count that it passes in.
 */
#include "xml/inc/xrHoxIODevice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <utility>

namespace {

constexpr mode_t kNewFilePermissions = 0666;

std::optional<int> openFlags(eIO_OPENFLAG flag) {
    // Only the write modes empty an existing file; the read-write modes keep its content. A value
    // outside the enumeration gives no flags.
    switch (flag) {
        case eIO_OPENFLAG::kRead:
        case eIO_OPENFLAG::kFileRead:
            return O_RDONLY;
        case eIO_OPENFLAG::kWrite:
        case eIO_OPENFLAG::kFileWrite:
            return O_WRONLY | O_CREAT | O_TRUNC;
        case eIO_OPENFLAG::kReadWrite:
        case eIO_OPENFLAG::kFileReadWrite:
            return O_RDWR | O_CREAT;
    }
    return std::nullopt;
}

template <typename Call, typename Buffer>
int transfer(Call call, const IOConnProfile* profile, Buffer* buffer, uint32_t count, uint32_t* transferred) {
    if (profile == nullptr || buffer == nullptr || count == 0 || profile->descriptor == IOConnProfile::kNoDescriptor) {
        return kIOError;
    }
    ssize_t result = 0;
    // A signal that arrives before any byte has moved ends the call with EINTR, and only then is
    // it repeated.
    do {
        result = call(profile->descriptor, buffer, count);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        return kIOError;
    }
    // At the end of a file a read succeeds with a count of 0. After a failure the caller's count
    // keeps its old value.
    if (transferred != nullptr) {
        *transferred = static_cast<uint32_t>(result);
    }
    return kIOSuccess;
}

}  // namespace

int xrHoxIODeviceOpen(IOConnProfile* profile, const char* path, eIO_OPENFLAG flag, IONotifyCallback callback) {
    if (profile == nullptr || profile->deviceType != IOConnProfile::kFileDevice) {
        return kIOError;
    }
    // Checked before the close below, so a refused request leaves the file that is already open
    // untouched.
    const std::optional<int> flags = openFlags(flag);
    if (!flags || path == nullptr) {
        return kIOCannotOpen;
    }
    // The reset below forgets the descriptor, which would leak if it were not closed first.
    xrHoxIODeviceClose(profile);
    *profile = IOConnProfile();
    profile->deviceType = IOConnProfile::kFileDevice;
    profile->callback = callback;
    profile->descriptor = open(path, *flags | O_CLOEXEC, kNewFilePermissions);
    if (profile->descriptor == IOConnProfile::kNoDescriptor) {
        return kIOCannotOpen;
    }

    struct stat status = {};
    // The record holds the size in 32 bits, so a file of 4 GiB or more is closed again and
    // refused.
    if (fstat(profile->descriptor, &status) != 0 || !std::in_range<uint32_t>(status.st_size)) {
        xrHoxIODeviceClose(profile);
        return kIOError;
    }
    profile->record = std::make_unique<IOFileRecord>();
    profile->record->modificationTime = static_cast<uint32_t>(status.st_mtime);
    profile->record->size = static_cast<uint32_t>(status.st_size);
    // `copy` adds no NUL: a longer path is cut, and the end of the text relies on what the new
    // record starts with.
    for (char* field : {profile->record->path, profile->record->pathAgain}) {
        std::string_view(path).copy(field, IOFileRecord::kNameSize - 1);
    }
    return kIOSuccess;
}

int xrHoxIODeviceRead(IOConnProfile* profile, void* buffer, uint32_t count, uint32_t* countRead) {
    return transfer(read, profile, buffer, count, countRead);
}

int xrHoxIODeviceWrite(IOConnProfile* profile, const void* buffer, uint32_t count, uint32_t* countWritten, int) {
    return transfer(write, profile, buffer, count, countWritten);
}

int xrHoxIODeviceClose(IOConnProfile* profile) {
    if (profile != nullptr) {
        if (profile->descriptor != IOConnProfile::kNoDescriptor) {
            close(std::exchange(profile->descriptor, IOConnProfile::kNoDescriptor));
        }
        profile->record.reset();
    }
    return kIOSuccess;
}
