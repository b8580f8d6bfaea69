/*
 * Carries a client's capability queries to the modem and brings the answers back to its listener.
 * A query takes two commands: getContactCapability() stores the contact's uri under the user data
 * and sends the client's own capabilities, and the response to that makes continueQuery() request
 * the contact's. The result then arrives as an indication. In the other direction,
 * reportIncomingOptions() hands a peer's OPTIONS to the client, which answers through
 * respondToIncomingOptions(). The waiting uris are shared between the client's calls and the
 * modem's callbacks, so mLock guards them.
 */
#include "optionsservice/ImsOptionsServiceImpl.h"

#include <algorithm>

#include "android/SystemClock.h"
#include "imsframework/ClientText.h"
#include "imsframework/ImsLog.h"
#include "imsframework/ModemValues.h"
#include "optionsservice/ImsOptionsManager.h"
#include "uce/ClientInput.h"

using rcsuceaidlservice::ServiceStatus;
using rcsuceaidlservice::UceStatusCode;
using uce::reply;

namespace {

constexpr const char* kTag = "ImsImsOptionsServiceImpl";

std::vector<std::string> featureTagsOf(const PeerCapabilities& peer) {
    return OptionsCapWrapper(peer).capabilities.getCapsVec();
}

// Whether a client's answer to an incoming OPTIONS may go out as it stands: a status line of SIP's and its texts.
bool fitsAnswer(const rcsuceaidlservice::SipResponse& response, const std::vector<std::string>& capabilities) {
    constexpr int64_t kFirstSipCode = 100;
    constexpr int64_t kLastSipCode = 699;
    return client::inRange(response.code, kFirstSipCode, kLastSipCode, "a SIP code", kTag) &&
           client::fits(client::Field::kReasonPhrase, response.reasonPhrase, kTag) &&
           client::fits(client::Field::kHeader, response.reasonHeader, kTag) && uce::acceptsTags(capabilities, kTag);
}

}  // namespace

ImsOptionsServiceImpl::ImsOptionsServiceImpl(unsigned int slot,
                                             std::shared_ptr<rcsuceaidlservice::IOptionsListener> listener,
                                             RcsProxy& proxy, ImsOptionsManager& manager)
    : SlotService(kTag, slot, proxy, manager), mManager(manager), mListener(std::move(listener)) {
    IMS_LOG(kFlow, "%s::[%x] ctor", kTag, logAddress(this));
}

ImsOptionsServiceImpl::~ImsOptionsServiceImpl() {
    IMS_LOG(kMilestone, "%s dtor", kTag);
    // The proxy was given a plain pointer to this object, so it has to be withdrawn before the
    // object is gone.
    mProxy.RemoveListener(this);
}

// Called from the manager's start(), once the object is fully constructed, because callbacks may
// arrive as soon as the proxy knows the listener.
void ImsOptionsServiceImpl::initialize() {
    mProxy.AddListener(this);
    if (mListener != nullptr) {
        // Read after the registration; the other way round, a change of status between the two
        // steps would go unnoticed.
        const ServiceStatus status = initialStatus(RCS_SERVICE_ENABLER_TYPE::kOptions);
        tell(mListener, [&](auto& listener) { return listener.onServiceStatus(status); });
    }
    // Last, so that the service is already registered when answers to these requests come in.
    sendHeldRequests();
}

// Requests

ndk::ScopedAStatus ImsOptionsServiceImpl::closeService(UceStatusCode* status) {
    if (refusesCall(__func__)) {
        return reply(status, UceStatusCode::kFailure);
    }
    end();
    // The reference to this service lets the manager tell it from a newer one in the same slot,
    // and keeps it alive until the loop has handled the removal.
    mManager.removeService(mInstanceId, ref<ImsOptionsServiceImpl>());
    return reply(status, UceStatusCode::kAccepted);
}

