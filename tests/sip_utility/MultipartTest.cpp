/*
 * Exercises the multipart body parser in three ways: with whole texts, with its single steps
 * called by hand, and with parts used on their own. A parser keeps one tree and gives back the
 * same root to later calls. Parts of one level are chained by m_pNextMultipartMessage, and nested
 * ones hang below m_pChildMultipartMessage. A refused text yields null, which the helpers show as
 * an empty list, and the log tells the reason.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "imsframework/ImsLog.h"
#include "sip_utility/src/sipMultipartmessagebodyUtility.h"
#include "sip_utility/src/xrSipHeader.h"
#include "support/LogCapture.h"

namespace {

using Parser = SipMultipartMessageBodyUtility;
using Part = SipMultipartMessageBody;
using Texts = std::vector<std::string>;

constexpr char kRelated[] = "multipart/related;boundary=b";
constexpr char kParseFailed[] = "failure in parsing Sip message";

// The input has no terminator and is gone when this returns, so that a sanitizer sees any stray read.
Part* parse(Parser& parser, std::string_view body, const char* contentType = kRelated) {
    std::vector<unsigned char> bytes(body.begin(), body.end());
    return parser.xrSipGetMultiPartMessageBody(bytes.data(), bytes.size(), contentType);
}

unsigned char* bytesOf(std::string& text) {
    return reinterpret_cast<unsigned char*>(text.data());
}

// Follows one level and does not visit the children of a part. The length decides where a body
// ends, as it may hold zero bytes.
Texts bodiesFrom(const Part* part) {
    Texts bodies;
    for (; part != nullptr; part = part->m_pNextMultipartMessage) {
        bodies.emplace_back(part->m_pMessageBody, part->m_pMessageBody + part->m_iMessageBodyLen);
    }
    return bodies;
}

Texts split(std::string_view body, const char* contentType = kRelated) {
    Parser parser;
    // The texts are copied out before the local parser, and its tree with it, is destroyed.
    return bodiesFrom(parse(parser, body, contentType));
}

Texts headersOf(const Part& part) {
    Texts headers;
    for (SipHeader** header = part.m_ppSipHeaders; header != nullptr && *header != nullptr; ++header) {
        headers.push_back(std::string((*header)->getName().getText()) + "=" + (*header)->getValue().getText());
    }
    return headers;
}

std::string repeated(const std::string& text, size_t count) {
    std::string result;
    while (count-- > 0) {
        result += text;
    }
    return result;
}

// One part, with the boundary `outer`, that is itself multipart.
std::string wrapped(const std::string& outer, const std::string& inner, const std::string& body) {
    // The body has to bring its own last line break, so that the closing delimiter starts a line.
    return "--" + outer + "\r\ncontent-type: multipart/mixed;boundary=" + inner + "\r\n\r\n" + body + "--" + outer +
           "--\r\n";
}

// The boundary holds a space and an equals sign, so it depends on its quotes, and the parameter
// name is written with a capital.
constexpr char kListType[] = R"(multipart/related;type="application/rlmi+xml";start="<root@example.com>";)"
                             R"(Boundary="50UBfW7 LSCV=")";
// The second delimiter line ends in two spaces, and the second body in an empty line that belongs
// to it.
constexpr char kList[] =
    "--50UBfW7 LSCV=\r\n"
    "Content-Transfer-Encoding: binary\r\n"
    "Content-ID: <root@example.com>\r\n"
    "Content-Type: application/rlmi+xml;charset=\"UTF-8\"\r\n"
    "\r\n"
    "<list/>\r\n"
    "--50UBfW7 LSCV=  \r\n"
    "Content-ID: <bob@example.com>\r\n"
    "\r\n"
    "<presence/>\r\n\r\n"
    "--50UBfW7 LSCV=--\r\n";
// A body includes the line break in front of the next delimiter.
const Texts kListBodies = {"<list/>\r\n", "<presence/>\r\n\r\n"};

// The same type as a peer may write it, with white space and folded lines between the parameters.
constexpr char kFoldedListType[] =
    "multipart/related; type=\"application/rlmi+xml\";\r\n"
    "    start=\"<root@example.com>\";\r\n\tboundary=\"50UBfW7 LSCV=\" ";

TEST(Multipart, SplitsAResourceListNotification) {
    for (const auto& [opening, contentType] : {std::pair{"", kListType}, std::pair{"\r\n", kListType},
                                               std::pair{"", kFoldedListType}, std::pair{"\r\n", kFoldedListType}}) {
        Parser parser;
        const Part* const root = parse(parser, opening + std::string(kList), contentType);
        ASSERT_EQ(bodiesFrom(root), kListBodies);
        EXPECT_EQ(headersOf(*root), (Texts{"Content-Transfer-Encoding=binary", "Content-ID=root@example.com",
                                           "Content-Type=application/rlmi+xml"}));
        EXPECT_EQ(headersOf(*root->m_pNextMultipartMessage), Texts{"Content-ID=bob@example.com"});
        // A lone line break before the first delimiter makes no preamble either.
        EXPECT_EQ(root->m_pPreamble, nullptr);
        EXPECT_STREQ(root->m_pNextMultipartMessage->m_pEpilogue, "");
        // A parser that has a tree returns it again instead of reading the new text.
        EXPECT_EQ(parse(parser, "another body", "text/plain"), root);
    }
}

// The parts' bodies lie in the parser's copy of the text, which a later body given to the parser must not take away.
TEST(Multipart, KeepsTheBodiesOfItsTreeWhenGivenAnotherText) {
    Parser parser;
    const Part* const root = parse(parser, kList, kListType);
    std::string other(kList);
    // The length and layout stay the same, so a body that pointed into the later text would read
    // [list/> here.
    std::replace(other.begin(), other.end(), '<', '[');
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(parse(parser, other, kListType), root);
        EXPECT_EQ(bodiesFrom(root), kListBodies);
    }
}

TEST(Multipart, KeepsThePreambleOnTheFirstPartAndTheEpilogueOnTheLast) {
    Parser parser;
    const Part* const first =
        parse(parser, "one\r\ntwo\r\n--b\r\n\r\nx\r\n--b\r\n\r\ny\r\n--b--  \r\nthree\r\n--b\r\n");
    ASSERT_EQ(bodiesFrom(first), (Texts{"x\r\n", "y\r\n"}));
    EXPECT_EQ(first->m_ppSipHeaders, nullptr);
    // Unlike a body, the preamble goes without the line break before the delimiter.
    EXPECT_STREQ(first->m_pPreamble, "one\r\ntwo");
    EXPECT_EQ(first->m_pEpilogue, nullptr);
    EXPECT_EQ(first->m_pNextMultipartMessage->m_pPreamble, nullptr);
    // Past the closing delimiter a further --b line is plain text.
    EXPECT_STREQ(first->m_pNextMultipartMessage->m_pEpilogue, "three\r\n--b\r\n");
}

TEST(Multipart, ReturnsAnyOtherBodyWhole) {
    // This is well formed as multipart, so a split would show. The length of 17 keeps the zero
    // byte.
    const std::string body("--b\r\n\r\nx\0y\r\n--b--", 17);
    LogCapture log;
    EXPECT_EQ(split(body, "application/pidf+xml;boundary=b"), Texts{body});
    EXPECT_EQ(split(body, nullptr), Texts{body});
    EXPECT_EQ(log.count("No content-type"), 1u);
}

TEST(Multipart, SaysWhyABodyIsRefused) {
    using namespace std::string_literals;
    // The reason is a piece of the expected log text, so a case that is refused by some other
    // check fails. Letter case counts in a boundary (--B is not --b), and a longer one such as
    // --bx is no match. The s suffix on the last body keeps its zero byte, at which a plain
    // literal would end.
    const struct {
        std::string body;
        const char* reason;
        const char* contentType = kRelated;
    } cases[] = {
        {"", "message content is null"},
        {"x", "header parsing failed", "multipart/related;boundary=>"},
        {"x", "no boundary parameter", "multipart/related"},
        {"x", "no boundary parameter", "multipart/related;boundary"},
        {"--\r\n\r\nx\r\n----", "no boundary parameter", "multipart/related;boundary=\"\""},
        {"--b\r\n", "boundary dosent match", "multipart/related;boundary=bbbbbbbbbbbbbbbb"},
        {"--B\r\n\r\nx\r\n--B--", "boundary dosent match"},
        {"--b\r\n\r\nx\r\n--bx\r\n\r\ny\r\n--b--", "Validateboundary | wrong dash boundary"},
        {"--b--\r\n", "Validateboundary | wrong dash boundary"},
        {"--b--", kParseFailed},
        {"no\r\ndelimiter", "no CRLF found"},
        {"no\r\ndelimiter\r\n", "Validateboundary |invalid dash boundary"},
        {"--b\r\nA: 1\r\n--b--\r\n", "no body delimiter"},
        {"--b\r\nA: 1\r\n\r\n--b--\r\n", "found dash boundary in the message body"},
        {"--b\r\n\r\nx\r\n--b\r\n\r\nnever closed\r\n", "message headers failed"},
        {"--b\r\n\r\nx\0\r\n--b--\r\n"s, "message headers failed"},
    };
    for (const auto& [body, reason, contentType] : cases) {
        LogCapture log;
        EXPECT_EQ(split(body, contentType), Texts{}) << body;
        EXPECT_TRUE(log.contains(reason)) << body;
    }
}

TEST(Multipart, FindsTheDelimiterBehindAnyNumberOfNearMisses) {
    // Dashes, delimiters of another boundary and pieces of this one, of which the search passes over a few and then
    // many.
    for (const size_t misses : {size_t{1}, size_t{300}, size_t{3000}}) {
        for (const std::string& miss :
             {std::string("-"), std::string("\r\n--c"), std::string("b"), std::string("-b")}) {
            const std::string body = "x" + repeated(miss, misses) + "y\r\n";
            EXPECT_EQ(split("--b\r\n\r\n" + body + "--b\r\n\r\nz\r\n--b--"), (Texts{body, "z\r\n"})) << misses << miss;
        }
    }
}

TEST(Multipart, NeverReturnsACutPartOfATruncatedBody) {
    const std::string whole = std::string("preamble\r\n") + kList;
    const std::string_view delimiter = "--50UBfW7 LSCV=";
    // Searching from the first body on finds the delimiter that ends it, not the one that opens
    // its part.
    const size_t second = whole.find(delimiter, whole.find("<list/>"));
    for (size_t size = 1; size <= whole.size(); ++size) {
        // A text that ends within the line of a whole delimiter yields the parts before it.
        Texts expected;
        // The two closing dashes may be missing, as the boundary itself already ends the last
        // body.
        if (size >= whole.rfind(delimiter) + delimiter.size()) {
            expected = kListBodies;
        } else if (size >= second + delimiter.size() && size <= whole.find('\n', second)) {
            // Up to this size the line break of that delimiter is still incomplete. With its last
            // byte a second part begins, and until that one is ended as well, the first is not
            // returned either.
            expected = {kListBodies[0]};
        }
        LogCapture log;
        EXPECT_EQ(split(whole.substr(0, size), kListType), expected) << size;
        EXPECT_EQ(log.contains(kParseFailed), expected.empty()) << size;
    }
}

TEST(Multipart, RefusesAPartBeyondSixteenBitsInsteadOfCuttingIt) {
    const std::string longest(65535, 'x');
    // The delimiter is found right behind the text, without a line break between them. 65535 is
    // the most that a 16-bit length can hold.
    EXPECT_EQ(split("--b\r\n\r\n" + longest + "--b--"), Texts{longest});
    EXPECT_EQ(split(longest, "text/plain"), Texts{longest});

    LogCapture log;
    // One byte more would read as length 0 if cut to 16 bits.
    EXPECT_EQ(split("--b\r\n\r\n" + longest + "x--b--"), Texts{});
    EXPECT_TRUE(log.contains("part is longer than 65535 bytes"));
    EXPECT_EQ(split(longest + "x", "text/plain"), Texts{});
    EXPECT_TRUE(log.contains("body of 65536 bytes is too long"));
}

TEST(Multipart, ABadHeaderNeverFailsTheParse) {
    // With a one-letter name and the colon, a value of this length makes a line of 2048
    // characters, which is kept; the case with one more v loses its header.
    const std::string longValue(2046, 'v');
    // A refused line costs its own header and no more: in the first case Content-ID survives three
    // bad lines. A folded line ends the reading, so B is missing after it. A part holds 255
    // headers at most, and the bad line in front of 300 good ones takes none of these places.
    const struct {
        std::string block;
        Texts headers;
    } cases[] = {
        {"A: a>b\r\nBad name: 1\r\n: 2\r\nContent-ID: 3", {"Content-ID=3"}},
        {"A: 1\r\n folded\r\nB: 2", {"A=1"}},
        {" A :  x: y  \r\nX-Empty:", {"A=x: y", "X-Empty="}},
        {"A: <\r\nB: <open\r\nC: <id> dropped>\r\nD: x <sip:a%", {"A=", "B=open", "C=id"}},
        {"Content-Type: multipart/mixed\r\nA: 1", {"Content-Type=multipart/mixed"}},
        {"Content-Type: multipart/mixed;boundary\r\nA: 1", {"Content-Type=multipart/mixed"}},
        {"A:" + longValue + "v\r\nB:" + longValue, {"B=" + longValue}},
        {"Bad name: 1" + repeated("\r\nA: 1", 300), Texts(255, "A=1")},
    };
    for (const auto& [block, headers] : cases) {
        Parser parser;
        const Part* const part = parse(parser, "--b\r\n" + block + "\r\n\r\nx\r\n--b--");
        ASSERT_EQ(bodiesFrom(part), Texts{"x\r\n"}) << block;
        EXPECT_EQ(headersOf(*part), headers);
    }
}

TEST(Multipart, ReadsTabsAsBlanksAroundAHeadersColonAndValueOnly) {
    const Texts expected = {"Content-ID=p1", "Content-Type=application/pidf+xml", "Content-Transfer-Encoding=binary"};
    for (const std::string block : {
             "Content-ID: <p1>\r\nContent-Type: application/pidf+xml;charset=\"UTF-8\"\r\n"
             "Content-Transfer-Encoding: binary",
             "Content-ID:\t<p1>\r\nContent-Type:\tapplication/pidf+xml;\tcharset=\"UTF-8\"\r\n"
             "Content-Transfer-Encoding:\tbinary",
             "Content-ID\t:\t <p1>\t\r\nContent-Type \t:\tapplication/pidf+xml\t;charset=\"UTF-8\"\t\r\n"
             "Content-Transfer-Encoding\t: \tbinary\t",
         }) {
        Parser parser;
        const Part* const part = parse(parser, "--b\r\n" + block + "\r\n\r\nx\r\n--b--");
        ASSERT_EQ(bodiesFrom(part), Texts{"x\r\n"}) << block;
        EXPECT_EQ(headersOf(*part), expected) << block;
    }

    // The tab before the boundary parameter has to be passed over as well, or the part would get
    // no children.
    Parser parser;
    Part* const nested = parse(
        parser, "--b\r\nContent-Type:\tmultipart/mixed;\tboundary=\"in\"\r\n\r\n--in\r\n\r\n1\r\n--in--\r\n--b--");
    ASSERT_NE(nested, nullptr);
    ASSERT_NE(nested->GetNestedMessagebodyList(), nullptr);
    EXPECT_EQ(bodiesFrom(nested->GetNestedMessagebodyList()[0]), Texts{"1\r\n"});

    // A delimiter line is padded with spaces alone.
    EXPECT_EQ(split("--b\t\r\n\r\nx\r\n--b--"), Texts{});
    EXPECT_EQ(split("--b  \r\n\r\nx\r\n--b--"), Texts{"x\r\n"});
}

TEST(Multipart, PassesOverTheLinesOfHeadersWithoutRoom) {
    LogCapture log;
    Parser parser;
    // Of these 2001 headers 255 find room, which leaves 1746 to pass over, B among them.
    const Part* const part = parse(parser, "--b\r\n" + repeated("A: 1\r\n", 2000) + "B: 2\r\n\r\nx\r\n--b--");
    ASSERT_EQ(bodiesFrom(part), Texts{"x\r\n"});
    EXPECT_EQ(headersOf(*part), Texts(255, "A=1"));
    // Of the lines on the others, four for each (its name, its value, and two of the part's), a thousand go out.
    EXPECT_EQ(log.count("header-name: "), 255 + LineBudget::kPassedOverLines / 4);
    EXPECT_EQ(log.count("more lines on headers without room were passed over"), 1U);
}

TEST(Multipart, KeepsEveryPartWhenItsLinesAreDropped) {
    const std::string body = "--b\r\n\r\n1\r\n--b\r\n\r\n2\r\n--b\r\n\r\n3\r\n--b--";
    LogCapture log;
    // While this object lives no line may go out; the count of dropped ones below proves that the
    // parser did try to log.
    const LineBudget input(/*passedOverLines=*/0, /*lines=*/0);
    EXPECT_EQ(split(body), (Texts{"1\r\n", "2\r\n", "3\r\n"}));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_GT(input.dropped(), 0U);
}

