// One answer to each NOTIFY, for all the presence services of the process.
//
// The modem hands each NOTIFY, as one indication, to every presence service of its instance in turn, and each hands
// it to its own listeners; but the modem wants one answer: the first service to finish the NOTIFY answers it, and
// the others, which get the same indication, leave it.
#pragma once

#include <cstdint>

#include "modem/RcsIpcMessage.h"
#include "modem/RcsProxy.h"
#include "uce/NotifySteps.h"

namespace uce {

// While it lives, the answers that this thread gives are `service`'s to the NOTIFY of `indication`, which the modem
// lends to each service of the instance in turn.
class AnsweringFor {
public:
    AnsweringFor(const RcsRespIndListener* service, const RcsIpcIndication* indication);
    ~AnsweringFor();

    AnsweringFor(const AnsweringFor&) = delete;
    AnsweringFor& operator=(const AnsweringFor&) = delete;

    struct InHand {
        const RcsRespIndListener* service = nullptr;
        const RcsIpcIndication* indication = nullptr;
    };

private:
    const InHand mEarlier;
};

// Posts the answer unless another service has answered the same indication already. Outside an `AnsweringFor` it
// always posts. Any thread may call.
void answerNotifyOnce(RcsProxy& proxy, eInstanceID2 instance, uint32_t transactionId, SipCode code);

}  // namespace uce
