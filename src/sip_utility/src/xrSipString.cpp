/*
 * Keeps text in a counted, NUL-terminated buffer and reads it through cursors that move forward.
 * Assignment and the appends end in `replaceTail`, which writes in place while the capacity
 * suffices and otherwise moves to a larger buffer. A stream holds an offset into its text; a
 * matcher measures what comes next, and the reading methods then advance the offset. That offset
 * must not pass the end of the text, because `remaining` subtracts it without a check.
 */
#include "sip_utility/src/xrSipString.h"

#include <algorithm>
#include <cstring>

#include "sip_utility/src/Ascii.h"
#include "sip_utility/src/xrSipMatch.h"

namespace {

// Leaves room for the NUL in a 32-bit size.
constexpr size_t kMaxLength = UINT32_MAX - 1;

std::string_view viewOf(const char* s) {
    return s != nullptr ? std::string_view(s) : std::string_view();
}

std::string_view viewOf(const char* s, unsigned n) {
    return s != nullptr ? std::string_view(s, n) : std::string_view();
}

// Bytes compare as unsigned values, and the length decides a tie: "ab" and "abc" agree on two
// bytes. With no common bytes `memcmp` is skipped, since an empty view may hold a null pointer.
int compareBytes(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    const int difference = common != 0 ? std::memcmp(a.data(), b.data(), common) : 0;
    return difference != 0 ? difference : sip_utility::lengthDifference(a, b);
}

}  // namespace

SipString::SipString(const char* s, unsigned n) : SipString(viewOf(s, n)) {}

SipString::SipString(const char* s) : SipString(viewOf(s)) {}

SipString::SipString(std::string_view text) {
    assign(text);
}

SipString::SipString(const SipString& other) : SipString(other.view()) {}

SipString::~SipString() = default;

SipString& SipString::operator=(const SipString& other) {
    if (this != &other) {
        assign(other.view());
    }
    return *this;
}

YORF_EXCEPTION_CODES SipString::append(const char* s, unsigned n) {
    // A null pointer with a count of 0 passes and appends nothing.
    if (s == nullptr && n != 0) {
        return kSipBadArgument;
    }
    return replaceTail(mLength, viewOf(s, n));
}

YORF_EXCEPTION_CODES SipString::append(const char* s) {
    return replaceTail(mLength, viewOf(s));
}

YORF_EXCEPTION_CODES SipString::append(const SipString& other) {
    return replaceTail(mLength, other.view());
}

YORF_EXCEPTION_CODES SipString::append(char c) {
    return append(&c, 1);
}

YORF_EXCEPTION_CODES SipString::assign(std::string_view text) {
    return replaceTail(0, text);
}

YORF_EXCEPTION_CODES SipString::replaceTail(unsigned keep, std::string_view text) {
    // `keep` is 0 or the current length, so the subtraction cannot wrap.
    if (text.size() > kMaxLength - keep) {
        return kSipBadArgument;
    }
    const size_t length = keep + text.size();
    // An empty result may have no buffer yet, so it must not reach the final NUL write; `clear`
    // tests for the buffer.
    if (length == 0) {
        clear();
        return kSipOk;
    }
    if (length > mCapacity) {
        // `text` may lie in the old buffer, which therefore goes last.
        auto grown = std::make_unique_for_overwrite<char[]>(length + 1);
        view().copy(grown.get(), keep);
        text.copy(&grown[keep], text.size());
        mBuffer = std::move(grown);
        mCapacity = static_cast<unsigned>(length);
    } else if (!text.empty()) {
        // Source and target may overlap: assigning the "bcd" inside "abcd" moves three bytes down
        // by one.
        std::memmove(&mBuffer[keep], text.data(), text.size());
    }
    mLength = static_cast<unsigned>(length);
    mBuffer[mLength] = '\0';
    return kSipOk;
}

