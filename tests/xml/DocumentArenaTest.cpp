#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "xml/Documents.h"
#include "xml/inc/DocumentArena.h"

namespace {

const std::string kDocument =
    R"(<presence entity="sip:a@example.com"><tuple id="t1"><status><basic>open</basic></status>
<op:service-description><op:service-id>mmtel</op:service-id><op:version>1.0</op:version></op:service-description>
<contact priority="0.8">tel:+1&amp;2</contact><note>busy</note><timestamp>now</timestamp><d/></tuple></presence>)";

// The texts that the tests look at, in one line.
std::string summary(const xr_presence& presence) {
    const xr_tuple& tuple = *presence.mTuples.at(0);
    const auto* service = xml::as<xr_ns_oma_pres_service_description>(tuple.mExtensions.at(0));
    return std::string(presence.mEntity.get()) + "|" + tuple.mId.get() + "|" + service->mServiceId.get() + "|" +
           service->mVersion.get() + "|" + tuple.mContact->mValue.get() + "|" + tuple.mContact->mPriority.get() + "|" +
           tuple.mNotes.at(0)->mText.get() + "|" + tuple.mTimestamp.get();
}

TEST(DocumentArena, ATreeInAnArenaHoldsWhatATreeOnTheHeapHolds) {
    const std::string expected = "sip:a@example.com|t1|mmtel|1.0|tel:+1&2|0.8|busy|now";
    const auto onHeap = readPidf(kDocument);
    ASSERT_NE(onHeap, nullptr);
    EXPECT_EQ(summary(*onHeap), expected);
    EXPECT_FALSE(xml::DocumentArena::holds(onHeap.get()));
    EXPECT_FALSE(xml::DocumentArena::holds(onHeap->mEntity.get()));

    const xml::DocumentArena arena;
    std::string text = kDocument;
    const auto inArena = readPidf(text);
    ASSERT_NE(inArena, nullptr);
    text.assign(text.size(), 'x');  // the tree's texts are its own copy's
    EXPECT_EQ(summary(*inArena), expected);
    EXPECT_TRUE(xml::DocumentArena::holds(inArena.get()));
    EXPECT_TRUE(xml::DocumentArena::holds(inArena->mTuples.get()));
    EXPECT_TRUE(xml::DocumentArena::holds(inArena->mEntity.get()));
}

TEST(DocumentArena, TreesGoWhereverTheyCameFromAndArenasNest) {
    // Under AddressSanitizer, a block freed twice, freed while in an arena or never freed fails this test.
    const auto onHeap = readPidf(kDocument);
    const xml::DocumentArena outer;
    auto inOuter = readPidf(kDocument);
    {
        const xml::DocumentArena inner;
        EXPECT_EQ(xml::DocumentArena::current(), &inner);
        // Larger than a chunk, so the arena grows.
        const auto list = readRlmi("<list uri='sip:l@example.com'>" +
                                   repeat("<resource uri='sip:r@example.com'><instance id='i' state='active'/>"
                                          "</resource>",
                                          2000) +
                                   "</list>");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->mResources.size(), 2000);
        EXPECT_TRUE(xml::DocumentArena::holds(list->mResources.at(1999)->mUri.get()));
        EXPECT_TRUE(xml::DocumentArena::holds(inOuter.get()));
        inOuter.reset();
    }
    EXPECT_EQ(xml::DocumentArena::current(), &outer);
    EXPECT_FALSE(xml::DocumentArena::holds(onHeap.get()));
    EXPECT_EQ(summary(*onHeap), "sip:a@example.com|t1|mmtel|1.0|tel:+1&2|0.8|busy|now");
}

TEST(DocumentArena, GivesAReleasedBlockOutAgainForItsSize) {
    // Elements that a reader makes and drops by the thousand must not grow the arena for each.
    const xml::DocumentArena arena;
    void* block = xml::DocumentArena::allocate(48);
    xml::DocumentArena::release(block, 48);
    EXPECT_NE(xml::DocumentArena::allocate(64), block);
    EXPECT_EQ(xml::DocumentArena::allocate(40), block);
}

}  // namespace
