// Reads the {key, value} lists that clients send. `Pair` is either package's pair, with an int `key` and a string
// `value`. Empty values and unknown keys are skipped, and a later pair replaces an earlier one. Any thread may call.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "imsframework/ClientText.h"
#include "modem/Connections.h"

namespace connection {

// Whether the value under `key` goes to the modem as a text.
bool carriesText(int32_t key);

// Whether `pairs` may go to the modem: no more than one call may bring, and each text fit for a header. A refusal
// writes one line under `tag`.
template <typename Pair>
bool acceptsPairs(const std::vector<Pair>& pairs, const char* tag) {
    return client::fits(client::List::kPairs, pairs.size(), tag) && std::ranges::all_of(pairs, [&](const Pair& pair) {
               return !carriesText(pair.key) || client::fits(client::Field::kHeader, pair.value, tag);
           });
}

// White space, an optional sign and decimal digits; the rest is ignored. Nothing for a text that does not begin so,
// or whose number does not fit.
std::optional<int32_t> readNumber(const std::string& text);

// Why a registration is to be restored.
struct Restoration {
    std::string text;
    uint16_t code = 0;
};

// Each is false when `key` takes a number and `value` is none. A 16-bit field keeps the number's low bits, because
// clients may pass it as a signed short.
bool setField(Restoration& restoration, int32_t key, const std::string& value);
bool setField(ZIMSCONNECTION_MESSAGE& message, int32_t key, const std::string& value);

// `Record` is `Restoration` or `ZIMSCONNECTION_MESSAGE`, whose texts then point into `pairs`. Nothing when a number
// is none.
template <typename Record, typename Pair>
std::optional<Record> readFields(const std::vector<Pair>& pairs) {
    Record record;
    for (const Pair& pair : pairs) {
        if (!pair.value.empty() && !setField(record, pair.key, pair.value)) {
            return std::nullopt;
        }
    }
    return record;
}

// Lets `message` point at `bytes`.
void setBytes(ZIMSCONNECTION_MESSAGE& message, const std::vector<uint8_t>& bytes);

}  // namespace connection
