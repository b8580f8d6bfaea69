// What a connection tells its client.

#include <array>

#include "connection/Inflation.h"
#include "imsframework/ImsLog.h"
#include "imsframework/ModemValues.h"
#include "imsframework/StatusCodes.h"
#include "siptransportservice/ImsSipConnectionImpl.h"

using namespace rcssipaidlservice;

namespace {

// The modem's numbers up to these mean the same to a client.
constexpr uint8_t kLastSharedEvent = 5;
constexpr uint8_t kLastSharedRat = 6;

constexpr int kFirstVersionWithRat = 6;
constexpr int32_t kSipOk = 200;

}  // namespace

SipTransportStatusCode ImsSipConnectionImpl::ConvertToSipTransportStatusCode(uint16_t status) {
    using enum SipTransportStatusCode;
    constexpr std::array kByModemStatus{kSuccess,      kFailure,      kModemFailure,
                                        kModemFailure, kModemFailure, kInvalidParameter};
    return lookUpStatus(kByModemStatus, status, kModemFailure);
}

ConnectionEvent ImsSipConnectionImpl::ConvertToSipTransportConnectionEvent(uint8_t event) {
    IMS_LOG(kFlow, "%s:: ConvertToSipTransportConnectionEvent", kTag);
    const auto result = event <= kLastSharedEvent ? ConnectionEvent{event} : ConnectionEvent::kNotRegistered;
    IMS_LOG(kFlow, "%s:: ConvertToSipTransportConnectionEvent: event[%lu]", kTag, static_cast<unsigned long>(result));
    return result;
}

std::string ImsSipConnectionImpl::ConvertToSipTransportCauseCode(uint8_t cause) {
    constexpr std::array kTexts{
        "RCS_CONNECTION_CAUSE_CODE_NONE",
        "RCS_CONNECTION_CAUSE_CODE_GENERIC_ERROR",
        "RCS_CONNECTION_CAUSE_CODE_NOT_SUPPORTED_IN_NDDS",
        "RCS_CONNECTION_CAUSE_CODE_APP_CRASH",
    };
    const char* const text = lookUpStatus(kTexts, cause, kTexts.front());
    IMS_LOG(kFlow, "%s:: ConvertToSipTransportCauseCode: cause[%s]", kTag, text);
    return text;
}

RatType ImsSipConnectionImpl::ConvertToSipTransportRatType(uint8_t rat) {
    IMS_LOG(kFlow, "%s:: ConvertToSipTransportRatType: modem_rat[%u]", kTag, rat);
    const auto result = rat <= kLastSharedRat ? RatType{rat} : RatType::kNone;
    IMS_LOG(kFlow, "%s:: ConvertToSipTransportRatType: rat[%lu]", kTag, static_cast<unsigned long>(result));
    return result;
}

std::vector<uint8_t> ImsSipConnectionImpl::ExtractGzipContent(std::vector<uint8_t> bytes) {
    return connection::inflateMessage(kTag, bytes);
}

template <typename Call>
void ImsSipConnectionImpl::tell(Call call, const char* failureText) {
    if (mListener == nullptr) {
        return;
    }
    if (mCalls.pass([&] { return !call(*mListener).isOk(); }) && failureText != nullptr) {
        IMS_LOG_TEXT(kFlow, failureText, kTag);
    }
}

void ImsSipConnectionImpl::endCalls() {
    mCalls.close();
}

void ImsSipConnectionImpl::endCallsWithDestruction(ReasonCode reason) {
    if (mListener == nullptr) {
        mCalls.close();
        return;
    }
    mCalls.closeWith([listener = mListener, reason] { destroyed(*listener, reason); });
}

void ImsSipConnectionImpl::reportCreation(StatusCode status, const std::vector<FeatureTagData>& tags) {
    tell([&](Listener& listener) { return listener.onConnectionCreated(status, tags); });
}

