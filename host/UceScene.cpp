/*
 * Takes a client through the per-SIM capability services, first presence and then OPTIONS. playUce
 * boots the modem side, registers a root listener and waits for its status before it asks for
 * either service. Both services go through the same stages: create it, wait for the handle, fetch
 * the interface with that handle, run commands, destroy it. The stage is prepared by a
 * PresenceServer for presence and by a modem handler for OPTIONS.
 */
#include "binder/BinderControl.h"
#include "host/PresenceServer.h"
#include "host/SampleNotify.h"
#include "host/Scenes.h"
#include "host/UceClients.h"

using namespace uceclient;

namespace {

constexpr int64_t kClientHandle = 1;
constexpr uint16_t kSipOk = 200;
constexpr uint32_t kChatMaskBit = 0x2;

// Runs through both services without a repeat, 1, 2 and 3, so a userData in the transcript points
// to one command.
enum UserData : int64_t { kPublication = 1, kListQuery, kOptionsQuery };

// Publishing is refused until the modem has told its interface version.
void bootModem(const Stage& stage) {
    // A kUceVersion of 2 would give "2.0".
    const std::string version = number(ModemControl::kUceVersion) + ".0";
    stage.transcript.modem("reports interface version " + version + " and a SIM");
    // Sent unasked, so the response is built from the slot and command rather than from a request.
    stage.modem.send(with(makeResponse(SimulatedModem::kSlot, ClientCmdId::kUceVersion), UCE_RESP_GETVERSION{version}));
    RcsIpcIndication instanceCreated = makeIndication(SimulatedModem::kSlot, IndicationType::kInstanceStatus);
    // The length has to match the data, which is one byte.
    instanceCreated.setBufferLen(1);
    instanceCreated.setBufferData({1});
    stage.modem.send(instanceCreated);
    // Both messages are to be dealt with before the scene goes on to the services.
    stage.modem.waitUntilIdle();
}

void usePresence(const Stage& stage, IUceService& uce) {
    Transcript& transcript = stage.transcript;
    const PresenceServer server(stage);
    const auto client = ndk::SharedRefBase::make<PresenceClient>(transcript);
    UceStatus status;
    transcript.call("createPresenceService(" + std::string(SimulatedModem::kIccId) + ")");
    uce.createPresenceService(client, kClientHandle, SimulatedModem::kIccId, &status);
    transcript.expect("onPresenceCreated");
    transcript.expect("onServiceAvailable");
    // Valid only after the wait for onPresenceCreated, which brings the handle; before that it is
    // 0.
    const int64_t handle = client->serviceHandle();
    std::shared_ptr<IPresenceService> presence;
    uce.getPresenceService(handle, &presence);
    transcript.require(presence != nullptr, "a presence service");

    transcript.call("publishCapability(" + sample::contactUri(0) + ", chat)");
    presence->publishCapability(handle, {sample::contactUri(0), {.chatSupported = true}}, kPublication, &status);
    transcript.expect("onCmdStatus");
    transcript.expect("onSipResponseReceived");

    transcript.call("getContactListCapability(" + sample::contactUri(1) + ", " + sample::contactUri(2) + ")");
    presence->getContactListCapability(handle, {sample::contactUri(1), sample::contactUri(2)}, kListQuery, &status);
    transcript.expect("onCmdStatus");
    transcript.expect("onSipResponseReceived");
    transcript.expect("onListContactCapInfoReceived");
    // Checked after the list result has arrived and before the service is destroyed.
    server.requireNotifyAccepted();

    transcript.call("destroyPresenceService()");
    uce.destroyPresenceService(handle);
}

void useOptions(const Stage& stage, IUceService& uce) {
    // Set before the service is created. The modem answers the request itself first and then
    // reports the contact's 200 OK as an indication of its own, which is why two callbacks are
    // awaited below.
    stage.modem.on(ClientCmdId::kRequestContactCdInfo, [stage](const RcsIpcMessage& request) {
        stage.transcript.modem("sends an OPTIONS and gets 200 OK");
        stage.modem.send(responseTo(request));
        stage.modem.send(with(indicationFor(request, IndicationType::kCdStatusUpdate),
                              UCE_IND_CDSTATUSUPATE{.uri = request.record<ContactQueryCommand>()->uris.front(),
                                                    .sipCode = kSipOk,
                                                    .reasonPhrase = "OK",
                                                    .capabilities = {.capabilityMask = kChatMaskBit}}));
    });

    Transcript& transcript = stage.transcript;
    const auto client = ndk::SharedRefBase::make<OptionsClient>(transcript);
    UceStatus status;
    transcript.call("createOptionsService(" + std::string(SimulatedModem::kIccId) + ")");
    uce.createOptionsService(client, kClientHandle, SimulatedModem::kIccId, &status);
    transcript.expect("onOptionsCreated");
    transcript.expect("onServiceAvailable");
    const int64_t handle = client->serviceHandle();
    std::shared_ptr<IOptionsService> options;
    uce.getOptionsService(handle, &options);
    transcript.require(options != nullptr, "an options service");

    transcript.call("getContactCapability(" + sample::contactUri(1) + ")");
    options->getContactCapability(handle, sample::contactUri(1), kOptionsQuery, &status);
    transcript.expect("onCmdStatus");
    transcript.expect("onSipResponseReceived");

    transcript.call("destroyOptionsService()");
    uce.destroyOptionsService(handle);
}

}  // namespace

void playUce(const Stage& stage) {
    Transcript& transcript = stage.transcript;
    transcript.heading("Capability discovery");
    const auto uce = binder::findService<IUceService>();
    // Must hold before `uce` is dereferenced below.
    transcript.require(uce != nullptr, "IUceService to be published");
    bootModem(stage);

    UceStatus status;
    transcript.call("addUceListener()");
    uce->addUceListener(ndk::SharedRefBase::make<RootClient>(transcript), &status);
    transcript.expect("onStatusChange");

    usePresence(stage, *uce);
    useOptions(stage, *uce);
}