YORF_EXCEPTION_CODES SipString::reserve(unsigned n) {
    if (n > mCapacity) {
        // The capacity leaves out the NUL, hence the extra byte. The new array starts zeroed, so
        // the text copied into it is already terminated.
        auto grown = std::make_unique<char[]>(size_t{n} + 1);
        view().copy(grown.get(), mLength);
        mBuffer = std::move(grown);
        mCapacity = n;
    }
    return kSipOk;
}

void SipString::clear() {
    mLength = 0;
    if (mBuffer) {
        mBuffer[0] = '\0';
    }
}

unsigned SipString::copy(char* dst, unsigned n, unsigned off) const {
    return dst != nullptr && off < mLength ? static_cast<unsigned>(view().copy(dst, n, off)) : 0;
}

YORF_EXCEPTION_CODES SipString::copy(SipString& dst, unsigned n, unsigned off) const {
    // An offset equal to the length is allowed and empties `dst`. A larger one would make `substr`
    // throw.
    return off <= mLength ? dst.assign(view().substr(off, n)) : kSipBadArgument;
}

int SipString::compare(const char* s, unsigned n) const {
    return compareBytes(view(), viewOf(s, n));
}

int SipString::compare(const SipString& other) const {
    return compareBytes(view(), other.view());
}

int SipString::compare(const char* s) const {
    return compareBytes(view(), viewOf(s));
}

int SipString::caseCompare(const char* s, unsigned n) const {
    return sip_utility::caselessCompare(view(), viewOf(s, n));
}

int SipString::caseCompare(const SipString& other) const {
    return sip_utility::caselessCompare(view(), other.view());
}

int SipString::caseCompare(const char* s) const {
    return sip_utility::caselessCompare(view(), viewOf(s));
}

SipStrStream::SipStrStream(const SipString& s) : mCopy(s), mText(mCopy.view()) {}

// `mCopy` is declared before `mText`, so the copy exists when the view of it is taken. Swapping
// the two members would break this. Reading goes on from the other stream's position.
SipStrStream::SipStrStream(const SipStrStream& other)
    : mCopy(other.mText), mText(mCopy.view()), mPosition(other.mPosition) {}

SipStrStream::~SipStrStream() = default;

bool SipStrStream::done() const {
    return remaining() == 0;
}

YORF_EXCEPTION_CODES SipStrStream::get(char* dst, unsigned n) {
    if (dst == nullptr) {
        return kSipNullOutput;
    }
    rest().copy(dst, n);
    return discard(n);
}

YORF_EXCEPTION_CODES SipStrStream::get(unsigned n, SipString& out) {
    return out.assign(take(n));
}

std::string_view SipStrStream::take(unsigned n) {
    // `substr` cuts a count that is too large, so the position advances by what was really taken.
    const std::string_view taken = mText.substr(mPosition, n);
    mPosition += static_cast<unsigned>(taken.size());
    return taken;
}

YORF_EXCEPTION_CODES SipStrStream::discard(unsigned n) {
    // Testing before adding keeps the position within the text, even for a huge `n`.
    if (n > remaining()) {
        return kSipEndOfStream;
    }
    mPosition += n;
    return kSipOk;
}

bool SipStrStream::skip(std::string_view literal) {
    if (!lookingAt(literal)) {
        return false;
    }
    mPosition += static_cast<unsigned>(literal.size());
    return true;
}

SipLWSStrStream::SipLWSStrStream(const SipString& s) : SipStrStream(s) {
    // The base class is complete by now, so the matcher can already read the text.
    discard(SipMatchLWS().match(*this, 0));
}

SipLWSStrStream::SipLWSStrStream(Borrowed borrowed) : SipStrStream(borrowed) {
    discard(SipMatchLWS().match(*this, 0));
}

bool SipLWSStrStream::done() const {
    // Trailing white space counts as the end: once "a" is read from "a ", the one byte left is all
    // white space.
    return remaining() == SipMatchLWS().match(*this, 0);
}
