/*
 * Checks small conversions and a bounded copy against fixed tables, mostly at the edges: codes
 * outside a table, sizes that differ and texts that are no usable number.
 */
#include <gtest/gtest.h>

#include "imsframework/ModemValues.h"
#include "imsframework/StatusCodes.h"
#include "imsframework/memscpy.h"

namespace {

TEST(StatusCodes, FollowTheirTablesAndCatchTheRest) {
    // Codes 21 and 65535 lie past the tables and give the catch-all values, 17 and 13.
    const struct {
        unsigned short modem;
        int uce;
        int cm;
    } cases[] = {{0, 0, 0},    {1, 1, 1},   {4, 4, 3},    {8, 17, 13},  {13, 14, 7},    {14, 13, 13},
                 {15, 17, 13}, {17, 17, 5}, {20, 17, 11}, {21, 17, 13}, {65535, 17, 13}};
    for (const auto& [modem, uce, cm] : cases) {
        EXPECT_EQ(static_cast<int>(ConvertToUceStatusCode(modem)), uce) << modem;
        EXPECT_EQ(static_cast<int>(ConvertToImsCmStatusCode(modem)), cm) << modem;
    }
}

TEST(Memscpy, CopiesTheSmallerSize) {
    // The text goes from "abcd.." to "XYcd..": no NUL is added after the copy, and a null source
    // is fine with size 0.
    char text[] = "......";
    EXPECT_EQ(memscpy(text, 4, "abcdefghij", 10), 4U);
    EXPECT_EQ(memscpy(text, 6, "XY", 2), 2U);
    EXPECT_EQ(memscpy(text, 6, nullptr, 0), 0U);
    EXPECT_STREQ(text, "XYcd..");
}

TEST(ModemVersion, IsTheWholePartOfAnyText) {
    // Fractions are cut off, negative or unreadable text gives 0, and what is too large stops at
    // INT32_MAX, although the result is unsigned.
    const std::pair<const char*, uint32_t> cases[] = {
        {"5.9", 5}, {" 7", 7}, {"", 0}, {"x", 0}, {"-3", 0}, {"nan", 0}, {"1e300", INT32_MAX}, {"inf", INT32_MAX}};
    for (const auto& [text, version] : cases) {
        EXPECT_EQ(majorVersionOf(text), version) << text;
    }
}

}  // namespace
