/*
 * Splits a multipart message body into a linked tree of parts. Both forms of
 * xrSipGetMultiPartMessageBody meet in takeBody, which stores the text, and parseBody, which picks
 * the single-part or the multipart path. readParts then loops: it takes a delimiter line, lets
 * readPart measure a body, add a part and read its headers, and asks takeCloseDelimiter whether to
 * go on. These steps pass results through members (the current boundary, the level boundary, the
 * last part added, the length just measured), so their order matters. A part that is itself
 * multipart goes to a separate parser, whose tree is hung below it.
 */
#include "sip_utility/src/sipMultipartmessagebodyUtility.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "imsframework/ImsLog.h"
#include "sip_utility/src/TextViews.h"
#include "sip_utility/src/xrSipHeader.h"

using namespace sip_utility;

namespace {

constexpr std::string_view kDashes = "--";
constexpr std::string_view kEndOfHeaders = "\r\n\r\n";

// How often a byte stands in the text of a part, roughly: markup is thick with '-', white space, its own punctuation
// and lower-case letters, and holds upper case and the rarer letters seldom.
constexpr auto kCommonness = [] {
    std::array<uint8_t, UCHAR_MAX + 1> commonness{};
    // Bytes that no list below names, such as the digits, keep this middle rating.
    commonness.fill(2);
    const auto rate = [&commonness](std::string_view bytes, uint8_t rating) {
        for (const char c : bytes) {
            // char may be signed, so without the cast a byte from 0x80 up could give a negative
            // index.
            commonness[static_cast<unsigned char>(c)] = rating;
        }
    };
    rate("ABCDEFGHIJKLMNOPQRSTUVWXYZjkqxz", 1);
    rate("bfgmpvwy", 3);
    rate("acdehilnorstu-<>/\"=:. \t\r\n", 4);
    return commonness;
}();

// The first `delimiter` in `text`. memchr leaps from one of its rarest bytes to the next, so that it stops seldom where
// the delimiter is not. Where such bytes come thick without a match, `memmem` takes the rest: unlike
// `std::string_view::find`, it stays fast on a text full of near misses of a long boundary.
size_t findDelimiter(std::string_view text, std::string_view delimiter) {
    constexpr size_t kNearMisses = 256;
    if (delimiter.size() < 2) {
        return text.find(delimiter);
    }
    // Index of the first byte with the lowest rating. In "--aB1" the ratings are 4, 4, 4, 1, 2, so
    // key is 3 and memchr looks for 'B'.
    const size_t key = std::min_element(delimiter.begin(), delimiter.end(),
                                        [](char a, char b) {
                                            return kCommonness[static_cast<unsigned char>(a)] <
                                                   kCommonness[static_cast<unsigned char>(b)];
                                        }) -
                       delimiter.begin();
    size_t at = 0;  // where the delimiter may begin
    for (size_t misses = 0; misses < kNearMisses; ++misses, ++at) {
        // After a miss, `at` is at most one past the last possible start, so this subtraction
        // cannot wrap. It also catches a text shorter than the delimiter before any pointer is
        // formed.
        if (text.size() - at < delimiter.size()) {
            return std::string_view::npos;
        }
        const char* const from = text.data() + at + key;
        // Covers just the places where the key byte of a delimiter that still fits can stand. With
        // 10 bytes of text, a 5-byte delimiter, key 3 and `at` 0, it scans 6 bytes, at offsets 3
        // to 8.
        const void* const keyByte = memchr(from, delimiter[key], text.size() - at - delimiter.size() + 1);
        if (keyByte == nullptr) {
            return std::string_view::npos;
        }
        // Steps back from the key byte to where the delimiter would begin. The loop's ++at then
        // resumes one byte further on if the comparison fails.
        at = static_cast<const char*>(keyByte) - key - text.data();
        if (text.substr(at, delimiter.size()) == delimiter) {
            return at;
        }
    }
    const void* const found = memmem(text.data() + at, text.size() - at, delimiter.data(), delimiter.size());
    return found == nullptr ? std::string_view::npos : static_cast<const char*>(found) - text.data();
}

std::string withDashes(std::string_view boundary) {
    return std::string(kDashes).append(boundary);
}

// A body in the parser's own text stays where it is; the part only copies any other.
bool setBody(SipMultipartMessageBody& part, std::string_view body, bool inOwnText) {
    // Both setters take a mutable pointer, hence the casts. In place, the part refers to these
    // bytes, so the text has to live as long as the part.
    auto* const bytes = reinterpret_cast<unsigned char*>(const_cast<char*>(body.data()));
    const auto size = static_cast<unsigned>(body.size());
    return inOwnText ? part.SetMessageBodyInPlace(bytes, size) : part.SetMessageBody(bytes, size);
}

}  // namespace

