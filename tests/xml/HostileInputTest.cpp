// Leaks and stale pointers show under the sanitizers; quadratic work shows as a test that times out.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "xml/Documents.h"

namespace {

// Well-nested elements of all three schemas, in any order.
std::string randomElements(std::mt19937& random, int depth) {
    // Names such as x:/note have a local part with a leading slash, the form in which
    // ProcessUnMarshall is given an element's text. Such an element must not be mistaken for that
    // text.
    static const std::vector<std::string> kNames = {"presence",    "tuple",     "status",       "basic",
                                                    "contact",     "note",      "timestamp",    "service-description",
                                                    "version",     "servcaps",  "audio",        "duplex",
                                                    "supported",   "full",      "list",         "resource",
                                                    "instance",    "name",      "entry",        "resource-lists",
                                                    "entry-ref",   "external",  "display-name", "other",
                                                    "x:/presence", "x:/duplex", "x:/note"};
    std::string text;
    // Up to three siblings per level, and none at depth 0, which ends the recursion. A depth of 5
    // gives at most 3 + 9 + 27 + 81 + 243 = 363 elements.
    for (auto count = depth > 0 ? random() % 4 : 0; count > 0; --count) {
        const std::string& name = kNames[random() % kNames.size()];
        text.append("<").append(name).append(" id='1' uri='u' x='y'>");
        text.append(randomElements(random, depth - 1)).append("t</").append(name).append(">");
    }
    return text;
}

template <typename Read>
void readScrambledDocuments(const std::string& root, Read read) {
    // The fixed seed gives the same documents on every run, so a failure can be repeated.
    std::mt19937 random(1);
    const std::string open = "<" + root + ">";
    const std::string close = "</" + root + ">";
    for (int i = 0; i < 300; ++i) {
        const std::string document = std::string(open).append(randomElements(random, 5)).append(close);
        EXPECT_NE(read(document), nullptr) << document;
        // The remainder is at most size - 1, so at least the final bracket is missing and the root
        // is never closed. A length of 0 tests the empty document.
        EXPECT_EQ(read(document.substr(0, random() % document.size())), nullptr) << document;
    }
}

TEST(HostileXml, AnyArrangementGivesATreeAndAnyTruncationNone) {
    readScrambledDocuments("presence", readPidf);
    readScrambledDocuments("list", readRlmi);
    readScrambledDocuments("resource-lists", readResourceLists);
}

// The depth counts the root, so depth - 1 children go inside it. At 100 that is the root and 99
// children, which just fit; at 101 the last child has no place and the whole document is refused,
// not merely the part that is too deep.
TEST(HostileXml, NestingBeyondTheElementStackGivesNoTree) {
    const auto nested = [](const std::string& root, const std::string& child, size_t depth) {
        return "<" + root + ">" + repeat("<" + child + ">", depth - 1) + repeat("</" + child + ">", depth - 1) + "</" +
               root + ">";
    };
    for (const size_t depth : {100, 101, 1000}) {
        const bool fits = depth <= 100;
        EXPECT_EQ(readPidf(nested("presence", "supported", depth)) != nullptr, fits) << depth;
        EXPECT_EQ(readRlmi(nested("list", "instance", depth)) != nullptr, fits) << depth;
        EXPECT_EQ(readResourceLists(nested("resource-lists", "list", depth)) != nullptr, fits) << depth;
    }
    EXPECT_NE(readPidf(nested("presence", "unknown", 1000)), nullptr) << "only elements with a class are stacked";
}

// Resource 65,536 finds the list full. Its uri must not replace the list's own, and its name must
// not end up among the list's names.
TEST(HostileXml, AFullListDropsFurtherChildrenWithTheirContent) {
    const auto list = readRlmi("<list uri='l'>" + repeat("<resource/>", 65535) +
                               "<resource uri='r'><name>n</name></resource></list>");
    ASSERT_EQ(list->mResources.size(), 65535);
    EXPECT_STREQ(list->mUri.get(), "l");
    EXPECT_TRUE(list->mNames.empty());
    // The index runs from 0 to 65,534 and stands at 65,535 after the last step, so 16 bits suffice
    // without wrapping.
    uint16_t index = 0;
    for (const xr_resource* resource : list->mResources) {
        ASSERT_EQ(list->mResources.at(index++), resource);
    }
}

TEST(HostileXml, WhatAFullListRefusesGoesWithAllItHolds) {
    const std::string full = "<presence entity='e'>" + repeat("<tuple/>", 65535);
    const auto presence =
        readPidf(full + "<tuple id='late'><status><basic>open</basic></status><note>n</note></tuple>" +
                 "<note>kept</note></presence>");
    ASSERT_NE(presence, nullptr);
    EXPECT_EQ(presence->mTuples.size(), 65535);
    // The last tuple kept is an empty one from the repeated text. An id here would mean that the
    // refused tuple had written its attributes into its predecessor.
    EXPECT_EQ(presence->mTuples.at(65534)->mId, nullptr);
    ASSERT_EQ(presence->mNotes.size(), 1);
    EXPECT_STREQ(presence->mNotes.at(0)->mText.get(), "kept");

    // Refused elements of any arrangement, nested roots among them.
    std::mt19937 random(2);
    for (int i = 0; i < 20; ++i) {
        EXPECT_NE(readPidf(full + randomElements(random, 5) + "</presence>"), nullptr);
    }
}

TEST(HostileXml, WorkGrowsInStepWithTheText) {
    EXPECT_EQ(readRlmi("<list>" + repeat("<a>", 200'000)), nullptr);
    // The name takes 2 MB and the attributes another 1.9 MB. Going over the name again for each of
    // the 380,000 attributes would cost some 760 billion steps, which shows as a timeout.
    EXPECT_NE(readPidf("<presence><" + repeat("n", 2'000'000) + repeat(" a=''", 380'000) + "/></presence>"), nullptr);
    const auto presence = readPidf("<presence><note>" + repeat("&amp;", 700'000) + "</note></presence>");
    // Five characters of input become one, so 3.5 MB shrink to 700,000 characters. Comparing
    // inside EXPECT_TRUE keeps a failure from printing both strings.
    EXPECT_TRUE(presence->mNotes.at(0)->mText.get() == repeat("&", 700'000));
}

}  // namespace
