#include "host/PresenceServer.h"

#include <string>

#include "host/SampleNotify.h"

namespace {

constexpr uint16_t kSipOk = 200;

void accept(const Stage& stage, const RcsIpcMessage& request, const std::string& method) {
    stage.transcript.modem("sends a " + method + " and gets 200 OK");
    stage.modem.send(responseTo(request));
    stage.modem.send(with(indicationFor(request, IndicationType::kSipResponse),
                          UCE_IND_SIPRESPONSERECEIVED{.sipCode = kSipOk, .reasonPhrase = "OK"}));
}

void notifyAboutList(const Stage& stage, const RcsIpcMessage& subscribe) {
    const std::string body = sample::multipart(sample::listParts(subscribe.record<ContactQueryCommand>()->uris));
    const UCE_IND_NOTIFYMSGRECEIVED notify = sample::gzipNotify(sample::kListType, body);
    stage.transcript.modem("gets a NOTIFY with a multipart body of " + number(body.size()) + " bytes, gzipped to " +
                           number(notify.bodyLength));
    stage.modem.send(with(indicationFor(subscribe, IndicationType::kNotify), notify));
}

}  // namespace

PresenceServer::PresenceServer(const Stage& stage) : mStage(stage), mAnswer(std::make_shared<std::atomic<uint16_t>>()) {
    stage.modem.on(ClientCmdId::kPublishMyCap,
                   [stage](const RcsIpcMessage& request) { accept(stage, request, "PUBLISH"); });
    stage.modem.on(ClientCmdId::kGetContactListCap, [stage](const RcsIpcMessage& request) {
        accept(stage, request, "SUBSCRIBE");
        notifyAboutList(stage, request);
    });
    stage.modem.on(ClientCmdId::kNotifyAnswer, [stage, answer = mAnswer](const RcsIpcMessage& request) {
        *answer = sample::answerCode(request);
        stage.transcript.modem("answers the NOTIFY with " + number(answer->load()));
    });
}

void PresenceServer::requireNotifyAccepted() const {
    mStage.modem.waitUntilIdle();
    mStage.transcript.require(*mAnswer == kSipOk, "the NOTIFY to be answered with 200");
}
