#include "connection/ClientFields.h"

#include <cstdlib>
#include <utility>

namespace connection {
namespace {

enum Key : int32_t {
    kRestorationText = 3001,
    kRestorationCode = 3002,
    kMessageFirstText = 4001,
    kMessageShortNumber = 4002,
    kMessageFirstNumber = 4003,
    kMessageSecondNumber = 4004,
    kMessageSecondText = 4005,
};

template <typename Field>
bool setNumber(Field& field, const std::string& text) {
    const std::optional<int32_t> number = readNumber(text);
    if (number.has_value()) {
        field = static_cast<Field>(*number);
    }
    return number.has_value();
}

}  // namespace

bool carriesText(int32_t key) {
    return key == kRestorationText || key == kMessageFirstText || key == kMessageSecondText;
}

std::optional<int32_t> readNumber(const std::string& text) {
    constexpr int kDecimal = 10;
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, kDecimal);  // saturates, far outside 32 bits
    if (end == text.c_str() || !std::in_range<int32_t>(number)) {
        return std::nullopt;
    }
    return static_cast<int32_t>(number);
}

bool setField(Restoration& restoration, int32_t key, const std::string& value) {
    switch (key) {
        case kRestorationText:
            restoration.text = value;
            return true;
        case kRestorationCode:
            return setNumber(restoration.code, value);
        default:
            return true;
    }
}

bool setField(ZIMSCONNECTION_MESSAGE& message, int32_t key, const std::string& value) {
    switch (key) {
        case kMessageFirstText:
            message.key4001 = value.c_str();
            return true;
        case kMessageShortNumber:
            return setNumber(message.key4002, value);
        case kMessageFirstNumber:
            return setNumber(message.key4003, value);
        case kMessageSecondNumber:
            return setNumber(message.key4004, value);
        case kMessageSecondText:
            message.key4005 = value.c_str();
            return true;
        default:
            return true;
    }
}

void setBytes(ZIMSCONNECTION_MESSAGE& message, const std::vector<uint8_t>& bytes) {
    message.bytes = bytes.data();
    message.byteCount = static_cast<uint32_t>(bytes.size());
}

}  // namespace connection
