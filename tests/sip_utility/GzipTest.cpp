/*
 * Checks gzip inflation and compression against streams made by the support helpers, with null,
 * cut, altered and overlong input. Two local helpers turn the results, a buffer and a length, into
 * strings. An empty string stands for a refusal as well as for empty output, so tests that must
 * tell them apart look at the log or the output pointer.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "imsframework/Malloced.h"
#include "sip_utility/src/xrSipUtils.h"
#include "support/Gzip.h"
#include "support/LogCapture.h"

namespace {

// Empty for failure.
std::string inflated(const std::string& body) {
    char* out = nullptr;
    const unsigned size = DeCompressGzipData(body.data(), body.size(), &out);
    const Malloced<char> owner(out);
    return {out, size};
}

std::string compressed(std::string text) {
    unsigned char* out = nullptr;
    const unsigned size = compMessageWithDeflate(text.data(), &out, text.size());
    const Malloced<unsigned char> owner(out);
    return {out, out + size};
}

TEST(Gzip, InflatesTheFirstMemberOnly) {
    // The explicit length of 13 keeps the zero byte in the middle.
    const std::string binary("first\0member\xff", 13);
    EXPECT_EQ(inflated(packed(binary)), binary);
    EXPECT_EQ(inflated(packed(binary) + packed("second")), binary);
    // Whatever size the last bytes seem to give.
    EXPECT_EQ(inflated(packed(binary) + std::string("\xff\0\0\0", 4)), binary);
    // Read as gzip's closing little-endian size, these bytes say 0 and those above 255, while the
    // real size is 13.
    EXPECT_EQ(inflated(packed(binary) + std::string("\0\0\0\0", 4)), binary);
    EXPECT_EQ(inflated(packed("")), "");
}

TEST(Gzip, InflatesToSixtyTimesTheInputAndNoFurther) {
    const auto bodyOf200Bytes = [](size_t inflatedSize) {
        std::string body = packed(std::string(inflatedSize, 'a'));
        // Zeros after the stream fill the input up to 200 bytes, which puts the limit at 200 * 60
        // = 12000.
        body.resize(200);
        return body;
    };
    LogCapture log;
    EXPECT_EQ(inflated(bodyOf200Bytes(12000)), std::string(12000, 'a'));
    EXPECT_EQ(inflated(bodyOf200Bytes(12001)), "");
    EXPECT_EQ(log.count("DeCompressGzipData | ERROR"), 1u);
}

TEST(Gzip, RefusesAnythingButAWholeGzipStreamAndLeavesTheOutputAlone) {
    const std::string text = "<presence entity='sip:alice@example.com'><tuple id='a'/></presence>";
    const std::string good = packed(text);
    std::string wrongChecksum = good;
    // A gzip stream ends in four bytes of CRC-32 and four of size, so this flips a bit of the
    // checksum.
    wrongChecksum[good.size() - 8] ^= 1;
    std::vector<std::string> bodies = {packed(text, kZlib), packed(text, kRawDeflate), text, wrongChecksum};
    for (size_t size = 0; size < good.size(); ++size) {
        bodies.push_back(good.substr(0, size));
    }

    for (const std::string& body : bodies) {
        LogCapture log;
        char untouched = 0;
        // A refused call must not store even null here.
        char* out = &untouched;
        EXPECT_EQ(DeCompressGzipData(body.data(), body.size(), &out), 0u) << body.size();
        EXPECT_EQ(out, &untouched);
        EXPECT_TRUE(log.contains("DeCompressGzipData | ERROR"));
    }
}

TEST(Gzip, RefusesNullArguments) {
    LogCapture log;
    char text[] = "text";
    char* out = nullptr;
    unsigned char* compressedOut = nullptr;
    EXPECT_EQ(DeCompressGzipData(nullptr, 4, &out), 0u);
    EXPECT_EQ(DeCompressGzipData(text, 4, nullptr), 0u);
    EXPECT_EQ(log.count("DeCompressGzipData | input param is NULL"), 2u);
    EXPECT_EQ(compMessageWithDeflate(nullptr, &compressedOut, 4), 0u);
    EXPECT_EQ(compMessageWithDeflate(text, nullptr, 4), 0u);
}

TEST(Gzip, CompressesOnlyWhatGetsNoLonger) {
    for (size_t size = 0; size <= 1000; ++size) {
        const std::string text(size, 'a');
        // An equal length is still accepted. The gzip header and trailer alone take 18 bytes, so
        // ten letters, for example, give an empty result.
        const std::string expected = packed(text).size() <= size ? text : "";
        const std::string body = compressed(text);
        EXPECT_LE(body.size(), size);
        EXPECT_EQ(body.empty() ? "" : inflated(body), expected) << size;
    }
}

TEST(Gzip, InflaterIsExportedUnderItsPlainName) {
    // The lookup takes the unmangled name, so it fails if the function loses its C linkage.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "DeCompressGzipData"), reinterpret_cast<void*>(&DeCompressGzipData));
}

}  // namespace