SipMultipartMessageBodyUtility* SipMultipartMessageBodyUtility::sipMultipartMessageBodyUtilityInst = nullptr;

SipMultipartMessageBodyUtility* initSipMultipartMessageBodyUtilityObj() {
    return SipMultipartMessageBodyUtility::getInstance();
}

SipMultipartMessageBodyUtility* SipMultipartMessageBodyUtility::getInstance() {
    sipMultipartMessageBodyUtilityInst = new SipMultipartMessageBodyUtility;
    IMS_LOG(kDetail, "SipMultipartMessageBodyUtility::creating new object %x",
            logAddress(sipMultipartMessageBodyUtilityInst));
    return sipMultipartMessageBodyUtilityInst;
}

void SipMultipartMessageBodyUtility::deleteInstance() {
    IMS_LOG(kDetail, "SipMultipartMessageBodyUtility::deleting object %x",
            logAddress(sipMultipartMessageBodyUtilityInst));
    // The pointer is cleared as the object goes, so a second call deletes null and does nothing.
    delete std::exchange(sipMultipartMessageBodyUtilityInst, nullptr);
}

SipMultipartMessageBodyUtility::SipMultipartMessageBodyUtility() {
    IMS_LOG(kDetail, "SipMultipartMessageBody::SipMultipartMessageBody | %x", logAddress(this));
}

SipMultipartMessageBodyUtility::~SipMultipartMessageBodyUtility() {
    IMS_LOG(kDetail, "SipMultipartMessageBodyUtility::~SipMultipartMessageBodyUtility | %x", logAddress(this));
    // The parts go first: members are destroyed only after this body has run, so the text that
    // in-place bodies lie in outlives them. The two calls release what hangs on the head before
    // the head itself.
    if (m_pMultipartMsgHead != nullptr) {
        m_pMultipartMsgHead->deleteChild();
        m_pMultipartMsgHead->deleteNext();
        delete m_pMultipartMsgHead;
    }
}

SipMultipartMessageBody* SipMultipartMessageBodyUtility::xrSipGetMultiPartMessageBody(unsigned char* body,
                                                                                      unsigned int len,
                                                                                      const char* contentType) {
    if (body == nullptr || len == 0) {
        // With no new text, takeBody falls back on a text stored by an earlier call, and fails if
        // there is none.
        return takeBody(Malloced<char>(), 0, false, contentType);
    }
    // The extra byte is for the NUL. UINT32_MAX is refused because adding 1 would wrap to 0 where
    // size_t has 32 bits.
    Malloced<char> copy(len != UINT32_MAX ? static_cast<char*>(std::malloc(size_t{len} + 1)) : nullptr);
    if (copy == nullptr) {
        IMS_LOG(kFlow, "SipConnection::xrSipGetMultiPartMessageBody : setmessagebody failed. Malloc failed");
        return nullptr;
    }
    std::memcpy(copy.get(), body, len);
    copy.get()[len] = '\0';
    return takeBody(std::move(copy), len, false, contentType);
}

