// The root service's client, and the life of the per-SIM services.

#include "uce/UceServiceImpl.h"

#include <algorithm>

#include "imsframework/ModemValues.h"

using uce::reply;
using uceaidlservice::IUceListener;
using uceaidlservice::UceStatusCode;
using EventType = UceServiceEvent::Type;

// Death callbacks get a cookie and no object, so they reach the root service through this pointer.
// It is null before the constructor and after the destructor, and atomic because binder threads
// read it.
std::atomic<UceServiceImpl*> UceServiceImpl::m_pUceService = nullptr;

UceServiceImpl::UceServiceImpl(DaemonBase* loop, RcsProxy& proxy, bool singleReg)
    : RcsRespIndListener(Kind::kCapabilities),
      ImsEventBase(loop),
      mDeathRecipient(AIBinder_DeathRecipient_new(destroyServicesForCookie)),
      mAnswers(std::make_shared<uce::AnswerBook>(proxy)),
      mProxy(proxy),
      mSingleReg(singleReg) {
    IMS_LOG(kMilestone, "%s: ctor of uceserviceimpl", kTag);
    // Set before the proxy can call in and before any listener can be linked to the recipient, so
    // a death notice finds the root service in place.
    m_pUceService = this;
    // With single registration the service does not listen to the modem, and `checkCreation`
    // refuses to make services.
    if (!mSingleReg) {
        mProxy.AddListener(this);
    }
}

UceServiceImpl::~UceServiceImpl() {
    IMS_LOG(kMilestone, "%s: dtor of uceserviceimpl", kTag);
    // The order matters: the modem's messages stop first, then the death notices, and the pointer
    // is cleared last. Clearing it earlier would not stop a notice that had already read it.
    mProxy.RemoveListener(this);
    mDeathRecipient.reset();  // waits for a notice that is using m_pUceService
    m_pUceService = nullptr;
}

// Binder calls and death notices hand their work to the RCS main thread here. When the last
// reference has already gone, `ref` gives nothing and the event is dropped, as there is no service
// left to handle it.
void UceServiceImpl::postEvent(EventType type, const localCbObj& data) {
    // A death notice can come while the last reference is being dropped.
    if (auto self = ref()) {
        const auto event = std::make_shared<UceServiceEvent>(type);
        event->setData(data);
        postKeepingAlive(std::move(self), event);
    }
}

// Runs on the RCS main thread, one event after another. The handlers that change mStartedOptions
// rely on this: they test it and then change it in separate steps, and take no lock for it.
void UceServiceImpl::handleEvent(std::shared_ptr<ImsEvent> event) {
    const auto* change = eventAs<UceServiceEvent>(event);
    if (change == nullptr) {
        return;
    }
    switch (change->type) {
        case EventType::kPresenceCreated:
            PresServiceCreatedCb(change->data);
            break;
        // A removal comes in two forms: from a client's death it carries the service and no
        // handle, from a destroy call it carries the handle and a null service. The remove methods
        // tell them apart by that null.
        case EventType::kDestroyPresence:
            removePresenceService(change->data.serviceHandle, change->data.presenceService);
            break;
        case EventType::kOptionsCreated:
            IMS_LOG(kMilestone, "%s: OPTIONS_CREATED log from the event before optioncreated", kTag);
            IMS_LOG(kFlow, "%s:OPTIONS_CREATED arg is not null in event", kTag);
            OptionServiceCreatedCb(change->data);
            IMS_LOG(kMilestone, "%s: OPTIONS_CREATED log from the event after optioncreated", kTag);
            break;
        case EventType::kDestroyOptions:
            removeOptionsService(change->data.serviceHandle, change->data.optionsService);
            break;
        case EventType::kListenerAdded:
            notifyCurrentStatus();
            break;
        case EventType::kClientDied:
            handleShimDied();
            break;
    }
}

// The client

UceServiceImpl::UceListener UceServiceImpl::uceListener() const {
    // The listener and its gate are returned together as a copy, so the caller can use them with
    // the lock released. If the listener is replaced meanwhile, the copy's gate is the one that
    // gets closed.
    const std::lock_guard lock(mListenerLock);
    return mUceListener;
}