// Sends only the first of the query's two commands. An accepted status therefore means that the
// query is under way; the contact's capabilities come later through the listener.
ndk::ScopedAStatus ImsOptionsServiceImpl::getContactCapability(const std::string& contactUri,
                                                               const std::vector<std::string>& myCapabilities,
                                                               int64_t userData, UceStatusCode* status) {
    if (refusesCall(__func__)) {
        return reply(status, UceStatusCode::kFailure);
    }
    IMS_LOG(kMilestone, "%s::getContactCapability userData:[%ld]", kTag, userData);
    // Checked before the map is touched, so unfit input leaves no entry behind.
    if (!uce::acceptsUri(contactUri, kTag) || !uce::acceptsTags(myCapabilities, kTag)) {
        return reply(status, UceStatusCode::kFailure);
    }
    std::optional<Pending> replaced;  // that of an earlier query of the same user data, which a refusal gives back
    {
        const std::lock_guard lock(mLock);
        forgetLapsedLocked(true);
        // try_emplace leaves an existing entry as it is, so the earlier uri can be saved. If user
        // data 7 waits with uri A and a query for B comes in, A moves to `replaced` and B takes
        // its place; a refusal of the second query puts A back.
        const auto [pending, added] = mPendingUris.try_emplace(userData);
        if (!added) {
            replaced = std::move(pending->second);
        }
        // Stored before the command goes out, since the answer may arrive on another thread before
        // the sending call returns. The time limit lets forgetLapsedLocked() drop queries that are
        // never answered.
        pending->second = {contactUri, android::uptimeMillis() + kAnswerWaitMillis};
    }
    const UceStatusCode sent = setCapabilityInfoInternal(myCapabilities, userData);
    if (sent != UceStatusCode::kAccepted) {
        // The lock was not held while sending, so the map may have changed meanwhile. The entry is
        // looked up again by its key, because the iterator from above may no longer be valid.
        const std::lock_guard lock(mLock);
        if (replaced) {
            mPendingUris[userData] = std::move(*replaced);
        } else {
            mPendingUris.erase(userData);
        }
    }
    return reply(status, sent);
}

// The user data travels with the request as a pointer value and comes back in the response, where
// continueQuery() uses it to find the uri.
UceStatusCode ImsOptionsServiceImpl::setCapabilityInfoInternal(const std::vector<std::string>& capabilities,
                                                               int64_t userData) {
    // Feature tags give no extension tags, so the mask is all there is.
    const RCS_IPC_CDINFO record{.capabilityMask = CapabilityWrapper(capabilities).getCapabilityMask()};
    IMS_LOG(kMilestone, "%s::setCapabilityInfoInternal caps size[%d]", kTag, static_cast<int>(capabilities.size()));
    IMS_LOG(kMilestone, "%s::setCapabilityInfoInternal capMask[%x]", kTag, record.capabilityMask);
    IMS_LOG(kFlow, "%s::setCapabilityInfoInternal post message", kTag);
    return uce::acceptedOrFailed(
        post({}, [&](RcsIpcRequest& request) { request.SetMyCdInfo(record, toUserData(userData)); }));
}

ndk::ScopedAStatus ImsOptionsServiceImpl::respondToIncomingOptions(int32_t tId,
                                                                   const rcsuceaidlservice::SipResponse& response,
                                                                   const std::vector<std::string>& myCapabilities,
                                                                   int8_t isContactBL, UceStatusCode* status) {
    if (refusesCall(__func__)) {
        return reply(status, UceStatusCode::kFailure);
    }
    IMS_LOG(kFlow, "%s::respondToIncomingOptions tid[%d], resp-code[%d]", kTag, tId, response.code);
    // Comes before the claim below, so a client whose answer is refused for its contents can still
    // send a better one.
    if (!fitsAnswer(response, myCapabilities)) {
        return reply(status, UceStatusCode::kFailure);
    }
    const OptionsCapWrapper caps("", CapabilityWrapper(myCapabilities));
    RCS_IPC_CDSTATUSUPATE answer;
    // Only an answer that can go out takes the OPTIONS' one answer.
    if (!FillIncomingOptionsResp(response.code, response.reasonPhrase.c_str(), response.reasonHeader.c_str(), caps,
                                 answer) ||
        !claimOptionsAnswer(static_cast<uint32_t>(tId))) {
        return reply(status, UceStatusCode::kFailure);
    }
    IMS_LOG(kMilestone, "%s::respondToIncomingOptions capMask[0x%x], isContactBL[%d]", kTag, answer.capabilityMask,
            isContactBL);
    return reply(status, uce::acceptedOrFailed(post({}, [&](RcsIpcRequest& request) {
                     request.IncomingOptionResponse(tId, &answer, isContactBL != 0);
                 })));
}

