// Helpers for texts that go into SIP messages, and two plain records.
//
// The functions keep no state: any thread may call them. A text or buffer that one returns, or stores in `*out`,
// belongs to the caller, who releases it with `free`; `*out` is written only when the result is true.
#pragma once

#include <array>
#include <cstdint>

// Connection parameters, for other modules of the process to fill and read. Owns no memory.
struct xrSipConnParams {
    static constexpr uint32_t kDefaultMode = 3;

    xrSipConnParams();
    ~xrSipConnParams();

    uint32_t mode = kDefaultMode;
    uint32_t flags = 0;
};

// Credentials, for other modules of the process to fill and read. The texts come from `malloc` and go with the record.
struct xrCredentialsStruct {
    xrCredentialsStruct();
    ~xrCredentialsStruct();
    xrCredentialsStruct(const xrCredentialsStruct&) = delete;
    xrCredentialsStruct& operator=(const xrCredentialsStruct&) = delete;

    std::array<char*, 3> leadingTexts{};
    void* borrowed = nullptr;  // not released
    std::array<char*, 5> trailingTexts{};
};

enum xrIpType : uint32_t { kUnknownIpType = 0, kIpTypeV4 = 1, kIpTypeV6 = 2 };

struct xrIpAddress {
    bool operator==(const xrIpAddress&) const = default;

    xrIpType family = kUnknownIpType;
    std::array<uint8_t, 16> address{};  // in network byte order; IPv4 leaves the last 12 bytes 0
};

// Converts an IP literal without brackets. Anything else gives the zero record.
xrIpAddress xrHoxInetPton(const char* text);

// Converts pairs of hexadecimal digits to `*count` bytes, without checking that they are digits. Null for a text of
// 32,767 characters or more.
unsigned char* strToH8(char* text, unsigned short* count);

// Decodes the percent escapes of `text` in place. A malformed escape stays as it is.
void xrHoxStrURIDequote(char* text);

// Percent-encodes `src` as a URI's user information, as far as it fits into `size` bytes with a NUL after it. Returns
// the number of characters before that NUL.
unsigned int xrHoxStrURIQuote(char* dst, unsigned char* src, unsigned int size);

// Copies one address with the user information of its "sip:" URI percent-encoded, colons included. False when there is
// no such user information.
bool xrQuoteUserInfo(char* uri, char** out);

// `xrQuoteUserInfo` for each address of a comma-separated list. An address that it refuses stays as it is; the result
// is false only when that was the only address, or none has a "sip:" URI.
bool xrQuoteUserInfoInSipUri(char* text, char** out);

// Copies `text` with the colons in the quoted value of the feature tag `ref` percent-encoded.
bool xrQuoteFeatureTagValue(char* text, const char* ref, char** out);

// Sorts up to 255 pieces separated by semicolons, not commas, in place. Empty pieces are dropped.
bool xrSortCommaSepStrings(char** text);

// Writes the first 15 characters of `imei` in groups of 8, 6 and 1, as in "12345678-901234-5". Null for fewer.
char* SipFormatIMEInumber(char* imei);