ndk::ScopedAStatus ImsSipConnectionImpl::destroyed(Listener& listener, ReasonCode reason) {
    return listener.onDestroyed(static_cast<int32_t>(StatusCode::kSuccess), reason);
}

void ImsSipConnectionImpl::reportDestruction(ReasonCode reason) {
    tell([&](Listener& listener) { return destroyed(listener, reason); });
}

std::vector<FeatureTagData> ImsSipConnectionImpl::refusalOf(const std::string& featureTags) {
    if (featureTags.empty()) {
        return {};
    }
    return {{featureTags, FeatureTagReason::kRefused}};
}

bool ImsSipConnectionImpl::TriggerConnectionSuccess(const connection::Request& request, uint64_t modemHandle) {
    if (!answered(request, modemHandle)) {
        return false;
    }
    tell([&](Listener& listener) {
        IMS_LOG(kFlow, "%s:: TriggerConnectionSuccess posting onConnectionCreated", kTag);
        return listener.onConnectionCreated(StatusCode::kSuccess, refusalOf(lockedCopy(mUnsupportedFtString)));
    });
    return true;
}

bool ImsSipConnectionImpl::TriggerConnectionFailure(const connection::Request& request, uint64_t modemHandle) {
    if (!answered(request, modemHandle)) {
        return false;
    }
    tell([&](Listener& listener) {
        IMS_LOG(kFlow, "%s:: TriggerConnectionFailure posting onConnectionCreated", kTag);
        return listener.onConnectionCreated(StatusCode::kFailure, refusalOf(lockedCopy(mRequestedFtString)));
    });
    return true;
}

void ImsSipConnectionImpl::HandleModemResponse(RcsIpcResponse* response) {
    switch (response->getClientCmdId()) {
        case ClientCmdId::kTriggerRegistration: {
            EventData data;
            data.event = ConnectionEvent::kRegistering;
            tell([&](Listener& listener) { return listener.onConnectionEvent(data); },
                 "%s::: HandleModemResponse - Failed to send service registering");
            break;
        }
        case ClientCmdId::kSendMessage: {
            const StatusCode status = ConvertToSipTransportStatusCode(response->getResponseStatus());
            tell(
                [&](Listener& listener) {
                    return listener.onCommandStatus(status, clientUserData(response->getUserData()));
                },
                "%s::: RCS_CLIENT_CMD_SENDMESSAGE: FAILED to notify Client");
            break;
        }
        case ClientCmdId::kCloseTransaction:
        case ClientCmdId::kCloseAllTransactions:
            PostToOnCommandStatusCallback(response->getResponseStatus(), response->getUserData());
            break;
        default:
            break;
    }
}

// Clients get the modem's own status here, not a converted one.
void ImsSipConnectionImpl::PostToOnCommandStatusCallback(uint16_t status, void* userData) {
    IMS_LOG(kFlow, "%s::: PostToOnCommandStatusCallback:", kTag);
    tell([&](Listener& listener) { return listener.onCommandStatus(StatusCode{status}, clientUserData(userData)); });
}

