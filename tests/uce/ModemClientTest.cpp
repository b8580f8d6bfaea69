#include <memory>
#include <vector>

#include "support/CapabilityFixture.h"
#include "uce/ModemClient.h"

namespace {

// The least of a service: it asks for its own capabilities and hears nothing.
class Asker final : public uce::ModemClient {
public:
    explicit Asker(RcsProxy& proxy) : ModemClient("Asker", 1, proxy) {}

    uint32_t decodingVersion() const override { return uce::kCurrentModemVersion; }
    void NotifyIpcResponse(RcsIpcResponse* /*response*/) override {}
    void NotifyIpcIndication(RcsIpcIndication* /*indication*/) override {}

    bool ask() {
        return post({}, [](RcsIpcRequest& request) { request.GetMyCdInfo(nullptr); });
    }
};

using ModemClientNumbers = CapabilityFixture;

// Services that take every number refuse to send; once they have ended, though their clients still hold them, a new
// service sends again, and what the ended ones send is held by no one.
TEST_F(ModemClientNumbers, AreGivenBackWhenTheirServiceEnds) {
    constexpr size_t kMoreThanThereAre = size_t{1} << 15;
    std::vector<std::unique_ptr<Asker>> askers;
    do {
        askers.push_back(std::make_unique<Asker>(modem.proxy()));
    } while (askers.back()->ask() && askers.size() < kMoreThanThereAre);
    ASSERT_LT(askers.size(), kMoreThanThereAre);
    EXPECT_TRUE(log.contains("Asker: no request id is free for this service: it sends nothing"));

    for (const auto& asker : askers) {
        asker->end();
    }
    Asker next(modem.proxy());
    EXPECT_TRUE(next.ask());
    EXPECT_EQ(next.openRequests(), 1U);
    modem.takeRequests();
    EXPECT_TRUE(askers.front()->ask());
    const std::vector<RcsIpcMessage> sent = modem.takeRequests();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_FALSE(next.holds(sent.front().getRequestId()));
    EXPECT_EQ(askers.front()->openRequests(), 0U);
}

}  // namespace
