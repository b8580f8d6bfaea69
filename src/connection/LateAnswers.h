// What the connections of a service that is gone left with the modem: the answers to their creation that are still to
// come. Whoever outlives the services holds one.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "connection/HandleTag.h"
#include "modem/RcsProxy.h"

namespace connection {

// Takes over, from a handle table whose owner is going, the tag and the handles that answers still to come name. The
// tag stays held until the last of those answers has come, so that no other table gives out those handles meanwhile.
// A creation answer that comes for one of them has the modem's connection closed. It listens to the proxy only while
// it waits for an answer. Any thread may call; the proxy outlives it.
class LateAnswers final : public RcsRespIndListener {
public:
    explicit LateAnswers(RcsProxy& proxy) : RcsRespIndListener(Kind::kConnections), mProxy(proxy) {}
    ~LateAnswers() override;

    LateAnswers(const LateAnswers&) = delete;
    LateAnswers& operator=(const LateAnswers&) = delete;

    // Nothing for an empty `handles`.
    void adopt(std::unique_ptr<const HandleTag> tag, std::set<uint64_t> handles);
    // True when an answer naming `handle` was awaited: it has come, and the handle is free from now on. On the
    // delivery thread, where every answer arrives.
    bool release(uint64_t handle);

    // On the delivery thread.
    void NotifyIpcResponse(RcsIpcResponse* response) override;
    void NotifyIpcIndication(RcsIpcIndication* /*indication*/) override {}

private:
    RcsProxy& mProxy;
    std::mutex mLock;                                               // guards mAwaited
    std::map<uint64_t, std::shared_ptr<const HandleTag>> mAwaited;  // each handle holds a share of its tag
};

}  // namespace connection