// Installs a listener with a fresh gate and returns the cookie that names it from now on. If the
// count stands at 4, the new listener gets 5, and a later death notice that carries 4 no longer
// matches.
long UceServiceImpl::setUceListener(std::shared_ptr<IUceListener> listener) {
    UceListener replaced{std::move(listener), std::make_shared<CallGate>()};
    long cookie = 0;
    {
        const std::lock_guard lock(mListenerLock);
        std::swap(mUceListener, replaced);
        cookie = ++mListenerCookie;
    }
    // After the swap `replaced` holds the previous listener, whose gate is null if there was none.
    // It is closed, and its reference dropped, with mListenerLock released, so neither step runs
    // under that lock.
    if (replaced.calls != nullptr) {
        replaced.calls->close();
    }
    return cookie;
}

// Forgets the listener that `cookie` names, if it is still the current one. The count moves on as
// well: after a drop for cookie 5 it stands at 6, so a second notice with 5 gives false and the
// services are not ended twice.
bool UceServiceImpl::dropUceListener(long cookie) {
    UceListener dropped;
    {
        const std::lock_guard lock(mListenerLock);
        if (cookie != mListenerCookie) {
            return false;
        }
        std::swap(dropped, mUceListener);
        ++mListenerCookie;
    }
    if (dropped.calls != nullptr) {
        dropped.calls->close();
    }
    return true;
}

ndk::ScopedAStatus UceServiceImpl::addUceListener(const std::shared_ptr<IUceListener>& listener, UceStatus* status) {
    if (listener == nullptr) {
        IMS_LOG(kError, "%s:addUceListener without a listener", kTag);
        return reply(status, UceStatusCode::kFailure);
    }
    // Each link has a cookie of its own, so that the death of a listener that was replaced is told apart.
    const long cookie = setUceListener(listener);
    IMS_LOG(kFlow, "%s:UceServiceImpl linking to death listener[%x], cookie[%ld]", kTag, logAddress(listener.get()),
            cookie);
    IMS_LOG(kMilestone, "%s:UceServiceImpl linking to death listener[%x], cookie[%ld]", kTag,
            logAddress(listener.get()), cookie);
    // The listener is entered before it is linked: a notice that came between the two in the other
    // order would carry a cookie that is not current yet and be ignored. The link of a replaced
    // listener may stay, since its old cookie no longer matches.
    if (AIBinder_linkToDeath(listener->asBinder().get(), mDeathRecipient.get(), toUserData(cookie)) ==
        STATUS_DEAD_OBJECT) {
        handleClientDied(toUserData(cookie));  // it died during its own call, and no notice will come
    }
    postEvent(EventType::kListenerAdded);
    return reply(status, UceStatusCode::kSuccess);
}

// The callback of the death recipient, run on a binder thread. It reads the pointer once and works
// with that copy; the destructor keeps the object whole until a running callback has returned.
void UceServiceImpl::destroyServicesForCookie(void* cookie) {
    IMS_LOG(kFlow, "%s:UceServiceImpl destroyServicesForCookie cookie[%ld] start", kTag, fromUserData(cookie));
    if (UceServiceImpl* service = m_pUceService) {
        service->handleClientDied(cookie);
    }
}

// Only the death of the current listener ends the services; the listener is dropped at once, so that one that
// replaces it before the event runs is kept.
void UceServiceImpl::handleClientDied(void* cookie) {
    IMS_LOG(kFlow, "%s:UceServiceImpl destroyServicesForCookie cookie[%ld] start", kTag, fromUserData(cookie));
    if (!dropUceListener(static_cast<long>(fromUserData(cookie)))) {
        IMS_LOG(kFlow, "%s:UceServiceImpl cookie[%ld] is of a listener that was replaced", kTag, fromUserData(cookie));
        return;
    }
    postEvent(EventType::kClientDied);
}

