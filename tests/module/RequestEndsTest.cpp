// A capability request ends once its answer can no longer come: at a restart of the modem, at the end of its wait, and
// for a subscription at its terminated NOTIFY; through the started module's binder interfaces, in both modes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "android/ClockControl.h"
#include "host/SampleNotify.h"
#include "module/SharedScene.h"
#include "presenceservice/ImsPresenceServiceImpl.h"
#include "support/FreshProcess.h"
#include "uce/ModemClient.h"
#include "uce/PresenceServiceImpl.h"

namespace {

using namespace scene;

constexpr int64_t kWait = uce::ModemClient::kAnswerWaitMillis;
constexpr auto kRange = static_cast<uint32_t>(uce::ModemClient::kOpenRequestsPerService);

// One client of the services of a SIM or of a slot, in the module started in the mode that fits.
template <typename Client>
struct Alone : Scene<Client> {
    Alone() : Scene<Client>(std::is_same_v<Client, SlotClient>, 1) {}

    Client& client() { return *this->clients.front(); }
    const uce::ModemClient& presence() {
        if constexpr (std::is_same_v<Client, SimClient>) {
            return static_cast<const PresenceServiceImpl&>(*client().presenceService);
        } else {
            return static_cast<const ImsPresenceServiceImpl&>(*client().presenceService);
        }
    }
    // How many requests the slot's service remembers the client's user data of.
    size_t remembered() {
        if constexpr (std::is_same_v<Client, SimClient>) {
            return 0;
        } else {
            return static_cast<const ImsPresenceServiceImpl&>(*client().presenceService).rememberedRequests();
        }
    }
    // What the client's listeners heard since the last look.
    Calls heard() { return client().heard(); }