TEST(Multipart, ANestedPartKeepsItsTextAndGetsChildrenOnlyWhenWellFormed) {
    const std::string opening = "--b\r\nContent-Type: multipart/mixed;boundary=\"in\"\r\nA: 1\r\n\r\n";
    const std::string good = "--in\r\n\r\n1\r\n--in\r\n\r\n2\r\n--in--\r\n";
    // Lacks the closing delimiter, so its part keeps the text but has no children, and the parts
    // around it are unaffected.
    const std::string unclosed = "--in\r\n\r\n1\r\n--in\r\n\r\n2\r\n";
    Parser parser;
    Part* const first = parse(parser, opening + good + opening + unclosed + "--b\r\n\r\nlast\r\n--b--");
    ASSERT_EQ(bodiesFrom(first), (Texts{good, unclosed, "last\r\n"}));
    EXPECT_EQ(headersOf(*first).back(), "A=1");
    EXPECT_EQ(first->m_pNextMultipartMessage->GetNestedMessagebodyList(), nullptr);

    Part** const children = first->GetNestedMessagebodyList();
    ASSERT_NE(children, nullptr);
    ASSERT_EQ(bodiesFrom(children[0]), (Texts{"1\r\n", "2\r\n"}));
    EXPECT_EQ(children[1]->m_pParentMultipartMessage, first);
    EXPECT_EQ(children[2], nullptr);
    // Asking twice gives the same array, which stays with the part and is not the caller's to
    // free.
    EXPECT_EQ(first->GetNestedMessagebodyList(), children);

    children[0]->deleteNext();
    // The list follows changes to the tree, so it is fetched again after each one instead of
    // reading the old pointer.
    EXPECT_EQ(first->GetNestedMessagebodyList()[1], nullptr);
    first->deleteChild();
    EXPECT_EQ(first->GetNestedMessagebodyList(), nullptr);
}