SipMultipartMessageBody* SipMultipartMessageBodyUtility::xrSipGetMultiPartMessageBody(Malloced<char> body,
                                                                                      unsigned int len,
                                                                                      const char* contentType) {
    return takeBody(std::move(body), len, true, contentType);
}

// A body that is `measured` has been searched for a NUL already.
SipMultipartMessageBody* SipMultipartMessageBodyUtility::takeBody(Malloced<char> body, unsigned int len, bool measured,
                                                                  const char* contentType) {
    if (body != nullptr && len != 0) {
        IMS_LOG(kDetail, "SipConnection::xrSipGetMultiPartMessageBody | Decode App MsgBody");
        // The tree of the text that this one replaces may lie in it.
        if (m_pMultipartMsgHead != nullptr && mTextOfTree == nullptr) {
            // Done once per tree. If texts A, B and C arrive in turn and the tree was built from
            // A, then A moves here when B comes. When C comes, B is released and A stays.
            mTextOfTree = std::move(m_pMsgBody);
        }
        m_pMsgBody = std::move(body);
        m_iMsgLen = len;
        mBodyIsText = measured;
    } else if (m_pMsgBody == nullptr) {
        IMS_LOG(kError, "SipConnection::xrSipGetMultiPartMessageBody | message content is null");
        return nullptr;
    }
    // Tested after the new text is stored: the text is replaced, but an existing tree is returned
    // and contentType is not looked at.
    if (m_pMultipartMsgHead != nullptr) {
        IMS_LOG(kError, "SipConnection::xrSipGetMultiPartMessageBody | message body is already parsed");
        return m_pMultipartMsgHead;
    }
    return parseBody(contentType);
}

SipMultipartMessageBody* SipMultipartMessageBodyUtility::parseBody(const char* contentType) {
    if (contentType == nullptr) {
        IMS_LOG(kError, "SipMultipartMessageBody::xrSipGetMultiPartMessageBody | No content-type");
    }
    const SipHeader type(kContentType, contentType);
    if (type.getStatus() != kSipOk) {
        IMS_LOG(kError, "SipMultipartMessageBody::ParseAndStoreMsgHeaders| header parsing failed");
        return nullptr;
    }
    if (!isMultipartType(type)) {
        return keepAsSinglePart();
    }
    // A missing and an empty boundary parameter are treated alike.
    const std::string_view boundary = boundaryOf(type).value_or("");
    if (boundary.empty()) {
        IMS_LOG(kError, "SipConnection::xrSipGetMultiPartMessageBody | no boundary parameter");
        return nullptr;
    }
    // A NUL ends the text.
    const size_t textLength = mBodyIsText ? m_iMsgLen : strnlen(m_pMsgBody.get(), m_iMsgLen);
    // Set just for this split, where the bodies lie in m_pMsgBody and can stay there. It has to be
    // off again afterwards, because xrSipProcessMultipartMsgBody may be given a caller's text,
    // whose bodies must be copied.
    mSplitsOwnText = true;
    const bool isSplit = split({m_pMsgBody.get(), textLength}, boundary);
    mSplitsOwnText = false;
    if (!isSplit) {
        IMS_LOG(kError, "SipConnection::xrSipGetMultiPartMessageBody | failure in parsing Sip message");
        return nullptr;
    }
    return m_pMultipartMsgHead;
}

SipMultipartMessageBody* SipMultipartMessageBodyUtility::keepAsSinglePart() {
    auto part = std::make_unique<SipMultipartMessageBody>();
    // Passes all m_iMsgLen bytes, including any NUL, since only a multipart text ends at one. If
    // the part refuses the body, unique_ptr frees it and the head stays null.
    if (setBody(*part, {m_pMsgBody.get(), m_iMsgLen}, true)) {
        m_pMultipartMsgHead = m_pCurrentMultipartMessage = part.release();
    }
    return m_pMultipartMsgHead;
}

