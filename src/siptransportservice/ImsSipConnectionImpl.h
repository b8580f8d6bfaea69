// One client's SIP connection for a set of feature tags. The transport service and the client share it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "aidl/rcssipaidlservice/Transport.h"
#include "connection/ModemLink.h"
#include "imsframework/CallGate.h"
#include "modem/Connections.h"
#include "modem/RcsProxy.h"

class ImsSipConnectionImpl final : public rcssipaidlservice::BnSipConnection {
public:
    using Listener = rcssipaidlservice::ISipConnectionListener;
    using StatusCode = rcssipaidlservice::SipTransportStatusCode;

    // `listener` is a `Listener`; without one, everything that the modem reports is dropped.
    ImsSipConnectionImpl(std::shared_ptr<ndk::ICInterface> listener, std::string featureTags, uint32_t slotId,
                         uint64_t handle);

    // The client's commands, on binder threads (ImsSipConnectionImpl.cpp).

    ndk::ScopedAStatus sendMessage(const rcssipaidlservice::MessageData& message, int32_t userData,
                                   StatusCode* status) override;
    ndk::ScopedAStatus closeTransaction(const std::string& callId, int32_t userData, StatusCode* status) override;
    ndk::ScopedAStatus closeAllTransactions(int32_t userData, StatusCode* status) override;
    ndk::ScopedAStatus setStatus(const std::string& featureTag, rcssipaidlservice::RcsSessionStatus sessionStatus,
                                 int32_t userData, StatusCode* status) override;
    ndk::ScopedAStatus updateSessionContent(const std::string& callId,
                                            const std::vector<rcssipaidlservice::SessionData>& sessions,
                                            StatusCode* status) override;

    // What it knows of the modem's connection behind it. Any thread.
    connection::ModemLink& modemLink() { return mLink; }
    const connection::ModemLink& modemLink() const { return mLink; }

    // Ends the dialogs that it began, of which the session service of its slot tells. Any thread; once it has gone,
    // its service calls it.
    void endDialogs();

    // Lets no call to its listener begin once it returns, and when made outside every call to a client, waits for those
    // under way on other threads (`CallGate`). Its service calls it when it closes the connection. Any thread.
    void endCalls();
    // The same, with `onDestroyed(reason)` as the listener's last call: it comes once the calls under way have
    // returned, and nothing that another thread was about to tell comes after it. Made inside a call to a client, this
    // returns at once, and the thread whose call to the listener ends last makes `onDestroyed`.
    void endCallsWithDestruction(rcssipaidlservice::ReasonCode reason);

    // Reports to the client, made with no lock held, until `endCalls` (ImsSipConnectionReports.cpp). These two from
    // any thread:

    void reportCreation(StatusCode status, const std::vector<rcssipaidlservice::FeatureTagData>& tags);
    void reportDestruction(rcssipaidlservice::ReasonCode reason);

    // ... and these on the modem's delivery thread.

    // The answer to `request`, its creation request. False, and nothing reported, for a connection closed before the
    // answer, for which the caller closes the modem's one, and for an answer to another request.
    bool TriggerConnectionSuccess(const connection::Request& request, uint64_t modemHandle);
    bool TriggerConnectionFailure(const connection::Request& request, uint64_t modemHandle);
    void HandleModemResponse(RcsIpcResponse* response);
    void HandleModemConnectionEventIndication(RCS_IPC_CONNECTION_EVENT event, int cmVersion);
    void HandleModemIncomingMessageIndication(CM_INCOMING_MESSAGE& message);
    // Calls no listener: the URIs go out with the next "registered" event.
    void HandleTevoRegisteredInd(std::vector<std::string> uris);
    void HandleTevoNotRegisteredInd(uint16_t sipCode, std::string reason);

