// The demo's output: one line per call and per callback. Any thread may call.
#pragma once

#include <condition_variable>
#include <list>
#include <mutex>
#include <string>
#include <string_view>

#include "binder/Binder.h"

class Transcript {
public:
    void heading(std::string_view title);
    // Printed before the call is made, so that the callbacks it causes follow it.
    void call(std::string_view text);
    // Something that the simulated modem does or sees.
    void modem(std::string_view text);
    // The whole body of a listener method: `return transcript.callback("onEvent", "what it carried");`
    ndk::ScopedAStatus callback(std::string_view name, std::string_view carried = {});

    // Waits for a callback of that name which no earlier `expect` has claimed. Ends the process if none comes.
    void expect(std::string_view name);
    // Ends the process, saying that `expectation` was not met, unless `holds`.
    void require(bool holds, std::string_view expectation) {
        if (!holds) {
            fail(expectation);
        }
    }

private:
    [[noreturn]] static void fail(std::string_view expectation);

    std::mutex mMutex;  // guards mUnclaimed
    std::condition_variable mCallbackCame;
    std::list<std::string> mUnclaimed;
};

// An enum or integer as text.
template <typename Value>
std::string number(Value value) {
    return std::to_string(static_cast<long long>(value));
}
