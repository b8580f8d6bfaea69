#include "sip_utility/src/xrSipUtils.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "imsframework/ImsLog.h"
#include "imsframework/Malloced.h"

namespace {

constexpr unsigned kMaxInflationRatio = 60;
constexpr int kGzipFormat = 16;  // added to the window bits; on its own it lets the stream choose its window
constexpr int kDeflateMemoryLevel = 4;

// Hands the work buffer out in `*out`, cut to `size` bytes so that the caller does not hold its slack. Cutting a block
// keeps its bytes where they are; a size of 0 keeps one byte, since `realloc` would release a block cut to nothing.
template <typename Byte>
bool handOut(Malloced<Bytef> work, size_t size, Byte** out) {
    void* const kept = std::realloc(work.get(), std::max<size_t>(size, 1));
    if (kept == nullptr) {
        return false;  // the block is still the work buffer's, which releases it
    }
    static_cast<void>(work.release());  // the block lives on as `kept`
    *out = static_cast<Byte*>(kept);
    return true;
}

// The room to inflate into at first: the size that the gzip trailer gives (RFC 1952: the last four bytes,
// little-endian), and one byte more for a caller who adds a NUL, within the ceiling. Bytes after the stream make that
// size wrong; the work buffer then grows to the ceiling. A buffer of the size that the body needs is reused from one
// body to the next, where one of the ceiling would be mapped afresh for each.
unsigned initialRoom(const char* in, unsigned short inLen, unsigned ceiling) {
    constexpr unsigned kSizeField = 4;
    if (inLen < kSizeField) {
        return ceiling;
    }
    const auto* field = reinterpret_cast<const unsigned char*>(in) + inLen - kSizeField;
    const uint32_t size = field[0] | field[1] << 8U | field[2] << 16U | uint32_t{field[3]} << 24U;
    return size < ceiling ? size + 1 : ceiling;
}

// Moves `work`, of `room` bytes with `stream` writing into it, to a block of the ceiling's size.
bool growToCeiling(Malloced<Bytef>& work, unsigned room, unsigned ceiling, z_stream& stream) {
    auto* grown = static_cast<Bytef*>(std::realloc(work.get(), ceiling));
    if (grown == nullptr) {
        return false;
    }
    static_cast<void>(work.release());
    work.reset(grown);
    stream.next_out = grown + room;
    stream.avail_out = ceiling - room;
    return true;
}

}  // namespace

unsigned int DeCompressGzipData(const char* in, unsigned short inLen, char** out) {
    if (in == nullptr || out == nullptr) {
        IMS_LOG(kError, "DeCompressGzipData | input param is NULL");
        return 0;
    }
    // Not zero-filled: only the bytes that zlib has written are read.
    const unsigned ceiling = kMaxInflationRatio * inLen;
    unsigned room = initialRoom(in, inLen, ceiling);
    Malloced<Bytef> work(static_cast<Bytef*>(std::malloc(room)));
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
    stream.avail_out = room;
    // With all the input on offer, a stream that does not end in one call has either run out of room or never ends.
    int result = inflate(&stream, Z_FINISH);
    if (result == Z_BUF_ERROR && stream.avail_out == 0 && room < ceiling) {
        if (!growToCeiling(work, room, ceiling, stream)) {
            inflateEnd(&stream);
            IMS_LOG(kFlow, "DeCompressGzipData | calloc failed");
            return 0;
        }
        room = ceiling;
        result = inflate(&stream, Z_FINISH);
    }
    const unsigned size = room - stream.avail_out;
    inflateEnd(&stream);
    if (result != Z_STREAM_END) {
        IMS_LOG(kError, "DeCompressGzipData | ERROR");
        return 0;
    }

    if (!handOut(std::move(work), size, out)) {
        IMS_LOG(kFlow, "DeCompressGzipData | calloc failed");
        return 0;
    }
    return size;
}

unsigned int compMessageWithDeflate(char* in, unsigned char** out, unsigned int len) {
    if (in == nullptr || out == nullptr) {
        return 0;
    }
    Malloced<Bytef> work(static_cast<Bytef*>(std::calloc(len, 1)));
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

    if (!handOut(std::move(work), size, out)) {
        IMS_LOG(kFlow, "compMessageWithDeflate | calloc failed");
        return 0;
    }
    return size;
}
