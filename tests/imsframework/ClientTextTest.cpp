/*
 * Checks the bounds that client text, lists and numbers must meet. Each check goes through a
 * predicate that answers yes or no and takes a caller's name, here "Test", which starts the line
 * logged for a refused text. The size limits are asked from the code under test, so a changed
 * limit needs no change here, while the allowed number range is passed in.
 */
#include <gtest/gtest.h>

#include <string>

#include "imsframework/ClientText.h"
#include "support/LogCapture.h"

namespace {

using client::Field;
using client::List;

TEST(ClientText, RefusesLineBreaksAndNulsWhereALineEnds) {
    using namespace std::string_literals;
    // The s suffix keeps what follows a NUL: "+g.a\0+g.b"s has nine bytes, where a plain literal
    // would arrive as the four of "+g.a".
    const struct {
        Field field;
        std::string text;
        bool fits;
    } cases[] = {
        {Field::kUri, "sip:a@b.c", true},
        {Field::kUri, "", true},
        {Field::kUri, "sip:a@b.c\r\nVia: evil", false},
        {Field::kReasonPhrase, "Not\rFound", false},
        {Field::kHeader, "cause=1\n", false},
        {Field::kFeatureTag, "+g.a\0+g.b"s, false},
        {Field::kFeatureTags, "+g.a;+g.b;", true},
        {Field::kCallId, "\0"s, false},
        {Field::kDocument, "v=0\r\no=- 1 1 IN IP4 h\r\n", true},
        {Field::kDocument, "v=0\r\n\0"s, false},
    };
    for (const auto& [field, text, fits] : cases) {
        EXPECT_EQ(client::fits(field, text, "Test"), fits) << static_cast<int>(field) << " " << text;
    }
}

TEST(ClientText, RefusesWhatIsLongerThanItsFieldWithALine) {
    for (const Field field : {Field::kUri, Field::kReasonPhrase, Field::kHeader, Field::kFeatureTag,
                              Field::kFeatureTags, Field::kCallId, Field::kDocument}) {
        const size_t most = client::maxBytes(field);
        EXPECT_TRUE(client::fits(field, std::string(most, 'a'), "Test")) << most;
        // Made after the fitting text and anew for each field, so the count covers one refusal.
        LogCapture log;
        EXPECT_FALSE(client::fits(field, std::string(most + 1, 'a'), "Test")) << most;
        EXPECT_EQ(log.count("Test: refused "), 1U);
    }
    LogCapture log;
    EXPECT_FALSE(client::fits(Field::kCallId, "a\nb", "Test"));
    // Bytes count from 0: "a" is byte 0 and the break is byte 1.
    EXPECT_TRUE(log.contains("Test: refused a Call-ID that holds a line break at byte 1"));
}

TEST(ClientText, BoundsTheEntriesOfOneCall) {
    for (const List list : {List::kContacts, List::kTags, List::kPairs, List::kSessions}) {
        const size_t most = client::maxEntries(list);
        EXPECT_TRUE(client::fits(list, most, "Test"));
        EXPECT_FALSE(client::fits(list, most + 1, "Test"));
    }
}

TEST(ClientText, TakesValuesWithinTheirRangeOnly) {
    // Both ends belong to the range: 100 and 699 fit, 99 and 700 do not.
    const struct {
        int64_t value;
        bool fits;
    } cases[] = {{99, false}, {100, true}, {699, true}, {700, false}, {INT64_MIN, false}, {65535, false}};
    for (const auto& [value, fits] : cases) {
        EXPECT_EQ(client::inRange(value, 100, 699, "a SIP code", "Test"), fits) << value;
    }
}

}  // namespace
