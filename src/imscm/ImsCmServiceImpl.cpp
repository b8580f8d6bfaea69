#include "imscm/ImsCmServiceImpl.h"

#include <utility>

#include "imscm/Values.h"
#include "imsframework/ImsLog.h"

using namespace imscm;
using namespace imscmaidlservice;
using ndk::ScopedAStatus;
using EventType = ImsCmServiceEvent::Type;

namespace {

// The versions of the modem's interface that are too old to serve.
constexpr uint32_t kRcmVersion2_0 = 0;
constexpr uint32_t kRcmVersion2_1 = 1;
constexpr int kUnsupported = -1;

}  // namespace

std::atomic<ImsCmServiceImpl*> ImsCmServiceImpl::d_obj = nullptr;

ImsCmServiceImpl::ImsCmServiceImpl(DaemonBase* loop, RcsProxy& proxy, bool singleRegEnabled)
    : RcsRespIndListener(Kind::kConnections),
      ImsEventBase(loop),
      m_pProxy(&proxy),
      m_DeathRecipient(AIBinder_DeathRecipient_new(servicedied)),
      m_SingleRegEnabled(singleRegEnabled) {
    d_obj = this;
    if (!m_SingleRegEnabled) {
        m_pProxy->AddListener(this);
    }
}

ImsCmServiceImpl::~ImsCmServiceImpl() {
    m_pProxy->RemoveListener(this);
    m_DeathRecipient.reset();
    ImsCmServiceImpl* self = this;
    d_obj.compare_exchange_strong(self, nullptr);

    if (!m_ServiceHandleList.empty()) {
        IMS_LOG(kDetail, "%s - <API SVC CTX> ImsCmServiceImpl dtor m_ServiceHandleList is not empty", kTag);
    }
    for (const auto& listener : allListeners()) {
        IMS_LOG(kDetail, "%s - <API SVC CTX> ImsCmServiceImpl dtor deleting listener[%p] to the Caller", kTag,
                static_cast<void*>(listener.get()));
    }
}

ScopedAStatus ImsCmServiceImpl::InitializeService(const std::string& iccId, const std::shared_ptr<Listener>& listener,
                                                  int32_t userData, ServiceListenerToken* token, StatusCode* status) {
    *token = {};
    const std::optional<eInstanceID2> instance = instanceToOpen(iccId);
    if (!instance.has_value()) {
        return fail(status);
    }
    if (listener == nullptr) {
        IMS_LOG(kError, "%s - <API SVC CTX> InitializeService FAILED NULL listener", kTag);
        return fail(status);
    }

    const uid_t client = AIBinder_getCallingUid();
    connection::Charge charge = m_ServiceShares.take(client);
    if (charge == nullptr) {
        IMS_LOG(kError, "%s - <API SVC CTX> InitializeService FAILED client[%d] holds its %d services", kTag,
                static_cast<int>(client), static_cast<int>(kServicesPerClient));
        return fail(status);
    }

    const auto service =
        std::make_shared<ServiceData>(m_LiveHandles.draw(), *instance, listener->asBinder(), client, std::move(charge));
    const uint64_t serviceHandle = service->m_Handle;
    void* const cookie = toUserData(static_cast<int64_t>(serviceHandle));  // the death notice names the service
    token->value = static_cast<int64_t>(service->m_CmServiceListenerList.add(listener));
    {
        const std::lock_guard lock(m_ServiceLock);
        m_ServiceHandleList.emplace(serviceHandle, service);
    }
    IMS_LOG(kDetail, "%s: <API SVC CTX> IMSCM_Init serviceHandle[%llu]", kTag, logHandle(serviceHandle));
    IMS_LOG(kDetail, "%s: <API SVC CTX> IMSCM_Init serviceData[%p]", kTag, cookie);

    const binder_status_t linked = AIBinder_linkToDeath(service->m_WatchedClient.get(), m_DeathRecipient.get(), cookie);
    auto event = std::make_shared<ImsCmServiceEvent>(EventType::kServiceCreated, serviceHandle);
    event->data = std::make_unique<ServiceInitializeInfo>(ServiceInitializeInfo{listener, serviceHandle, userData});
    post(std::move(event));
    if (linked == STATUS_DEAD_OBJECT) {
        clientDied(cookie);  // it died during its own call, and no notice will come
    }
    IMS_LOG(kDetail, "%s: <API SVC CTX> IMSCM_Init Returning to the Caller", kTag);
    return succeed(status);
}

