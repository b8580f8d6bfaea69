#include "siptransportservice/ImsSipConnectionImpl.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>

#include "connection/ClientFields.h"
#include "connection/Requests.h"
#include "imsframework/ClientText.h"
#include "imsframework/ImsLog.h"
#include "imsframework/ModemValues.h"
#include "sessionservice/ImsSessionServiceFactory.h"
#include "sessionservice/ImsSessionServiceImpl.h"

using namespace rcssipaidlservice;

namespace {

std::shared_ptr<ImsSessionServiceImpl> sessionServiceOf(uint32_t slot) {
    return ImsSessionServiceFactory::getSessionServiceImpl(static_cast<int>(slot));
}

// A dialog is kept under its Call-ID, which its client closes through the modem later.
bool acceptsDialog(const std::string& callId, const std::vector<SessionData>& sessions, const char* tag) {
    return client::fits(client::Field::kCallId, callId, tag) &&
           client::fits(client::List::kSessions, sessions.size(), tag) &&
           std::ranges::all_of(sessions, [&](const SessionData& session) {
               return client::fits(client::Field::kDocument, session.sdp, tag);
           });
}

}  // namespace

ImsSipConnectionImpl::ImsSipConnectionImpl(std::shared_ptr<ndk::ICInterface> listener, std::string featureTags,
                                           uint32_t slotId, uint64_t handle)
    : mListener(std::static_pointer_cast<Listener>(std::move(listener))),
      mSlotId(slotId),
      mHandle(handle),
      mRequestedFtString(std::move(featureTags)) {
    if (mRcsProxy == nullptr) {
        return;
    }
    const uint32_t slotIndex = slotId - 1;
    mUriString = mRcsProxy->getUriString(slotIndex);
    for (const std::string& uri : mUriString) {
        IMS_LOG(kMilestone, "%s::ctor mUriString value is %s for slotId[%d]", kTag, uri.c_str(), slotIndex);
    }
}

uint64_t ImsSipConnectionImpl::newDialogOwner() {
    static std::atomic<uint64_t> last = 0;
    return ++last;
}

template <typename Encoder, typename... Args>
bool ImsSipConnectionImpl::post(Encoder encoder, const Args&... args) {
    const std::optional<uint64_t> modemHandle = mLink.commandHandle(kTag);
    if (mRcsProxy == nullptr || !modemHandle.has_value()) {
        return false;
    }
    connection::postRequest(*mRcsProxy, encoder, *modemHandle, args..., mSlotId);
    return true;
}

bool ImsSipConnectionImpl::answered(const connection::Request& request, uint64_t modemHandle) {
    if (!mLink.answer(request, modemHandle)) {
        return false;
    }
    mHandle = modemHandle;
    return true;
}

void ImsSipConnectionImpl::endDialogs() {
    if (const auto sessions = sessionServiceOf(mSlotId)) {
        sessions->closeAllTransaction(mDialogOwner);
    }
}

ndk::ScopedAStatus ImsSipConnectionImpl::sendMessage(const MessageData& message, int32_t userData, StatusCode* status) {
    IMS_LOG(kFlow, "%s::SEND_MESSAGE start", kTag);
    if (!connection::acceptsPairs(message.pairs, kTag)) {
        *status = StatusCode::kInvalidParameter;
        return ndk::ScopedAStatus::ok();
    }
    *status = StatusCode::kFailure;
    auto record = connection::readFields<ZIMSCONNECTION_MESSAGE>(message.pairs);
    if (record.has_value() && !message.bytes.empty()) {
        connection::setBytes(*record, message.bytes);
        if (post(connection::addressedTo(mSlotId, &RcsIpcRequest::SendMessage), &*record, toUserData(userData))) {
            *status = StatusCode::kSuccess;
        }
    }
    IMS_LOG(kFlow, "%s::SEND_MESSAGE end", kTag);
    return ndk::ScopedAStatus::ok();
}

