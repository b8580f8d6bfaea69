// Splits a multipart body (RFC 2046) into a tree of parts:
//
//     SipMultipartMessageBodyUtility parser;
//     for (auto* part = parser.xrSipGetMultiPartMessageBody(body, length, contentType); part != nullptr;
//          part = part->m_pNextMultipartMessage) { ... }
//
// A parser serves one body and one thread, and owns the tree: the parts go when it does. Parsers share nothing, so each
// thread may have its own. Only the process-wide instance is shared, and nothing guards it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "imsframework/Malloced.h"
#include "sip_utility/src/sipMultipartHeaders.h"
#include "sip_utility/src/sipMultipartmessagebody.h"

class SipMultipartMessageBodyUtility {
public:
    // How many levels of parts there may be below the top level.
    static constexpr unsigned kMaxNestedLevels = 8;

    enum DelimiterKind : int {
        kWrongBoundary = 1,
        kNullCursor = 2,
        kCloseDelimiter = 3,
        kOrdinaryDelimiter = 4,
    };

    SipMultipartMessageBodyUtility();
    virtual ~SipMultipartMessageBodyUtility();
    SipMultipartMessageBodyUtility(const SipMultipartMessageBodyUtility&) = delete;
    SipMultipartMessageBodyUtility& operator=(const SipMultipartMessageBodyUtility&) = delete;

    // Every call makes a new parser the process-wide instance. Pair it with `deleteInstance`, and let no other thread
    // call either of the two in between.
    static SipMultipartMessageBodyUtility* getInstance();
    static void deleteInstance();

    // Returns the first part, or null for a malformed body or a part of more than 65,535 bytes. `contentType` is the
    // value of the Content-Type header; a body that is not multipart comes back as one part. A second call returns the
    // tree of the first.
    //
    // Lines end in CRLF, and a NUL ends a multipart text. A part's body includes the CRLF before the next delimiter.
    // A part that is itself multipart keeps its whole body and, if that is well formed, has its parts as children.
    SipMultipartMessageBody* xrSipGetMultiPartMessageBody(unsigned char* body, unsigned int len,
                                                          const char* contentType);
    // The same for a text that the parser takes over instead of copying it, and that its caller has measured: `len`
    // bytes from `malloc`, none of them a NUL, and a NUL after them.
    SipMultipartMessageBody* xrSipGetMultiPartMessageBody(Malloced<char> body, unsigned int len,
                                                          const char* contentType);

    // The steps of the parse, on NUL-terminated texts that they leave unchanged.

    // Splits `body`, of at most the length of the parser's own copy, at the current boundary.
    bool xrSipProcessMultipartMsgBody(unsigned char* body);
    // Checks a delimiter line, given without its CRLF, and stores its boundary.
    bool Validateboundary(char* line);
    // Measures the part body that starts at `body`.
    bool xrSipProcessMessageBody(unsigned char* body);
    // Adds an empty part to the tree: a sibling of the last one, or its child when the boundary has changed.
    void xrSipConstructMultipartMessageStructure();
    // Gives the part added last the headers in `headerBlock`.
    bool ParseAndStoreMsgHeaders(char* headerBlock);
    // Classifies the delimiter at `cursor`, and moves `cursor` past a close delimiter and its line end.
    DelimiterKind ValidateCloseDelimiter(char*& cursor);
    // Makes `boundaryText` the current boundary.
    bool Storedashboundary(char* boundaryText);

    static SipMultipartMessageBodyUtility* sipMultipartMessageBodyUtilityInst;

private:
    // The parse itself passes views, so that it never measures or copies the text still to come. A view taken by
    // reference is moved past what has been read.
    SipMultipartMessageBody* takeBody(Malloced<char> body, unsigned int len, bool measured, const char* contentType);
    SipMultipartMessageBody* parseBody(const char* contentType);
    SipMultipartMessageBody* keepAsSinglePart();
    bool split(std::string_view text, std::string_view boundary);
    bool readParts(std::string_view text);
    std::string_view takePreamble(std::string_view& text) const;
    bool readPart(std::string_view& text);
    void splitNestedLevel(std::string_view text, std::string_view boundary);
    bool acceptDelimiterLine(std::string_view line);
    void storeBoundary(std::string_view text);
    bool measureBody(std::string_view text);
    DelimiterKind takeCloseDelimiter(std::string_view& text);

    // A boundary is held with the "--" that opens its delimiters, and without quotes; empty means none.
    std::vector<std::string> m_pDashBoundaryList;  // those met in delimiter lines, in order
    std::string m_pCurrentboundary;                // what delimiter lines are matched against
    std::string m_pLevelboundary;                  // that of the level of the part added last
    SipMultipartMessageBody* m_pMultipartMsgHead = nullptr;
    SipMultipartMessageBody* m_pCurrentMultipartMessage = nullptr;
    Malloced<char> m_pMsgBody;  // m_iMsgLen bytes and a NUL
    uint32_t m_iMsgLen = 0;
    bool mBodyIsText = false;  // no NUL stands among the m_iMsgLen bytes
    uint32_t m_iCurrentBodyLen = 0;
    bool m_bFirstBoundary = false;  // the first delimiter line is still to come
    unsigned mNestedLevel = 0;      // each nested level is split by a parser of its own
    // While the parser splits m_pMsgBody, or its part that a nested parser splits, the parts' bodies stay where they
    // lie in it. A text that replaces it later leaves it here, for the tree.
    bool mSplitsOwnText = false;
    Malloced<char> mTextOfTree;
    sip_utility::HeaderReader mHeaderReader;
};

// `SipMultipartMessageBodyUtility::getInstance` under a name for `dlsym`.
extern "C" SipMultipartMessageBodyUtility* initSipMultipartMessageBodyUtilityObj();