// Stops at the first field that does not fit. The record may then be half filled, so it must not
// be sent after a false result.
bool ImsOptionsServiceImpl::FillIncomingOptionsResp(unsigned int code, const char* reasonPhrase,
                                                    const char* reasonHeader, const OptionsCapWrapper& caps,
                                                    RCS_IPC_CDSTATUSUPATE& record) {
    // The narrowing loses nothing for the caller here, as fitsAnswer() has limited the code to the
    // range from 100 to 699.
    record.sipCode = static_cast<uint16_t>(code);
    if (!uce::lend(reasonPhrase, record.reasonPhrase) || !uce::lend(reasonHeader, record.reasonHeader) ||
        !uce::packCapabilities(caps.capabilities, record) || !uce::lendUnlessEmpty(caps.sdp, record.sdp)) {
        return false;
    }
    IMS_LOG(kFlow, "%s::FillIncomingOptionsResp CapMask[0x%x]", kTag, record.capabilityMask);
    if (!caps.sdp.empty()) {
        IMS_LOG(kDetail, "%s::FillIncomingOptionsResp sdp size[%d]", kTag, record.sdp.length);
        IMS_LOG(kDetail, "%s::FillIncomingOptionsResp sdp[%s]", kTag, record.sdp.text);
    }
    return true;
}

// Responses

void ImsOptionsServiceImpl::NotifyIpcResponse(RcsIpcResponse* response) {
    // Holds the service for the length of the callback, since the client may let go of it
    // meanwhile. Null means that its last owner has already gone.
    const auto self = ref();
    if (self == nullptr || !screen(response) || mListener == nullptr) {
        return;
    }
    const int64_t userData = fromUserData(response->getUserData());
    const UceStatusCode status = convertToUceStatusCode(response->getResponseStatus());
    switch (response->getClientCmdId()) {
        case ClientCmdId::kSetMyCdInfo:
            IMS_LOG(kFlow, "%s::HandleIpcResponse got SETMYCDINFO", kTag);
            // Success of this first command is not reported to the client, which gets its
            // onCmdStatus from the second one.
            continueQuery(userData, status, response->getRequestId());
            break;
        case ClientCmdId::kRequestContactCdInfo:
            IMS_LOG(kFlow, "%s::HandleIpcResponse got REQUESTCONTACTCDINFO", kTag);
            tell(mListener, [&](auto& listener) { return listener.onCmdStatus(userData, status); });
            if (status != UceStatusCode::kAccepted) {
                IMS_LOG(kError, "%s::HandleIpcResponse REQUESTCONTACTCDINFO cmd failed[%d]", kTag,
                        static_cast<int>(status));
            }
            break;
        default:
            IMS_LOG(kFlow, "%s::HandleIpcResponse ignoring response", kTag);
            break;
    }
}

// Only the first answer to a SETMYCDINFO of this service gets here: the response closes the request.
void ImsOptionsServiceImpl::continueQuery(int64_t userData, UceStatusCode status, uint32_t requestId) {
    // Without this check, the response to some other request with equal user data would take the
    // uri of a waiting query.
    if (!numberedByModule(requestId)) {
        IMS_LOG(kFlow, "%s::HandleIpcResponse SETMYCDINFO of no query of this service", kTag);
        return;
    }
    // Taken before the client hears of a failure, since it may try again at once with the same user data. A query
    // whose uri an earlier one of the same user data took goes on as the client asked, with no uri.
    const std::optional<std::string> uri = takePendingUri(userData);
    if (status != UceStatusCode::kAccepted) {
        IMS_LOG(kError, "%s::HandleIpcResponse SETMYCDINFO cmd failed", kTag);
        tell(mListener, [&](auto& listener) { return listener.onCmdStatus(userData, status); });
        return;
    }
    IMS_LOG(kMilestone, "%s::HandleIpcResponse sending REQUESTCONTACTCDINFO request", kTag);
    // One result is awaited for this request, unlike the first command, which is posted with
    // nothing to wait for.
    if (!post({uce::Awaited::Kind::kResults, 1}, [&](RcsIpcRequest& request) {
            // The temporary string lives until the call returns, so the pointer is valid for just
            // that long.
            request.RequestContactCdInfo(uri.value_or("").c_str(), toUserData(userData));
        })) {
        // getContactCapability() has long returned kAccepted by now, so the listener is the only
        // way left to report the failure.
        tell(mListener, [&](auto& listener) { return listener.onCmdStatus(userData, UceStatusCode::kFailure); });
    }
}

// Finds and removes the entry in one step under the lock, so two answers cannot both take the same
// uri. The time limit is not looked at: a late answer still gets its uri if the entry has not been
// cleared yet.
std::optional<std::string> ImsOptionsServiceImpl::takePendingUri(int64_t userData) {
    const std::lock_guard lock(mLock);
    auto entry = mPendingUris.extract(userData);
    return entry ? std::optional(std::move(entry.mapped().uri)) : std::nullopt;
}

