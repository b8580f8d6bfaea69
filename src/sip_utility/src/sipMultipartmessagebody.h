// One part of a multipart body, as `SipMultipartMessageBodyUtility` builds it. Its users read the fields directly.
//
// A part owns its texts, its headers and its body, but for a body that it was given in place, which lies in its
// parser's own text and so outlives it. The parts that it links to belong to the tree, which the parser owns: deleting
// a part leaves them alone. One thread at a time.
#pragma once

#include <cstdint>
#include <limits>

class SipHeader;

class SipMultipartMessageBody {
public:
    static constexpr unsigned kMaxBodyLength = std::numeric_limits<uint16_t>::max();
    static constexpr unsigned kMaxHeaders = std::numeric_limits<uint8_t>::max();

    SipMultipartMessageBody();
    virtual ~SipMultipartMessageBody();
    SipMultipartMessageBody(const SipMultipartMessageBody&) = delete;
    SipMultipartMessageBody& operator=(const SipMultipartMessageBody&) = delete;

    // Deletes the parts after this one on its level, each with everything below it.
    void deleteNext();
    // Deletes everything below this part.
    void deleteChild();

    // Copies 1 to `kMaxBodyLength` bytes; any other size is refused.
    bool SetMessageBody(unsigned char* data, unsigned int size);
    // The same for bytes that stay where they are, and outlive the part.
    bool SetMessageBodyInPlace(unsigned char* data, unsigned int size);
    void SetPreamble(const char* text);
    void SetEpilogue(const char* text);

    // Makes room for `count` headers, in place of those held so far. False, with no room, when memory is short.
    bool AllocSipHeaders(unsigned char count);
    // Takes `header` over when it returns true: one from `new`, or one built in `roomForSipHeader`.
    bool AddSipHeaders(SipHeader* header);
    // Where to build the header for the next free slot, so that it takes no block of its own; null when every slot is
    // taken. The header goes to `AddSipHeaders` before any other, or is destroyed where it stands.
    void* roomForSipHeader();

    // The children in order, then a null pointer; null without children. The array belongs to this part.
    SipMultipartMessageBody** GetNestedMessagebodyList();

    SipMultipartMessageBody* m_pParentMultipartMessage = nullptr;
    SipMultipartMessageBody* m_pNextMultipartMessage = nullptr;
    SipMultipartMessageBody* m_pChildMultipartMessage = nullptr;
    char* m_pPreamble = nullptr;              // on the first part of a level only
    char* m_pEpilogue = nullptr;              // on the last part of a level only
    unsigned char* m_pMessageBody = nullptr;  // not NUL-terminated
    uint16_t m_iMessageBodyLen = 0;
    uint8_t m_iFreeHeaderSlots = 0;
    SipHeader** m_ppSipHeaders = nullptr;  // null-terminated; null for a part without header lines
    SipMultipartMessageBody** m_ppNestedMessageBodies = nullptr;

private:
    bool takeMessageBody(unsigned char* data, unsigned int size, bool copy);
    void releaseMessageBody();
    void* headerRoom(unsigned slot) const;
    void deleteHeaders();
    void dropNestedList();

    // The slots of `m_ppSipHeaders` and, behind them in the same block, room for a header in each.
    uint8_t mHeaderSlots = 0;
    uint8_t mHeaderCount = 0;
    bool mBodyInPlace = false;  // m_pMessageBody is not the part's own
};
