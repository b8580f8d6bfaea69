// Four clients share the capability services of one SIM or one slot, and one of them asks far more than the others:
// no amount of traffic changes whose an answer is. An answer reaches its asker however many requests came between,
// and no one once the asker has gone; an incoming OPTIONS takes one answer however many came after it. Each test
// counts the breaches, at the sizes where a bounded memory used to forget and well past them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "android/ClockControl.h"
#include "module/SharedScene.h"
#include "support/FreshProcess.h"
#include "uce/AnswerBook.h"

namespace {

using namespace scene;

constexpr size_t kClients = 4;
constexpr int64_t kAskerData = 1'000'000'000;  // beyond any user data of the others
const std::string kContact = "tel:+15550100";

// The NOTIFY `transaction` of the subscription that `subscription` made.
RcsIpcIndication notifyOf(const RcsIpcMessage& subscription, uint32_t transaction, const char* state) {
    RcsIpcIndication notify = listNotify(transaction);
    auto record = *notify.record<UCE_IND_NOTIFYMSGRECEIVED>();
    record.subscriptionState = state;
    notify = with(makeIndication(kInstance, IndicationType::kNotify), std::move(record));
    notify.setRequestId(subscription.getRequestId());
    return notify;
}

// The code of each NOTIFY answer since the last look, by transaction.
std::vector<std::pair<uint32_t, uint16_t>> notifyAnswers(ModemControl& modem) {
    std::vector<std::pair<uint32_t, uint16_t>> answers;
    for (const RcsIpcMessage& answer : takeRequests(modem, ClientCmdId::kNotifyAnswer)) {
        uint32_t transaction = 0;
        std::memcpy(&transaction, answer.getBufferData().data(), sizeof transaction);
        answers.emplace_back(transaction, sample::answerCode(answer));
    }
    return answers;
}

// What the asker hears of its subscription (two NOTIFYs) and of its query, for the requests of these ids.
Calls askerHears(const SimClient* /*kind*/, const RcsIpcMessage& subscription, const RcsIpcMessage& query) {
    const std::string data = std::to_string(kAskerData);
    const std::string sub = std::to_string(subscription.getRequestId());
    return {"onCmdStatus 1 0 " + data + " " + sub,
            "onSipResponseReceived 1 " + sub + " 200 [OK] []",
            kSimDelivery,
            kSimDelivery,
            "onCmdStatus 2 0 " + std::to_string(kAskerData + 1),
            "onSipResponseReceived [" + kContact + "] 4 " + std::to_string(query.getRequestId()) + " 200 [OK] []"};
}

Calls askerHears(const SlotClient* /*kind*/, const RcsIpcMessage& /*subscription*/, const RcsIpcMessage& /*query*/) {
    const std::string data = std::to_string(kAskerData);
    const std::string queryData = std::to_string(kAskerData + 1);
    return {"onCmdStatus " + data + " -1",
            "onSipResponseReceived " + data + " 200 [OK] [] 0",
            "onSubscriptionInfoReceived " + data + " 0 1 1",
            "onSubscriptionInfoReceived " + data + " 0 1 1",
            "onCmdStatus " + queryData + " -1",
            "onSipResponseReceived " + queryData + " 200 [OK] []"};
}

// Client 0 subscribes to a contact and queries it; client 1 then sends `flood` requests; only then come the answers
// to client 0, and one more NOTIFY once it has closed its services.
template <typename Client>
void expectAnswersToReachTheirAsker(bool singleReg, size_t flood) {
    Scene<Client> scene(singleReg, kClients);
    ModemControl& modem = scene.modem;
    const Client& asker = *scene.clients[0];
    const Client& flooder = *scene.clients[1];

    asker.subscribe(kContact, kAskerData);
    const RcsIpcMessage subscription = scene.sent(ClientCmdId::kGetContactCap);
    modem.deliver(responseTo(subscription));
    modem.deliver(
        with(indicationFor(subscription, IndicationType::kSipResponse), UCE_IND_SIPRESPONSERECEIVED{200, 0, "OK", ""}));
    modem.deliver(notifyOf(subscription, 1, "active;expires=3600"));
    EXPECT_EQ(notifyAnswers(modem), (std::vector<std::pair<uint32_t, uint16_t>>{{1, 200}}));
    asker.queryContact(kContact, kAskerData + 1);
    if constexpr (std::is_same_v<Client, SlotClient>) {
        modem.deliver(responseTo(scene.sent(ClientCmdId::kSetMyCdInfo)));
    }
    const RcsIpcMessage query = scene.sent(ClientCmdId::kRequestContactCdInfo);

    for (size_t i = 0; i < flood; ++i) {
        flooder.askOwnCapabilities(static_cast<int64_t>(i));
    }
    // Left unanswered: it is their number that counts, up to the flooder's share.
    EXPECT_EQ(modem.takeRequests().size(), std::min(flood, uce::ModemClient::kOpenRequestsPerService));
    modem.deliver(responseTo(query));
    modem.deliver(with(indicationFor(query, IndicationType::kCdStatusUpdate),
                       UCE_IND_CDSTATUSUPATE{kContact, 200, "OK", "", {}}));
    modem.deliver(notifyOf(subscription, 2, "active;expires=3600"));
    settle(modem);

    const std::vector<Calls> heard = scene.heard();
    EXPECT_EQ(heard[0], askerHears(&asker, subscription, query));
    size_t breaches = 0;
    for (size_t other = 1; other < kClients; ++other) {
        breaches += heard[other].size();
    }
    EXPECT_EQ(breaches, 0U);

    // Gone, the asker's services leave the answers that come late to no one, and the server is told to end the
    // subscription.
    asker.leave(*scene.root);
    settle(modem);
    modem.deliver(notifyOf(subscription, 3, "active;expires=3600"));
    modem.deliver(with(indicationFor(query, IndicationType::kCdStatusUpdate),
                       UCE_IND_CDSTATUSUPATE{kContact, 200, "OK", "", {}}));
    EXPECT_EQ(scene.heard(), std::vector<Calls>(kClients));
    EXPECT_EQ(notifyAnswers(modem), (std::vector<std::pair<uint32_t, uint16_t>>{{2, 200}, {3, 481}}));
}

// Runs `expect` for each of `sizes`, each time in a fresh process.
template <typename Sizes, typename Expect>
void expectForEach(const Sizes& sizes, Expect expect) {
    for (const auto size : sizes) {
        runInFreshProcess([&] { expect(size); });
    }
}

// The bound of the memory that used to forget, one past it, and well past it.
constexpr size_t kForgottenAfter = 16'384;
constexpr size_t kFloods[] = {kForgottenAfter + 1, 2 * kForgottenAfter};

TEST(AnswerOwnersStress, AnAnswerReachesItsSimAskerHoweverMuchAnotherClientAsks) {
    expectForEach(kFloods, [](size_t flood) { expectAnswersToReachTheirAsker<SimClient>(false, flood); });
}

TEST(AnswerOwnersStress, AnAnswerReachesItsSlotAskerHoweverMuchAnotherClientAsks) {
    expectForEach(kFloods, [](size_t flood) { expectAnswersToReachTheirAsker<SlotClient>(true, flood); });
}

// Every client hears an OPTIONS and `newer` ones after it, then all four answer it: one answer goes out, and so
// does none for an OPTIONS that never came. An OPTIONS that only dead listeners are told of is answered by the
// module.
template <typename Client>
void expectOneAnswerToAnOptions(bool singleReg, uint32_t newer) {
    Scene<Client> scene(singleReg, kClients);
    ModemControl& modem = scene.modem;
    if (!singleReg) {
        modem.deliver(with(makeResponse(kInstance, ClientCmdId::kUceVersion), UCE_RESP_GETVERSION{"7.0"}));
    }
    constexpr uint32_t kFirst = 1;
    for (uint32_t transaction = kFirst; transaction <= kFirst + newer; ++transaction) {
        modem.send(with(makeIndication(kInstance, IndicationType::kIncomingOptions),
                        UCE_IND_INCOMINGOPTIONS{"sip:bob@example.com", transaction}));
    }
    modem.waitUntilIdle();
    for (const Calls& calls : scene.heard()) {
        EXPECT_EQ(calls.size(), newer + 1);
    }

    size_t accepted = 0;
    for (const auto& client : scene.clients) {
        accepted += client->answerOptions(kFirst) ? 1 : 0;
    }
    EXPECT_FALSE(scene.clients[2]->answerOptions(static_cast<int32_t>(kFirst + newer + 1)));
    EXPECT_EQ(accepted, 1U);
    EXPECT_EQ(optionsAnswers(modem), (std::vector<std::pair<uint32_t, uint16_t>>{{kFirst, 200}}));

    // One that no client answers within the transaction's time takes no answer afterwards.
    const uint32_t late = kFirst + newer + 2;
    sendIncomingOptions(modem, late);
    settle(modem);
    clockcontrol::advance(uce::AnswerBook::kOptionsAnswerWaitMillis);
    EXPECT_FALSE(scene.clients[0]->answerOptions(static_cast<int32_t>(late)));
    EXPECT_EQ(optionsAnswers(modem), (std::vector<std::pair<uint32_t, uint16_t>>{}));

    // Their deaths noticed but not yet handled, for the main loop is held, the listeners are told in vain.
    const uint32_t unheard = late + 1;
    {
        const MainLoopHold hold(modem);
        for (const auto& client : scene.clients) {
            binder::kill(*client->options);
        }
        binder::waitForDeathNotices();
        sendIncomingOptions(modem, unheard);
    }
    settle(modem);
    const auto answers = optionsAnswers(modem);
    EXPECT_EQ(std::ranges::count(answers, std::pair<uint32_t, uint16_t>{unheard, 200}), 1) << "module's answer";
    EXPECT_EQ(std::ranges::count(answers, kFirst, &std::pair<uint32_t, uint16_t>::first), 0);
}

constexpr uint32_t kOptionsForgottenAfter = 1'024;
constexpr uint32_t kNewerOptions[] = {kOptionsForgottenAfter + 1, 4 * kOptionsForgottenAfter};

TEST(AnswerOwnersStress, AnIncomingOptionsOfTheSimTakesOneAnswerHoweverManyComeAfter) {
    expectForEach(kNewerOptions, [](uint32_t newer) { expectOneAnswerToAnOptions<SimClient>(false, newer); });
}

TEST(AnswerOwnersStress, AnIncomingOptionsOfTheSlotTakesOneAnswerHoweverManyComeAfter) {
    expectForEach(kNewerOptions, [](uint32_t newer) { expectOneAnswerToAnOptions<SlotClient>(true, newer); });
}

}  // namespace
