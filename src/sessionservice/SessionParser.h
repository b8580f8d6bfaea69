// Reads the connection and media lines of an SDP body (RFC 4566) and ignores the rest. It has no state, so any thread
// may call. On failure, the out-parameters keep what was written before it.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "aidl/connectionaidlservice.h"

class SessionParser {
public:
    using IpAddressType = connectionaidlservice::IpAddressType;
    using Transport = connectionaidlservice::SessionTransportProtocol;
    using SessionsByMedia = std::map<std::string, std::shared_ptr<connectionaidlservice::SessionParamInfo>>;

    // The most addresses that one connection line gives, and streams that one media line may ask for: a connection
    // line that asks for more gives this many, a media line is refused. The remote party writes these counts.
    static constexpr int kMaxCount = 256;

    // What the records of one body keep grows with the body, however its counts multiply: at most this many bytes for
    // each of its bytes, beside kKeptBytesBeyondBody. A media line past that is not read.
    static constexpr size_t kKeptBytesPerByte = 16;
    static constexpr size_t kKeptBytesBeyondBody = size_t{16} * 1024;

    // Adds or replaces one record per media line, up to the first malformed one or the first that the body's bound
    // leaves no room for. The last connection line serves all of them, and `transport` ends as that of the last.
    // Blocks while a host name is resolved.
    static bool parseSDP(connectionaidlservice::PeerInfo peer, std::string sdp, SessionsByMedia& sessions,
                         Transport& transport);

    // A connection line without its "c=": "IN IP4 224.2.1.1/127/3". Blanks and tabs around the address are not part of
    // it. The line is only read.
    static bool parseConnectionHeader(std::string& line, std::vector<std::string>& addresses, IpAddressType& ipType);

    // A media line without its "m=": "audio 49170/2 RTP/AVP 0 8". An RTP stream takes two ports, the second for RTCP.
    // Writes nothing on failure. The line is only read.
    static bool parseMediaHeader(std::string& line, std::string& media, Transport& transport, std::vector<int>& ports);

    // Appends the first `count` fields of `input`; false when it has fewer. A final separator starts no field.
    static bool parseFormatLine(std::string input, char separator, int count, std::vector<std::string>& fields);

    // An address literal as it is, or the first IPv4 address of a host name. `name` may point into `address`.
    static bool getIPAddrFromName(const char* name, std::string& address);

    // Append `base` and the addresses after it, `count` in all. False when `base` is not of the family, or when its
    // highest address comes first. `base` is only read.
    static bool multiCastIPv4addrToVec(std::string& base, int count, std::vector<std::string>& addresses);
    static bool multiCastIPv6addrToVec(std::string& base, int count, std::vector<std::string>& addresses);

    // The bytes that a dialog keeps for `info` under `media`: its entry for the media, the record, its lists and their
    // texts.
    static size_t keptBytes(const std::string& media, const connectionaidlservice::SessionParamInfo& info);
};
