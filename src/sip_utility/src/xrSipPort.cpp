/*
 * Reads a decimal port off a stream and prints it back as digits.
 */
#include "sip_utility/src/xrSipPort.h"

#include <charconv>
#include <string>

#include "imsframework/ImsLog.h"
#include "sip_utility/src/xrSipMatch.h"

namespace {

// Five digits are enough for 65535. The cap also keeps the value at or below 99999, so the
// conversion cannot overflow an int. Leading zeros count, so "000080" is refused.
constexpr unsigned kMaxPortDigits = 5;

}  // namespace

SipPort::~SipPort() = default;

YORF_EXCEPTION_CODES SipPort::set(SipStrStream& s) {
    const unsigned n = SipMatchDigit().match(s, 0);
    if (n == 0) {
        return kSipBadArgument;
    }
    if (n > kMaxPortDigits) {
        IMS_LOG(kError, "SipPort::set | too many digits (%lu)", static_cast<unsigned long>(n));
        return kSipBadArgument;
    }
    const std::string_view digits = s.take(n);
    int value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The digits are already taken: after 70000 the stream stands behind the number, though the
    // port keeps its old value.
    if (value > UINT16_MAX) {
        IMS_LOG(kError, "SipPort::set | %d is out of range", value);
        return kSipBadArgument;
    }
    mPort = static_cast<uint16_t>(value);
    return kSipOk;
}

unsigned SipPort::getStringLength() const {
    return static_cast<unsigned>(std::to_string(mPort).size());
}

YORF_EXCEPTION_CODES SipPort::appendToString(SipString& out) const {
    return out.append(std::to_string(mPort).c_str());
}
