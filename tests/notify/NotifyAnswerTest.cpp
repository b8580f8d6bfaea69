/*
 * Plays NOTIFY indications to two presence services, one per SIM and one per slot, and checks the
 * SIP code that each sends back to the modem. The usual path is a sample record, then answer() for
 * one service, then a look at what that service's client was delivered. The two services judge
 * some bodies differently, so the tables hold an expected code for each. Taking requests or
 * deliveries empties them, which lets rows and loops follow one another on the same services. The
 * last two tests stand outside the fixture: one reads headers directly, the other builds its
 * services in a fresh process.
 */
#include <cstdint>
#include <optional>
#include <thread>

#include "android/properties.h"
#include "notify/NotifyFixture.h"
#include "presenceservice/ImsPresenceServiceImpl.h"
#include "support/FreshProcess.h"
#include "support/LogCapture.h"
#include "uce/AnswerBook.h"
#include "uce/NotifySteps.h"

namespace {

using sample::kListType;
using sample::kPidfType;
using sample::kRlmiType;
using NotifyAnswer = NotifyFixture;

const std::string kPidf = sample::contactPidf("tel:+15550100");

TEST_F(NotifyAnswer, EchoesTheTransactionInTheModemsLayout) {
    auto notify = sample::plainNotify("text/plain", "hello");
    // Four different bytes make the byte order visible: the answer starts with 04 03 02 01, lowest
    // byte first. The code follows in the same order, E0 01 being 0x01E0 or 480, the answer to a
    // text/plain body. Four bytes and two give the length of 6.
    notify.transactionId = 0x01020304;
    for (const eInstanceID2 instance : {kSim, kSlot}) {
        modem.deliver(indication(instance, notify));
        const auto requests = modem.takeRequests();
        // An ASSERT, because front() on an empty vector would be undefined behaviour.
        ASSERT_EQ(requests.size(), 1U);
        const RcsIpcMessage& message = requests.front();
        EXPECT_EQ(message.getInstanceId(), instance);
        EXPECT_EQ(message.getIpcID(), 518);
        EXPECT_EQ(static_cast<int>(message.getClientCmdId()), 14);
        EXPECT_EQ(message.getRequestId(), 1U);
        EXPECT_EQ(message.getBufferLen(), 6U);
        EXPECT_EQ(message.getBufferData(), (std::vector<unsigned char>{0x04, 0x03, 0x02, 0x01, 0xE0, 0x01}));
    }
}

// Other modules answer through these with plain numbers: a SIP code per SIM, a pipeline result per slot.
TEST_F(NotifyAnswer, CanBeGivenByCodeThroughEitherService) {
    auto& slot = static_cast<ImsPresenceServiceImpl&>(*slotService);
    // Gives the code of the one request sent since the last call, and -1 when there was none or
    // more than one. Taking the requests clears them, so a row cannot pass on the answer of the
    // row before it.
    const auto answered = [&] {
        const std::vector<RcsIpcMessage> requests = modem.takeRequests();
        return requests.size() == 1 ? sample::answerCode(requests.front()) : -1;
    };
    simService->RespondIncomingNotify(5, 486);
    EXPECT_EQ(answered(), 486);
    // Pipeline results are not SIP codes: 7 becomes 202 and 13 becomes 415, while 6, 14 and -1 all
    // end as 400.
    const struct {
        int result;
        int code;
    } rows[] = {{0, 200}, {2, 480}, {6, 400}, {7, 202}, {13, 415}, {14, 400}, {-1, 400}};
    for (const auto& [result, code] : rows) {
        slot.RespondIncomingNotify(5, result);
        EXPECT_EQ(answered(), code) << result;
    }

    LogCapture log;
    // The answer holds its code in two bytes, so 65536 is the first number that does not fit; cut
    // to sixteen bits it would read as 0. Nothing is sent for it, hence the -1, and only the log
    // tells of the call.
    simService->RespondIncomingNotify(5, 65536);
    EXPECT_EQ(answered(), -1);
    EXPECT_TRUE(log.contains("refuses the response code 65536"));
}

TEST_F(NotifyAnswer, DependsOnTheBodyAndNotOnItsCompression) {
    // Swaps one part of a well-formed list of two contacts. Index 0 is the RLMI root, 1 and 2 are
    // the documents, so a case differs from the accepted list in that part alone.
    const auto listWith = [](size_t index, sample::Part part) {
        std::vector<sample::Part> parts = sample::listParts(2);
        parts[index] = std::move(part);
        return sample::multipart(parts);
    };
    const std::string list = sample::multipart(sample::listParts(2));
    // Several cases keep a good body and change only what is said about it: kPidf under text/plain
    // is refused for its kind, and the good list without a boundary parameter cannot be split. A
    // broken single document gets 480 per SIM but 200 per slot, where the text is passed on. A
    // part without a usable Content-ID is likewise refused per SIM only.
    const struct {
        const char* name;
        const char* contentType;
        std::string body;
        int simCode;
        int slotCode;
    } cases[] = {
        {"one document", "application/pidf+xml;charset=utf-8", kPidf, 200, 200},
        {"a list", kListType, list, 200, 200},
        {"a bare RLMI", kRlmiType, sample::rlmi(sample::resource("tel:1", "c")), 200, 200},
        {"an unknown kind", "text/plain", kPidf, 480, 480},
        {"a kind in capitals", "APPLICATION/PIDF+XML", kPidf, 480, 480},
        {"a broken document", kPidfType, "<presence>", 480, 200},
        {"a document that starts with a NUL", kPidfType, '\0' + kPidf, 480, 200},
        {"no boundary", "multipart/related", list, 400, 480},
        {"a list cut short", kListType, list.substr(0, list.size() / 2), 400, 480},
        {"a broken root", kListType, listWith(0, sample::rlmiPart("<list>")), 202, 202},
        {"a part without headers", kListType, listWith(2, {"", kPidf}), 415, 200},
        {"an empty Content-ID", kListType, listWith(1, {"Content-ID:\r\n", kPidf}), 415, 200},
        {"a shorter header name", kListType, listWith(1, {"Content: <a>\r\n", kPidf}), 415, 200},
        {"a longer header name", kListType, listWith(1, {"Content-IDs: <a>\r\n", kPidf}), 415, 200},
    };
    for (const auto& row : cases) {
        // The same body goes out plain and gzipped against the same expected codes, so a code that
        // depended on the compression would fail one of the two rounds.
        for (const auto build : {sample::plainNotify, sample::gzipNotify}) {
            const auto notify = build(row.contentType, row.body);
            SCOPED_TRACE(std::string(row.name) + (notify.isGzip != 0 ? ", gzipped" : ""));
            EXPECT_EQ(answer(kSim, notify), row.simCode);
            EXPECT_EQ(answer(kSlot, notify), row.slotCode);
            // Only a 200 comes with a delivery. The 202 for a broken root is a success code too,
            // yet brings the client nothing.
            EXPECT_EQ(simClient->deliveries.take().size(), row.simCode == 200 ? 1U : 0U);
            EXPECT_EQ(slotClient->deliveries.take().size(), row.slotCode == 200 ? 1U : 0U);
        }
    }
}

// A part holds at most 65,535 bytes: a list whose RLMI part is longer is refused whole, however its documents are.
TEST_F(NotifyAnswer, RefusesWholeAListWhoseRlmiPartIsBeyondSixteenBits) {
    // The two counts lie on either side of the limit: the RLMI part of 630 contacts still fits in
    // 65,535 bytes, that of 640 does not. The check of `fits` below fails if the sample's text
    // changes so much that this is no longer so.
    for (const size_t contacts : {630, 640}) {
        std::vector<sample::Part> parts = sample::listParts(contacts);
        parts.resize(1);  // the documents change nothing here
        SCOPED_TRACE(testing::Message() << contacts << " contacts, an RLMI part of " << parts[0].body.size());
        const auto notify = sample::gzipNotify(kListType, sample::multipart(parts));
        const bool fits = parts[0].body.size() <= 65'535;
        EXPECT_EQ(fits, contacts == 630);
        EXPECT_EQ(answer(kSim, notify), fits ? 200 : 400);
        EXPECT_EQ(answer(kSlot, notify), fits ? 200 : 480);
        // Contacts are delivered by the hundred, so 630 make six full batches and one of 30.
        const size_t batches = fits ? 7 : 0;
        EXPECT_EQ(simClient->deliveries.take().size(), batches);
        EXPECT_EQ(slotClient->deliveries.take().size(), batches);
    }
}

TEST_F(NotifyAnswer, RefusesARecordWhoseBytesAreNotWhatItSays) {
    const auto plain = sample::plainNotify(kRlmiType, sample::rlmi(sample::resource("tel:1", "c")));
    const auto gzipped = sample::gzipNotify(kPidfType, kPidf);
    const struct {
        const char* name;
        // A reference to one of the two records above; the loop copies it before it changes the
        // flag and the length, so the rows do not affect each other.
        const UCE_IND_NOTIFYMSGRECEIVED& base;
        uint8_t isGzip;
        int bodyLength;
        int simCode;
        int slotCode;
    } cases[] = {
        {"a length beyond the bytes", plain, 0, plain.bodyLength + 1, 400, 400},
        {"a length beyond the gzipped bytes", gzipped, 1, UINT16_MAX, 400, 400},
        {"an empty list", plain, 0, 0, 400, 480},
        {"an empty gzip body", gzipped, 1, 0, 480, 400},
        {"a gzip body cut short", gzipped, 1, gzipped.bodyLength - 1, 480, 480},
        {"text said to be gzipped", plain, 1, plain.bodyLength, 480, 480},
    };
    for (const auto& row : cases) {
        UCE_IND_NOTIFYMSGRECEIVED notify = row.base;
        notify.isGzip = row.isGzip;
        notify.bodyLength = row.bodyLength;
        EXPECT_EQ(answer(kSim, notify), row.simCode) << row.name;
        EXPECT_EQ(answer(kSlot, notify), row.slotCode) << row.name;
    }
    // Looked at once after all the rows, without taking anything in between, so a delivery from
    // any one of them would show here.
    EXPECT_TRUE(simClient->deliveries.all().empty());
    EXPECT_TRUE(slotClient->deliveries.all().empty());
}

TEST_F(NotifyAnswer, ReadsNoBytesBeyondTheBodyLength) {
    auto notify = sample::plainNotify(kPidfType, kPidf + "<trailing bytes");
    // The record holds more bytes than its length admits to. The tail is an unclosed tag, which
    // would spoil the document if it were read, and the per-slot text must equal kPidf to the last
    // byte.
    notify.bodyLength = kPidf.size();
    expectBothAccept(notify);
    EXPECT_EQ(simClient->deliveries.take().at(0).contacts.at(0).presentityUri, "tel:+15550100");
    EXPECT_EQ(slotClient->deliveries.take().at(0).contacts.at(0).pidf, kPidf);
}

TEST_F(NotifyAnswer, IsNotGivenToAPayloadThatIsNoRecord) {
    modem.deliver(makeIndication(kSim, IndicationType::kNotify));
    modem.deliver(makeIndication(kSlot, IndicationType::kNotify));
    EXPECT_TRUE(modem.takeRequests().empty());
}

TEST_F(NotifyAnswer, ComesFromTwoServicesAtOnce) {
    constexpr size_t kRounds = 20;
    const auto notify = listNotify(sample::listParts(3));
    // As the owners of the two instances' services hand them out, each on its own thread.
    const auto play = [&](const std::shared_ptr<uce::ModemClient>& service, eInstanceID2 instance) {
        // Each thread has an answer book of its own; the modem proxy behind both is what they
        // share.
        uce::AnswerBook answers(modem.proxy());
        for (size_t i = 0; i < kRounds; ++i) {
            RcsIpcIndication message = indication(instance, notify);
            answers.route(message, {service});
        }
    };
    std::thread other(play, std::static_pointer_cast<ImsPresenceServiceImpl>(slotService), kSlot);
    play(simService, kSim);
    // The other thread uses `notify` and `modem` by reference, and its answers must be in before
    // they are counted. Destroying a thread that is not joined would also end the process.
    other.join();

    const auto requests = modem.takeRequests();
    EXPECT_EQ(requests.size(), 2 * kRounds);
    for (const RcsIpcMessage& request : requests) {
        EXPECT_EQ(sample::answerCode(request), 200);
    }
}

// The lifetime that a Subscription-State gives, as RFC 6665 and RFC 3261 write the header.
TEST(SubscriptionLifetime, IsReadAsTheRfcsWriteTheHeader) {
    // Names and values count as whole words: "xexpires" is no expires and "terminatedx" is not
    // terminated. A number too large for 32 bits becomes UINT32_MAX, whereas one with a letter in
    // it, as in "6o", or with no digits gives no value at all.
    const struct {
        const char* header;
        bool terminated;
        std::optional<uint32_t> expires;
    } cases[] = {
        {"active;expires=600", false, 600},
        {"ACTIVE;EXPIRES=60", false, 60},
        {"active ; expires = 60", false, 60},
        {"active;\r\n expires=\t60", false, 60},
        {"active;reason=x;expires=7", false, 7},
        {"active;expires=4294967295", false, UINT32_MAX},
        {"active;expires=99999999999999999999", false, UINT32_MAX},
        {"active;expires=", false, std::nullopt},
        {"active;expires=6o", false, std::nullopt},
        {"active;xexpires=5", false, std::nullopt},
        {"active", false, std::nullopt},
        {"Terminated", true, std::nullopt},
        {" terminated ;reason=timeout;retry-after=5", true, std::nullopt},
        {"terminatedx", false, std::nullopt},
        {"", false, std::nullopt},
    };
    for (const auto& [header, terminated, expires] : cases) {
        const uce::SubscriptionLifetime lifetime = uce::readSubscriptionLifetime(header);
        EXPECT_EQ(lifetime.terminated, terminated) << header;
        EXPECT_EQ(lifetime.expires, expires) << header;
    }
}

TEST(NotifyWithoutLogging, RefusesMorePartsThanTheCollectorCounts) {
    runInFreshProcess([] {
        // Set before the services are built, and in a process of its own, so that the other tests
        // keep their logging.
        property_set("vendor.ims.logging", "0");
        // The fixture is built by hand here, outside TEST_F. The empty TestBody is needed because
        // the one in testing::Test is pure virtual.
        struct Services final : NotifyFixture {
            void TestBody() override {}
        } services;
        std::vector<sample::Part> parts = sample::listParts(1);
        // The root and 65,535 documents, the most that a sixteen-bit count can hold. The document
        // added further down is number 65,536, where such a count would wrap to 0, and the whole
        // list is refused.
        parts.resize(1 + UINT16_MAX, {"Content-ID:x\r\n", "<presence></presence>"});
        EXPECT_EQ(services.answer(Services::kSim, listNotify(parts)), 200);
        EXPECT_EQ(services.simClient->deliveries.take().size(), 1U);

        parts.push_back(parts.back());
        EXPECT_EQ(services.answer(Services::kSim, listNotify(parts)), 400);
        EXPECT_EQ(services.simClient->deliveries.take().size(), 0U);
    });
}

}  // namespace