void ImsSipConnectionImpl::HandleModemConnectionEventIndication(RCS_IPC_CONNECTION_EVENT event, int cmVersion) {
    IMS_LOG(kFlow, "%s::: HandleModemConnectionEventIndication: start", kTag);
    IMS_LOG(kFlow, "%s : Passed Values : Event [%d]", kTag, event.event);
    if (mListener == nullptr) {
        return;
    }

    EventData data;
    data.event = ConvertToSipTransportConnectionEvent(event.event);
    if (data.event == ConnectionEvent::kRegistered) {
        addRegistration(data);
    } else if (data.event == ConnectionEvent::kNotRegistered) {
        IMS_LOG(kMilestone, "%s::: HandleModemConnectionEventIndication: RCS_CONNECTION_EVENT_SERVICE_NOTREGISTERED",
                kTag);
        IMS_LOG(kMilestone, "%s::SERVICE_NOTREGISTERED evt from modem;No SipInfo available;Fill sipCode as 0", kTag);
    }

    if (event.hasRegisteredTags != 0) {
        IMS_LOG(kMilestone, "%s:: HandleModemConnectionEventIndication RegisteredFts Present", kTag);
        data.registeredFeatureTags = event.registeredTags;
        IMS_LOG(kMilestone, "%s:: HandleModemConnectionEventIndication RegisteredFts[%s]", kTag,
                data.registeredFeatureTags.c_str());
    }
    data.cause = ConvertToSipTransportCauseCode(event.cause);

    if (cmVersion < kFirstVersionWithRat) {
        IMS_LOG(
            kMilestone,
            "%s::HandleModemConnectionEventIndication older modem version <=5, defaulting rat to RCS_SERVICE_RAT_NONE",
            kTag);
    } else {
        IMS_LOG(kMilestone, "%s::HandleModemConnectionEventIndication modem version >=6 and currentRat is : %d", kTag,
                event.rat);
        data.rat = ConvertToSipTransportRatType(event.rat);
    }
    reportEvent(data);
}

void ImsSipConnectionImpl::addRegistration(EventData& data) const {
    data.sipCode = kSipOk;
    data.reasonPhrase = "OK";
    data.associatedUris = mUriString;
    for (const std::string& uri : mUriString) {
        IMS_LOG(kMilestone,
                "%s::: HandleModemConnectionEventIndication: RCS_CONNECTION_EVENT_SERVICE_REGISTERED uri %s", kTag,
                uri.c_str());
    }
    if (mUriString.empty()) {
        IMS_LOG(kMilestone, "%s::HandleModemConnectionEventIndication:REGISTERED EVENT uri value is empty", kTag);
    }
}

void ImsSipConnectionImpl::reportEvent(const EventData& data) {
    tell([&](Listener& listener) { return listener.onConnectionEvent(data); },
         "%s::: HandleModemConnectionEventIndication: FAILED to notify Client");
}

void ImsSipConnectionImpl::HandleModemIncomingMessageIndication(CM_INCOMING_MESSAGE& message) {
    IMS_LOG(kFlow, "%s::: HandleModemIncomingMessageIndication: start", kTag);
    if (mListener == nullptr) {
        return;
    }
    IMS_LOG(kMilestone, "%s:: HandleModemIncomingMessageIndication for connectionListener[%x]", kTag,
            logAddress(mListener.get()));
    tell(
        [&](Listener& listener) {
            return message.compressed != 0 ? listener.handleIncomingMessage(ExtractGzipContent(message.bytes))
                                           : listener.handleIncomingMessage(message.bytes);
        },
        "%s::: HandleModemIncomingMessageIndication: FAILED to notify Client");
    IMS_LOG(kFlow, "%s::: HandleModemIncomingMessageIndication: End", kTag);
}

void ImsSipConnectionImpl::HandleTevoRegisteredInd(std::vector<std::string> uris) {
    if (uris == mUriString) {
        return;
    }
    const bool countChanged = uris.size() != mUriString.size();
    mUriString = std::move(uris);
    for (const std::string& uri : mUriString) {
        if (countChanged) {
            IMS_LOG(kMilestone, "%s::: HandleTevoRegisteredInd: pAssociatedUri is updated to %s", kTag, uri.c_str());
        } else {
            IMS_LOG(kMilestone, "%s::: HandleTevoRegisteredInd: Updated pAssociatedUri is  %s", kTag, uri.c_str());
        }
    }
}

void ImsSipConnectionImpl::HandleTevoNotRegisteredInd(uint16_t sipCode, std::string reason) {
    IMS_LOG(kMilestone, "%s::: HandleTevoNotRegisteredInd: passed sipCode[%d] and reasonPhrase[%s]", kTag, sipCode,
            reason.c_str());
    EventData data;
    data.event = ConnectionEvent::kNotRegistered;
    data.sipCode = sipCode;
    data.reasonPhrase = reason;
    reportEvent(data);
}
