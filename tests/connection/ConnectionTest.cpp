/*
 * Tests how handles are given out, kept for a late answer and freed, how clients are charged for
 * them, and how client fields, compressed messages and configuration lists are converted. Waits
 * are not slept through: clockcontrol::advance moves the clock, so the tests about lapsed answers
 * depend on the order of moves and table calls. Handle tests first learn a table's random tag
 * through tagOf and then compare whole handles built by generateHandle. keepFor fills a table with
 * handles that await an answer, for both the table tests and the charge tests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "android/ClockControl.h"
#include "connection/ClientFields.h"
#include "connection/ClientShares.h"
#include "connection/ConfigLists.h"
#include "connection/HandleTable.h"
#include "connection/Inflation.h"
#include "connection/KeptHandles.h"
#include "imsframework/ModemValues.h"
#include "support/Gzip.h"
#include "support/LogCapture.h"

namespace connection {
namespace {

// The key and value type that the field and list templates are instantiated with here. The tests
// fill it by position, so the key must stay first.
struct Pair {
    int32_t key = 0;
    std::string value;
};

// Joins the pairs in list order with a space after each, so a comparison covers the order too and
// expected texts end with a space.
std::string print(const std::vector<Pair>& pairs) {
    std::string text;
    for (const Pair& pair : pairs) {
        text += std::to_string(pair.key) + "=" + pair.value + " ";
    }
    return text;
}

// The tag of `table`'s handles, found without changing what it holds.
uint8_t tagOf(HandleTable<int>& table) {
    // The table needs a free handle for the probe. Taking it out again brings the size back, so
    // the next handle is the one that would have come without it.
    const uint64_t probe = table.add(std::make_shared<int>());
    table.take(probe);
    return tagOfHandle(probe);
}

TEST(HandleTable, CountsFromItsSizeAndStepsPastTakenHandles) {
    HandleTable<int> table;
    const uint8_t tag = tagOf(table);
    const auto object = std::make_shared<int>();
    // An empty table begins at counter 1, and each object added moves the start on by one.
    for (const uint8_t counter : {1, 2, 3}) {
        EXPECT_EQ(table.add(object), generateHandle(tag, counter));
    }
    EXPECT_EQ(table.take(generateHandle(tag, 2)), object);
    EXPECT_EQ(table.take(generateHandle(tag, 2)), nullptr);
    // Two objects are left, so the count starts at 3. That handle is still taken, and the search
    // steps on to 4 and does not go back to the free 2.
    EXPECT_EQ(table.add(object), generateHandle(tag, 4));
}

TEST(HandleTable, RefusesWhenFullAndFindsTheOneHandleThatIsFreed) {
    const auto object = std::make_shared<int>();
    // The small table is full while most counters are unused; the large one has to use every
    // counter it has.
    for (const size_t capacity : {size_t{3}, kHandlesPerOwner}) {
        HandleTable<int> table(capacity);
        const uint8_t tag = tagOf(table);
        std::set<uint64_t> handles;
        for (size_t i = 0; i < capacity; ++i) {
            handles.insert(table.add(object));
        }
        EXPECT_EQ(handles.size(), capacity);
        EXPECT_FALSE(handles.contains(kNoHandle));
        EXPECT_EQ(table.add(object), kNoHandle) << capacity;
        // The highest handle is now the only free one, so the next add must find exactly this one,
        // however many taken ones it has to pass.
        table.take(*handles.rbegin());
        EXPECT_EQ(table.add(object), *handles.rbegin());
        if (capacity == kHandlesPerOwner) {
            // Counter 0 is used only by the table of full size, since counting begins at 1. The
            // set is sorted, so it comes first.
            EXPECT_EQ(*handles.begin(), generateHandle(tag, 0));
        }
    }
}

// A tag says nothing of the table's owner or of where the table lies: tables made one after another, as a client's
// objects are, draw theirs at random.
TEST(HandleTable, DrawsATagThatDoesNotComeFromAnAddress) {
    std::vector<std::unique_ptr<HandleTable<int>>> tables;
    std::set<uint8_t> tags;
    bool allFromAddresses = true;
    for (int i = 0; i < 32; ++i) {
        tables.push_back(std::make_unique<HandleTable<int>>());
        const uint8_t tag = tagOf(*tables.back());
        tags.insert(tag);
        // A random tag may equal the low byte of its table's address by chance, so the test fails
        // only if all 32 do.
        allFromAddresses =
            allFromAddresses && tag == static_cast<uint8_t>(reinterpret_cast<uintptr_t>(tables.back().get()));
    }
    // That 32 random draws all give the same tag is too unlikely to disturb the test.
    EXPECT_GT(tags.size(), 1U);
    EXPECT_FALSE(allFromAddresses);
}

TEST(HandleTable, KeepsTheHandleOfAnObjectThatLeftTakenUntilItIsReleased) {
    HandleTable<int> table;
    const uint8_t tag = tagOf(table);
    const auto handle = [&](uint8_t counter) { return generateHandle(tag, counter); };
    const auto kept = std::make_shared<int>(1);
    const auto other = std::make_shared<int>(2);
    EXPECT_EQ(table.add(kept), handle(1));
    EXPECT_EQ(table.add(other), handle(2));
    const Request creation{ClientCmdId::kCreateConnection, 7};
    // The value of the object decides: the one that holds 1 has its handle kept for the creation's
    // answer, the one that holds 2 has its handle freed at once.
    const auto awaitsCreation = [&](const int& object) -> std::optional<Awaited> {
        return object == 1 ? std::optional(awaitedFromNow(creation)) : std::nullopt;
    };
    // Both objects are handed out, also the one whose handle stays taken; the handle no longer
    // finds it.
    EXPECT_EQ(table.takeAll(HandleTable<int>::anyObject, awaitsCreation).size(), 2U);
    EXPECT_EQ(table.find(handle(1)), nullptr);

    // The kept handle counts as taken until the answer to the request that it awaits; releasing one that was not
    // kept, or with an answer to another request that named the handle, changes nothing.
    EXPECT_EQ(table.add(other), handle(2));
    EXPECT_FALSE(table.release(handle(2), creation));
    EXPECT_FALSE(table.release(handle(1), Request{ClientCmdId::kVerifyFeatureTags, 7}));
    EXPECT_FALSE(table.release(handle(1), Request{ClientCmdId::kCreateConnection, 6}));
    EXPECT_EQ(table.add(other), handle(3));
    EXPECT_TRUE(table.release(handle(1), creation));
    EXPECT_FALSE(table.release(handle(1), creation));  // the same answer again
    // Emptying the table brings the count back to 1, so the next add shows that handle 1 is free
    // to be given again.
    table.takeAll();
    EXPECT_EQ(table.add(kept), handle(1));
}

// Kept handles of the counters 1 to `count`, for the creations numbered alike; each charges `charge`. The table's tag.
uint8_t keepFor(HandleTable<int>& table, int count, const Charge& charge = nullptr) {
    const uint8_t tag = tagOf(table);
    const auto object = std::make_shared<int>();
    for (int i = 1; i <= count; ++i) {
        const uint64_t handle = table.add(object);
        // The object leaves at once, but its handle stays taken for the answer. Kept handles count
        // towards the size, which is why the counters rise by one each round.
        table.take(handle, HandleTable<int>::anyObject, [&](const int&) {
            Awaited awaited = awaitedFromNow({ClientCmdId::kCreateConnection, static_cast<Requester>(i)});
            awaited.charge = charge;
            return std::optional(awaited);
        });
    }
    return tag;
}

TEST(HandleTable, FreesAKeptHandleWhenTheAnswersWaitIsOverAndTheAnswerMayStillComeOnce) {
    HandleTable<int> table;
    // No object is left in the table, yet it is full, because each of its handles awaits an
    // answer.
    const uint8_t tag = keepFor(table, static_cast<int>(kHandlesPerOwner));
    const auto object = std::make_shared<int>();
    EXPECT_EQ(table.add(object), kNoHandle);

    clockcontrol::advance(kAnswerWaitMillis / 2);
    EXPECT_EQ(table.add(object), kNoHandle);
    // The real clock only adds to the two halves, so the whole wait is certainly over now.
    clockcontrol::advance(kAnswerWaitMillis / 2);
    EXPECT_NE(table.add(object), kNoHandle);

    // An answer that comes after its wait is still told apart, once, so that what it made is closed.
    const Request first{ClientCmdId::kCreateConnection, 1};
    // With all waits over, counting began again at 1, so this handle already names the object just
    // added. The late answer is still recognised by its request.
    EXPECT_TRUE(table.release(generateHandle(tag, 1), first));
    EXPECT_FALSE(table.release(generateHandle(tag, 1), first));
    EXPECT_FALSE(table.release(generateHandle(tag, 1), Request{ClientCmdId::kVerifyFeatureTags, 2}));
    // After as long again, it is forgotten.
    clockcontrol::advance(kAnswerWaitMillis);
    EXPECT_FALSE(table.release(generateHandle(tag, 2), Request{ClientCmdId::kCreateConnection, 2}));
}

// However late the table is next looked at, a lapsed answer is remembered for as long as its wait from the wait's
// end, and no longer.
TEST(HandleTable, RemembersALapsedAnswerFromTheEndOfItsWait) {
    // The real clock runs on beside the moves, by far less than this while the test runs, also under a sanitizer.
    constexpr int64_t kSlackMillis = 1000;
    HandleTable<int> table;
    const uint8_t tag = keepFor(table, 2);
    // Nothing looks at the table until one and a half waits have passed. The answer lapsed at 1
    // wait, so it must be remembered until 2 waits, not until 2.5 as it would be if counted from
    // the first look.
    clockcontrol::advance(kAnswerWaitMillis + kAnswerWaitMillis / 2);
    EXPECT_NE(table.add(std::make_shared<int>()), kNoHandle);
    // This stops one second short of 2 waits; the move below then passes that point.
    clockcontrol::advance(kAnswerWaitMillis / 2 - kSlackMillis);
    EXPECT_TRUE(table.release(generateHandle(tag, 1), Request{ClientCmdId::kCreateConnection, 1}));
    clockcontrol::advance(kSlackMillis);
    EXPECT_FALSE(table.release(generateHandle(tag, 2), Request{ClientCmdId::kCreateConnection, 2}));
}

TEST(HandleTable, FreesEveryKeptHandleWhenTheLinkIsLost) {
    HandleTable<int> table;
    const uint8_t tag = keepFor(table, static_cast<int>(kHandlesPerOwner));
    // Ends every wait at once without moving the clock. The answers are still remembered, as the
    // release below shows.
    table.lapseAll();
    const auto object = std::make_shared<int>();
    EXPECT_EQ(table.add(object), generateHandle(tag, 1));
    EXPECT_TRUE(table.release(generateHandle(tag, 5), Request{ClientCmdId::kCreateConnection, 5}));
}

TEST(HandleTable, GivesTablesWhoseHandlesMeetATagOfTheirOwnWhileOneIsFree) {
    LogCapture log;
    std::mutex lock;
    const auto object = std::make_shared<int>();
    std::vector<std::unique_ptr<HandleTable<int>>> tables;
    std::set<uint8_t> tags;
    // The vector keeps the tables alive, and with them their tags. There are as many tags as
    // handles in a table, so this loop uses them all up.
    for (size_t i = 0; i < kHandlesPerOwner; ++i) {
        tables.push_back(std::make_unique<HandleTable<int>>(lock, Tagging::kUniqueInProcess));
        tags.insert(tagOfHandle(tables.back()->add(object)));
    }
    EXPECT_EQ(tags.size(), kHandlesPerOwner);

    HandleTable<int> late(lock, Tagging::kUniqueInProcess);
    // A table that got no tag can still be made, but it hands out no handle.
    EXPECT_EQ(late.add(object), kNoHandle);
    EXPECT_TRUE(log.contains("no free handle tag"));
    const uint8_t freed = tagOf(*tables[2]);
    // Destroying a table gives its tag back. It is the only free one then, so the next table must
    // draw it.
    tables.erase(tables.begin() + 2);
    HandleTable<int> next(lock, Tagging::kUniqueInProcess);
    EXPECT_EQ(next.add(object), generateHandle(freed, 1));
}

TEST(ClientShares, GivesEachClientItsOwnShareBackAsItsChargesGo) {
    // Held by pointer so that the shares can be destroyed before the charges taken from them.
    auto shares = std::make_unique<ClientShares>(2);
    // Client 1 uses up its share of two, which leaves the share of client 2 whole.
    std::vector<Charge> first{shares->take(1), shares->take(1)};
    EXPECT_EQ(shares->take(1), nullptr);
    const Charge other = shares->take(2);
    EXPECT_NE(other, nullptr);

    // A copy keeps the charge; the last one gives it back.
    Charge copy = first.back();
    first.pop_back();
    EXPECT_EQ(shares->take(1), nullptr);
    copy.reset();
    // This charge is dropped at the end of the line, so the client is back to one charge.
    EXPECT_NE(shares->take(1), nullptr);

    // A charge may outlive the shares that it came from.
    shares.reset();
    // The charge left in `first` goes now, and `other` at the end of the test, both after the
    // shares.
    first.clear();
}

// A handle kept for an answer keeps its client charged until it is free, however it comes free.
TEST(ClientShares, AKeptHandleKeepsItsClientChargedUntilItIsFree) {
    ClientShares shares(1);
    HandleTable<int> table;
    // The charge passed in is a temporary, so after this line only the kept handle holds it. With
    // a share of one, the next take shows whether it is still held.
    const uint8_t tag = keepFor(table, 1, shares.take(1));
    EXPECT_EQ(shares.take(1), nullptr);
    EXPECT_TRUE(table.release(generateHandle(tag, 1), Request{ClientCmdId::kCreateConnection, 1}));
    EXPECT_NE(shares.take(1), nullptr);

    // The rounds free the handle in three ways: by its answer above, then by the loss of the link,
    // then by the end of the wait.
    keepFor(table, 1, shares.take(1));
    table.lapseAll();
    EXPECT_NE(shares.take(1), nullptr);
    keepFor(table, 1, shares.take(1));
    clockcontrol::advance(kAnswerWaitMillis);
    // The table is used again before the share is asked for, and gives the lapsed handle out anew.
    EXPECT_EQ(table.add(std::make_shared<int>()), generateHandle(tag, 1));
    EXPECT_NE(shares.take(1), nullptr);
}

TEST(ClientFields, ReadsTheNumberThatATextBeginsWith) {
    // Numbers are read as decimal: "010" is 10, and "0x10" ends at the 'x' and gives 0. White
    // space and a sign may come first, but the sign must touch the digits. A number outside 32
    // bits gives nothing and is not cut to the nearest limit.
    const std::pair<const char*, std::optional<int32_t>> cases[] = {{"5060", 5060},
                                                                    {" \t+7;x", 7},
                                                                    {"010", 10},
                                                                    {"0x10", 0},
                                                                    {"2147483647", INT32_MAX},
                                                                    {"-2147483648", INT32_MIN},
                                                                    {"2147483648", {}},
                                                                    {"-2147483649", {}},
                                                                    {"99999999999999999999", {}},
                                                                    {"abc", {}},
                                                                    {"- 1", {}},
                                                                    {" ", {}}};
    for (const auto& [text, number] : cases) {
        EXPECT_EQ(readNumber(text), number) << text;
    }
}

TEST(ClientFields, KeepsTheLastValueThatIsNotEmpty) {
    // Keys 4001 and 4004 end with an empty value, which must not replace the earlier one. No field
    // answers to 4999, and it does no harm.
    const std::vector<Pair> pairs{{4001, "old"}, {4001, "a"}, {4001, ""}, {4002, "70000"},
                                  {4003, "-1"},  {4004, "4"}, {4004, ""}, {4999, "x"}};
    const auto message = readFields<ZIMSCONNECTION_MESSAGE>(pairs);
    ASSERT_TRUE(message.has_value());
    EXPECT_STREQ(message->key4001, "a");
    // The field keeps 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(message->key4002, 4464);
    // A negative number wraps round in the unsigned field.
    EXPECT_EQ(message->key4003, UINT32_MAX);
    EXPECT_EQ(message->key4004, 4U);
    EXPECT_EQ(message->key4005, nullptr);
}

TEST(ClientFields, RefusesANumberThatIsNoneEvenIfAGoodOneFollows) {
    for (const int32_t key : {4002, 4003, 4004}) {
        // An empty value is passed over, but one that is no number spoils the whole message,
        // although the last value would otherwise win.
        EXPECT_FALSE(readFields<ZIMSCONNECTION_MESSAGE>(std::vector<Pair>{{key, "abc"}, {key, "1"}})) << key;
    }
    EXPECT_FALSE(readFields<Restoration>(std::vector<Pair>{{3002, "abc"}, {3002, "403"}}));
}

TEST(Inflation, EndsAMessageWithNulAndGivesNothingForABadStream) {
    // The seven bytes are the six letters and the NUL that ends the literal.
    EXPECT_EQ(inflateMessage("tag", gzipped("INVITE")), bytesOf({"INVITE", 7}));

    // Three ways to fail: bytes that are no gzip stream, a stream that holds nothing, and one that
    // grows too long. Each has a log of its own, so a line from one case cannot satisfy the next.
    for (const auto& stream : {bytesOf("no gzip"), gzipped(""), overlongGzip()}) {
        LogCapture log;
        EXPECT_TRUE(inflateMessage("tag", stream).empty());
        EXPECT_TRUE(log.contains("tag::ExtractGzipContent DeCompressGzipData() failed"));
    }
    LogCapture log;
    // An empty input has its own message, apart from that of a bad stream.
    EXPECT_TRUE(inflateMessage("tag", {}).empty());
    EXPECT_TRUE(log.contains("Given empty buffer."));
}

TEST(ConfigLists, GiveEachFieldUnderItsKey) {
    // Each field has a value of its own, so two swapped fields would show. The empty text still
    // gets its entry, 1007 is not in the list, and an entry with key 0 and no value ends it.
    EXPECT_EQ(print(userConfigList<Pair>({1, 2, 3, 65535, 255, "", "b", "c", "d", "e", "f", "g", "h"})),
              "1001=1 1002=2 1003= 1004=b 1005=3 1006=c 1008=d 1009=e 1010=f 1011=g 1012=255 1013=h 1014=65535 0= ");

    const RCS_IPC_DEVICE_CONFIG_COPY device{255, 2,   3,   4,   5,   6,   7,   8,   9,   65535, "a",
                                            "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"};
    // The keys follow their own order, not that of the fields: the first text comes under 2006,
    // between the numbers.
    const std::string upTo2019 =
        "2001=255 2002=2 2003=3 2004=4 2005=5 2006=a 2007=6 2008=7 2009=8 2010=b 2011=c 2012=d 2013=e 2014=9 "
        "2015=65535 2016=f 2017=g 2018=h 2019=i ";
    EXPECT_EQ(print(deviceConfigList<Pair>(device, DeviceKeys::kUpTo2019)), upTo2019);
    // The longer list is the shorter one with two entries added at its end.
    EXPECT_EQ(print(deviceConfigList<Pair>(device, DeviceKeys::kAll)), upTo2019 + "2020=j 2021=k ");
}

}  // namespace
}  // namespace connection
