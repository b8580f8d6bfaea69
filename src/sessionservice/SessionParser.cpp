#include "sessionservice/SessionParser.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "imsframework/ImsLog.h"
#include "imsframework/TextFields.h"

using connectionaidlservice::PeerInfo;
using connectionaidlservice::SessionParamInfo;

namespace {

constexpr const char* kTag = "SessionParser";

constexpr std::string_view kConnectionPrefix = "c=";
constexpr std::string_view kMediaPrefix = "m=";

enum ConnectionField { kNetworkType, kAddressType, kConnectionAddress, kConnectionFieldCount };
enum MediaField { kMediaName, kPort, kProtocol, kMediaFieldCount };

// "address/ttl/count" for IPv4; IPv6 has no TTL.
constexpr size_t kIpv4MulticastParts = 3;
constexpr size_t kIpv6MulticastParts = 2;

constexpr int kHighestPort = std::numeric_limits<uint16_t>::max();
constexpr size_t kResolverBufferSize = 1024;

struct AddressRange {
    std::string first;
    int count = 1;
};

// What follows the address type, without the blanks and tabs around it: a tab ends the address as a blank does, and
// never reaches the resolver as part of a name.
std::string connectionAddress(std::string_view line, const std::vector<std::string>& fields) {
    constexpr std::string_view kBlanks = " \t";
    std::string_view rest = line.substr(fields[kNetworkType].size() + fields[kAddressType].size() + 2);
    rest.remove_prefix(std::min(rest.find_first_not_of(kBlanks), rest.size()));
    return std::string(rest.substr(0, rest.find_first_of(kBlanks)));
}

AddressRange splitConnectionAddress(const std::string& field, bool isIpv4) {
    std::vector<std::string> parts;
    SessionParser::parseFormatLine(field, '/', kIpv4MulticastParts, parts);
    if (parts.size() == (isIpv4 ? kIpv4MulticastParts : kIpv6MulticastParts)) {
        return {parts.front(), leadingDecimal(parts.back())};
    }
    const bool hasTtlOnly = isIpv4 && parts.size() > 1;
    return {hasTtlOnly ? parts.front() : field};
}

SessionParser::Transport transportOf(std::string_view protocol) {
    if (protocol.starts_with("RTP")) {
        return SessionParser::Transport::kRtp;
    }
    return protocol.starts_with("TCP") ? SessionParser::Transport::kTcp : SessionParser::Transport::kUnknown;
}

// Steps an address in network byte order on by one. False when it was the highest of its family.
template <typename Address>
bool advance(Address& address) {
    auto* const bytes = reinterpret_cast<uint8_t*>(&address);
    for (size_t i = sizeof(address); i > 0; --i) {
        if (++bytes[i - 1] != 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool SessionParser::parseSDP(PeerInfo peer, std::string text, SessionsByMedia& sessions, Transport& transport) {
    std::string_view sdp = text;
    std::string connectionLine;
    std::vector<std::string> mediaLines;
    while (!sdp.empty()) {
        std::string_view line = takeField(sdp, '\n');
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.starts_with(kConnectionPrefix)) {
            connectionLine = line.substr(kConnectionPrefix.size());
            IMS_LOG(kMilestone, "%s: parseSDP: connDataLine(%s)", kTag, connectionLine.c_str());
        } else if (line.starts_with(kMediaPrefix)) {
            mediaLines.emplace_back(line.substr(kMediaPrefix.size()));
        }
    }

    SessionParamInfo common;
    common.peer = peer;
    if (!parseConnectionHeader(connectionLine, common.ipAddresses, common.ipType)) {
        return false;
    }
    // Every record copies the addresses, so their count times that of the media lines is what is bounded.
    const size_t allowed = kKeptBytesPerByte * text.size() + kKeptBytesBeyondBody;
    size_t kept = 0;
    std::map<std::string, size_t> keptByMedia;  // what this body's record under each name keeps
    for (size_t index = 0; index < mediaLines.size(); ++index) {
        auto info = std::make_shared<SessionParamInfo>(common);
        std::string media;
        if (!parseMediaHeader(mediaLines[index], media, transport, info->ports)) {
            return false;
        }
        size_t& keptForMedia = keptByMedia[media];
        const size_t bytes = keptBytes(media, *info);
        if (kept - keptForMedia + bytes > allowed) {
            IMS_LOG(kError, "%s: parseSDP: media lines from number %d on not kept, the body allows %d bytes", kTag,
                    static_cast<int>(index + 1), static_cast<int>(allowed));
            return false;
        }
        kept = kept - keptForMedia + bytes;
        keptForMedia = bytes;
        sessions[media] = std::move(info);
    }
    return true;
}

size_t SessionParser::keptBytes(const std::string& media, const SessionParamInfo& info) {
    // A block of the heap costs its bookkeeping beside its bytes.
    constexpr size_t kBlockOverhead = 16;
    const auto heapBytes = [](size_t capacity) { return capacity > 0 ? capacity + kBlockOverhead : 0; };
    const auto textBytes = [&](const std::string& text) {
        const bool onHeap = text.capacity() > std::string().capacity();
        return sizeof(std::string) + (onHeap ? heapBytes(text.capacity() + 1) : 0);
    };
    // A dialog's entry for the media: the links and colour of its node, the name twice and the slots of both ends,
    // each with the number of its body. The record shares its block with its counts.
    constexpr size_t kNodeBytes = 4 * sizeof(void*) + 2 * sizeof(std::string) +
                                  2 * (sizeof(std::shared_ptr<SessionParamInfo>) + sizeof(uint64_t));
    constexpr size_t kRecordBytes = 2 * sizeof(void*) + sizeof(SessionParamInfo);
    const size_t nameBytes = textBytes(media) - sizeof(std::string);
    size_t bytes = heapBytes(kNodeBytes) + 2 * nameBytes + heapBytes(kRecordBytes);
    bytes += heapBytes(info.ipAddresses.capacity() * sizeof(std::string));
    bytes += heapBytes(info.ports.capacity() * sizeof(int32_t));
    for (const std::string& address : info.ipAddresses) {
        bytes += textBytes(address) - sizeof(std::string);
    }
    return bytes;
}

bool SessionParser::parseConnectionHeader(std::string& line, std::vector<std::string>& addresses,
                                          IpAddressType& ipType) {
    IMS_LOG(kMilestone, "%s:   parseConnectionHeader: [%s]", kTag, line.c_str());
    std::vector<std::string> fields;
    if (!parseFormatLine(line, ' ', kConnectionFieldCount, fields)) {
        return false;
    }
    const bool isIpv4 = fields[kAddressType].starts_with("IP4");
    if (!isIpv4 && !fields[kAddressType].starts_with("IP6")) {
        IMS_LOG(kError, "%s:   parseConnectionHeader: unexpected addr type:[%s]", kTag, fields[kAddressType].c_str());
        return false;
    }
    ipType = isIpv4 ? IpAddressType::kIpv4 : IpAddressType::kIpv6;

    AddressRange range = splitConnectionAddress(connectionAddress(line, fields), isIpv4);
    IMS_LOG(kMilestone, "%s:   parseConnectionHeader: Addr(%s), Number(%d)", kTag, range.first.c_str(), range.count);
    if (range.count > kMaxCount) {
        IMS_LOG(kError, "%s:   parseConnectionHeader: too many addresses (%d), the first %d kept", kTag, range.count,
                kMaxCount);
        range.count = kMaxCount;
    }
    if (range.first.empty() || !getIPAddrFromName(range.first.c_str(), range.first)) {
        IMS_LOG(kError, "%s:   parseConnectionHeader: getIPAddrFromName failure", kTag);
        return false;
    }

    // An expansion that stops early only shortens the list.
    if (range.count <= 1) {
        addresses.push_back(range.first);
    } else if (isIpv4) {
        multiCastIPv4addrToVec(range.first, range.count, addresses);
    } else {
        multiCastIPv6addrToVec(range.first, range.count, addresses);
    }
    return true;
}

bool SessionParser::parseMediaHeader(std::string& line, std::string& media, Transport& transport,
                                     std::vector<int>& ports) {
    IMS_LOG(kMilestone, "%s:   parseMediaHeader: %s", kTag, line.c_str());
    std::vector<std::string> fields;
    if (!parseFormatLine(line, ' ', kMediaFieldCount, fields)) {
        return false;
    }
    IMS_LOG(kMilestone, "%s:   parseMediaHeader: proto[%s]", kTag, fields[kProtocol].c_str());
    const Transport protocol = transportOf(fields[kProtocol]);

    const std::string& portField = fields[kPort];
    const size_t slash = portField.find('/');
    const int streams = slash == std::string::npos ? 1 : std::max(0, leadingDecimal(portField.substr(slash + 1)));
    if (streams > kMaxCount) {
        IMS_LOG(kError, "%s:   parseMediaHeader: too many streams (%d)", kTag, streams);
        return false;
    }
    const int firstPort = leadingDecimal(portField);
    const int portCount = protocol == Transport::kRtp ? 2 * streams : streams;
    // The limit is for the port written; the RTCP port of 65535 and further streams lie past it and are kept.
    if (firstPort < 0 || firstPort > kHighestPort) {
        IMS_LOG(kError, "%s:   parseMediaHeader: port out of range [%s]", kTag, portField.c_str());
        return false;
    }

    media = fields[kMediaName];
    transport = protocol;
    for (int i = 0; i < portCount; ++i) {
        ports.push_back(firstPort + i);
    }
    return true;
}

bool SessionParser::parseFormatLine(std::string input, char separator, int count, std::vector<std::string>& fields) {
    IMS_LOG(kMilestone, "%s:     parseFormatLine,input[%s]", kTag, input.c_str());
    std::string_view rest = input;
    for (int read = 0; read < count; ++read) {
        if (rest.empty()) {
            IMS_LOG(kMilestone, "%s:     parseFormatLine(%s) split with ('%c') error, miss [%d] param!", kTag,
                    input.c_str(), separator, read);
            return false;
        }
        fields.emplace_back(takeField(rest, separator));
        IMS_LOG(kMilestone, "%s:     parseFormatLine, output=[%s]", kTag, fields.back().c_str());
    }
    return true;
}

bool SessionParser::getIPAddrFromName(const char* name, std::string& address) {
    in6_addr literal{};
    if (inet_pton(AF_INET, name, &literal) == 1 || inet_pton(AF_INET6, name, &literal) == 1) {
        address = name;
        return true;
    }

    hostent entry{};
    hostent* host = nullptr;
    alignas(char*) std::array<char, kResolverBufferSize> buffer{};
    int error = 0;
    if (gethostbyname_r(name, &entry, buffer.data(), buffer.size(), &host, &error) != 0) {
        IMS_LOG(kError, "%s: gethostbyname_r failure", kTag);
        return false;
    }
    if (host == nullptr || host->h_addr_list[0] == nullptr) {
        IMS_LOG(kError, "%s: gethostbyname_r failure with null result", kTag);
        return false;
    }
    std::array<char, INET_ADDRSTRLEN> text{};
    inet_ntop(AF_INET, host->h_addr_list[0], text.data(), text.size());
    address = text.data();
    IMS_LOG(kMilestone, "%s: gethostbyname_r %s:  %s", kTag, host->h_name, address.c_str());
    return true;
}

bool SessionParser::multiCastIPv4addrToVec(std::string& base, int count, std::vector<std::string>& addresses) {
    in_addr address{};
    if (inet_pton(AF_INET, base.c_str(), &address) != 1) {
        IMS_LOG(kError, "%s: multiCastIPv4addrToVec: IPv6 addree %s wrong", kTag, base.c_str());
        return false;
    }
    IMS_LOG(kMilestone, "%s: multiCastIPv4addrToVec: initial %d to string %s", kTag, static_cast<int>(address.s_addr),
            base.c_str());
    addresses.push_back(base);
    std::array<char, INET_ADDRSTRLEN> text{};
    for (int i = 1; i < count; ++i) {
        if (!advance(address) || inet_ntop(AF_INET, &address, text.data(), text.size()) == nullptr) {
            IMS_LOG(kError, "%s: multiCastIPv4addrToVec: IPv4 addree %s(%d) wrong", kTag, text.data(), i);
            return false;
        }
        IMS_LOG(kMilestone, "%s: multiCastIPv4addrToVec: from %d to string %s", kTag, static_cast<int>(address.s_addr),
                text.data());
        addresses.emplace_back(text.data());
    }
    return true;
}

bool SessionParser::multiCastIPv6addrToVec(std::string& base, int count, std::vector<std::string>& addresses) {
    in6_addr address{};
    if (inet_pton(AF_INET6, base.c_str(), &address) != 1) {
        IMS_LOG(kError, "%s: multiCastIPv6addrToVec: IPv6 addree %s wrong", kTag, base.c_str());
        return false;
    }
    addresses.push_back(base);
    std::array<char, INET6_ADDRSTRLEN> text{};
    for (int i = 1; i < count; ++i) {
        if (!advance(address) || inet_ntop(AF_INET6, &address, text.data(), text.size()) == nullptr) {
            IMS_LOG(kError, "%s: multiCastIPv6addrToVec: IPv6 addree %s(%d) wrong", kTag, text.data(), i);
            return false;
        }
        addresses.emplace_back(text.data());
    }
    return true;
}
