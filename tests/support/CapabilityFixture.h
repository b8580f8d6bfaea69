#pragma once

#include "imsframework/ModemValues.h"
#include "modem/CapabilityMessages.h"
#include "support/CapabilityClients.h"
#include "support/ServiceFixture.h"

// The modem's part in the tests of the capability services, which run on instance 1.
class CapabilityFixture : public ServiceFixture {
protected:
    using Calls = clients::Calls;
    using Notices = std::vector<ModemControl::OptionsClientNotice>;

    static constexpr const char* kBob = "sip:bob@example.com";
    // With its NUL, one more than a 16-bit length holds.
    const std::string kTooLong = std::string(65535, 'x');

    template <typename Made, typename... Args>
    static std::shared_ptr<Made> make(Args&&... args) {
        return ndk::SharedRefBase::make<Made>(std::forward<Args>(args)...);
    }

    template <typename Record>
    void indicate(IndicationType type, Record record, eInstanceID2 instance = 1) {
        modem.deliver(with(makeIndication(instance, type), std::move(record)));
    }

    void reportVersion(const char* version, eInstanceID2 instance = 1) {
        modem.deliver(with(makeResponse(instance, ClientCmdId::kUceVersion), UCE_RESP_GETVERSION{version}));
    }

    void reportAvailability(uint32_t status, uint32_t enabler = 0) {
        indicate(IndicationType::kServiceAvailable,
                 UCE_IND_SERVICEAVAILABLE{UCE_IND_SERVICEAVAILABLE::Status{status}, RCS_SERVICE_ENABLER_TYPE{enabler}});
    }

    // The one request sent since the last look, which must be of this kind.
    RcsIpcMessage takeRequest(ClientCmdId id, int64_t userData) {
        std::vector<RcsIpcMessage> requests = modem.takeRequests();
        EXPECT_EQ(requests.size(), 1U);
        requests.resize(1);
        EXPECT_EQ(requests[0].getInstanceId(), 1);
        EXPECT_EQ(requests[0].getClientCmdId(), id);
        EXPECT_EQ(fromUserData(requests[0].getUserData()), userData);
        return requests[0];
    }

    template <typename Command>
    Command takeCommand(ClientCmdId id, int64_t userData = 0) {
        const RcsIpcMessage request = takeRequest(id, userData);
        const Command* command = request.record<Command>();
        EXPECT_NE(command, nullptr);
        return command != nullptr ? *command : Command{};
    }

    // Gives `service` null messages, indications of `types` without a payload, and news of the other SIM.
    void sendNoise(RcsRespIndListener& service, std::initializer_list<IndicationType> types) {
        service.NotifyIpcResponse(nullptr);
        service.NotifyIpcIndication(nullptr);
        for (const IndicationType type : types) {
            modem.deliver(makeIndication(1, type));
        }
        modem.deliver(makeResponse(1, ClientCmdId::kUceVersion));
        modem.deliver(makeResponse(1, ClientCmdId::kNotifyAnswer));
        modem.deliver(makeResponse(2, ClientCmdId::kRequestContactCdInfo));
        modem.deliver(makeResponse(2, ClientCmdId::kPublishMyCap));
        indicate(IndicationType::kServiceAvailable, UCE_IND_SERVICEAVAILABLE{}, 2);
    }
};