// Each service ends with its own client (see `optionsClientDied`); the listener's death ends only those made without
// a listener, which have no client to watch.
void UceServiceImpl::handleShimDied() {
    IMS_LOG(kFlow, "%s:UceServiceImpl handleSimDied", kTag);
    // Both tables are emptied of unwatched services before any is ended, so the DeInit calls below
    // run with no table lock held. A creation event still queued for one of them then finds its
    // handle unknown and does nothing.
    const auto presence = mPresenceServices.takeUnwatched();
    const auto options = mOptionsServices.takeUnwatched();
    for (const auto& [handle, service] : presence) {
        service->DeInit();
    }
    for (const auto& [handle, service] : options) {
        // For a service whose creation event has not run yet this tells the modem nothing, as it
        // has no entry in mStartedOptions.
        stopOptions(handle, service->instanceId());
        service->DeInit();
    }
}

void UceServiceImpl::optionsClientDied(void* cookie) {
    IMS_LOG(kFlow, "%s:UceServiceImpl options client died", kTag);
    // The cast back from void is valid because the options watch is given nothing but pointers
    // that were OptionsServiceImpl when they were turned into void. Watching one through a base
    // class pointer would break it, as the address may then differ.
    endServiceOf(
        cookie, &UceServiceImpl::mOptionsClients, EventType::kDestroyOptions, [](std::shared_ptr<void> service) {
            return localCbObj{.optionsService = std::static_pointer_cast<OptionsServiceImpl>(std::move(service))};
        });
}

void UceServiceImpl::presenceClientDied(void* cookie) {
    IMS_LOG(kFlow, "%s:UceServiceImpl presence client died", kTag);
    endServiceOf(
        cookie, &UceServiceImpl::mPresenceClients, EventType::kDestroyPresence, [](std::shared_ptr<void> service) {
            return localCbObj{.presenceService = std::static_pointer_cast<PresenceServiceImpl>(std::move(service))};
        });
}

// The shared path of both kinds of client death: `clients` picks the watch that the cookie belongs
// to, and `removed` wraps the service that the watch hands back into event data. The table is left
// alone here; the posted removal takes the service out on the RCS main thread.
void UceServiceImpl::endServiceOf(void* cookie, SlotClientWatch UceServiceImpl::*clients, EventType removal,
                                  localCbObj (*removed)(std::shared_ptr<void> service)) {
    if (UceServiceImpl* root = m_pUceService) {
        (root->*clients).clientDied(cookie, [&](uint32_t /*instance*/, std::shared_ptr<void> service) {
            root->postEvent(removal, removed(std::move(service)));
        });
    }
}

// Posts the creation event, and has the client watched when there is a listener to watch. The
// watch gets a weak pointer, so it does not keep the service alive. Without a listener the service
// ends through a destroy call or with the root's own listener.
void UceServiceImpl::admit(SlotClientWatch& clients, const ndk::ICInterface* listener, std::weak_ptr<void> service,
                           EventType type, const localCbObj& data) {
    const auto post = [&] { postEvent(type, data); };
    if (listener != nullptr) {
        clients.watchBeside(data.instanceId, const_cast<ndk::ICInterface&>(*listener), std::move(service), post);
    } else {
        post();
    }
}

// Creating services

// Success when services can be made; otherwise the refusal, which is logged with one of the two texts.
UceStatusCode UceServiceImpl::checkCreation(const char* singleRegText, const char* modemNotReadyText) const {
    // This comes first, so that a device with single registration answers kNotSupported whatever
    // the modem reports. A modem without the capability bit gives kFailure instead. Each text is a
    // format with a single %s, for the tag.
    if (mSingleReg) {
        IMS_LOG_TEXT(kError, singleRegText, kTag);
        return UceStatusCode::kNotSupported;
    }
    if ((mProxy.getSupportedRcsService() & kSupportsCapabilityExchange) == 0) {
        IMS_LOG_TEXT(kError, modemNotReadyText, kTag);
        return UceStatusCode::kFailure;
    }
    return UceStatusCode::kSuccess;
}

