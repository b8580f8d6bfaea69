/*
 * Counts up atomically, so concurrent callers get different numbers, and skips 0 after wrapping.
 */
#include "connection/Requests.h"

#include <atomic>

namespace connection {

Requester newRequester() {
    static std::atomic<Requester> last = 0;
    Requester number = ++last;
    while (number == 0) {  // once in 2^32 services
        number = ++last;
    }
    return number;
}

}  // namespace connection
