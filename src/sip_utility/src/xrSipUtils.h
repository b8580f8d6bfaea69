// Gzip bodies. The functions keep no state: any thread may call them at any time.
//
// Both return the size of their result, or 0 for failure. The result is not NUL-terminated; the caller releases it with
// `free`. A failure may leave `*out` untouched, so set it to null first and release it whatever the outcome.
#pragma once

// Inflates the first gzip member of `in`. Fails for a stream that is corrupt, cut short, not in the gzip format or more
// than 60 times as long once inflated.
extern "C" unsigned int DeCompressGzipData(const char* in, unsigned short inLen, char** out);

// Compresses `len` bytes into a gzip stream. Fails when the stream would be longer than its input.
unsigned int compMessageWithDeflate(char* in, unsigned char** out, unsigned int len);