// Puts the service into its table under the uid of the binder call being served, so it has to be
// called on that call's thread. `refusedText` is a format that takes the tag, the uid and the
// limit, in this order: %s, %d, %d. On a refusal nothing has been entered, and the caller lets its
// new service go.
template <typename Service>
std::optional<int64_t> UceServiceImpl::enter(uce::ServiceTable<Service>& table, const std::shared_ptr<Service>& service,
                                             bool watched, const char* refusedText) {
    const uid_t client = AIBinder_getCallingUid();
    const std::optional<int64_t> handle = table.add(service, watched, client);
    if (!handle) {
        IMS_LOG_TEXT(kError, refusedText, kTag, static_cast<int>(client),
                     static_cast<int>(uce::ServiceTable<Service>::kServicesPerClient));
    }
    return handle;
}

// The checks come first, then the service is made, entered in its table and announced by an event.
// The table entry must precede the event, because the handler looks the handle up and ignores a
// service that it does not find. The call returns without waiting for the handler.
ndk::ScopedAStatus UceServiceImpl::createOptionsService(
    const std::shared_ptr<uceaidlservice::IOptionsListener>& listener, int64_t clientHandle, const std::string& iccId,
    UceStatus* status) {
    const UceStatusCode verdict = checkCreation("%s:createOptionsService Not Supported as IMS Single reg Enabled",
                                                "%s:createOptionsService_2_3 Modem not ready/supported");
    if (verdict != UceStatusCode::kSuccess) {
        return reply(status, verdict);
    }
    const eInstanceID2 instance = mProxy.GetInstIdForIccId(iccId.c_str());
    IMS_LOG(kMilestone, "%s: createOptionsService %d instId is", kTag, static_cast<int>(instance));
    if (instance == kUnknownInstance) {
        return reply(status, UceStatusCode::kFailure);
    }
    const auto service = make<OptionsServiceImpl>(instance, mProxy, mLoop, mAnswers);
    IMS_LOG(kFlow, "%s:createOptionsService start", kTag);
    // `watched` has to agree with the test of the listener in `admit`. A service marked as watched
    // but created without a listener would be passed over when the root's listener dies, and would
    // stay until it is destroyed by handle.
    const std::optional<int64_t> added = enter(mOptionsServices, service, listener != nullptr,
                                               "%s:createOptionsService refused: client[%d] holds its %d services");
    if (!added) {
        return reply(status, UceStatusCode::kFailure);
    }
    const int64_t handle = *added;

    IMS_LOG(kFlow, "%s:createoptionService Posting to HoxThread", kTag);
    IMS_LOG(kMilestone, "%s: OPTIONS_CREATED log before the event call", kTag);
    // The event carries the handle and the service itself, so the handler can check that the table
    // still holds this very service under that handle.
    admit(mOptionsClients, listener.get(), service, EventType::kOptionsCreated,
          {.optionsListener = listener,
           .clientHandle = clientHandle,
           .serviceHandle = handle,
           .optionsService = service,
           .instanceId = instance});
    IMS_LOG(kMilestone, "%s: OPTIONS_CREATED log after the event call", kTag);
    IMS_LOG(kFlow, "%s:createOptionsService End serviceHandle[%ld]", kTag, handle);
    return reply(status, UceStatusCode::kSuccess);
}

