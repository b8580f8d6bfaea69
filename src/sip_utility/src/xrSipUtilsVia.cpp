/*
 * Turns the text of a SIP Via header into a SipAddress or a SipHeader that the caller then owns.
 * Both entry points hand the text to one shared routine, which checks it, consumes the
 * sent-protocol and returns the remainder as a "sip:" string. A constant record for each entry
 * point supplies the log texts and the character written for a quote. The address form then cuts
 * off the parameters and may encode the user info, while the header form keeps the parameters.
 * Both return null when a check or the final parse fails.
 */
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "imsframework/ImsLog.h"
#include "imsframework/Malloced.h"
#include "sip_utility/src/xrSipAddress.h"
#include "sip_utility/src/xrSipCommon.h"
#include "sip_utility/src/xrSipHeader.h"
#include "sip_utility/src/xrSipMatch.h"
#include "sip_utility/src/xrSipUtils.h"

namespace {

// 255, so a text of 255 characters is accepted and one of 256 is refused.
constexpr size_t kMaxViaLength = std::numeric_limits<uint8_t>::max();

// What the two Via functions do differently on the way to their common text.
struct ViaReading {
    char quoteWrittenAs;
    const char* nullText;
    const char* emptyText;
    const char* tooLongText;
    const char* noTransportText;
};

constexpr ViaReading kAsAddress = {
    ' ',
    "xrSipUtils::ParseViaHeaderToAdress | pViaheader is null",
    "xrSipUtils::ParseViaHeaderToAdress  empty VIA header",
    "xrSipUtils::ParseViaHeaderToAdress | VIA header is too long",
    "xrSipUtils::ParseViaHeaderToAdress | No or unknown Transport found",
};

constexpr ViaReading kAsHeader = {
    '"',
    "xrSipUtils::ParseViaHeaderToHeader | n_pViaheader is null",
    "xrSipUtils::ParseViaHeaderToHeader::  empty VIA header",
    "xrSipUtils::ParseViaHeaderToHeader | VIA header is too long",
    "xrSipUtils::ParseViaHeaderToHeader :: No or unknown Transport found",
};

// Reads the sent-protocol, name "/" version "/" transport, and returns its transport; empty when there is none.
std::string_view takeTransport(SipStrStream& via) {
    constexpr int kTokensBeforeTransport = 2;
    SipMatchToken token;
    SipMatchLWSChar slash('/');
    for (int i = 0; i < kTokensBeforeTransport; ++i) {
        // The slash is looked for right behind the token, and nothing is discarded until both fit.
        // For "SIP/2.0/UDP host" the first turn discards "SIP/" and the second "2.0/", which
        // leaves "UDP" for the final take.
        if (token.match(via, 0) == 0 || slash.match(via, token.lastLen) == 0) {
            return {};
        }
        via.discard(token.lastLen + slash.lastLen);
    }
    return via.take(token.match(via, 0));
}

// "sip:" and what follows the sent-protocol, without the spaces outside quotes.
std::optional<std::string> sentByAsUri(const char* via, const ViaReading& reading) {
    if (via == nullptr) {
        IMS_LOG_TEXT(kError, reading.nullText);
        return std::nullopt;
    }
    // A string_view must not be built from a null pointer, so the null test has to come first.
    const std::string_view text = via;
    if (text.empty() || text.size() > kMaxViaLength) {
        IMS_LOG_TEXT(kError, text.empty() ? reading.emptyText : reading.tooLongText);
        return std::nullopt;
    }
    SipLWSStrStream stream(SipStrStream::Borrowed{text});
    const std::string_view transport = takeTransport(stream);
    // The comparison is exact: "udp" and "TLS" are both refused.
    if (transport != "UDP" && transport != "TCP") {
        IMS_LOG_TEXT(kError, reading.noTransportText);
        return std::nullopt;
    }

    std::string uri = "sip:";
    bool quoted = false;
    // The flag flips at each quote, so spaces survive between quotes. The rest `host ;a="x y"`
    // becomes `sip:host;a="x y"` for the header and `sip:host;a= x y ` for the address.
    for (const char c : stream.rest()) {
        if (c == '"') {
            quoted = !quoted;
            uri += reading.quoteWrittenAs;
        } else if (quoted || c != ' ') {
            uri += c;
        }
    }
    return uri;
}

}  // namespace

SipAddress* ParseViaHeaderToAdress(const char* via) {
    const std::optional<std::string> withParameters = sentByAsUri(via, kAsAddress);
    if (!withParameters) {
        return nullptr;
    }
    // Without a ';' find returns npos, and substr then keeps the whole text.
    std::string uri = withParameters->substr(0, withParameters->find(';'));
    IMS_LOG(kFlow, "ParseViaHeaderToAdress: %s ", uri.c_str());

    if (char* encoded = nullptr; xrQuoteUserInfoInSipUri(uri.data(), &encoded)) {
        // The temporary owner lives until the end of this statement, so uri has copied the encoded
        // text before the owner is destroyed.
        uri = Malloced<char>(encoded).get();
    }
    auto address = std::make_unique<SipAddress>(uri.c_str());
    if (address->getStatus() != kSipOk) {
        IMS_LOG(kError, "xrSipUtils::VIA header parsing failure");
        return nullptr;
    }
    return address.release();
}

SipHeader* ParseViaHeaderToHeader(const char* via) {
    const std::optional<std::string> uri = sentByAsUri(via, kAsHeader);
    if (!uri) {
        return nullptr;
    }
    IMS_LOG(kFlow, "ParseViaHeaderToHeader: %s ", uri->c_str());

    auto header = std::make_unique<SipHeader>("Via", uri->c_str());
    if (header->getStatus() != kSipOk) {
        IMS_LOG(kError, "xrSipUtils::ParseViaHeaderToHeader VIA header parsing failure");
        return nullptr;
    }
    return header.release();
}