// The dialogs are told of a close only once it has gone to the modem, so that a close that fails changes nothing.
ndk::ScopedAStatus ImsSipConnectionImpl::closeTransaction(const std::string& callId, int32_t userData,
                                                          StatusCode* status) {
    if (!client::fits(client::Field::kCallId, callId, kTag)) {
        *status = StatusCode::kInvalidParameter;
        return ndk::ScopedAStatus::ok();
    }
    *status = StatusCode::kFailure;
    if (!callId.empty()) {
        IMS_LOG(kFlow, "%s::CLOSE_TRANSACTION start", kTag);
        if (post(&RcsIpcRequest::CloseTransaction, callId.c_str(), toUserData(userData))) {
            if (const auto sessions = sessionServiceOf(mSlotId)) {
                sessions->closeTransaction(callId);
            }
            *status = StatusCode::kSuccess;
        }
    }
    IMS_LOG(kFlow, "%s::CLOSE_TRANSACTION end", kTag);
    return ndk::ScopedAStatus::ok();
}

ndk::ScopedAStatus ImsSipConnectionImpl::closeAllTransactions(int32_t userData, StatusCode* status) {
    IMS_LOG(kFlow, "%s::CLOSE_ALL_TRANSACTIONS start", kTag);
    *status = StatusCode::kFailure;
    if (post(&RcsIpcRequest::CloseAllTransactions, toUserData(userData))) {
        endDialogs();
        *status = StatusCode::kSuccess;
    }
    IMS_LOG(kFlow, "%s::CLOSE_ALL_TRANSACTIONS end", kTag);
    return ndk::ScopedAStatus::ok();
}

ndk::ScopedAStatus ImsSipConnectionImpl::setStatus(const std::string& featureTag, RcsSessionStatus sessionStatus,
                                                   int32_t userData, StatusCode* status) {
    // The status goes to the modem as one byte, whatever its meaning.
    if (!client::fits(client::Field::kFeatureTag, featureTag, kTag) ||
        !client::inRange(static_cast<int32_t>(sessionStatus), 0, UINT8_MAX, "a session status", kTag)) {
        *status = StatusCode::kInvalidParameter;
        return ndk::ScopedAStatus::ok();
    }
    IMS_LOG(kFlow, "%s::SET_STATUS start for featureTag: %s, status: %d", kTag, featureTag.c_str(),
            static_cast<int>(sessionStatus));
    const bool sent =
        post(&RcsIpcRequest::SetStatus, featureTag.c_str(), static_cast<uint8_t>(sessionStatus), toUserData(userData));
    *status = sent ? StatusCode::kSuccess : StatusCode::kFailure;
    IMS_LOG(kFlow, "%s::SET_STATUS end", kTag);
    return ndk::ScopedAStatus::ok();
}

ndk::ScopedAStatus ImsSipConnectionImpl::updateSessionContent(const std::string& callId,
                                                              const std::vector<SessionData>& sessions,
                                                              StatusCode* status) {
    IMS_LOG(kFlow, "%s::updateSessionContent start", kTag);
    if (!acceptsDialog(callId, sessions, kTag)) {
        *status = StatusCode::kInvalidParameter;
        return ndk::ScopedAStatus::ok();
    }
    if (mLink.closed()) {
        IMS_LOG(kError, "%s::updateSessionContent connection is closed, dialog not kept", kTag);
        *status = StatusCode::kFailure;
        return ndk::ScopedAStatus::ok();
    }
    if (const auto service = sessionServiceOf(mSlotId)) {
        IMS_LOG(kFlow, "%s::updateSessionContent before calling session hal", kTag);
        service->updateSessionContent(callId, sessions, mDialogOwner);
        if (mLink.closed()) {  // it went meanwhile, and may have ended its dialogs before this one began
            endDialogs();
        }
    }
    *status = StatusCode::kSuccess;
    return ndk::ScopedAStatus::ok();
}