// The SIM's instance; nothing, after a log line that says why, when no service can be opened for it.
std::optional<eInstanceID2> ImsCmServiceImpl::instanceToOpen(const std::string& iccId) const {
    if (m_SingleRegEnabled) {
        IMS_LOG(kError, "%s:InitializeService Not Supported as IMS Single reg Enabled", kTag);
        return std::nullopt;
    }
    if (m_AcsErrorReceived) {
        IMS_LOG(kDetail, "%s - <API SVC CTX> InitializeService FAILED ", kTag);
        IMS_LOG(kDetail, "%s - ACS Error Response Received before Client initialization", kTag);
        return std::nullopt;
    }
    if (iccId.empty()) {
        IMS_LOG(kDetail, "%s - <API SVC CTX> InitializeService FAILED iccId is empty", kTag);
        return std::nullopt;
    }
    const eInstanceID2 instance = m_pProxy->GetInstIdForIccId(iccId.c_str());
    if ((m_pProxy->getSupportedRcsService() & kSupportsConnections) == 0) {
        IMS_LOG(kError, "%s - <API SVC CTX> InitializeService modem not ready/supported", kTag);
        return std::nullopt;
    }
    if (instance == kUnknownInstance) {
        IMS_LOG(kDetail, "%s - <API SVC CTX> InitializeService UnSupported iccId", kTag);
        return std::nullopt;
    }
    switch (RcsProxy::currentRcmVersion) {
        case kRcmVersion2_0:
            IMS_LOG(kDetail, "%s - <API SVC CTX> InitializeService v2_0 modem", kTag);
            IMS_LOG(kDetail, "%s- <API SVC CTX> InitializeService unsupported %d", kTag, kUnsupported);
            return std::nullopt;
        case kRcmVersion2_1:
            IMS_LOG(kDetail, "%s - <API SVC CTX> InitializeService v2_1 modem", kTag);
            IMS_LOG(kDetail, "%s- <API SVC CTX> InitializeService_2_1 unsupported %d", kTag, kUnsupported);
            return std::nullopt;
        default:
            return instance;
    }
}

ScopedAStatus ImsCmServiceImpl::addListener(int64_t serviceHandle, const std::shared_ptr<Listener>& listener,
                                            ServiceListenerToken* token, StatusCode* status) {
    *token = {};
    const auto service = findService(serviceHandle);
    if (service == nullptr) {
        IMS_LOG(kDetail, "%s - <API SVC CTX> addListener invalid Service handl[%llu]", kTag, logHandle(serviceHandle));
        return fail(status);
    }
    if (listener == nullptr) {
        IMS_LOG(kError, "%s - <API SVC CTX> addListener NULL listener", kTag);
        return fail(status);
    }
    token->value = static_cast<int64_t>(service->m_CmServiceListenerList.add(listener));
    if (token->value == connection::kNoHandle) {
        IMS_LOG(kError, "%s - <API SVC CTX> addListener no free listener token, the service has its %d", kTag,
                static_cast<int>(ServiceData::kListenersPerService));
        return fail(status);
    }
    IMS_LOG(kDetail, "%s - <API SVC CTX> IMSCM_AddListener Returning to the Caller", kTag);
    return succeed(status);
}

ScopedAStatus ImsCmServiceImpl::removeListener(int64_t serviceHandle, int64_t token, StatusCode* status) {
    auto event = std::make_shared<ImsCmServiceEvent>(EventType::kListenerRemoved, serviceHandle);
    event->token = token;
    post(std::move(event));
    IMS_LOG(kDetail, "%s - <API SVC CTX> IMSCM_RemoveListener event posted, Returning to the Caller", kTag);
    return succeed(status);
}

ScopedAStatus ImsCmServiceImpl::closeService(int64_t serviceHandle, StatusCode* status) {
    IMS_LOG(kDetail, "%s - <API SVC CTX> IMSCM_CloseService start", kTag);
    closeLater(serviceHandle);
    IMS_LOG(kDetail, "%s - <API SVC CTX> IMSCM_CloseService event posted, Returning to the Caller", kTag);
    return succeed(status);
}

