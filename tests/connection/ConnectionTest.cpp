#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "android/ClockControl.h"
#include "connection/ClientFields.h"
#include "connection/ConfigLists.h"
#include "connection/HandleTable.h"
#include "connection/Inflation.h"
#include "connection/KeptHandles.h"
#include "imsframework/ModemValues.h"
#include "support/Gzip.h"
#include "support/LogCapture.h"

namespace connection {
namespace {

struct Pair {
    int32_t key = 0;
    std::string value;
};

std::string print(const std::vector<Pair>& pairs) {
    std::string text;
    for (const Pair& pair : pairs) {
        text += std::to_string(pair.key) + "=" + pair.value + " ";
    }
    return text;
}

TEST(HandleTable, CountsFromItsSizeAndStepsPastTakenHandles) {
    HandleTable<int> table(toUserData(0x12345648));
    const auto object = std::make_shared<int>();
    for (const uint64_t handle : {0xFF4801, 0xFF4802, 0xFF4803}) {
        EXPECT_EQ(table.add(object), handle);
    }
    EXPECT_EQ(table.take(0xFF4802), object);
    EXPECT_EQ(table.take(0xFF4802), nullptr);
    EXPECT_EQ(table.add(object), 0xFF4804U);
}

TEST(HandleTable, RefusesWhenFullAndFindsTheOneHandleThatIsFreed) {
    HandleTable<int> table(toUserData(0x48));
    const auto object = std::make_shared<int>();
    std::set<uint64_t> handles;
    for (int i = 0; i < 256; ++i) {
        handles.insert(table.add(object));
    }
    EXPECT_EQ(handles.size(), 256U);
    EXPECT_EQ(*handles.begin(), 0xFF4800U);
    EXPECT_EQ(table.add(object), kNoHandle);
    table.take(0xFF48FF);
    EXPECT_EQ(table.add(object), 0xFF48FFU);
}

TEST(HandleTable, KeepsTheHandleOfAnObjectThatLeftTakenUntilItIsReleased) {
    HandleTable<int> table(toUserData(0x48));
    const auto kept = std::make_shared<int>(1);
    const auto other = std::make_shared<int>(2);
    EXPECT_EQ(table.add(kept), 0xFF4801U);
    EXPECT_EQ(table.add(other), 0xFF4802U);
    const Request creation{ClientCmdId::kCreateConnection, 7};
    const auto awaitsCreation = [&](const int& object) -> std::optional<Awaited> {
        return object == 1 ? std::optional(awaitedFromNow(creation)) : std::nullopt;
    };
    EXPECT_EQ(table.takeAll(HandleTable<int>::anyObject, awaitsCreation).size(), 2U);
    EXPECT_EQ(table.find(0xFF4801), nullptr);

    // The kept handle counts as taken until the answer to the request that it awaits; releasing one that was not
    // kept, or with an answer to another request that named the handle, changes nothing.
    EXPECT_EQ(table.add(other), 0xFF4802U);
    EXPECT_FALSE(table.release(0xFF4802, creation));
    EXPECT_FALSE(table.release(0xFF4801, Request{ClientCmdId::kVerifyFeatureTags, 7}));
    EXPECT_FALSE(table.release(0xFF4801, Request{ClientCmdId::kCreateConnection, 6}));
    EXPECT_EQ(table.add(other), 0xFF4803U);
    EXPECT_TRUE(table.release(0xFF4801, creation));
    EXPECT_FALSE(table.release(0xFF4801, creation));  // the same answer again
    table.takeAll();
    EXPECT_EQ(table.add(kept), 0xFF4801U);
}

// Kept handles of 0xFF48nn for the creations numbered 1 to `count`.
void keepFor(HandleTable<int>& table, int count) {
    const auto object = std::make_shared<int>();
    for (int i = 1; i <= count; ++i) {
        const uint64_t handle = table.add(object);
        table.take(handle, HandleTable<int>::anyObject, [&](const int&) {
            return std::optional(awaitedFromNow({ClientCmdId::kCreateConnection, static_cast<Requester>(i)}));
        });
    }
}

TEST(HandleTable, FreesAKeptHandleWhenTheAnswersWaitIsOverAndTheAnswerMayStillComeOnce) {
    HandleTable<int> table(toUserData(0x48));
    keepFor(table, static_cast<int>(kHandlesPerOwner));
    const auto object = std::make_shared<int>();
    EXPECT_EQ(table.add(object), kNoHandle);

    clockcontrol::advance(kAnswerWaitMillis / 2);
    EXPECT_EQ(table.add(object), kNoHandle);
    clockcontrol::advance(kAnswerWaitMillis / 2);
    EXPECT_NE(table.add(object), kNoHandle);

    // An answer that comes after its wait is still told apart, once, so that what it made is closed.
    const Request first{ClientCmdId::kCreateConnection, 1};
    EXPECT_TRUE(table.release(0xFF4801, first));
    EXPECT_FALSE(table.release(0xFF4801, first));
    EXPECT_FALSE(table.release(0xFF4801, Request{ClientCmdId::kVerifyFeatureTags, 2}));
    // After as long again, it is forgotten.
    clockcontrol::advance(kAnswerWaitMillis);
    EXPECT_FALSE(table.release(0xFF4802, Request{ClientCmdId::kCreateConnection, 2}));
}

// However late the table is next looked at, a lapsed answer is remembered for as long as its wait from the wait's
// end, and no longer.
TEST(HandleTable, RemembersALapsedAnswerFromTheEndOfItsWait) {
    // The real clock runs on beside the moves, by far less than this while the test runs, also under a sanitizer.
    constexpr int64_t kSlackMillis = 1000;
    HandleTable<int> table(toUserData(0x48));
    keepFor(table, 2);
    clockcontrol::advance(kAnswerWaitMillis + kAnswerWaitMillis / 2);
    EXPECT_NE(table.add(std::make_shared<int>()), kNoHandle);
    clockcontrol::advance(kAnswerWaitMillis / 2 - kSlackMillis);
    EXPECT_TRUE(table.release(0xFF4801, Request{ClientCmdId::kCreateConnection, 1}));
    clockcontrol::advance(kSlackMillis);
    EXPECT_FALSE(table.release(0xFF4802, Request{ClientCmdId::kCreateConnection, 2}));
}

TEST(HandleTable, FreesEveryKeptHandleWhenTheLinkIsLost) {
    HandleTable<int> table(toUserData(0x48));
    keepFor(table, static_cast<int>(kHandlesPerOwner));
    table.lapseAll();
    const auto object = std::make_shared<int>();
    EXPECT_EQ(table.add(object), 0xFF4801U);
    EXPECT_TRUE(table.release(0xFF4805, Request{ClientCmdId::kCreateConnection, 5}));
}

TEST(HandleTable, GivesTablesWhoseHandlesMeetATagOfTheirOwnWhileOneIsFree) {
    LogCapture log;
    std::mutex lock;
    const void* const owner = toUserData(0x48);
    const auto object = std::make_shared<int>();
    std::vector<std::unique_ptr<HandleTable<int>>> tables;
    std::set<uint64_t> handles;
    for (size_t i = 0; i < kHandlesPerOwner; ++i) {
        tables.push_back(std::make_unique<HandleTable<int>>(owner, lock, Tagging::kUniqueInProcess));
        handles.insert(tables.back()->add(object));
    }
    EXPECT_EQ(handles.size(), kHandlesPerOwner);
    EXPECT_TRUE(handles.contains(0xFF4801));
    EXPECT_TRUE(handles.contains(0xFF4701));

    HandleTable<int> late(owner, lock, Tagging::kUniqueInProcess);
    EXPECT_EQ(late.add(object), kNoHandle);
    EXPECT_TRUE(log.contains("no free handle tag"));
    tables.erase(tables.begin() + 2);
    HandleTable<int> next(owner, lock, Tagging::kUniqueInProcess);
    EXPECT_EQ(next.add(object), 0xFF4A01U);
}

TEST(ClientFields, ReadsTheNumberThatATextBeginsWith) {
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
    const std::vector<Pair> pairs{{4001, "old"}, {4001, "a"}, {4001, ""}, {4002, "70000"},
                                  {4003, "-1"},  {4004, "4"}, {4004, ""}, {4999, "x"}};
    const auto message = readFields<ZIMSCONNECTION_MESSAGE>(pairs);
    ASSERT_TRUE(message.has_value());
    EXPECT_STREQ(message->key4001, "a");
    EXPECT_EQ(message->key4002, 4464);
    EXPECT_EQ(message->key4003, UINT32_MAX);
    EXPECT_EQ(message->key4004, 4U);
    EXPECT_EQ(message->key4005, nullptr);
}

TEST(ClientFields, RefusesANumberThatIsNoneEvenIfAGoodOneFollows) {
    for (const int32_t key : {4002, 4003, 4004}) {
        EXPECT_FALSE(readFields<ZIMSCONNECTION_MESSAGE>(std::vector<Pair>{{key, "abc"}, {key, "1"}})) << key;
    }
    EXPECT_FALSE(readFields<Restoration>(std::vector<Pair>{{3002, "abc"}, {3002, "403"}}));
}

TEST(Inflation, EndsAMessageWithNulAndGivesNothingForABadStream) {
    EXPECT_EQ(inflateMessage("tag", gzipped("INVITE")), bytesOf({"INVITE", 7}));

    for (const auto& stream : {bytesOf("no gzip"), gzipped(""), overlongGzip()}) {
        LogCapture log;
        EXPECT_TRUE(inflateMessage("tag", stream).empty());
        EXPECT_TRUE(log.contains("tag::ExtractGzipContent DeCompressGzipData() failed"));
    }
    LogCapture log;
    EXPECT_TRUE(inflateMessage("tag", {}).empty());
    EXPECT_TRUE(log.contains("Given empty buffer."));
}

TEST(ConfigLists, GiveEachFieldUnderItsKey) {
    EXPECT_EQ(print(userConfigList<Pair>({1, 2, 3, 65535, 255, "", "b", "c", "d", "e", "f", "g", "h"})),
              "1001=1 1002=2 1003= 1004=b 1005=3 1006=c 1008=d 1009=e 1010=f 1011=g 1012=255 1013=h 1014=65535 0= ");

    const RCS_IPC_DEVICE_CONFIG_COPY device{255, 2,   3,   4,   5,   6,   7,   8,   9,   65535, "a",
                                            "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"};
    const std::string upTo2019 =
        "2001=255 2002=2 2003=3 2004=4 2005=5 2006=a 2007=6 2008=7 2009=8 2010=b 2011=c 2012=d 2013=e 2014=9 "
        "2015=65535 2016=f 2017=g 2018=h 2019=i ";
    EXPECT_EQ(print(deviceConfigList<Pair>(device, DeviceKeys::kUpTo2019)), upTo2019);
    EXPECT_EQ(print(deviceConfigList<Pair>(device, DeviceKeys::kAll)), upTo2019 + "2020=j 2021=k ");
}

}  // namespace
}  // namespace connection
