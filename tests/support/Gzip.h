// Byte lists and gzip streams for the modem's messages. A test that includes this links ZLIB::ZLIB.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline std::vector<uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// The values are zlib's window bits.
enum DeflateFormat { kGzip = 31, kZlib = 15, kRawDeflate = -15 };

inline std::string packed(std::string text, DeflateFormat format = kGzip) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, format, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY), Z_OK);
    std::string result(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(text.data());
    stream.avail_in = text.size();
    stream.next_out = reinterpret_cast<Bytef*>(result.data());
    stream.avail_out = result.size();
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    result.resize(stream.total_out);
    deflateEnd(&stream);
    return result;
}

inline std::vector<uint8_t> gzipped(std::string_view text) {
    return bytesOf(packed(std::string(text)));
}

// A stream that is too long to inflate, but would be a good one if its length were cut to 16 bits.
inline std::vector<uint8_t> overlongGzip() {
    std::vector<uint8_t> stream = gzipped("cut short");
    stream.resize(stream.size() + 0x10000);
    return stream;
}