void ImsCmServiceImpl::closeLater(uint64_t serviceHandle) {
    auto event = std::make_shared<ImsCmServiceEvent>(EventType::kServiceClosed, serviceHandle);
    {
        const std::lock_guard lock(m_ServiceLock);
        if (auto closed = m_ServiceHandleList.extract(serviceHandle)) {
            event->reserved = std::move(closed.mapped());
        }
    }
    // With no lock held, since the gates close here, and a close made inside a callback waits for no call under way.
    // A connection that is being created for the service is in the table already: the creation holds the service
    // lock to the end. The connections end here rather than on the loop, so that none reaches the modem after the
    // close has returned, and a loss of the link meanwhile, which closes only what is in the table, misses none.
    if (event->reserved != nullptr) {
        event->reserved->m_Calls.close();
        closeAllConnections(serviceHandle);
    }
    post(std::move(event));
}

void ImsCmServiceImpl::servicedied(void* cookie) {
    IMS_LOG(kError, "%s - serviceDied() for cookie[%ld]", kTag, fromUserData(cookie));
    if (ImsCmServiceImpl* const manager = d_obj) {
        manager->clientDied(cookie);
    }
}

void ImsCmServiceImpl::clientDied(void* cookie) {
    const uint64_t serviceHandle = fromUserData(cookie);
    IMS_LOG(kFlow, "%s - clientDied() for service handle[%llu] closing service", kTag, logHandle(serviceHandle));
    post(std::make_shared<ImsCmServiceEvent>(EventType::kServiceClosed, serviceHandle));
    IMS_LOG(kMilestone, "%s - clientDied() for service handle[%llu] ", kTag, logHandle(serviceHandle));
}

void ImsCmServiceImpl::post(std::shared_ptr<ImsCmServiceEvent> event) {
    if (const auto self = ref()) {  // a death notice may come while the destructor runs
        if (event->reserved == nullptr) {
            event->reserved = findService(event->serviceHandle);
        }
        postKeepingAlive(self, std::move(event));
    }
}

void ImsCmServiceImpl::handleEvent(std::shared_ptr<ImsEvent> event) {
    const auto* posted = eventAs<ImsCmServiceEvent>(event);
    if (posted == nullptr) {
        return;
    }
    const uint64_t serviceHandle = posted->serviceHandle;
    switch (posted->type) {
        case EventType::kServiceCreated:
            CmServiceCreatedCb(*posted->data);
            break;
        case EventType::kServiceClosed:
            IMS_LOG(kMilestone, "%s -CM_SERVICE_CLOSED for serviceHandle[%llu]", kTag, logHandle(serviceHandle));
            closeCmService(serviceHandle, posted->reserved);
            break;
        case EventType::kListenerRemoved:
            IMS_LOG(kMilestone, "%s -REMOVE_LISTENER for serviceHandle[%llu]", kTag, logHandle(serviceHandle));
            removeCmServiceListener(serviceHandle, posted->token);
            break;
    }
}

// Through the service's gate: a service that its client closed before the loop came here tells it nothing.
void ImsCmServiceImpl::CmServiceCreatedCb(const ServiceInitializeInfo& info) {
    const auto service = findService(info.serviceHandle);
    if (service == nullptr) {
        return;
    }
    IMS_LOG(kDetail, "%s::CmServiceCreatedCb Triggering onServiceReady callback for ", kTag);
    const auto ready = [&] {
        return info.listener->onServiceReady(static_cast<int64_t>(info.serviceHandle), info.userData, kServiceUp)
            .isOk();
    };
    if (!service->m_Calls.pass(ready)) {
        IMS_LOG(kDetail, "%s::CmServiceCreatedCb Triggering onServiceReady callback FAILED", kTag);
        return;
    }
    IMS_LOG(kDetail, "%s::CmServiceCreatedCb Triggering onStatusChange callback", kTag);
    if (!service->m_Calls.pass([&] { return info.listener->onStatusChange(kServiceUp).isOk(); })) {
        IMS_LOG(kDetail, "%s::CmServiceCreatedCb Triggering onStatusChange callback FAILED", kTag);
    }
}