    // The one subscription that the client asks for.
    RcsIpcMessage subscribe() {
        client().subscribe(kBob, kUserData);
        return this->sent(ClientCmdId::kGetContactCap);
    }
};

template <typename Body>
void inBothModes(Body body) {
    runInFreshProcess([&] { body(Alone<SimClient>()); });
    runInFreshProcess([&] { body(Alone<SlotClient>()); });
}

RcsIpcIndication notifyFor(const RcsIpcMessage& subscription, const char* state, uint32_t transaction) {
    auto notify = sample::plainNotify(sample::kPidfType, "<presence entity=\"tel:+1\"/>");
    notify.subscriptionState = state;
    notify.transactionId = transaction;
    return with(indicationFor(subscription, IndicationType::kNotify), notify);
}

RcsIpcIndication sipAnswer(const RcsIpcMessage& request, uint16_t code = 200) {
    return with(indicationFor(request, IndicationType::kSipResponse), UCE_IND_SIPRESPONSERECEIVED{code, 0, "OK", ""});
}

std::vector<uint16_t> notifyAnswerCodes(ModemControl& modem) {
    std::vector<uint16_t> codes;
    for (const RcsIpcMessage& answer : takeRequests(modem, ClientCmdId::kNotifyAnswer)) {
        codes.push_back(sample::answerCode(answer));
    }
    return codes;
}

// What a restart of the modem sends.
struct Restart {
    const char* what;
    RcsIpcIndication indication;
};

std::vector<Restart> restarts() {
    RcsIpcIndication linkDown = makeIndication(0, IndicationType::kLinkLocalStatus);
    linkDown.setBufferData(std::vector<unsigned char>{0});
    RcsIpcIndication instanceGone = makeIndication(kInstance, IndicationType::kInstanceStatus);
    instanceGone.setBufferData(std::vector<unsigned char>{0});
    return {{"the link down", linkDown},
            {"the instance gone", instanceGone},
            {"the service unavailable", with(makeIndication(kInstance, IndicationType::kServiceAvailable),
                                             UCE_IND_SERVICEAVAILABLE{UCE_IND_SERVICEAVAILABLE::Status::kUnavailable,
                                                                      RCS_SERVICE_ENABLER_TYPE::kPresence})}};
}

// Whether the client's presence service takes a subscription, the modem's requests dropped.
template <typename Client>
bool takesASubscription(Alone<Client>& scene) {
    if constexpr (std::is_same_v<Client, SimClient>) {
        uceaidlservice::UceStatus status;
        scene.client().presenceService->getContactCapability(0, kBob, kUserData, &status);
        return status.status == uceaidlservice::UceStatusCode::kSuccess;
    } else {
        rcsuceaidlservice::UceStatusCode status{};
        scene.client().presenceService->getContactCapability({kBob}, kUserData, &status);
        return status == rcsuceaidlservice::UceStatusCode::kAccepted;
    }
}

// Each indication of a restart closes what the service held open, and the answers that come after it reach no one.
TEST(RequestEnds, ARestartOfTheModemClosesTheOpenRequests) {
    inBothModes([](auto&& scene) {
        for (const auto& [what, indication] : restarts()) {
            const RcsIpcMessage unanswered = scene.subscribe();
            const RcsIpcMessage accepted = scene.subscribe();
            scene.modem.deliver(responseTo(accepted));
            scene.heard();
            EXPECT_EQ(scene.presence().openRequests(), 2U) << what;
            scene.modem.deliver(indication);
            EXPECT_EQ(scene.presence().openRequests(), 0U) << what;
            scene.heard();
            scene.modem.deliver(responseTo(unanswered));
            scene.modem.deliver(sipAnswer(accepted));
            EXPECT_EQ(scene.heard(), Calls{}) << what;
            // Bring the service back for the next row.
            scene.modem.deliver(with(makeIndication(kInstance, IndicationType::kServiceAvailable),
                                     UCE_IND_SERVICEAVAILABLE{UCE_IND_SERVICEAVAILABLE::Status::kAvailable,
                                                              RCS_SERVICE_ENABLER_TYPE::kPresence}));
            scene.heard();
        }
        // What does not report the state gone keeps them.
        scene.subscribe();
        RcsIpcIndication otherInstanceGone = makeIndication(2, IndicationType::kInstanceStatus);
        otherInstanceGone.setBufferData(std::vector<unsigned char>{0});
        RcsIpcIndication linkUp = makeIndication(0, IndicationType::kLinkLocalStatus);
        linkUp.setBufferData(std::vector<unsigned char>{1});
        scene.modem.deliver(otherInstanceGone);
        scene.modem.deliver(linkUp);
        EXPECT_EQ(scene.presence().openRequests(), 1U);
    });
}

// A restart that lost 500 subscriptions frees them: the service then takes as many new ones as it may hold open, and
// refuses the next.
TEST(RequestEnds, AfterARestartTheServiceTakesAFullRangeOfNewRequests) {
    inBothModes([](auto&& scene) {
        constexpr int kLost = 500;
        for (int lost = 0; lost < kLost; ++lost) {
            EXPECT_TRUE(takesASubscription(scene));
        }
        scene.modem.deliver(restarts().front().indication);
        uint32_t taken = 0;
        while (taken <= kRange && takesASubscription(scene)) {
            ++taken;
            if (taken % 4096 == 0) {
                scene.modem.takeRequests();
            }
        }
        EXPECT_EQ(taken, kRange);
        scene.modem.takeRequests();
    });
}

// Each wait of a request ends after 32 s, and not before: for the modem's response, the SIP answer, the first NOTIFY,
// and the expires of the latest NOTIFY. The answer that comes after it reaches no one, and a NOTIFY is refused.
TEST(RequestEnds, EachWaitOfASubscriptionEndsAfterThirtyTwoSeconds) {
    struct Case {
        const char* what;
        int steps;            // how far the subscription has come: response, SIP answer, NOTIFY
        int64_t longestWait;  // from the last step
    };
    const Case cases[] = {
        {"the response", 0, kWait},
        {"the SIP answer", 1, kWait},
        {"the first NOTIFY", 2, kWait},
        {"the expires of the latest NOTIFY", 3, 600'000 + kWait},
    };
    inBothModes([&](auto&& scene) {
        uint32_t transaction = kTransaction;
        for (const auto& [what, steps, longestWait] : cases) {
            for (const bool waitedLongest : {false, true}) {
                const RcsIpcMessage subscription = scene.subscribe();
                if (steps >= 1) {
                    scene.modem.deliver(responseTo(subscription));
                }
                if (steps >= 2) {
                    scene.modem.deliver(sipAnswer(subscription));
                }
                if (steps >= 3) {
                    scene.modem.deliver(notifyFor(subscription, "active;expires=600", ++transaction));
                }
                notifyAnswerCodes(scene.modem);
                scene.heard();
                // Short of the longest wait by half a wait, for the time that the test itself takes.
                clockcontrol::advance(waitedLongest ? longestWait : longestWait - kWait / 2);
                EXPECT_EQ(scene.presence().openRequests(), waitedLongest ? 0U : 1U) << what;
                scene.modem.deliver(notifyFor(subscription, "active;expires=600", ++transaction));
                const uint16_t code = waitedLongest ? 481 : 200;
                EXPECT_EQ(notifyAnswerCodes(scene.modem), std::vector<uint16_t>{code}) << what;
                EXPECT_EQ(scene.heard().empty(), waitedLongest) << what;
                // Done with it, either way.
                scene.modem.deliver(notifyFor(subscription, "terminated", ++transaction));
                scene.modem.deliver(sipAnswer(subscription));
                scene.modem.deliver(responseTo(subscription));
                notifyAnswerCodes(scene.modem);
                scene.heard();
            }
        }
        EXPECT_EQ(scene.presence().openRequests(), 0U);
    });
}

// From its terminated NOTIFY on, a subscription's NOTIFYs are answered 481 and reach no client; its SIP answer still
// reaches its client, and is awaited for 32 s at most.
TEST(RequestEnds, ATerminatedNotifyEndsTheSubscriptionForEveryLaterNotify) {
    inBothModes([](auto&& scene) {
        uint32_t transaction = kTransaction;
        for (const char* later : {"terminated", "active;expires=600"}) {
            const RcsIpcMessage subscription = scene.subscribe();
            scene.modem.deliver(responseTo(subscription));
            scene.modem.deliver(notifyFor(subscription, "terminated;reason=timeout", ++transaction));
            EXPECT_EQ(notifyAnswerCodes(scene.modem), std::vector<uint16_t>{200});
            scene.heard();
            scene.modem.deliver(notifyFor(subscription, later, ++transaction));
            EXPECT_EQ(notifyAnswerCodes(scene.modem), std::vector<uint16_t>{481}) << later;
            EXPECT_EQ(scene.heard(), Calls{}) << later;
            scene.modem.deliver(sipAnswer(subscription));
            EXPECT_EQ(scene.heard().size(), 1U) << "the SIP answer, after " << later;
            EXPECT_EQ(scene.presence().openRequests(), 0U);
        }
        const RcsIpcMessage unanswered = scene.subscribe();
        scene.modem.deliver(responseTo(unanswered));
        scene.modem.deliver(notifyFor(unanswered, "terminated", ++transaction));
        clockcontrol::advance(kWait / 2);
        EXPECT_EQ(scene.presence().openRequests(), 1U) << "awaits its SIP answer";
        clockcontrol::advance(kWait / 2);
        EXPECT_EQ(scene.presence().openRequests(), 0U);
    });
}

// In every order of the modem's response, the SIP answer and the terminated NOTIFY, nothing of the query is kept.
TEST(RequestEnds, NothingIsKeptOfAQueryInAnyOrderOfItsAnswers) {
    inBothModes([](auto&& scene) {
        enum Step { kResponse, kSipAnswer, kNotify };
        std::vector<Step> order{kResponse, kSipAnswer, kNotify};
        uint32_t transaction = kTransaction;
        do {
            const RcsIpcMessage subscription = scene.subscribe();
            for (const Step step : order) {
                switch (step) {
                    case kResponse:
                        scene.modem.deliver(responseTo(subscription));
                        break;
                    case kSipAnswer:
                        scene.modem.deliver(sipAnswer(subscription));
                        break;
                    case kNotify:
                        scene.modem.deliver(notifyFor(subscription, "terminated", ++transaction));
                        break;
                }
            }
            EXPECT_EQ(scene.presence().openRequests(), 0U);
            EXPECT_EQ(scene.remembered(), 0U);
        } while (std::ranges::next_permutation(order).found);
        scene.heard();
        notifyAnswerCodes(scene.modem);
    });
}

// Per slot, a subscription whose terminated NOTIFY came before the modem's response still gives its SIP answer the
// client's user data.
TEST(RequestEnds, TheSipAnswerOfASubscriptionEndedBeforeItsResponseCarriesTheUserData) {
    runInFreshProcess([] {
        Alone<SlotClient> scene;
        const RcsIpcMessage subscription = scene.subscribe();
        scene.modem.deliver(notifyFor(subscription, "terminated", kTransaction + 1));
        scene.modem.deliver(responseTo(subscription));
        scene.heard();
        scene.modem.deliver(sipAnswer(subscription));
        const Calls heard = scene.heard();
        ASSERT_EQ(heard.size(), 1U);
        EXPECT_TRUE(heard.front().starts_with("onSipResponseReceived " + std::to_string(kUserData) + " "))
            << heard.front();
        EXPECT_EQ(scene.remembered(), 0U);
        notifyAnswerCodes(scene.modem);
    });
}

}  // namespace