TEST(Multipart, DescendsEightLevelsAndNoFurther) {
    std::string body = "x\r\n";
    // Builds from the inside out: y down to b makes 24 levels, the outermost with the boundary b
    // that kRelated names.
    for (char boundary = 'y'; boundary >= 'b'; --boundary) {
        body = wrapped({boundary}, {static_cast<char>(boundary + 1)}, body);
    }
    Parser parser;
    const Part* part = parse(parser, body);
    ASSERT_NE(part, nullptr);
    int levels = 0;
    while ((part = part->m_pChildMultipartMessage) != nullptr) {
        ++levels;
    }
    // The root's own level is not counted, and text below the eighth is left unsplit.
    EXPECT_EQ(levels, 8);
}

TEST(Multipart, SplitsAndReleasesAHundredThousandParts) {
    // Destroying such a chain with one nested call per part could exhaust the stack.
    EXPECT_EQ(split(repeated("--b\r\n\r\nx\r\n", 100'000) + "--b--").size(), 100'000u);
}

TEST(Multipart, ThreadsWithParsersOfTheirOwnShareNothing) {
    const auto work = [] {
        for (int i = 0; i < 100; ++i) {
            EXPECT_EQ(split(kList, kListType), kListBodies);
            // A parser made directly must not become the process-wide one.
            EXPECT_EQ(Parser::sipMultipartMessageBodyUtilityInst, nullptr);
        }
    };
    // Joins when it goes out of scope, after the same work has run on this thread.
    const std::jthread other(work);
    work();
}

TEST(Multipart, TheProcessWideParserIsReachedUnderItsPlainName) {
    const auto create = reinterpret_cast<Parser* (*)()>(dlsym(RTLD_DEFAULT, "initSipMultipartMessageBodyUtilityObj"));
    ASSERT_NE(create, nullptr);
    Parser* const parser = create();
    EXPECT_EQ(Parser::sipMultipartMessageBodyUtilityInst, parser);
    EXPECT_EQ(bodiesFrom(parse(*parser, kList, kListType)), kListBodies);
    Parser::deleteInstance();
    EXPECT_EQ(Parser::sipMultipartMessageBodyUtilityInst, nullptr);
    // With no instance left, this call must do nothing.
    Parser::deleteInstance();
}

TEST(MultipartSteps, RefuseNullTextsAndAParserWithoutBoundaryOrPart) {
    Parser parser;
    std::string text = "--b";
    char* cursor = nullptr;
    EXPECT_EQ(parser.ValidateCloseDelimiter(cursor), 2);
    EXPECT_FALSE(parser.Storedashboundary(nullptr));
    // Null comes first, then a good text, which still fails because no boundary is stored and no
    // part is begun.
    for (char* const argument : {cursor, text.data()}) {
        EXPECT_FALSE(parser.xrSipProcessMultipartMsgBody(reinterpret_cast<unsigned char*>(argument)));
        EXPECT_FALSE(parser.xrSipProcessMessageBody(reinterpret_cast<unsigned char*>(argument)));
        EXPECT_FALSE(parser.Validateboundary(argument));
        EXPECT_FALSE(parser.ParseAndStoreMsgHeaders(argument));
    }
}

TEST(MultipartSteps, ADelimiterLineMatchesTheStoredBoundaryWithoutItsQuotes) {
    // Quotes are taken off the stored boundary, even a lone opening one, but not off the line.
    const struct {
        const char* stored;
        const char* line;
        bool valid;
    } cases[] = {
        {"\"b\"", "--b", true},      {"\"b\"", "--b  ", true}, {"b", "--b", true},
        {"\"b\"", "--\"b\"", false}, {"\"b\"", "--bc", false}, {"\"b", "--b", true},
    };
    for (const auto& [stored, line, valid] : cases) {
        Parser parser;
        // The temporary string is gone after this statement, so the parser has to keep its own
        // copy of the boundary.
        ASSERT_TRUE(parser.Storedashboundary(std::string(stored).data()));
        EXPECT_EQ(parser.Validateboundary(std::string(line).data()), valid) << stored << " " << line;
    }
}

TEST(MultipartSteps, MoveTheCursorPastACloseDelimiterOnly) {
    // Code 1 means some other text, 4 the boundary with an incomplete ending, and 3 a close
    // delimiter. With 3 the cursor also passes trailing spaces and one line break, so of two
    // breaks the second is left.
    struct {
        std::string text;
        int code;
        const char* rest;
    } cases[] = {
        {"--c--", 1, "--c--"}, {"-", 1, "-"}, {"--b-", 4, "--b-"}, {"--b-- \r\n\r\nx", 3, "\r\nx"}, {"--b-- x", 3, "x"},
    };
    for (auto& [text, code, rest] : cases) {
        Parser parser;
        ASSERT_TRUE(parser.Storedashboundary(std::string(" b ").data()));
        char* cursor = text.data();
        EXPECT_EQ(parser.ValidateCloseDelimiter(cursor), code) << text;
        EXPECT_STREQ(cursor, rest);
    }
}

TEST(MultipartSteps, BuildATreeInWhichANewBoundaryOpensALevel) {
    Parser parser;
    std::string body = "--b\r\n\r\nx\r\n--b--";
    // Without a boundary parameter the parse is refused, so the boundary is stored by hand and the
    // steps run one by one.
    ASSERT_EQ(parse(parser, body, "multipart/related"), nullptr);
    ASSERT_TRUE(parser.Storedashboundary(std::string("b").data()));
    ASSERT_TRUE(parser.xrSipProcessMultipartMsgBody(bytesOf(body)));

    ASSERT_TRUE(parser.Validateboundary(std::string("--b").data()));
    // A new boundary makes the next part a child of the current one; the second part under the
    // same boundary becomes its sibling.
    ASSERT_TRUE(parser.Storedashboundary(std::string("in").data()));
    parser.xrSipConstructMultipartMessageStructure();
    ASSERT_TRUE(parser.Validateboundary(std::string("--in ").data()));
    parser.xrSipConstructMultipartMessageStructure();
    EXPECT_FALSE(parser.ParseAndStoreMsgHeaders(std::string("A: 1\r\nno colon").data()));
    EXPECT_TRUE(parser.ParseAndStoreMsgHeaders(std::string("B: 2\r\n").data()));
    // Here the outer delimiter comes before the inner one that should end the part, so the content
    // is refused.
    std::string outerDelimiterFirst = "--b\r\n--in";
    std::string content = "x\r\n--in";
    EXPECT_FALSE(parser.xrSipProcessMessageBody(bytesOf(outerDelimiterFirst)));
    EXPECT_TRUE(parser.xrSipProcessMessageBody(bytesOf(content)));

    // Null arguments do here because the tree already exists and is just handed out.
    const Part* const root = parser.xrSipGetMultiPartMessageBody(nullptr, 0, nullptr);
    ASSERT_EQ(bodiesFrom(root), Texts{"x\r\n"});
    ASSERT_EQ(bodiesFrom(root->m_pChildMultipartMessage).size(), 2u);
    const Part& last = *root->m_pChildMultipartMessage->m_pNextMultipartMessage;
    EXPECT_EQ(last.m_pParentMultipartMessage, root);
    EXPECT_EQ(headersOf(last), Texts{"B=2"});
}

TEST(MultipartPart, HoldsHeadersGivenToItBesideThoseItParsed) {
    Parser parser;
    Part* const part = parse(parser, "--b\r\nA: 1\r\nBad name: 2\r\nC: 3\r\n\r\nx\r\n--b--");
    ASSERT_NE(part, nullptr);
    // Three lines reserved three places, and the bad one left its place free.
    ASSERT_EQ(part->m_iFreeHeaderSlots, 1);
    // An accepted header belongs to the part; a refused one stays with the caller, hence the
    // unique_ptr below.
    ASSERT_TRUE(part->AddSipHeaders(new SipHeader("D", "4")));
    const auto refused = std::make_unique<SipHeader>("E", "5");
    EXPECT_FALSE(part->AddSipHeaders(refused.get()));
    EXPECT_EQ(headersOf(*part), (Texts{"A=1", "C=3", "D=4"}));

    // Headers parsed anew replace all of them.
    ASSERT_TRUE(parser.ParseAndStoreMsgHeaders(std::string("F: 6\r\nG: 7").data()));
    EXPECT_EQ(headersOf(*part), (Texts{"F=6", "G=7"}));
}

TEST(MultipartPart, KeepsWhatItHasWhenGivenNothing) {
    Part part;
    std::string body = "body";
    ASSERT_TRUE(part.SetMessageBody(bytesOf(body), 2));
    ASSERT_TRUE(part.SetMessageBody(bytesOf(body), 4));
    part.SetPreamble("before");
    part.SetEpilogue("after");
    // Makes one free place, which the null header further down must not use up.
    ASSERT_TRUE(part.AllocSipHeaders(1));

    EXPECT_FALSE(part.SetMessageBody(nullptr, 1));
    EXPECT_FALSE(part.SetMessageBody(bytesOf(body), 0));
    part.SetPreamble(nullptr);
    part.SetEpilogue(nullptr);
    EXPECT_FALSE(part.AddSipHeaders(nullptr));

    EXPECT_EQ(bodiesFrom(&part), Texts{"body"});
    EXPECT_STREQ(part.m_pPreamble, "before");
    EXPECT_STREQ(part.m_pEpilogue, "after");
    EXPECT_EQ(part.m_iFreeHeaderSlots, 1);
}

}  // namespace