void ImsCmServiceImpl::closeCmService(uint64_t serviceHandle, const std::shared_ptr<ServiceData>& service) {
    if (service != nullptr) {
        service->m_Calls.close();  // when its client died
        // The link ends first, so that a notice under way still finds the record and reserves its handle.
        AIBinder_unlinkToDeath(service->m_WatchedClient.get(), m_DeathRecipient.get(),
                               toUserData(static_cast<int64_t>(serviceHandle)));
        {
            // The record goes before its connections, so that the client can open no further one.
            const std::lock_guard lock(m_ServiceLock);
            if (const auto open = m_ServiceHandleList.find(serviceHandle);
                open != m_ServiceHandleList.end() && open->second == service) {
                m_ServiceHandleList.erase(open);
            }
        }
        closeAllConnections(serviceHandle);
    }
    IMS_LOG(kDetail, "%s - <API SVC CTX> IMSCM_CloseService done with connections", kTag);

    const size_t serviceCount = services().size() + (service != nullptr ? 1 : 0);  // with the one that closed
    if (serviceCount == 0) {
        IMS_LOG(kDetail, "%s - <API SVC CTX> IMSCM_CloseService all m_ServiceHandleLists are empty", kTag);
        return;
    }
    IMS_LOG(kDetail, "%s - <API SVC CTX> IMSCM_CloseService m_ServiceHandleList.size[%d]", kTag,
            static_cast<int>(serviceCount));
    if (service == nullptr) {
        IMS_LOG(kDetail, "%s - <API SVC CTX> IMSCM_CloseService all the m_ServiceHandleList itrs are at end", kTag);
        return;
    }
    IMS_LOG(kDetail, "%s - <API SVC CTX> IMSCM_CloseService m_ServiceHandleList[%d], servicedata[%p] is not empty",
            kTag, static_cast<int>(serviceHandle), static_cast<void*>(service.get()));
    releaseListeners(*service);
}

void ImsCmServiceImpl::releaseListeners(ServiceData& service) {
    auto listeners = service.m_CmServiceListenerList.closeTable();
    if (listeners.empty()) {
        IMS_LOG(
            kDetail,
            "%s - <API SVC CTX> IMSCM_CloseService m_ServiceHandleList : itr->second->m_CmServiceListenerList is null",
            kTag);
        return;
    }
    for (const auto& [token, listener] : listeners) {
        IMS_LOG(kDetail, "%s - <API SVC CTX> IMSCM_CloseService deleting listener[%p] to the Caller", kTag,
                static_cast<void*>(listener.get()));
    }
    IMS_LOG(kDetail, "%s - <API SVC CTX> IMSCM_CloseService cleaning servicelistenerlist", kTag);
    listeners.clear();
    IMS_LOG(kDetail, "%s - <API SVC CTX> IMSCM_CloseService cleaning servicelistenerlist done", kTag);
}

void ImsCmServiceImpl::removeCmServiceListener(uint64_t serviceHandle, uint64_t token) {
    const ServiceMap open = services();
    IMS_LOG(kDetail, "%s - <API SVC CTX> removeListener m_ServiceHandleList list size[%d]", kTag,
            static_cast<int>(open.size()));
    if (const auto found = open.find(serviceHandle); found != open.end()) {
        found->second->m_CmServiceListenerList.take(token);
    } else if (!open.empty()) {
        IMS_LOG(kDetail, "%s - <API SVC CTX> removeListener invalid Service handl[%llu]", kTag,
                logHandle(serviceHandle));
    }
}

std::shared_ptr<ServiceData> ImsCmServiceImpl::findService(uint64_t serviceHandle) const {
    const std::lock_guard lock(m_ServiceLock);
    const auto found = m_ServiceHandleList.find(serviceHandle);
    return found != m_ServiceHandleList.end() ? found->second : nullptr;
}

ImsCmServiceImpl::ServiceMap ImsCmServiceImpl::services() const {
    const std::lock_guard lock(m_ServiceLock);
    return m_ServiceHandleList;
}

eInstanceID2 ImsCmServiceImpl::getModemInstId(uint64_t serviceHandle) const {
    if (const auto service = findService(serviceHandle)) {
        return service->m_ModemInstId;
    }
    return kUnknownInstance;
}