// Follows the same steps as `createOptionsService`, with a table and a watch of its own. The limit
// is therefore per kind: a client that holds 16 options services can still make 16 presence
// services.
ndk::ScopedAStatus UceServiceImpl::createPresenceService(
    const std::shared_ptr<uceaidlservice::IPresenceListener>& listener, int64_t clientHandle, const std::string& iccId,
    UceStatus* status) {
    const UceStatusCode verdict = checkCreation("%s:createPresenceService Not Supported as IMS Single reg Enabled",
                                                "%s:createPresenceService_2_3 Modem not ready/supported");
    if (verdict != UceStatusCode::kSuccess) {
        return reply(status, verdict);
    }
    const eInstanceID2 instance = mProxy.GetInstIdForIccId(iccId.c_str());
    if (instance == kUnknownInstance) {
        return reply(status, UceStatusCode::kFailure);
    }
    const auto service = make<PresenceServiceImpl>(instance, mProxy, mLoop, mAnswers);
    IMS_LOG(kFlow, "%s:createPresenceService start", kTag);
    const std::optional<int64_t> added = enter(mPresenceServices, service, listener != nullptr,
                                               "%s:createPresenceService refused: client[%d] holds its %d services");
    if (!added) {
        return reply(status, UceStatusCode::kFailure);
    }
    const int64_t handle = *added;

    IMS_LOG(kFlow, "%s:createPresenceService Posting to HoxThread", kTag);
    admit(mPresenceClients, listener.get(), service, EventType::kPresenceCreated,
          {.presenceListener = listener,
           .clientHandle = clientHandle,
           .serviceHandle = handle,
           .presenceService = service,
           .instanceId = instance});
    IMS_LOG(kFlow, "%s:createPresenceService End, serviceHandle[%ld]", kTag, handle);
    return reply(status, UceStatusCode::kSuccess);
}

// A death that was queued first has taken the service out of its table by now; it is then not announced.
void UceServiceImpl::OptionServiceCreatedCb(const localCbObj& created) {
    if (created.optionsService == nullptr || created.optionsService != mOptionsServices.find(created.serviceHandle)) {
        IMS_LOG(kFlow, "%s:OptionsServiceCreatedCb pOptionsimpl is null", kTag);
        return;
    }
    IMS_LOG(kFlow, "%s:OptionsServiceCreatedCb Triggering ServiceCreatedCallback", kTag);
    // Asked before the new entry is added, since afterwards the answer would be true every time
    // and the modem would not be told. With one service already started on the instance, a second
    // one is added silently.
    if (!hasStartedOptions(created.instanceId)) {
        mProxy.NotifyModemOptionsClientStatus(created.instanceId, uce::kOptionsClientPresent);
    }
    // Added before the listener is looked at: a service without one is an options client of its
    // instance too, and `stopOptions` needs the entry to report its end.
    mStartedOptions.emplace(created.serviceHandle, created.instanceId);
    if (created.optionsListener == nullptr) {
        IMS_LOG(kFlow, "%s:cbobj.optionsListener is null", kTag);
        return;
    }
    created.optionsService->addlistener(created.serviceHandle, created.optionsListener, created.clientHandle,
                                        static_cast<int>(uce::ListenerOrigin::kFromCreate));
}

// Unlike an options service, a presence service is not announced to the modem here, so without a
// listener there is nothing to do. The lookup guards against a removal that ran before this event.
void UceServiceImpl::PresServiceCreatedCb(const localCbObj& created) {
    if (created.presenceService == nullptr ||
        created.presenceService != mPresenceServices.find(created.serviceHandle)) {
        return;
    }
    IMS_LOG(kFlow, "%s:PresServiceCreatedCb Triggering ServiceCreatedCallback", kTag);
    if (created.presenceListener != nullptr) {
        created.presenceService->addListener(created.serviceHandle, created.presenceListener, created.clientHandle,
                                             static_cast<int>(uce::ListenerOrigin::kFromCreate));
    }
}

// An unknown handle gives a null service with an ok status, so the caller has to test the service
// and not the status.
ndk::ScopedAStatus UceServiceImpl::getOptionsService(int64_t serviceHandle,
                                                     std::shared_ptr<uceaidlservice::IOptionsService>* service) {
    IMS_LOG(kFlow, "%s:UceServiceImpl: getOptionsService input [%ld]", kTag, serviceHandle);
    *service = mOptionsServices.find(serviceHandle);
    return ndk::ScopedAStatus::ok();
}

ndk::ScopedAStatus UceServiceImpl::getPresenceService(int64_t serviceHandle,
                                                      std::shared_ptr<uceaidlservice::IPresenceService>* service) {
    IMS_LOG(kFlow, "%s:UceServiceImpl: getPresenceService input [%ld]", kTag, serviceHandle);
    *service = mPresenceServices.find(serviceHandle);
    return ndk::ScopedAStatus::ok();
}