    static StatusCode ConvertToSipTransportStatusCode(uint16_t status);
    static rcssipaidlservice::ConnectionEvent ConvertToSipTransportConnectionEvent(uint8_t event);
    static std::string ConvertToSipTransportCauseCode(uint8_t cause);
    static rcssipaidlservice::RatType ConvertToSipTransportRatType(uint8_t rat);
    // Refused tags as `onConnectionCreated` carries them: all in one entry, or no entry when there are none.
    static std::vector<rcssipaidlservice::FeatureTagData> refusalOf(const std::string& featureTags);
    // The inflated bytes and one NUL; empty on failure.
    static std::vector<uint8_t> ExtractGzipContent(std::vector<uint8_t> bytes);

    // Negotiation of feature tags, which are written "tagA;tagB;". Any thread (ImsSipConnectionFeatureTags.cpp).

    enum class TagList : int { kRequested = 0, kOther = 1 };

    void setRequestedFtString(std::string featureTags);
    void parseRequestedFeatureTags();
    // The requested tags less those that the modem refuses, in their order. The bot-version tag loses the refused
    // versions, and goes altogether when none is left or no chatbot tag is.
    std::string generateSupportedFtStringFromDeniedList(std::string unsupported);
    // `kind` is a `TagList`; any other value adds nothing.
    void setFeatureTagVector(std::vector<std::string> tags, int kind);

    // Appends the tags of `text`, and the versions that its bot-version tags list. The separator is always ';'.
    void generateFtVectorsFromFtString(std::string text, char separator, std::vector<int>& botVersions,
                                       std::vector<std::string>& tags);

private:
    static constexpr const char* kTag = "ImsSipConnectionImpl";

    static uint64_t newDialogOwner();  // never kNoDialogOwner

    // Posts a request whose encoder takes the modem's handle of this connection, `args` and the slot. False, with
    // nothing sent, before the modem has given the handle and once the connection is closed: the answer goes by that
    // handle, so one without its own would reach another connection.
    template <typename Encoder, typename... Args>
    bool post(Encoder encoder, const Args&... args);
    bool answered(const connection::Request& request, uint64_t modemHandle);
    void PostToOnCommandStatusCallback(uint16_t status, void* userData);
    // Makes `call(listener)` unless there is no listener or `endCalls` has been called; a failed call logs
    // `failureText`, if any.
    template <typename Call>
    void tell(Call call, const char* failureText = nullptr);
    static ndk::ScopedAStatus destroyed(Listener& listener, rcssipaidlservice::ReasonCode reason);
    void addRegistration(rcssipaidlservice::EventData& data) const;
    void reportEvent(const rcssipaidlservice::EventData& data);

    // A copy of one of the strings that mFeatureTagLock guards.
    std::string lockedCopy(const std::string& featureTags) const;
    // With mFeatureTagLock held.
    void computeSupportedBotVersion();
    std::string generateSupportedString() const;
    bool isChatbotOrChatbotSaSupported() const;

    RcsProxy* const mRcsProxy = RcsProxy::getInstance();
    const std::shared_ptr<Listener> mListener;
    CallGate mCalls;  // every call to mListener passes it
    const uint32_t mSlotId;
    // The service's own handle until the modem has answered the creation, then the modem's.
    std::atomic<uint64_t> mHandle;
    connection::ModemLink mLink;  // asked once the tags go to be verified
    const uint64_t mDialogOwner = newDialogOwner();
    std::vector<std::string> mUriString;  // the registration's associated URIs; delivery thread only

    // Guards the rest.
    mutable std::mutex mFeatureTagLock;
    std::string mRequestedFtString;
    std::string mUnsupportedFtString;
    std::string mSupportedFtString;
    std::vector<std::string> mRequestedFtVector;
    std::vector<std::string> mDeniedFtVector;
    std::vector<std::string> mOtherFtVector;
    std::vector<int> mRequestedBotVersions;
    std::vector<int> mSupportedBotVersions;
    std::vector<int> mDeniedBotVersions;
};