// The caller must hold mLock. With `whenDoubled` the scan is skipped until the map has grown to
// mLookOverAt, which keeps the cost per query low even with many waiting; without it the scan runs
// at once.
void ImsOptionsServiceImpl::forgetLapsedLocked(bool whenDoubled) {
    if (whenDoubled && mPendingUris.size() < mLookOverAt) {
        return;
    }
    const int64_t now = android::uptimeMillis();
    // An entry lapses at the very millisecond of its limit, not one later.
    std::erase_if(mPendingUris, [&](const auto& entry) { return entry.second.until <= now; });
    // If 100 entries survive, the next scan waits for 200, or for kLeastLookOver should that be
    // higher.
    mLookOverAt = std::max(kLeastLookOver, 2 * mPendingUris.size());
}

// Indications

void ImsOptionsServiceImpl::NotifyIpcIndication(RcsIpcIndication* indication) {
    const auto self = ref();
    // The reference comes first, so that the checks and the handlers run on a service that cannot
    // vanish under them.
    if (self == nullptr || !screen(indication) || leftToOwner(*indication) || mListener == nullptr) {
        return;
    }
    IMS_LOG(kMilestone, "%s::HandleIpcIndication found UserData:[%ld] requestId[%d]", kTag,
            fromUserData(indication->getUserData()), static_cast<int>(indication->getRequestId()));
    switch (indication->GetIndType()) {
        case IndicationType::kServiceAvailable:
            handleAvailability(*indication);
            break;
        case IndicationType::kCdStatusUpdate:
            handleCapabilityResult(*indication);
            break;
        // Incoming OPTIONS have no case here; they reach the client through
        // reportIncomingOptions().
        default:
            IMS_LOG(kFlow, "%s::HandleIpcIndication ignoring indication", kTag);
            break;
    }
}

// A status other than available or unavailable is not passed on.
void ImsOptionsServiceImpl::handleAvailability(const RcsIpcIndication& indication) {
    UCE_IND_SERVICEAVAILABLE record;
    if (!indication.decodeIndicationData(record)) {
        return;
    }
    if (record.status == UCE_IND_SERVICEAVAILABLE::Status::kAvailable) {
        tell(mListener, [](auto& listener) { return listener.onServiceStatus(ServiceStatus::kAvailable); });
    } else if (record.status == UCE_IND_SERVICEAVAILABLE::Status::kUnavailable) {
        tell(mListener, [](auto& listener) { return listener.onServiceStatus(ServiceStatus::kUnavailable); });
    }
}

void ImsOptionsServiceImpl::handleCapabilityResult(const RcsIpcIndication& indication) {
    UCE_IND_CDSTATUSUPATE result;
    if (!indication.decodeIndicationData(result)) {
        return;
    }
    IMS_LOG(kFlow, "%s::HandleIpcIndication sipresponse uri[%s] capMask[0x%x]", kTag, result.uri.c_str(),
            result.capabilities.capabilityMask);
    const std::vector<std::string> tags = featureTagsOf(result.capabilities);
    IMS_LOG(kMilestone, "%s::HandleIpcIndication sipresponse vec len[%d]", kTag, static_cast<int>(tags.size()));
    tell(mListener, [&](auto& listener) {
        // The indication's user data tells the client which of its queries this result belongs to.
        return listener.onSipResponseReceived(fromUserData(indication.getUserData()), sipResponseOf(result), tags);
    });
}

// Returns false without telling the client if there is no listener, the screening refuses the
// indication or its data cannot be decoded; otherwise the result is that of the listener call. No
// reference is taken here, so the caller must keep the service alive.
bool ImsOptionsServiceImpl::reportIncomingOptions(RcsIpcIndication& indication) {
    UCE_IND_INCOMINGOPTIONS incoming;
    if (mListener == nullptr || !screen(&indication) || !indication.decodeIndicationData(incoming)) {
        return false;
    }
    IMS_LOG(kMilestone, "%s::HandleIpcIndication incoming options capMask[0x%x]", kTag,
            incoming.capabilities.capabilityMask);
    const std::vector<std::string> tags = featureTagsOf(incoming.capabilities);
    // The interface carries the id as a signed number, and respondToIncomingOptions() casts it
    // back: 4294967295 goes out as -1 and returns as 4294967295.
    const auto tId = static_cast<int32_t>(incoming.transactionId);
    IMS_LOG(kMilestone, "%s::HandleIpcIndication incoming options tid[%d], vec len[%d]", kTag, tId,
            static_cast<int>(tags.size()));
    return tell(mListener, [&](auto& listener) { return listener.onIncomingOptions(incoming.uri, tags, tId); });
}
