/*
 * Compares a quick pass that looks for the root's entity with the full presence reader on the same
 * documents. The pass reports that it read the entity, refused the document or is unsure. The
 * first two outcomes are checked against the reader's tree, so the pass may not contradict the
 * reader when it claims to know.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "xml/inc/PresenceEntity.h"
#include "xml/inc/XMLPresence.h"

namespace {

using Outcome = xml::PresenceEntity::Outcome;

// Wraps the inside text in the given number of equal elements; a depth of 0 returns it unchanged.
std::string nested(const char* element, int depth, const char* inside) {
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += std::string("<") + element + ">";
    }
    text += inside;
    for (int i = 0; i < depth; ++i) {
        text += std::string("</") + element + ">";
    }
    return text;
}

// Where the pass is sure, it gives what the presence reader gives; where it is not, the reader must be asked.
TEST(PresenceEntity, GivesWhatThePresenceReaderGivesWhereItIsSure) {
    // With the root counted, 99 inner tuples make 100 levels and are read, while 100 make 101 and
    // leave the pass unsure. It is also unsure about 150 unknown elements, which the reader itself
    // would accept. When an attribute is repeated the last value counts, and a prefixed p:entity
    // is not taken for entity.
    const struct {
        std::string document;
        Outcome outcome;
        const char* entity;
    } cases[] = {
        {R"(<presence entity="sip:a@example.com"><tuple id="t"><contact>x</contact></tuple></presence>)",
         Outcome::kRead, "sip:a@example.com"},
        {R"(<?xml version="1.0"?><p:presence xmlns:p="urn:ietf:params:xml:ns:pidf" entity="a&amp;b"/>)", Outcome::kRead,
         "a&b"},
        {R"(<presence entity="first" entity="second"></presence>)", Outcome::kRead, "second"},
        {R"(<presence><tuple entity="child"/><presence entity="inner"/></presence>)", Outcome::kRead, ""},
        {R"(<presence xentity="x" p:entity="y"><!-- entity="z" --></presence>)", Outcome::kRead, ""},
        {std::string("<presence entity=\"cut\">\0</presence>", 34), Outcome::kRefused, ""},
        {R"(<presence entity="open">)", Outcome::kRefused, ""},
        {R"(<presence entity="x"><tuple></status></presence>)", Outcome::kRefused, ""},
        {R"(<presence entity="x" bad></presence>)", Outcome::kRefused, ""},
        {"", Outcome::kRefused, ""},
        {R"(<list entity="x"/>)", Outcome::kUnsure, ""},
        {R"(<a:b:presence entity="x"/>)", Outcome::kUnsure, ""},
        {R"(<tuple><presence entity="found below"/></tuple>)", Outcome::kUnsure, ""},
        {nested("tuple", 98, "") + "", Outcome::kUnsure, ""},
        {"<presence entity=\"deep\">" + nested("tuple", 99, "") + "</presence>", Outcome::kRead, "deep"},
        {"<presence entity=\"deeper\">" + nested("tuple", 100, "") + "</presence>", Outcome::kUnsure, ""},
        {"<presence entity=\"deeper\">" + nested("x:unknown", 150, "") + "</presence>", Outcome::kUnsure, ""},
    };
    for (const auto& [document, outcome, entity] : cases) {
        const xml::PresenceEntity checked = xml::readPresenceEntity(document);
        EXPECT_EQ(checked.outcome, outcome) << document;
        // The view carries the length, so a zero byte inside the document does not end it early
        // for the reader.
        const std::unique_ptr<xr_presence> tree(PresenceUnMarshaller().UnMarshall(std::string_view(document)));
        // An unsure outcome claims nothing about the tree, as the reader may accept or refuse such
        // a document, so neither branch checks it.
        if (checked.outcome == Outcome::kRead) {
            ASSERT_NE(tree, nullptr) << document;
            EXPECT_EQ(checked.entity, entity) << document;
            // A root without entity leaves mEntity null in the tree but gives an empty string in
            // the pass, so null is mapped to empty first.
            EXPECT_EQ(checked.entity, tree->mEntity ? tree->mEntity.get() : "") << document;
        } else if (checked.outcome == Outcome::kRefused) {
            EXPECT_EQ(tree, nullptr) << document;
        }
    }
}

}  // namespace
