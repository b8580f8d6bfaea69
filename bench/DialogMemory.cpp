// What one dialog holds of the heap while a peer keeps re-offering: bodies of 64 KiB, each with media names of its
// own, as many as the first argument says (100 by default). Logging is off.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "android/properties.h"
#include "bench/HeapMeter.h"
#include "sessionservice/ImsDialog.h"

namespace {

constexpr size_t kBodyBytes = 64 * 1024;

// One offer: a connection line and media lines named for the offer, up to 64 KiB.
std::string offer(int number) {
    std::string sdp = "v=0\r\nc=IN IP4 192.0.2.1\r\n";
    for (int line = 0; sdp.size() + 32 < kBodyBytes; ++line) {
        sdp += "m=o" + std::to_string(number) + "m" + std::to_string(line) + " 5004 RTP/AVP 0\r\n";
    }
    return sdp;
}

}  // namespace

int main(int argc, char** argv) {
    property_set("vendor.ims.logging", "0");
    const int offers = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    std::vector<std::string> bodies;
    for (int number = 0; number < offers; ++number) {
        bodies.push_back(offer(number));
    }
    std::optional<ImsDialog> dialog;
    const HeapUse use = heapUseOf([&] {
        dialog.emplace("call");
        for (const std::string& body : bodies) {
            dialog->updateSession({{1, body}});
        }
    });
    std::printf(
        "offers %d of %zu bytes: the dialog holds %zu bytes at the end, %zu at the most; it counts %zu kept, "
        "and allows %zu\n",
        offers, bodies.front().size(), use.held, use.peak, dialog->keptBytes(),
        ImsDialog::keptBytesAllowed(bodies.front().size()));
    return EXIT_SUCCESS;
}