// True when `text` is well formed and has at least one part.
bool SipMultipartMessageBodyUtility::split(std::string_view text, std::string_view boundary) {
    m_pCurrentboundary = withDashes(boundary);
    // Lets readParts pass over one line ahead of the first delimiter.
    m_bFirstBoundary = true;
    // readParts also succeeds on a text without any CRLF, where it adds nothing, so the head is
    // checked too.
    return readParts(text) && m_pMultipartMsgHead != nullptr;
}

bool SipMultipartMessageBodyUtility::xrSipProcessMultipartMsgBody(unsigned char* body) {
    if (body == nullptr || m_pCurrentboundary.empty()) {
        IMS_LOG(kError, "SC::xrSipProcessMultipartMsgBody | api input parameter/m_pCurrentboundary is null");
        return false;
    }
    if (m_pMsgBody == nullptr) {
        IMS_LOG(kError, "SipConnection::xrSipProcessMultipartMsgBody | no message body");
        return false;
    }
    const auto* const text = reinterpret_cast<const char*>(body);
    // m_iMsgLen caps the search for the NUL, so a longer text is cut there.
    return readParts({text, strnlen(text, m_iMsgLen)});
}

bool SipMultipartMessageBodyUtility::readParts(std::string_view text) {
    // Kept aside because there is no part yet to hold it.
    std::string_view preamble = takePreamble(text);
    while (std::optional<std::string_view> line = takeUntil(text, kCrlf)) {
        // The CRLF in front of the first delimiter leaves an empty line.
        if (std::exchange(m_bFirstBoundary, false) && !line->starts_with(kDashes)) {
            // With "hello\r\n--abc\r\n", takePreamble took "hello", so the first line read is
            // empty and this second one is "--abc". The flag is cleared by then, so from here on a
            // line that is not a delimiter fails the parse.
            line = takeUntil(text, kCrlf);
            if (!line) {
                IMS_LOG(kError, "SipConnection::xrSipProcessMultipartMsgBody | no CRLF found");
                return false;
            }
        }
        if (!acceptDelimiterLine(*line)) {
            IMS_LOG(kError, "SipConnection::xrSipProcessMultipartMsgBody | open boundary failed");
            return false;
        }
        if (!readPart(text)) {
            return false;
        }
        // The exchange empties the view, so only the first part read gets the preamble.
        if (!preamble.empty()) {
            m_pCurrentMultipartMessage->SetPreamble(std::string(std::exchange(preamble, {})).c_str());
        }

        switch (takeCloseDelimiter(text)) {
            case kCloseDelimiter:
                // takeCloseDelimiter has moved `text` past the close delimiter and its line end,
                // so what is left is the epilogue. It goes to the last part of this level.
                m_pCurrentMultipartMessage->SetEpilogue(std::string(text).c_str());
                return true;
            case kOrdinaryDelimiter:
                // `text` has not moved, so the next round reads this same delimiter as its line.
                IMS_LOG(kDetail, "SipConnection::xrSipProcessMultipartMsgBody | not a Close delimiter");
                break;
            // takeCloseDelimiter itself never returns kNullCursor; that value comes from
            // ValidateCloseDelimiter.
            case kWrongBoundary:
            case kNullCursor:
                IMS_LOG(kError, "SipConnection::xrSipProcessMultipartMsgBody | error in validating close delimiter");
                return false;
        }
    }
    // Reached when what remains holds no CRLF. A close delimiter is thus not required once the
    // last delimiter has no line end after it.
    return true;
}

std::string_view SipMultipartMessageBodyUtility::takePreamble(std::string_view& text) const {
    // A '-' among the first two bytes is taken for the start of a delimiter, so there is no
    // preamble to look for.
    if (text.substr(0, kDashes.size()).find('-') != std::string_view::npos) {
        return {};
    }
    // The search includes the CRLF, so the preamble ends before it and a boundary in the middle of
    // a line does not count.
    const size_t length = findDelimiter(text, std::string(kCrlf).append(m_pCurrentboundary));
    if (length == 0 || length == std::string_view::npos) {
        return {};
    }
    IMS_LOG(kDetail, "SipConnection::xrSipProcessMultipartMsgBody |Preamble of lenght %d found",
            static_cast<int>(length));
    return take(text, length);
}

