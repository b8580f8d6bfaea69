// Free functions for gzip bodies and raw header texts. They keep no state: any thread may call them at any time.
#pragma once

#include <cstdint>

#include "sip_utility/src/xrSipCommon.h"

class SipAddress;
class SipHeader;

// The two gzip functions return the size of their result, or 0 for failure. The result is not NUL-terminated; the
// caller releases it with `free`. A failure may leave `*out` untouched, so set it to null first and release it whatever
// the outcome.

// Inflates the first gzip member of `in`. Fails for a stream that is corrupt, cut short, not in the gzip format or more
// than 60 times as long once inflated.
extern "C" unsigned int DeCompressGzipData(const char* in, unsigned short inLen, char** out);

// Compresses `len` bytes into a gzip stream. Fails when the stream would be longer than its input.
unsigned int compMessageWithDeflate(char* in, unsigned char** out, unsigned int len);

// Ends `text` at the first occurrence of the whole of `delim`, points `*rest` after it and returns `text`. Null, with
// nothing changed, when there is none.
char* NSIP_strtok(char* text, const char* delim, char** rest);

// Overwrites the trailing spaces of `text` with NULs and returns its first character that is not a space.
char* RemoveSpaces(char* text);

// The two Via functions take a value of up to 255 characters whose transport is UDP or TCP, and return null for any
// other. The caller deletes the result.

// The sent-by as a "sip:" address.
SipAddress* ParseViaHeaderToAdress(const char* via);
// A "Via" header whose value is the sent-by as a "sip:" address, with the Via's parameters.
SipHeader* ParseViaHeaderToHeader(const char* via);

inline constexpr unsigned char kInvalidQValues = 255;

// The index of the largest q-value, or `kInvalidQValues` when one is malformed or two are equal. The values from a null
// entry on count as 0.
unsigned char ValidateAndGetMaxQValue(char** values, unsigned char count);

// Whether `value` is among the first 20 entries of the null-terminated `values`.
bool xrSipCheckIfHeaderValuePresent(char** values, char* value, int caseless);

// Whether two addresses have the same user, effective port and host. IP literals compare as addresses, host names with
// regard to case. A text that does not parse is compared as far as it did.
bool CompareSIPURI(char* remote, char* local);

// An IPv6 literal is recognised with or without its brackets.
xrIpType GetHostType(const char* host);

// The value of up to 255 decimal digits; 0 for any other text and for a value beyond 32 bits.
uint32_t xrAtoi32(const char* text);