// Destroying services

// The service hears nothing more once the call returns; it leaves its table on the RCS main thread.
ndk::ScopedAStatus UceServiceImpl::destroyOptionsService(int64_t serviceHandle) {
    IMS_LOG(kFlow, "%s:destroyOptionsService: for SubId[%d], svcHandle[%ld]", kTag, 0, serviceHandle);
    // Looked up but left in the table. If it were taken out here, the event below would find
    // nothing, `stopOptions` would not run and the modem would go on counting the instance's
    // options client as present.
    if (const auto service = mOptionsServices.find(serviceHandle)) {
        service->DeInit();
    }
    // Posted for an unknown handle as well; the handler then finds nothing to take and does
    // nothing.
    postEvent(EventType::kDestroyOptions, {.serviceHandle = serviceHandle});
    return ndk::ScopedAStatus::ok();
}

ndk::ScopedAStatus UceServiceImpl::destroyPresenceService(int64_t serviceHandle) {
    // As for options, the service falls silent on the calling thread and the event takes it out of
    // the table later, where DeInit is called once more.
    if (const auto service = mPresenceServices.find(serviceHandle)) {
        service->DeInit();
    }
    postEvent(EventType::kDestroyPresence, {.serviceHandle = serviceHandle});
    return ndk::ScopedAStatus::ok();
}

// Whichever removal comes first takes the service out; a later one, such as a client's death after
// a destroy call, gets nothing from the table and ends without effect.
void UceServiceImpl::removeOptionsService(int64_t serviceHandle, const std::shared_ptr<OptionsServiceImpl>& service) {
    if (service != nullptr) {
        // The client watch knows the service and not its handle, so `take` writes the handle back
        // for `stopOptions`, which finds the started entry by it.
        if (mOptionsServices.take(service, &serviceHandle)) {
            stopOptions(serviceHandle, service->instanceId());
            service->DeInit();
        }
        return;
    }
    IMS_LOG(kMilestone, "%s: serviceHandle is %ld", kTag, serviceHandle);
    if (const auto taken = mOptionsServices.take(serviceHandle)) {
        stopOptions(serviceHandle, taken->instanceId());
        taken->DeInit();
    }
}

bool UceServiceImpl::hasStartedOptions(eInstanceID2 instance) const {
    return std::ranges::any_of(mStartedOptions, [&](const auto& started) { return started.second == instance; });
}

// The modem hears of the instance's options client going only when its last service has gone.
void UceServiceImpl::stopOptions(int64_t serviceHandle, eInstanceID2 instance) {
    // The entry is erased before the instance is searched, so the service does not count itself.
    // With two services started on an instance, the first to go still finds the other and stays
    // silent, and the second reports the end. Nothing erased means that the service had not
    // started, and the modem had not heard of it.
    if (mStartedOptions.erase(serviceHandle) != 0 && !hasStartedOptions(instance)) {
        OptionServiceDestroyed({.instanceId = instance});
    }
}

void UceServiceImpl::OptionServiceDestroyed(const localCbObj& destroyed) {
    // The counterpart of the notice in `OptionServiceCreatedCb`: an instance gets one for its
    // first started service and one for its last.
    mProxy.NotifyModemOptionsClientStatus(destroyed.instanceId, uce::kOptionsClientGone);
}

// Takes the same two forms of removal as `removeOptionsService`, but has no count to keep for the
// modem, so the handle that `take` writes back is not used further.
void UceServiceImpl::removePresenceService(int64_t serviceHandle, const std::shared_ptr<PresenceServiceImpl>& service) {
    if (service != nullptr) {
        if (mPresenceServices.take(service, &serviceHandle)) {
            service->DeInit();
        }
        return;
    }
    if (const auto taken = mPresenceServices.take(serviceHandle)) {
        IMS_LOG(kMilestone, "serviceHandle listener found, destroyPresenceService %d serviceHandle",
                static_cast<int>(serviceHandle));
        IMS_LOG(kMilestone, "serviceHandle listener found, destroyPresenceService");
        taken->DeInit();
    }
}
