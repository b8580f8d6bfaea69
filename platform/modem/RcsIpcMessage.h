// Messages to and from the modem. One thread at a time uses a message.
//
// This stand-in has no wire format: a message carries its record as a C++ object, and decoding succeeds when the
// record is of the type asked for. A message without one is what an undecodable payload looks like.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "modem/ModemTypes.h"

struct AutoConfigDocument;
struct RCS_IPC_CONNECTION_EVENT;
struct RCS_IPC_DEVICE_CONFIG_COPY;
struct RCS_IPC_USER_CONFIG_COPY;

class RcsIpcMessage {
public:
    RcsIpcMessage() = default;
    RcsIpcMessage(const RcsIpcMessage&) = default;
    RcsIpcMessage& operator=(const RcsIpcMessage&) = default;
    virtual ~RcsIpcMessage() = default;

    uint16_t getInstanceId() const { return mInstanceId; }
    uint16_t getIpcID() const { return mIpcId; }
    ClientCmdId getClientCmdId() const { return mClientCmdId; }
    uint32_t getRequestId() const { return mRequestId; }
    void* getUserData() const { return mUserData; }
    uint16_t getResponseStatus() const { return mResponseStatus; }
    uint32_t getBufferLen() const { return mBufferLength; }
    const std::vector<unsigned char>& getBufferData() const { return mBuffer; }

    // The configuration that the message carries and owns; null when it has none of that kind.
    const RCS_IPC_USER_CONFIG_COPY* getUserConfigData() const;
    const RCS_IPC_DEVICE_CONFIG_COPY* getDeviceConfigData() const;
    const AutoConfigDocument* getAutoConfigData() const;

    void setInstanceId(uint16_t instance) { mInstanceId = instance; }
    void setIpcID(uint16_t id) { mIpcId = id; }
    void setClientCmdId(ClientCmdId id) { mClientCmdId = id; }
    void setRequestId(uint32_t id) { mRequestId = id; }
    void setUserData(void* userData) { mUserData = userData; }
    void setResponseStatus(uint16_t status) { mResponseStatus = status; }
    void setBufferLen(uint32_t length) { mBufferLength = length; }
    void setBufferData(const std::vector<unsigned char>& bytes) { mBuffer = bytes; }

    // The modem's side, for encoders, hosts and tests. A message may carry one record of each type.
    template <typename Record>
    void attach(Record record) {
        mRecords.emplace_back(nameOf<Record>(), std::make_shared<const Record>(std::move(record)));
    }
    template <typename Record>
    const Record* record() const {
        for (const auto& [type, attached] : mRecords) {
            if (type == nameOf<Record>()) {
                return static_cast<const Record*>(attached.get());
            }
        }
        return nullptr;
    }

    // The interface version that decoding follows; a service writes the one it knows before it decodes.
    uint32_t halVersion = 0;

protected:
    template <typename Record>
    bool decode(Record& decoded) const {
        const Record* attached = record<Record>();
        if (attached != nullptr) {
            decoded = *attached;
        }
        return attached != nullptr;
    }

private:
    // A text that differs from type to type and is the same in every shared library.
    template <typename Record>
    static std::string_view nameOf() {
        return __PRETTY_FUNCTION__;
    }

    uint16_t mInstanceId = 0;
    uint16_t mIpcId = 0;
    ClientCmdId mClientCmdId = ClientCmdId::kNone;
    uint32_t mRequestId = 0;
    void* mUserData = nullptr;
    uint16_t mResponseStatus = kModemSuccess;
    uint32_t mBufferLength = 0;
    std::vector<unsigned char> mBuffer;
    std::vector<std::pair<std::string_view, std::shared_ptr<const void>>> mRecords;
};

// The modem's answer to a request.
class RcsIpcResponse final : public RcsIpcMessage {
public:
    // False, with `decoded` untouched, when the payload is no such record.
    template <typename Record>
    [[nodiscard]] bool decodeResponseData(Record& decoded) const {
        return decode(decoded);
    }
};

// Something that the modem reports of its own accord.
class RcsIpcIndication final : public RcsIpcMessage {
public:
    explicit RcsIpcIndication(IndicationType type) : mType(type) {}

    IndicationType GetIndType() const { return mType; }

    // False, with `decoded` untouched, when the payload is no such record.
    template <typename Record>
    [[nodiscard]] bool decodeIndicationData(Record& decoded) const {
        return decode(decoded);
    }
    [[nodiscard]] bool decodeforConnectionEvent(RCS_IPC_CONNECTION_EVENT& decoded) const;

    // Nothing when the payload is no publish trigger.
    std::optional<int32_t> decodeForPublishTrigger() const;

private:
    IndicationType mType;
};
