#include "sip_utility/src/xrSipUtils.h"

#define ZLIB_CONST
#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "imsframework/ImsLog.h"
#include "imsframework/Malloced.h"

namespace {

constexpr unsigned kMaxInflationRatio = 60;
constexpr int kGzipFormat = 16;  // added to the window bits; on its own it lets the stream choose its window
constexpr int kDeflateMemoryLevel = 4;

// Stores a copy of exactly `size` bytes in `*out`, so that the caller does not hold the work buffer's slack.
template <typename Byte>
bool handOut(const Bytef* bytes, size_t size, Byte** out) {
    *out = static_cast<Byte*>(std::calloc(size, 1));
    if (*out == nullptr) {
        return false;
    }
    std::memcpy(*out, bytes, size);
    return true;
}

}  // namespace

unsigned int DeCompressGzipData(const char* in, unsigned short inLen, char** out) {
    if (in == nullptr || out == nullptr) {
        IMS_LOG(kError, "DeCompressGzipData | input param is NULL");
        return 0;
    }
    // Not zero-filled: only the bytes that zlib has written are read, and most bodies stay far below the ceiling.
    const unsigned ceiling = kMaxInflationRatio * inLen;
    const Malloced<Bytef> work(static_cast<Bytef*>(std::malloc(ceiling)));
    if (!work) {
        IMS_LOG(kFlow, "DeCompressGzipData | calloc failed");
        return 0;
    }

    z_stream stream{};
    if (inflateInit2(&stream, kGzipFormat) != Z_OK) {
        IMS_LOG(kError, "DeCompressGzipData | yorfDeflateInit2 Failed");
        return 0;
    }
    stream.next_in = reinterpret_cast<const Bytef*>(in);
    stream.avail_in = inLen;
    stream.next_out = work.get();
    stream.avail_out = ceiling;
    // With all the input and all the room on offer, a stream that does not end in this call never will.
    const int result = inflate(&stream, Z_FINISH);
    const unsigned size = ceiling - stream.avail_out;
    inflateEnd(&stream);
    if (result != Z_STREAM_END) {
        IMS_LOG(kError, "DeCompressGzipData | ERROR");
        return 0;
    }

    if (!handOut(work.get(), size, out)) {
        IMS_LOG(kFlow, "DeCompressGzipData | calloc failed");
        return 0;
    }
    return size;
}

unsigned int compMessageWithDeflate(char* in, unsigned char** out, unsigned int len) {
    if (in == nullptr || out == nullptr) {
        return 0;
    }
    const Malloced<Bytef> work(static_cast<Bytef*>(std::calloc(len, 1)));
    if (!work) {
        IMS_LOG(kFlow, "compMessageWithDeflate | calloc failed");
        return 0;
    }

    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipFormat + MAX_WBITS, kDeflateMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        IMS_LOG(kError, "compMessageWithDeflate | yorfDeflateInit2 Failed");
        return 0;
    }
    stream.next_in = reinterpret_cast<const Bytef*>(in);
    stream.avail_in = len;
    stream.next_out = work.get();
    stream.avail_out = len;
    const int result = deflate(&stream, Z_FINISH);
    const unsigned size = len - stream.avail_out;
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        return 0;
    }

    if (!handOut(work.get(), size, out)) {
        IMS_LOG(kFlow, "compMessageWithDeflate | calloc failed");
        return 0;
    }
    return size;
}
