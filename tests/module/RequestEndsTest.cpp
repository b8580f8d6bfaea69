// A capability request ends once its answer can no longer come: at a restart of the modem, at the end of its wait, and
// for a subscription at its terminated NOTIFY; through the started module's binder interfaces, in both modes.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "android/ClockControl.h"
#include "host/SampleNotify.h"
#include "imsframework/ClientText.h"
#include "module/SharedScene.h"
#include "optionsservice/ImsOptionsServiceImpl.h"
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

// How many of `calls` begin with `prefix`.
long countOf(const Calls& calls, const char* prefix) {
    return std::ranges::count_if(calls, [&](const std::string& call) { return call.starts_with(prefix); });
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

// Each indication of a restart closes what the old modem had taken, and its answers that come after it reach no one.
// A request whose response had not come may have reached the restarted modem: it waits on, and its response shows
// that it did.
TEST(RequestEnds, ARestartClosesWhatTheOldModemHadTaken) {
    inBothModes([](auto&& scene) {
        for (const auto& [what, indication] : restarts()) {
            const RcsIpcMessage unanswered = scene.subscribe();
            const RcsIpcMessage accepted = scene.subscribe();
            scene.modem.deliver(responseTo(accepted));
            scene.heard();
            EXPECT_EQ(scene.presence().openRequests(), 2U) << what;
            scene.modem.deliver(indication);
            EXPECT_EQ(scene.presence().openRequests(), 1U) << what;
            scene.heard();
            scene.modem.deliver(sipAnswer(accepted));
            EXPECT_EQ(scene.heard(), Calls{}) << what;
            scene.modem.deliver(responseTo(unanswered));
            const Calls heard = scene.heard();
            ASSERT_EQ(heard.size(), 1U) << what;
            EXPECT_TRUE(heard.front().starts_with("onCmdStatus")) << what << ": " << heard.front();
            scene.modem.deliver(sipAnswer(unanswered, 404));
            EXPECT_EQ(scene.presence().openRequests(), 0U) << what;
            // Bring the service back for the next row.
            scene.modem.deliver(with(makeIndication(kInstance, IndicationType::kServiceAvailable),
                                     UCE_IND_SERVICEAVAILABLE{UCE_IND_SERVICEAVAILABLE::Status::kAvailable,
                                                              RCS_SERVICE_ENABLER_TYPE::kPresence}));
            scene.heard();
        }
        // What does not report the state gone keeps them.
        scene.modem.deliver(responseTo(scene.subscribe()));
        RcsIpcIndication otherInstanceGone = makeIndication(2, IndicationType::kInstanceStatus);
        otherInstanceGone.setBufferData(std::vector<unsigned char>{0});
        RcsIpcIndication linkUp = makeIndication(0, IndicationType::kLinkLocalStatus);
        linkUp.setBufferData(std::vector<unsigned char>{1});
        scene.modem.deliver(otherInstanceGone);
        scene.modem.deliver(linkUp);
        EXPECT_EQ(scene.presence().openRequests(), 1U);
    });
}

// While another app's callback holds the delivery thread, the modem restarts and a client asks the restarted modem
// for a subscription and an options query; the restart report, which waited behind the callback, ends neither, and
// the client hears every answer.
template <typename Client>
void restartReportBehindASlowCallback() {
    for (const auto& [what, report] : restarts()) {
        runInFreshProcess([&, &what = what, &report = report] {
            Scene<Client> scene(std::is_same_v<Client, SlotClient>, 2);
            Client& asker = *scene.clients.front();
            std::promise<void> release;
            const std::shared_future<void> released = release.get_future().share();
            Inbox<bool> entered;
            scene.clients.back()->options->onCall = [&](const std::string& call) {
                if (call.starts_with("onIncomingOptions")) {
                    entered.add(true);
                    released.wait();
                }
            };
            scene.modem.send(with(makeIndication(kInstance, IndicationType::kIncomingOptions),
                                  UCE_IND_INCOMINGOPTIONS{kBob, kTransaction}));
            ASSERT_TRUE(entered.waitForCount(1));
            scene.modem.send(report);
            asker.subscribe(kBob, kUserData);
            asker.queryContact(kBob, kUserData);
            // The restarted modem answers both, after its report.
            for (const RcsIpcMessage& request : scene.modem.takeRequests()) {
                scene.modem.send(responseTo(request));
                if (request.getClientCmdId() == ClientCmdId::kGetContactCap) {
                    scene.modem.send(sipAnswer(request));
                    scene.modem.send(notifyFor(request, "active;expires=600", kTransaction + 1));
                } else if (request.getClientCmdId() == ClientCmdId::kRequestContactCdInfo) {
                    scene.modem.send(with(indicationFor(request, IndicationType::kCdStatusUpdate),
                                          UCE_IND_CDSTATUSUPATE{.uri = kBob, .sipCode = 200}));
                }
            }
            release.set_value();
            scene.modem.waitUntilIdle();
            std::vector<uint16_t> notifyAnswers;
            for (const RcsIpcMessage& request : scene.modem.takeRequests()) {
                if (request.getClientCmdId() == ClientCmdId::kNotifyAnswer) {
                    notifyAnswers.push_back(sample::answerCode(request));
                } else if (request.getClientCmdId() == ClientCmdId::kRequestContactCdInfo) {
                    // Per slot, the query's second request, which went out once the first was answered.
                    scene.modem.send(responseTo(request));
                    scene.modem.send(with(indicationFor(request, IndicationType::kCdStatusUpdate),
                                          UCE_IND_CDSTATUSUPATE{.uri = kBob, .sipCode = 200}));
                }
            }
            scene.modem.waitUntilIdle();
            const Calls heard = asker.heard();
            EXPECT_EQ(countOf(heard, "onCmdStatus"), 2) << what;
            EXPECT_EQ(countOf(heard, "onSipResponseReceived"), 2) << what;
            EXPECT_EQ(countOf(heard, "onContactCapInfoReceived") + countOf(heard, "onSubscriptionInfoReceived"), 1)
                << what;
            EXPECT_EQ(notifyAnswers, std::vector<uint16_t>{200}) << what;
        });
    }
}

TEST(RequestEnds, ARequestMadeWhileARestartReportWaitsGoesOnWithTheRestartedModemOnASim) {
    restartReportBehindASlowCallback<SimClient>();
}

TEST(RequestEnds, ARequestMadeWhileARestartReportWaitsGoesOnWithTheRestartedModemOnASlot) {
    restartReportBehindASlowCallback<SlotClient>();
}

// A restart that ends 500 subscriptions that the old modem took frees them: the service then takes as many new ones
// as it may hold open, and refuses the next.
TEST(RequestEnds, AfterARestartTheServiceTakesAFullRangeOfNewRequests) {
    inBothModes([](auto&& scene) {
        constexpr int kLost = 500;
        for (int lost = 0; lost < kLost; ++lost) {
            EXPECT_TRUE(takesASubscription(scene));
        }
        for (const RcsIpcMessage& request : scene.modem.takeRequests()) {
            scene.modem.send(responseTo(request));
        }
        scene.modem.deliver(restarts().front().indication);
        scene.heard();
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

// A subscription lives as its Subscription-State says, however the network writes it: the state and the parameter
// name in any case, blanks around ';' and '=', and delta-seconds past 16 bits. A NOTIFY a second before the end of
// that life is answered 200, and the subscription has closed a second after it.
TEST(RequestEnds, ASubscriptionLivesAsItsSubscriptionStateSaysHoweverItIsWritten) {
    constexpr int64_t kSecond = 1000;
    const struct {
        const char* header;
        int64_t lifeMillis;  // from the NOTIFY on
    } cases[] = {
        {"ACTIVE;EXPIRES=60", 60 * kSecond + kWait},
        {"active ; expires = 60", 60 * kSecond + kWait},
        {"Active;Expires=\t60 ;reason=x", 60 * kSecond + kWait},
        {"active;expires=70000", 70'000 * kSecond + kWait},
        {"active;expires=99999999999", int64_t{UINT32_MAX} * kSecond + kWait},
    };
    inBothModes([&](auto&& scene) {
        uint32_t transaction = kTransaction;
        for (const auto& [header, lifeMillis] : cases) {
            for (const bool within : {true, false}) {
                const RcsIpcMessage subscription = scene.subscribe();
                scene.modem.deliver(responseTo(subscription));
                scene.modem.deliver(sipAnswer(subscription));
                scene.modem.deliver(notifyFor(subscription, header, ++transaction));
                clockcontrol::advance(within ? lifeMillis - kSecond : lifeMillis + kSecond);
                EXPECT_EQ(scene.presence().openRequests(), within ? 1U : 0U) << header;
                scene.modem.deliver(notifyFor(subscription, "terminated", ++transaction));
                EXPECT_EQ(notifyAnswerCodes(scene.modem),
                          (std::vector<uint16_t>{200, within ? uint16_t{200} : uint16_t{481}}))
                    << header;
                scene.heard();
            }
        }
        // A terminated state in any case ends the subscription: a later NOTIFY is refused and reaches no one.
        for (const char* header : {"Terminated", " TERMINATED ;reason=noresource"}) {
            const RcsIpcMessage subscription = scene.subscribe();
            scene.modem.deliver(responseTo(subscription));
            scene.modem.deliver(sipAnswer(subscription));
            scene.modem.deliver(notifyFor(subscription, header, ++transaction));
            scene.heard();
            scene.modem.deliver(notifyFor(subscription, "active;expires=600", ++transaction));
            EXPECT_EQ(notifyAnswerCodes(scene.modem), (std::vector<uint16_t>{200, 481})) << header;
            EXPECT_EQ(scene.heard(), Calls{}) << header;
            EXPECT_EQ(scene.presence().openRequests(), 0U) << header;
        }
    });
}

// Whether `holds` comes true within kPatience: for what the sweep thread does in its own time.
template <typename Condition>
bool becomes(Condition holds) {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Per slot, what is kept for a while is freed once its wait has lapsed, though nothing more comes: the uris of 256
// queries whose first request the modem never answers, and the user data of 100 accepted requests under ids that the
// module did not set.
TEST(RequestEnds, PerSlotALapsedWaitFreesWhatItKeptThoughNothingMoreComes) {
    runInFreshProcess([] {
        Alone<SlotClient> scene;
        // As long as a client may send.
        const std::string host = "@example.com";
        const std::string longUri =
            "sip:" + std::string(client::maxBytes(client::Field::kUri) - 4 - host.size(), 'b') + host;
        for (int64_t userData = 1; userData <= 256; ++userData) {
            scene.client().queryContact(longUri, userData);
        }
        for (uint32_t foreignId = 1; foreignId <= 100; ++foreignId) {
            RcsIpcResponse accepted = responseTo(scene.subscribe());
            accepted.setRequestId(foreignId);
            scene.modem.deliver(accepted);
        }
        scene.modem.takeRequests();
        scene.heard();
        auto& options = static_cast<ImsOptionsServiceImpl&>(*scene.client().optionsService);
        EXPECT_EQ(options.pendingQueries(), 256U);
        EXPECT_EQ(scene.remembered(), 100U);
        clockcontrol::advance(kWait + 1000);
        EXPECT_TRUE(becomes([&] { return options.pendingQueries() == 0 && scene.remembered() == 0; }))
            << options.pendingQueries() << " uris and " << scene.remembered() << " user data kept";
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

// In each of the 120 orders of a subscription's response (r), SIP answer (2), active NOTIFY (a), terminated NOTIFY
// (t) and a further NOTIFY (n), the client hears the command status and the SIP answer once, and each NOTIFY that
// comes before t, which alone are answered 200; nothing of the query is kept afterwards.
TEST(RequestEnds, EachAnswerOfASubscriptionIsHeardOnceInEveryOrder) {
    inBothModes([](auto&& scene) {
        std::string order = "2anrt";  // sorted
        uint32_t transaction = kTransaction;
        do {
            const RcsIpcMessage subscription = scene.subscribe();
            std::vector<uint16_t> codes;
            bool terminated = false;
            for (const char step : order) {
                switch (step) {
                    case 'r':
                        scene.modem.deliver(responseTo(subscription));
                        break;
                    case '2':
                        scene.modem.deliver(sipAnswer(subscription));
                        break;
                    case 't':
                        terminated = true;
                        codes.push_back(200);
                        scene.modem.deliver(notifyFor(subscription, "terminated", ++transaction));
                        break;
                    default:
                        codes.push_back(terminated ? 481 : 200);
                        scene.modem.deliver(notifyFor(subscription, "active;expires=600", ++transaction));
                        break;
                }
            }
            const Calls heard = scene.heard();
            EXPECT_EQ(countOf(heard, "onCmdStatus"), 1) << order;
            EXPECT_EQ(countOf(heard, "onSipResponseReceived"), 1) << order;
            EXPECT_EQ(countOf(heard, "onContactCapInfoReceived") + countOf(heard, "onSubscriptionInfoReceived"),
                      std::ranges::count(codes, 200))
                << order;
            EXPECT_EQ(notifyAnswerCodes(scene.modem), codes) << order;
            EXPECT_EQ(scene.presence().openRequests(), 0U) << order;
            EXPECT_EQ(scene.remembered(), 0U) << order;
        } while (std::ranges::next_permutation(order).found);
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