// Reads from the end of a delimiter line up to the next delimiter.
bool SipMultipartMessageBodyUtility::readPart(std::string_view& text) {
    // A CRLF straight after the delimiter line means that there are no headers. For "\r\nHello"
    // the block is empty and the body starts at "Hello"; searching for the blank line there would
    // run into the body. Otherwise "A: b\r\n\r\nHello" gives the block "A: b".
    const std::optional<std::string_view> headerBlock =
        takeUntil(text, text.starts_with(kCrlf) ? kCrlf : kEndOfHeaders);
    if (!headerBlock) {
        IMS_LOG(kError, "SipConnection::xrSipProcessMultipartMsgBody | no body delimiter");
        return false;
    }
    // Comes before the part is created, so a body without an end adds nothing to the tree. The
    // length arrives in m_iCurrentBodyLen.
    if (!measureBody(text)) {
        IMS_LOG(kError, "SipConnection::xrSipProcessMultipartMsgBody | message headers failed");
        return false;
    }
    const std::string_view body = take(text, m_iCurrentBodyLen);

    xrSipConstructMultipartMessageStructure();
    if (!setBody(*m_pCurrentMultipartMessage, body, mSplitsOwnText)) {
        return false;
    }
    // Only the nested boundary is used here; an incomplete header block does not fail the part.
    const std::string_view nestedBoundary =
        mHeaderReader.store(*m_pCurrentMultipartMessage, *headerBlock).nestedBoundary;
    // The outermost parser has level 0, so parsers of levels 1 to 8 can be created and the one at
    // level 8 splits no further.
    if (!nestedBoundary.empty() && mNestedLevel < kMaxNestedLevels) {
        splitNestedLevel(body, nestedBoundary);
    }
    return true;
}

// A parser of its own keeps whatever is wrong with the nested level away from this one.
void SipMultipartMessageBodyUtility::splitNestedLevel(std::string_view text, std::string_view boundary) {
    SipMultipartMessageBodyUtility nested;
    nested.mNestedLevel = mNestedLevel + 1;
    nested.mSplitsOwnText = mSplitsOwnText;
    // On failure the nested parser's destructor frees whatever it had built, and the part simply
    // keeps its body without children.
    if (!nested.split(text, boundary)) {
        return;
    }
    SipMultipartMessageBody* const parent = m_pCurrentMultipartMessage;
    // Taking the head out passes ownership to the parent; otherwise the nested destructor would
    // delete the children on return.
    parent->m_pChildMultipartMessage = std::exchange(nested.m_pMultipartMsgHead, nullptr);
    // The nested parser knew no parent, so its top-level parts get theirs here. Deeper parts
    // already point to their own.
    for (auto* child = parent->m_pChildMultipartMessage; child != nullptr; child = child->m_pNextMultipartMessage) {
        child->m_pParentMultipartMessage = parent;
    }
}

bool SipMultipartMessageBodyUtility::Validateboundary(char* line) {
    if (line == nullptr) {
        IMS_LOG(kError, "SipConnection::Validateboundary | input parameter is null");
        return false;
    }
    return acceptDelimiterLine(line);
}

