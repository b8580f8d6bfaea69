/*
 * Reads a whole file into memory, or writes a whole text to one, through the device calls. Read
 * and Write open the file themselves and move the data in as many pieces as the device needs. The
 * text that Read returns belongs to the object and is gone after the next Read, CloseFile or the
 * destructor. After a successful Read or Write the file stays open until it is closed.
 */
#include "xml/inc/XMLFile.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "imsframework/ImsLog.h"
#include "xml/inc/XMLElement.h"
#include "xml/src/Text.h"

namespace {

// By eXMLFileAccessMode.
constexpr struct {
    eIO_OPENFLAG flag;
    // A format with one %d, which receives the error code of the open call.
    const char* failure;
} kModes[] = {
    {eIO_OPENFLAG::kFileRead, "XMLFile::Init() - Error opening file [%d]"},
    {eIO_OPENFLAG::kFileWrite, "XMLFile::Init() - Unable to open file for write [%d] "},
    {eIO_OPENFLAG::kFileReadWrite, "XMLFile::Init() - Unable to open file for Read and Write [%d] "},
};

// Repeats `step(offset, count, &done)` until all `size` bytes are through. False when it fails or makes no headway.
template <typename Step>
bool transferAll(uint32_t size, Step step) {
    // A device may move less than asked. Ten bytes in pieces of 4, 4 and 2 give the offsets 0, 4
    // and 8, and the loop ends at 10. A step that moves nothing counts as a failure, or the loop
    // would never end. A size of 0 succeeds without any step, so the callers test for it.
    for (uint32_t offset = 0, done = 0; offset < size; offset += done) {
        if (step(offset, size - offset, &done) != kIOSuccess || done == 0) {
            return false;
        }
    }
    return true;
}

// A heap copy: a file may outlive any document arena. NULL stays NULL.
Malloced<char> copyPath(const char* path) {
    Malloced<char> copy(path != nullptr ? strdup(path) : nullptr);
    // Tells a failed allocation from a path that was NULL to begin with, which is no error here.
    if (path != nullptr && copy == nullptr) {
        IMS_LOG(kError, "<XML Module>: StrDup failed");
    }
    return copy;
}

}  // namespace

XMLFile::XMLFile(const char* path, eXMLFileAccessMode mode) : m_pFileName(copyPath(path)), m_eMode(mode) {
    m_Profile.deviceType = IOConnProfile::kFileDevice;
}

XMLFile::~XMLFile() {
    CloseFile();
}

int XMLFile::OpenFile() {
    if (m_pFileName == nullptr) {
        IMS_LOG(kDetail, "XMLFile::Init() - invalid filename");
        return 0;
    }
    const auto mode = static_cast<size_t>(m_eMode);
    // A negative mode becomes a huge number in the cast, so this one test covers both ends of the
    // table.
    if (mode >= std::size(kModes)) {
        IMS_LOG(kDetail, "XMLFile::Init() - invalid mode");
        return 0;
    }
    const int error = xrHoxIODeviceOpen(&m_Profile, m_pFileName.get(), kModes[mode].flag, nullptr);
    if (error != kIOSuccess) {
        IMS_LOG_TEXT(kDetail, kModes[mode].failure, error);
        return 0;
    }
    if (m_eMode != eXMLFileAccessMode::kRead) {
        IMS_LOG(kDetail, "XMLFile::Init() - Opened file ");
    }
    return 1;
}

const char* XMLFile::Read() {
    // Dropped first, so a failed Read leaves no old text behind. Pointers from an earlier Read are
    // invalid from here on, whatever the outcome.
    m_pFileData.reset();
    // Opening for writing would empty the file.
    if (m_eMode == eXMLFileAccessMode::kWrite || OpenFile() == 0) {
        IMS_LOG(kDetail, "XMLFile::Read()- File Opening failed");
        return nullptr;
    }
    const char* text = readOpenFile();
    // On success the file is left open, because CloseFile would also free the text being returned.
    if (text == nullptr) {
        CloseFile();
    }
    return text;
}

const char* XMLFile::readOpenFile() {
    const uint32_t size = m_Profile.record->size;
    // Widened before the addition, because 4294967295 + 1 would wrap to 0 in 32 bits. The extra
    // byte holds the terminating NUL.
    m_pFileData.reset(static_cast<char*>(std::malloc(size_t{size} + 1)));
    char* text = m_pFileData.get();
    if (text == nullptr) {
        IMS_LOG(kDetail, "XMLFile::Read() - m_pFileData - Malloc cannot allocate memory");
        return nullptr;
    }
    const auto readPiece = [&](uint32_t offset, uint32_t count, uint32_t* done) {
        return xrHoxIODeviceRead(&m_Profile, text + offset, count, done);
    };
    // An empty file counts as a failure.
    if (size == 0 || !transferAll(size, readPiece)) {
        IMS_LOG(kDetail, "XMLFile::Read() - UnSuccessful");
        return nullptr;
    }
    text[size] = '\0';
    IMS_LOG(kDetail, "XMLFile::Read() - Successful");
    return text;
}

int XMLFile::Write(const char* text) {
    // A NULL text reads as empty and so has size 0.
    const size_t size = xml::view(text).size();
    // Checked first, as opening may empty the file.
    const bool writable = size > 0 && std::in_range<uint32_t>(size);
    // A text that cannot be written skips the opening and ends at the failure below with the file
    // untouched.
    if (writable && OpenFile() == 0) {
        IMS_LOG(kDetail, "XMLFile::Write - File Opening failed");
        return 0;
    }
    const auto writePiece = [&](uint32_t offset, uint32_t count, uint32_t* done) {
        return xrHoxIODeviceWrite(&m_Profile, text + offset, count, done, 0);
    };
    if (!writable || !transferAll(static_cast<uint32_t>(size), writePiece)) {
        IMS_LOG(kDetail, "XMLFile::Write - File Writing failed");
        return 0;
    }
    return 1;
}

// Also frees the text from Read, so copy what is still needed first. The result is 1 whatever the
// device reports.
int XMLFile::CloseFile() {
    xrHoxIODeviceClose(&m_Profile);
    m_pFileData.reset();
    return 1;
}
