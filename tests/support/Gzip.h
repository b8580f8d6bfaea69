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

inline std::vector<uint8_t> gzipped(std::string_view text) {
    constexpr int kGzipWindow = MAX_WBITS + 16;
    std::vector<uint8_t> input = bytesOf(text);
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindow, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> output(deflateBound(&stream, input.size()));
    stream.next_in = input.data();
    stream.avail_in = input.size();
    stream.next_out = output.data();
    stream.avail_out = output.size();
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    output.resize(stream.total_out);
    deflateEnd(&stream);
    return output;
}

// A stream that is too long to inflate, but would be a good one if its length were cut to 16 bits.
inline std::vector<uint8_t> overlongGzip() {
    std::vector<uint8_t> stream = gzipped("cut short");
    stream.resize(stream.size() + 0x10000);
    return stream;
}