bool SipMultipartMessageBodyUtility::acceptDelimiterLine(std::string_view line) {
    if (!line.starts_with(kDashes)) {
        IMS_LOG(kError, "SipMultipartMessageBody::Validateboundary |invalid dash boundary");
        return false;
    }
    if (m_pCurrentboundary.empty()) {
        IMS_LOG(kError, "SipConnection::Validateboundary | invalid dash boundary");
        return false;
    }
    // Only spaces may follow the boundary. Against "--abc", the line "--abc  " leaves two spaces
    // and passes, while "--abcd" leaves "d" and is refused.
    std::string_view rest = line.substr(kDashes.size());
    if (!skip(rest, withoutQuotes(std::string_view(m_pCurrentboundary).substr(kDashes.size())))) {
        IMS_LOG(kError, "SipConnection::Validateboundary | boundary dosent match");
        return false;
    }
    if (!withoutLeadingSpaces(rest).empty()) {
        IMS_LOG(kError, "SipConnection::Validateboundary | wrong dash boundary");
        return false;
    }
    storeBoundary(line.substr(kDashes.size()));
    return true;
}

// Expects the boundary without its leading "--", which storeBoundary adds.
bool SipMultipartMessageBodyUtility::Storedashboundary(char* boundaryText) {
    if (boundaryText == nullptr) {
        IMS_LOG(kError, "SipConnection::Storedashboundary | input parameter is null");
        return false;
    }
    storeBoundary(boundaryText);
    return true;
}

// Every delimiter line comes here, and most repeat the boundary of the one before: that is not copied again.
void SipMultipartMessageBodyUtility::storeBoundary(std::string_view text) {
    const std::string_view boundary = withoutOuterSpaces(text);
    if (!m_pDashBoundaryList.empty()) {
        // The level follows one step behind the current boundary, which is how a change of level
        // shows. After "abc", storing "xyz" makes the level "--abc" and the current boundary
        // "--xyz", so the next part becomes a child. Storing "xyz" again makes both "--xyz", so
        // the part after that is its sibling.
        m_pLevelboundary = m_pDashBoundaryList.back();
        std::string_view last = m_pDashBoundaryList.back();
        if (skip(last, kDashes) && last == boundary) {
            return;
        }
    }
    m_pDashBoundaryList.push_back(withDashes(boundary));
    m_pCurrentboundary = m_pDashBoundaryList.back();
    // The first boundary opens the level itself, so its parts are not taken for children.
    if (m_pDashBoundaryList.size() == 1) {
        m_pLevelboundary = m_pCurrentboundary;
    }
}

bool SipMultipartMessageBodyUtility::xrSipProcessMessageBody(unsigned char* body) {
    if (body == nullptr) {
        IMS_LOG(kError, "SipConnection::xrSipProcessMessageBody | input parameter is null");
        return false;
    }
    // On success the length is left in m_iCurrentBodyLen, not returned.
    return !m_pCurrentboundary.empty() && measureBody(reinterpret_cast<const char*>(body));
}

bool SipMultipartMessageBodyUtility::measureBody(std::string_view text) {
    // A body may not open with a delimiter already met, so even a part without content needs the
    // CRLF in front of the next delimiter.
    if (std::any_of(m_pDashBoundaryList.begin(), m_pDashBoundaryList.end(),
                    [text](const std::string& boundary) { return text.starts_with(boundary); })) {
        IMS_LOG(kError, "SipConnection::xrSipProcessMessageBody |found dash boundary in the message body");
        return false;
    }
    IMS_LOG(kDetail, "SipConnection::xrSipProcessMessageBody iContentLen:%d iLength:%d", 0,
            static_cast<int>(text.size()));

    // Leaves room for the delimiter behind a body of the greatest length, so a match can start at
    // kMaxBodyLength at the latest. It also keeps the search from running through a long text.
    const size_t reach = SipMultipartMessageBody::kMaxBodyLength + m_pCurrentboundary.size();
    const size_t length = findDelimiter(text.substr(0, reach), m_pCurrentboundary);
    if (length == std::string_view::npos) {
        if (text.size() > reach) {
            IMS_LOG(kError, "SipConnection::xrSipProcessMessageBody | part is longer than %u bytes",
                    SipMultipartMessageBody::kMaxBodyLength);
        }
        return false;
    }
    // Counts the CRLF ahead of the delimiter: "Hello\r\n--abc" gives 7.
    m_iCurrentBodyLen = static_cast<uint32_t>(length);
    return true;
}

