#include <gtest/gtest.h>

#include <string>

#include "sip_utility/src/UriSyntax.h"

namespace {

TEST(UriSyntax, TakesOneBareSipOrTelUri) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"sip:bob@example.com", true},
        {"sips:bob@example.com:5061;transport=tls", true},
        {"sip:+15550100@ims.example.com;user=phone", true},
        {"sip:example.com?subject=x", true},
        {"tel:+1-201-555-0123", true},
        {"tel:7042;phone-context=example.com", true},
        {"", false},
        {"bob", false},
        {"sip:", false},
        {"sip:bob@", false},
        {"<sip:bob@example.com>", false},
        {"Bob <sip:bob@example.com>", false},
        {"sip:bob@example.com junk", false},
        {" sip:bob@example.com", false},
        {"sip:bob@example.com ", false},
        {"sip:a@b.c\r\nVia: evil", false},
        {"tel:+1234 junk", false},
        {"tel:+", false},
        {"<tel:+1234>", false},
        {"TEL:+1234", false},
    };
    for (const auto& [text, valid] : cases) {
        EXPECT_EQ(sip_utility::isBareUri(text), valid) << text;
    }
}

}  // namespace
