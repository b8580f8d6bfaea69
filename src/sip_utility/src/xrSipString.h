// The result codes, the byte string and the read cursors of the SIP library. Nothing here locks: an object is used by
// one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

enum YORF_EXCEPTION_CODES : uint32_t {
    kSipOk = 0,
    kSipNotConstructed = 1,  // the object has nothing to work on, or its parse has not run
    kSipBadArgument = 3,     // also a syntax error
    kSipEndOfStream = 4,
    kSipNullOutput = 5,
};

// Owns counted bytes, always followed by a NUL. It grows to exactly the size needed, so `reserve` before building a
// text from many pieces. The source of any change may lie inside the string itself.
class SipString {
public:
    SipString() = default;
    SipString(const char* s, unsigned n);
    SipString(const char* s);
    explicit SipString(std::string_view text);
    SipString(const SipString& other);
    virtual ~SipString();

    SipString& operator=(const SipString& other);

    // Never null.
    const char* getText() const { return mLength != 0 ? mBuffer.get() : ""; }
    unsigned getLength() const { return mLength; }
    unsigned getCapacity() const { return mCapacity; }
    bool isEmpty() const { return mLength == 0; }
    std::string_view view() const { return {getText(), mLength}; }

    // kSipBadArgument, and no change, for a null `s` with a count or a length beyond 32 bits.
    YORF_EXCEPTION_CODES append(const char* s, unsigned n);
    YORF_EXCEPTION_CODES append(const char* s);
    YORF_EXCEPTION_CODES append(const SipString& other);
    YORF_EXCEPTION_CODES append(char c);
    YORF_EXCEPTION_CODES assign(std::string_view text);

    YORF_EXCEPTION_CODES reserve(unsigned n);
    // Keeps the buffer.
    void clear();

    // Copies up to `n` bytes from `off`, without a NUL, and returns their number.
    unsigned copy(char* dst, unsigned n, unsigned off) const;
    // Replaces `dst`; kSipBadArgument when `off` is beyond the length.
    YORF_EXCEPTION_CODES copy(SipString& dst, unsigned n, unsigned off) const;

    // Negative when this string sorts first. A null `s` counts as empty.
    int compare(const char* s, unsigned n) const;
    int compare(const SipString& other) const;
    int compare(const char* s) const;
    // The same with ASCII letters in lower case.
    int caseCompare(const char* s, unsigned n) const;
    int caseCompare(const SipString& other) const;
    int caseCompare(const char* s) const;

private:
    // Keeps the first `keep` bytes and puts `text` after them.
    YORF_EXCEPTION_CODES replaceTail(unsigned keep, std::string_view text);

    std::unique_ptr<char[]> mBuffer;
    unsigned mLength = 0;
    unsigned mCapacity = 0;
};

// A read cursor. Every offset counts from the read position.
class SipStrStream {
public:
    // What `peek` gives at or beyond the end.
    static constexpr int kEnd = -1;

    // A text that the stream reads in place. It must stay unchanged while the stream lives.
    struct Borrowed {
        std::string_view text;
    };

    // Reads a copy of `s`.
    explicit SipStrStream(const SipString& s);
    explicit SipStrStream(Borrowed borrowed) : mText(borrowed.text) {}
    // The new stream has a text of its own, also when `other` borrows.
    SipStrStream(const SipStrStream& other);
    SipStrStream& operator=(const SipStrStream&) = delete;
    virtual ~SipStrStream();

    virtual bool done() const;

    // A byte from 0 to 255, or kEnd.
    int peek(unsigned off) const {
        return off < remaining() ? static_cast<unsigned char>(mText[mPosition + off]) : kEnd;
    }
    bool lookingAt(std::string_view literal, unsigned off = 0) const { return rest(off).starts_with(literal); }
    // The unread text from `off` on; valid while the stream lives.
    std::string_view rest(unsigned off = 0) const {
        return off < remaining() ? mText.substr(mPosition + off) : std::string_view();
    }
    // False for a stream that was built on an empty text.
    bool hasText() const { return !mText.empty(); }
    unsigned position() const { return mPosition; }
    unsigned remaining() const { return static_cast<unsigned>(mText.size()) - mPosition; }

    // Adds no NUL. With fewer than `n` bytes left it copies those, stays where it is and gives kSipEndOfStream.
    YORF_EXCEPTION_CODES get(char* dst, unsigned n);
    // Replaces `out` by the next `n` bytes, or by as many as remain.
    YORF_EXCEPTION_CODES get(unsigned n, SipString& out);
    // As `get`, without a copy; valid while the stream lives.
    std::string_view take(unsigned n);
    // With fewer than `n` bytes left it stays where it is and gives kSipEndOfStream.
    YORF_EXCEPTION_CODES discard(unsigned n);
    // Discards `literal` if it comes next.
    bool skip(std::string_view literal);

private:
    const SipString mCopy;  // empty when the text is borrowed
    const std::string_view mText;
    unsigned mPosition = 0;
};

// A stream that ignores linear white space at both ends of its text.
class SipLWSStrStream : public SipStrStream {
public:
    explicit SipLWSStrStream(const SipString& s);
    explicit SipLWSStrStream(Borrowed borrowed);

    bool done() const override;
};