void SipMultipartMessageBodyUtility::xrSipConstructMultipartMessageStructure() {
    auto* const part = new SipMultipartMessageBody;
    IMS_LOG(kFlow, "SipConnection::xrSipConstructMultipartMessageStructure new SipMultipartMessageBody[%x]",
            logAddress(part));
    // The new part becomes the current one in every case, so a later call to set its body or
    // headers reaches it.
    SipMultipartMessageBody* const previous = std::exchange(m_pCurrentMultipartMessage, part);
    if (previous == nullptr) {
        m_pMultipartMsgHead = part;
    } else if (m_pCurrentboundary == m_pLevelboundary) {
        // A sibling shares the parent of the part before it, which is null at the top of a
        // parser's tree.
        part->m_pParentMultipartMessage = previous->m_pParentMultipartMessage;
        previous->m_pNextMultipartMessage = part;
    } else {
        part->m_pParentMultipartMessage = previous;
        // The previous part may have children from splitNestedLevel; they are freed before the
        // pointer to them is overwritten.
        previous->deleteChild();
        previous->m_pChildMultipartMessage = part;
    }
}

bool SipMultipartMessageBodyUtility::ParseAndStoreMsgHeaders(char* headerBlock) {
    if (headerBlock == nullptr || m_pCurrentMultipartMessage == nullptr) {
        IMS_LOG(kError, "SipConnection::ParseAndStoreMsgHeaders |input parameter is null");
        return false;
    }
    // Needs an earlier xrSipConstructMultipartMessageStructure, which supplies the part to fill.
    return mHeaderReader.store(*m_pCurrentMultipartMessage, headerBlock).complete;
}

SipMultipartMessageBodyUtility::DelimiterKind SipMultipartMessageBodyUtility::ValidateCloseDelimiter(char*& cursor) {
    if (cursor == nullptr) {
        IMS_LOG(kError, "SipConnection::ValidateCloseDelimiter | ValidateCloseDelimiter return error");
        return kNullCursor;
    }
    std::string_view text = cursor;
    const DelimiterKind kind = takeCloseDelimiter(text);
    // Advances by the distance read, which keeps the caller's pointer non-const without a cast.
    // The distance is 0 unless a close delimiter was found.
    cursor += text.data() - cursor;
    return kind;
}

SipMultipartMessageBodyUtility::DelimiterKind SipMultipartMessageBodyUtility::takeCloseDelimiter(
    std::string_view& text) {
    // Works on a copy so that `text` stays put unless this is a close delimiter. "--abc--
    // \r\nbye" leaves "bye", while "--abc\r\n" is left whole.
    std::string_view rest = text;
    if (m_pCurrentboundary.empty() || !skip(rest, m_pCurrentboundary)) {
        IMS_LOG(kError, "SipMultipartMessageBody::ValidateCloseDelimiter | wrong dash boundary");
        return kWrongBoundary;
    }
    // What follows an ordinary delimiter is not judged here; acceptDelimiterLine checks the rest
    // of the line.
    if (!skip(rest, kDashes)) {
        IMS_LOG(kError, "SipConnection::ValidateCloseDelimiter | not a close delimiter");
        return kOrdinaryDelimiter;
    }
    text = withoutLeadingSpaces(rest);
    // The line end is optional, since the body may stop right after the close delimiter.
    if (!skip(text, kCrlf)) {
        IMS_LOG(kDetail, "SipConnection::ValidateCloseDelimiter | end of the message body");
    }
    if (m_pCurrentboundary == m_pLevelboundary) {
        // With the list empty, the next boundary stored counts as the first of a new level.
        // m_pCurrentboundary keeps its value.
        m_pDashBoundaryList.clear();
    }
    return kCloseDelimiter;
}
