#include "uce/ModemClient.h"

#include "imsframework/ImsLog.h"
#include "imsframework/ModemValues.h"

namespace uce {

bool ModemClient::accept(RcsIpcResponse* response, uint32_t version) const {
    if (response == nullptr) {
        IMS_LOG(kFlow, "%s:::HandleIpcResponse NULL Pointer Passed in Function", mTag);
        return false;
    }
    if (response->getInstanceId() != mInstanceId) {
        IMS_LOG(kFlow, "%s: IpcResponse not for this sub", mTag);
        return false;
    }
    response->halVersion = version;
    return true;
}

bool ModemClient::accept(RcsIpcIndication* indication, uint32_t version) const {
    if (indication == nullptr) {
        return false;
    }
    if (indication->getInstanceId() != mInstanceId) {
        IMS_LOG(kFlow, "%s: IpcIndication not for this sub", mTag);
        return false;
    }
    indication->halVersion = version;
    return true;
}

std::optional<uint32_t> ModemClient::decodeVersion(const RcsIpcResponse& response) {
    UCE_RESP_GETVERSION record;
    return response.decodeResponseData(record) ? std::optional(majorVersionOf(record.version)) : std::nullopt;
}

}  // namespace uce
