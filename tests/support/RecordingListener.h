#pragma once

#include <functional>
#include <string>
#include <utility>

#include "binder/BinderControl.h"
#include "support/Inbox.h"

// The base of a test's client. Each method of `Bn` is `return record("onEvent " + what it carried);`, and the test
// compares `calls.take()` with the lines it expects. After `binder::kill`, calls fail and are not recorded.
template <typename Bn>
class RecordingListener : public Bn {
public:
    Inbox<std::string> calls;

    // Runs inside every callback, to call back into the service. Set it while no callback can come.
    std::function<void(const std::string& call)> onCall;

protected:
    ndk::ScopedAStatus record(const std::string& call) {
        return binder::transact(*this, [&] {
            if (onCall) {
                onCall(call);
            }
            calls.add(call);
        });
    }
};
