/*
 * Feeds SDP bodies to the session parser and checks the addresses, ports and transport that it
 * reads, the log lines of bodies it rejects, and how much of a body a dialog keeps. ParsedSdp runs
 * the parser once and holds its results, and small builders wrap a single connection or media line
 * into a full body. Host names go through a fake resolver whose lookup count shows when a name was
 * really resolved. The last tests update a dialog with large bodies and measure what it reports
 * against the bounds that the parser and the dialog publish.
 */
#include <gtest/gtest.h>

#include "sessionservice/ImsDialog.h"
#include "sessionservice/SessionParser.h"
#include "support/FakeResolver.h"
#include "support/LogCapture.h"

using namespace connectionaidlservice;
using Transport = SessionTransportProtocol;
using Addresses = std::vector<std::string>;
using Ports = std::vector<int>;

namespace {

struct ParsedSdp {
    explicit ParsedSdp(std::string_view sdp)
        : ok(SessionParser::parseSDP(PeerInfo::kPeer, std::string(sdp), media, transport)) {}

    SessionParser::SessionsByMedia media;
    Transport transport = Transport::kUnknown;
    // Must stay the last member: its initialiser runs the parser, which writes into media and
    // transport. Declared earlier, it would use them before their construction, and the default of
    // transport would then overwrite the result.
    bool ok;
};

// The medium after the connection line is needed because addresses are reported per medium; the
// tests look them up under "audio".
ParsedSdp withConnection(const std::string& line) {
    return ParsedSdp("c=" + line + "\r\nm=audio 5004 RTP/AVP 0\r\n");
}

ParsedSdp withMedia(const std::string& line) {
    return ParsedSdp("c=IN IP4 192.0.2.1\r\nm=" + line + "\r\n");
}

TEST(SessionParser, ExpandsConnectionAddresses) {
    const std::string highestIpv6 = "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff";
    const struct {
        std::string line;
        Addresses addresses;
    } cases[] = {
        {"IN IP4 192.0.2.10", {"192.0.2.10"}},
        {"IN IP4 224.2.36.42/127", {"224.2.36.42"}},
        {"IN IP4 224.2.1.254/127/3/9", {"224.2.1.254", "224.2.1.255", "224.2.2.0"}},
        {"IN IP4 224.2.1.1/127/-5", {"224.2.1.1"}},
        {"IN IP4 255.255.255.254/1/5", {"255.255.255.254", "255.255.255.255"}},
        {"IN IP4 ::1", {"::1"}},
        {"IN IP4 ::1/1/2", {}},
        {"IN IP6 FF15::1FF/3", {"FF15::1FF", "ff15::200", "ff15::201"}},
        {"IN IP6 FF15::101/0", {"FF15::101"}},
        {"IN IP6 " + highestIpv6 + "/2", {highestIpv6}},
        {"IN IP6 192.0.2.1/2", {}},
        {"IN IP4  192.0.2.10", {"192.0.2.10"}},
        {"IN IP4 192.0.2.10\t", {"192.0.2.10"}},
        {"IN IP4 \t224.2.1.1/127/2 \t", {"224.2.1.1", "224.2.1.2"}},
        {"IN IP4 192.0.2.10\tunknown.example.com", {"192.0.2.10"}},
    };
    const size_t lookups = fakeresolver::lookupCount();
    for (const auto& [line, addresses] : cases) {
        const ParsedSdp sdp = withConnection(line);
        ASSERT_TRUE(sdp.ok) << line;
        const SessionParamInfo& audio = *sdp.media.at("audio");
        EXPECT_EQ(audio.ipAddresses, addresses) << line;
        // The type follows the word on the line and not the literal, so "IN IP4 ::1" is reported
        // as IPv4.
        EXPECT_EQ(audio.ipType, line.starts_with("IN IP4") ? IpAddressType::kIpv4 : IpAddressType::kIpv6) << line;
    }
    EXPECT_EQ(fakeresolver::lookupCount(), lookups) << "no literal is taken for a name";
    EXPECT_EQ(withConnection("IN IP4 224.2.1.1/127/256").media.at("audio")->ipAddresses.back(), "224.2.2.0");
}

// A multicast line that asks for more addresses than a line gives yields the first of them, and the body the media
// that its bound leaves room for.
TEST(SessionParser, CapsTheAddressesOfAConnectionLine) {
    for (const std::string count : {"257", "2000000000"}) {
        LogCapture log;
        const ParsedSdp sdp("c=IN IP4 224.2.1.1/127/" + count +
                            "\r\nm=audio 5004 RTP/AVP 0\r\nm=video 5006 RTP/AVP 0\r\n");
        EXPECT_TRUE(log.contains("too many addresses (" + count + "), the first 256 kept")) << count;
        ASSERT_FALSE(sdp.media.empty()) << count;
        EXPECT_EQ(sdp.media.at("audio")->ipAddresses.size(), 256u) << count;
        EXPECT_EQ(sdp.media.at("audio")->ipAddresses.back(), "224.2.2.0") << count;
    }
    // The count is 2 to the power of 32 plus 2, so a reading cut to 32 bits would give two
    // addresses instead of 256.
    EXPECT_EQ(withConnection("IN IP6 FF15::101/4294967298").media.at("audio")->ipAddresses.size(), 256u);
}

TEST(SessionParser, ABadConnectionLineFailsTheWholeBody) {
    const struct {
        const char* line;
        const char* logged;
    } cases[] = {
        {"", "miss [0] param!"},
        {"IN IP4 ", "miss [2] param!"},
        {"IN IPX 192.0.2.1", "unexpected addr type:[IPX]"},
        {"IN IP4 \t", "getIPAddrFromName failure"},
        {"IN IP6 FF15::101/127/3", "getIPAddrFromName failure"},
        {"IN IP4 unknown.example.com", "gethostbyname_r failure with null result"},
        {"IN IP4 broken.example.com", "gethostbyname_r failure"},
    };
    // The missing fields are numbered from 0: an empty line lacks field 0, and "IN IP4 " lacks the
    // address, field 2. An IPv6 literal with two slashes is refused, since it has no place for a
    // TTL.
    for (const auto& [line, logged] : cases) {
        LogCapture log;
        const ParsedSdp sdp = withConnection(line);
        EXPECT_FALSE(sdp.ok) << line;
        EXPECT_TRUE(sdp.media.empty()) << line;
        EXPECT_TRUE(log.contains(logged)) << line;
    }
    // A body with no connection line at all fails as well, even if its media line is good.
    EXPECT_FALSE(ParsedSdp("m=audio 5004 RTP/AVP 0\r\n").ok);
}

TEST(SessionParser, TheLastConnectionLineServesAllMediaAndIsResolvedOnce) {
    // The first host would fail the body if it were looked up, so success with a single lookup
    // shows that names are resolved after the last connection line is known. The second audio line
    // replaces the first, hence port 2000, and the transport is that of the last media line.
    const size_t lookups = fakeresolver::lookupCount();
    const ParsedSdp sdp(
        "v=0\nc=IN IP4 unknown.example.com\nm=audio 1000 RTP/AVP 0\nm=audio 2000 RTP/AVP 0\n"
        "c=IN IP4 media.example.com\na=sendrecv\nm=message 7394 TCP/MSRP *");
    ASSERT_TRUE(sdp.ok);
    EXPECT_EQ(fakeresolver::lookupCount(), lookups + 1);
    ASSERT_EQ(sdp.media.size(), 2u);
    EXPECT_EQ(sdp.media.at("audio")->ports, (Ports{2000, 2001}));
    EXPECT_EQ(sdp.transport, Transport::kTcp);
    for (const auto& [name, info] : sdp.media) {
        EXPECT_EQ(info->ipAddresses, Addresses{fakeresolver::kKnownAddress}) << name;
        EXPECT_EQ(info->peer, PeerInfo::kPeer) << name;
    }
}

TEST(SessionParser, ListsThePortsOfEveryStream) {
    // An RTP stream takes its port and the next one, so 49170/2 gives two pairs, 49170 to 49173. A
    // TCP/MSRP stream takes one port, so 65534/2 gives 65534 and 65535. A stream count of zero or
    // less gives no ports but does not fail the line. In the last case the doubled blank makes an
    // empty field, which reads as port 0, and the number after it is taken for the transport.
    const struct {
        const char* line;
        Transport transport;
        Ports ports;
    } cases[] = {
        {"x 49170/2 RTP/AVP 0", Transport::kRtp, {49170, 49171, 49172, 49173}},
        {"x 0 RTP/AVP 0", Transport::kRtp, {0, 1}},
        {"x 65534 RTP/AVP", Transport::kRtp, {65534, 65535}},
        {"x 65535 RTP/AVP 0", Transport::kRtp, {65535, 65536}},
        {"x 65535/2 udp", Transport::kUnknown, {65535, 65536}},
        {"x 49170/0 RTP/AVP 0", Transport::kRtp, {}},
        {"x 49170/-2000000000 RTP/AVP 0", Transport::kRtp, {}},
        {"x 65534/2 TCP/MSRP *", Transport::kTcp, {65534, 65535}},
        {"x 54111 udptl t38", Transport::kUnknown, {54111}},
        {"x  49170 RTP/AVP", Transport::kUnknown, {0}},
    };
    for (const auto& [line, transport, ports] : cases) {
        const ParsedSdp sdp = withMedia(line);
        ASSERT_TRUE(sdp.ok) << line;
        EXPECT_EQ(sdp.transport, transport) << line;
        EXPECT_EQ(sdp.media.at("x")->ports, ports) << line;
    }
    // 256 streams are the most that a line may ask for, and with two ports each they make 512.
    EXPECT_EQ(withMedia("x 1000/256 RTP/AVP 0").media.at("x")->ports.size(), 512u);
}

TEST(SessionParser, ABadMediaLineKeepsOnlyTheLinesBeforeIt) {
    // Some numbers are chosen to catch narrow arithmetic: 4294972300 is 2 to the power of 32 plus
    // 5004 and would look like a good port if cut to 32 bits, and the long stream count does not
    // fit into 64 bits.
    const struct {
        std::string line;
        const char* logged;
    } cases[] = {
        {"video 49170", "miss [2] param!"},
        {"video 1000/257 RTP/AVP 0", "too many streams"},
        {"video 1000/99999999999999999999 RTP/AVP 0", "too many streams"},
        {"video -1 RTP/AVP 0", "port out of range"},
        {"video 65536 RTP/AVP 0", "port out of range"},
        {"video 2147483647 RTP/AVP 0", "port out of range"},
        {"video 4294972300 RTP/AVP 0", "port out of range"},
    };
    for (const auto& [line, logged] : cases) {
        LogCapture log;
        // The bad line stands between two good ones. The message medium before it and its TCP
        // transport stay, while the audio after it is not read, although the call as a whole
        // reports failure.
        const ParsedSdp sdp = withMedia("message 7394 TCP/MSRP *\r\nm=" + line + "\r\nm=audio 5004 RTP/AVP 0");
        EXPECT_FALSE(sdp.ok) << line;
        EXPECT_EQ(sdp.media.size(), 1u) << line;
        EXPECT_EQ(sdp.transport, Transport::kTcp) << line;
        EXPECT_TRUE(log.contains(logged)) << line;
    }
}

TEST(SessionParser, ReadsTheExampleOfRfc4566AsBefore) {
    const ParsedSdp sdp(
        "v=0\r\no=jdoe 2890844526 2890842807 IN IP4 10.47.16.5\r\ns=SDP Seminar\r\n"
        "i=A Seminar on the session description protocol\r\nu=http://www.example.com/seminars/sdp.pdf\r\n"
        "e=j.doe@example.com (Jane Doe)\r\nc=IN IP4 224.2.17.12/127\r\nt=2873397496 2873404696\r\n"
        "a=recvonly\r\nm=audio 49170 RTP/AVP 0\r\nm=video 51372 RTP/AVP 99\r\na=rtpmap:99 h263-1998/90000\r\n");
    ASSERT_TRUE(sdp.ok);
    EXPECT_EQ(sdp.media.size(), 2u);
    // The address on the origin line plays no part, and the 127 after the connection address is a
    // TTL, so each medium has one address.
    EXPECT_EQ(sdp.media.at("audio")->ports, (Ports{49170, 49171}));
    EXPECT_EQ(sdp.media.at("video")->ports, (Ports{51372, 51373}));
    EXPECT_EQ(sdp.media.at("video")->ipAddresses, Addresses{"224.2.17.12"});
    EXPECT_EQ(sdp.transport, Transport::kRtp);
}

// RFC 3264 section 10.1: a host name that does not resolve fails the body, and one that does serves every medium.
TEST(SessionParser, ReadsTheOfferAndAnswerOfRfc3264AsBefore) {
    const std::string offer =
        "v=0\r\no=alice 2890844526 2890844526 IN IP4 host.atlanta.example.com\r\ns=\r\n"
        "c=IN IP4 host.atlanta.example.com\r\nt=0 0\r\nm=audio 49170 RTP/AVP 0 8 97\r\na=rtpmap:0 PCMU/8000\r\n"
        "a=rtpmap:8 PCMA/8000\r\na=rtpmap:97 iLBC/8000\r\nm=video 51372 RTP/AVP 31 32\r\na=rtpmap:31 H261/90000\r\n"
        "a=rtpmap:32 MPV/90000\r\n";
    const std::string answer =
        "v=0\r\no=bob 2808844564 2808844564 IN IP4 host.biloxi.example.com\r\ns=\r\n"
        "c=IN IP4 host.biloxi.example.com\r\nt=0 0\r\nm=audio 49174 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n"
        "m=video 49170 RTP/AVP 32\r\na=rtpmap:32 MPV/90000\r\n";
    for (const std::string& sdp : {offer, answer}) {
        const ParsedSdp unresolved(sdp);
        EXPECT_FALSE(unresolved.ok);
        EXPECT_TRUE(unresolved.media.empty());
    }

    std::string resolved = answer;
    // The 9 skips the length of "c=IN IP4 ", so the connection line alone gets the known host. The
    // origin line keeps the name that does not resolve, and the body is still read.
    resolved.replace(resolved.find("c=IN IP4 ") + 9, std::string_view("host.biloxi.example.com").size(),
                     fakeresolver::kKnownHost);
    const ParsedSdp sdp(resolved);
    ASSERT_TRUE(sdp.ok);
    ASSERT_EQ(sdp.media.size(), 2u);
    EXPECT_EQ(sdp.media.at("audio")->ports, (Ports{49174, 49175}));
    EXPECT_EQ(sdp.media.at("video")->ports, (Ports{49170, 49171}));
    for (const auto& [name, info] : sdp.media) {
        EXPECT_EQ(info->ipAddresses, Addresses{fakeresolver::kKnownAddress}) << name;
        EXPECT_EQ(info->ipType, IpAddressType::kIpv4) << name;
    }
    EXPECT_EQ(sdp.transport, Transport::kRtp);
}

// RFC 4317 section 2.2: the answer declines the video with port 0, which is read as any other port, and accepts the
// audio.
TEST(SessionParser, ReadsAnAnswerThatDeclinesAStreamOfRfc4317AsBefore) {
    const std::string answer =
        std::string("v=0\r\no=bob 2808844564 2808844564 IN IP4 host.biloxi.example.com\r\ns=\r\n") + "c=IN IP4 " +
        fakeresolver::kKnownHost +
        "\r\nt=0 0\r\nm=audio 49172 RTP/AVP 99\r\na=rtpmap:99 iLBC/8000\r\n"
        "m=video 0 RTP/AVP 31\r\na=rtpmap:31 H261/90000\r\n";
    const ParsedSdp sdp(answer);
    ASSERT_TRUE(sdp.ok);
    ASSERT_EQ(sdp.media.size(), 2u);
    EXPECT_EQ(sdp.media.at("audio")->ports, (Ports{49172, 49173}));
    EXPECT_EQ(sdp.media.at("video")->ports, (Ports{0, 1}));
    EXPECT_EQ(sdp.media.at("audio")->ipAddresses, Addresses{fakeresolver::kKnownAddress});
    EXPECT_EQ(sdp.transport, Transport::kRtp);
}

// What the dialog holds of its ends, counted from what it reports: each record with its lists and their texts.
size_t heldBytes(const ImsDialog& dialog) {
    std::vector<SessionInfo> infos;
    dialog.getSessionInfoVec(infos);
    size_t bytes = 0;
    for (const SessionInfo& info : infos) {
        for (const SessionParamInfo& end : info.ends) {
            bytes += sizeof end + end.ports.size() * sizeof(int32_t);
            for (const std::string& address : end.ipAddresses) {
                // A text no longer than an empty string's capacity lies inside the string object,
                // which sizeof has counted already. A longer one adds its length and a terminator,
                // so a 39-character IPv6 address adds 40 bytes.
                bytes += sizeof address + (address.size() > std::string().capacity() ? address.size() + 1 : 0);
            }
        }
    }
    return bytes;
}

// Numbering the names keeps each medium apart; with equal names a later line would replace the
// earlier one, and the dialog would hold a single medium.
std::string manyMedia(const std::string& connection, const std::string& port, int count,
                      const std::string& name = "m") {
    std::string sdp = "v=0\r\nc=" + connection + "\r\n";
    for (int i = 0; i < count; ++i) {
        sdp += "m=" + name + std::to_string(i) + " " + port + " RTP/AVP 0\r\n";
    }
    return sdp;
}

TEST(SessionParser, WhatADialogKeepsOfABodyGrowsInStepWithIt) {
    const std::string longIpv6 = "ff15:1234:5678:9abc:def0:1234:5678:9a00";
    // In the first three bodies each short media line stands for 256 addresses or 512 ports, so
    // 2000 lines would ask for 512000 addresses or about a million ports. A single such line still
    // fits, as do 2000 plain ones.
    const struct {
        std::string sdp;
        size_t keptMedia;  // all of them, or fewer
    } cases[] = {
        {manyMedia("IN IP4 224.2.1.1/127/256", "5004", 2000), 0},
        {manyMedia("IN IP6 " + longIpv6 + "/256", "5004", 2000), 0},
        {manyMedia("IN IP4 192.0.2.1", "1000/256", 2000), 0},
        {manyMedia("IN IP4 224.2.1.1/127/256", "5004", 1), 1},
        {manyMedia("IN IP4 192.0.2.1", "5004", 2000), 2000},
    };
    for (const auto& [sdp, keptMedia] : cases) {
        LogCapture log;
        ImsDialog dialog("call");
        // Leaving media out for lack of room is no failure, so the update still returns true.
        EXPECT_TRUE(dialog.updateSession({{1, sdp}}));
        std::vector<SessionInfo> infos;
        dialog.getSessionInfoVec(infos);
        // The bound is linear in the size of the body, with a fixed part that lets a very short
        // body hold a full list of addresses.
        const size_t bound = SessionParser::kKeptBytesPerByte * sdp.size() + SessionParser::kKeptBytesBeyondBody;
        EXPECT_LE(heldBytes(dialog), bound) << sdp.substr(0, 40);
        if (keptMedia != 0) {
            EXPECT_EQ(infos.size(), keptMedia) << sdp.substr(0, 40);
        } else {
            EXPECT_GT(infos.size(), 0u) << sdp.substr(0, 40);
            EXPECT_TRUE(log.contains("not kept, the body allows")) << sdp.substr(0, 40);
        }
    }
}

TEST(SessionParser, WhatADialogKeepsInAllIsBoundedByItsLargestBody) {
    // Offer, answer and a re-offer that adds a stream keep everything.
    {
        LogCapture log;
        ImsDialog dialog("call");
        const std::string audio = "v=0\r\nc=IN IP4 192.0.2.1\r\nm=audio 49170 RTP/AVP 0\r\n";
        EXPECT_TRUE(dialog.updateSession({{1, audio}}));
        // The same medium from the other peer becomes a second end of the session already there,
        // so after the third update audio has two ends and there are two sessions in all.
        EXPECT_TRUE(dialog.updateSession({{2, audio}}));
        EXPECT_TRUE(dialog.updateSession({{1, audio + "m=video 51372 RTP/AVP 31\r\n"}}));
        std::vector<SessionInfo> infos;
        dialog.getSessionInfoVec(infos);
        ASSERT_EQ(infos.size(), 2u);
        EXPECT_EQ(infos[0].ends.size(), 2u);
        EXPECT_FALSE(log.contains("not kept"));
    }

    // A peer that keeps re-offering new media in bodies of 64 KiB grows the dialog no further than one of them may.
    LogCapture log;
    ImsDialog dialog("call");
    constexpr size_t kBodyBytes = 64 * 1024;
    constexpr int kMediaPerBody = 2600;  // about 25 bytes a line
    size_t largest = 0;
    for (int offer = 0; offer < 10; ++offer) {
        // The offer's number is part of each name, so a new offer replaces none of the earlier
        // media. Without dropping any, the dialog would collect 26000 of them.
        std::string sdp = manyMedia("IN IP4 192.0.2.1", "5004", kMediaPerBody, "o" + std::to_string(offer) + "m");
        // Blank lines bring the body up to the wanted size without adding media, and std::max
        // keeps resize() from cutting a body that is already longer.
        sdp.resize(std::max(sdp.size(), kBodyBytes), '\n');
        largest = std::max(largest, sdp.size());
        dialog.updateSession({{1, sdp}});
    }
    EXPECT_LE(heldBytes(dialog), ImsDialog::keptBytesAllowed(largest));
    // The two log checks tell which media gave way: older ones were dropped, and none of the new
    // ones was turned away.
    EXPECT_TRUE(log.contains("dropped for room"));
    EXPECT_FALSE(log.contains("not kept, the dialog allows"));
    std::vector<SessionInfo> infos;
    dialog.getSessionInfoVec(infos);
    EXPECT_GE(infos.size(), static_cast<size_t>(kMediaPerBody)) << "the latest offer's media stay";
}

// One end fills the allowance with media that its later bodies no longer list; what each end's latest body lists is
// kept all the same, and reported.
TEST(SessionParser, ADialogMakesRoomForEachEndsLatestMediaFromWhatItsEndNoLongerLists) {
    ImsDialog dialog("call");
    constexpr size_t kBodyBytes = 64 * 1024;
    size_t largest = 0;
    // Four offers with 2600 media each, all under different names, use up what the dialog may keep
    // for peer 1 alone.
    for (int offer = 0; offer < 4; ++offer) {
        std::string sdp = manyMedia("IN IP4 192.0.2.1", "5004", 2600, "o" + std::to_string(offer) + "m");
        sdp.resize(std::max(sdp.size(), kBodyBytes), '\n');
        largest = std::max(largest, sdp.size());
        dialog.updateSession({{1, sdp}});
    }
    const std::string audio = "v=0\r\nc=IN IP4 192.0.2.9\r\nm=audio 7000 RTP/AVP 0\r\n";
    // This short body lists audio alone, so the media of the four offers are no longer listed by
    // their end and can make room for both peers' current ones.
    EXPECT_TRUE(dialog.updateSession({{1, audio}}));
    EXPECT_TRUE(dialog.updateSession({{2, audio + "m=video 7002 RTP/AVP 31\r\n"}}));

    std::vector<SessionInfo> infos;
    dialog.getSessionInfoVec(infos);
    std::vector<std::string> current;  // "peer:port" of the ends at the new address
    for (const SessionInfo& info : infos) {
        for (const SessionParamInfo& end : info.ends) {
            // No earlier body uses this address, so it picks out the ends that the last two
            // updates brought.
            if (end.ipAddresses == std::vector<std::string>{"192.0.2.9"}) {
                current.push_back(std::to_string(static_cast<int>(end.peer)) + ":" + std::to_string(end.ports.front()));
            }
        }
    }
    // Audio has an end from each peer, on port 7000, and video has one from peer 2. The limit
    // below still goes by the largest body seen, although the latest ones are short.
    EXPECT_EQ(current, (std::vector<std::string>{"1:7000", "2:7000", "2:7002"}));
    EXPECT_LE(heldBytes(dialog), ImsDialog::keptBytesAllowed(largest));
}

}  // namespace
