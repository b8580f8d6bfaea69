// Once a capability service is closed, through the started module's binder interfaces: every call on it fails and
// sends the modem nothing, in both modes.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "module/SharedScene.h"
#include "support/FreshProcess.h"

namespace {

using namespace scene;

// A name for the failure message, and a call that returns its code. It is kept as a function
// because the same call runs twice, before and after the close. Code differs because each mode has
// a UceStatusCode of its own.
template <typename Code>
using Call = std::pair<std::string, std::function<Code()>>;

// Each call is sent while the service is open, and refused with `failure` once it is closed, sending nothing.
template <typename Code>
void expectRefusedOnceClosed(ModemControl& modem, const std::vector<Call<Code>>& calls,
                             const std::function<void()>& close, Code failure) {
    // The open service must take every call first. That shows the arguments to be acceptable, so
    // that a refusal after the close isn't put down to a bad argument.
    for (const auto& [name, call] : calls) {
        EXPECT_NE(call(), failure) << name;
    }
    settle(modem);
    // Taking the requests also empties the modem's list, so the count at the end starts from zero.
    EXPECT_FALSE(modem.takeRequests().empty());
    close();
    for (const auto& [name, call] : calls) {
        EXPECT_EQ(call(), failure) << name;
    }
    settle(modem);
    // This counts what was sent since the last look, so the close itself must send nothing either.
    EXPECT_EQ(modem.takeRequests().size(), 0U);
}

TEST(ClosedServices, ADestroyedSimServiceRefusesEveryCall) {
    runInFreshProcess([] {
        using uceaidlservice::UceStatusCode;
        Scene<SimClient> scene(false, 1);
        ModemControl& modem = scene.modem;
        modem.deliver(with(makeResponse(kInstance, ClientCmdId::kUceVersion), UCE_RESP_GETVERSION{"7.0"}));
        SimClient& client = *scene.clients[0];
        // Brings the incoming OPTIONS that responseIncomingOptions answers below by the same
        // number, 1. It has to arrive before the calls start, hence the settle.
        sendIncomingOptions(modem, 1);
        settle(modem);
        // The calls use these references after the close as well, so the service objects must
        // still have an owner once leave has returned.
        auto& options = *client.optionsService;
        auto& presence = *client.presenceService;
        const auto listener = make<clients::SimOptions>();
        const auto presenceListener = make<clients::SimPresence>();
        // Turns the out-parameter into a return value. The result starts as kSuccess, so a closed
        // service that wrote nothing would fail the second pass instead of seeming to refuse.
        const auto status = [](const auto& call) {
            uceaidlservice::UceStatus result{UceStatusCode::kSuccess};
            call(&result);
            return result.status;
        };
        // The calls run from top to bottom, so each addListener with 9 comes before the
        // removeListener with 9. The list is written by hand: a method added to either interface
        // is tested only once it has an entry here. The entries capture by reference and must not
        // outlive this scope.
        const std::vector<Call<UceStatusCode>> calls = {
            {"options addListener", [&] { return status([&](auto* s) { options.addListener(0, listener, 9, s); }); }},
            {"getCapabilityInfo", [&] { return status([&](auto* s) { options.getCapabilityInfo(0, 1, s); }); }},
            {"options getContactCapability",
             [&] { return status([&](auto* s) { options.getContactCapability(0, kBob, 2, s); }); }},
            {"options getContactListCapability",
             [&] { return status([&](auto* s) { options.getContactListCapability(0, {kBob}, 3, s); }); }},
            {"options removeListener", [&] { return status([&](auto* s) { options.removeListener(0, 9, s); }); }},
            {"responseIncomingOptions",
             [&] { return status([&](auto* s) { options.responseIncomingOptions(0, 1, 200, "OK", "", {}, 0, s); }); }},
            {"setCapabilityInfo", [&] { return status([&](auto* s) { options.setCapabilityInfo(0, {}, 4, s); }); }},
            {"presence addListener",
             [&] { return status([&](auto* s) { presence.addListener(0, presenceListener, 9, s); }); }},
            {"presence getContactCapability",
             [&] { return status([&](auto* s) { presence.getContactCapability(0, kBob, 5, s); }); }},
            {"presence getContactListCapability",
             [&] { return status([&](auto* s) { presence.getContactListCapability(0, {kBob}, 6, s); }); }},
            {"publishCapability",
             [&] { return status([&](auto* s) {
                       presence.publishCapability(0, {kBob, {}}, 7, s);
                   }); }},
            {"reEnableService", [&] { return status([&](auto* s) { presence.reEnableService(0, 8, s); }); }},
            {"presence removeListener", [&] { return status([&](auto* s) { presence.removeListener(0, 9, s); }); }},
            {"setNewFeatureTag",
             [&] {
                 return status([&](auto* s) { presence.setNewFeatureTag(0, {"+g.gsma.rcs.isbot", ""}, {}, 9, s); });
             }},
        };
        // One leave has to close both services, since the list mixes calls on options and on
        // presence and all of them must fail afterwards.
        expectRefusedOnceClosed<UceStatusCode>(
            modem, calls, [&] { client.leave(*scene.root); }, UceStatusCode::kFailure);
    });
}

TEST(ClosedServices, AClosedSlotServiceRefusesEveryCallAndASecondClose) {
    runInFreshProcess([] {
        using rcsuceaidlservice::UceStatusCode;
        Scene<SlotClient> scene(true, 1);
        ModemControl& modem = scene.modem;
        SlotClient& client = *scene.clients[0];
        // As for the SIM, respondToIncomingOptions needs a transaction 1 to answer.
        sendIncomingOptions(modem, 1);
        settle(modem);
        auto& options = *client.optionsService;
        auto& presence = *client.presenceService;
        // A slot's service writes the bare code, not a struct around it. It starts as kAccepted,
        // again so that an answer never written can't pass for a refusal.
        const auto status = [](const auto& call) {
            UceStatusCode result = UceStatusCode::kAccepted;
            call(&result);
            return result;
        };
        // closeService can't be an entry: the first pass would run it on the open service, and the
        // calls listed after it would then be refused too early. It is tried separately at the
        // end.
        const std::vector<Call<UceStatusCode>> calls = {
            {"options getContactCapability",
             [&] { return status([&](auto* s) { options.getContactCapability(kBob, {}, 1, s); }); }},
            {"respondToIncomingOptions",
             [&] { return status([&](auto* s) {
                       options.respondToIncomingOptions(1, {200, "OK", ""}, {}, 0, s);
                   }); }},
            {"presence getContactCapability",
             [&] { return status([&](auto* s) { presence.getContactCapability({kBob}, 2, s); }); }},
            {"publishCapability",
             [&] { return status([&](auto* s) { presence.publishCapability(sample::pidf(kBob, ""), 3, s); }); }},
        };
        expectRefusedOnceClosed<UceStatusCode>(
            modem, calls, [&] { client.leave(*scene.root); }, UceStatusCode::kFailure);
        // Both services were closed by leave above, so each close here is a second one. It must
        // answer kFailure, and not report success for a service that is already gone.
        for (const auto& close :
             std::vector<std::function<void(UceStatusCode*)>>{[&](UceStatusCode* s) { options.closeService(s); },
                                                              [&](UceStatusCode* s) { presence.closeService(s); }}) {
            EXPECT_EQ(status(close), UceStatusCode::kFailure);
        }
    });
}

}  // namespace
