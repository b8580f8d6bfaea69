#include <gtest/gtest.h>

#include <memory>

#include "support/LogCapture.h"
#include "uce/CapabilityWrapper.h"
#include "uce/ModemRecords.h"

namespace {

using Texts = std::vector<std::string>;
using namespace std::string_literals;

std::string iari(const std::string& name) {
    return "+g.3gpp.iari-ref=\"urn%3Aurn-7%3A3gpp-application.ims.iari." + name + '"';
}

std::string icsi(const std::string& name) {
    return "+g.3gpp.icsi-ref=\"urn%3Aurn-7%3A3gpp-service.ims.icsi." + name + '"';
}

const std::string kOma = "org.openmobilealliance:";
const std::string kApplication = "org.3gpp.urn:urn-7:3gpp-application.ims.iari.";
const std::string kService = "org.3gpp.urn:urn-7:3gpp-service.ims.icsi.";

CapabilityWrapper fromMask(uint32_t mask) {
    CapabilityWrapper caps;
    caps.fillCapMask(mask);
    return caps;
}

uint32_t maskOfTuple(const std::string& id, const char* version, bool audio = false, bool video = false) {
    xrRichPresenceInfo tuple{};
    uce::setField(tuple.serviceId, id);
    uce::setField(tuple.version, version);
    tuple.audio = audio;
    tuple.video = video;
    return CapabilityWrapper(&tuple, 1).getCapabilityMask();
}

CapabilityWrapper withExtensions(Texts tags) {
    return CapabilityWrapper(uceaidlservice::CapabilityInfo{.extensionTags = std::move(tags)});
}

uceaidlservice::CapabilityInfo infoOf(const CapabilityWrapper& caps) {
    uceaidlservice::CapabilityInfo info;
    caps.get(info);
    return info;
}

TEST(CapabilityWrapper, AgreesOnEachServiceAsMaskBitTagAndTuple) {
    const struct {
        uint32_t bit;
        std::string tag;
        std::string serviceId;
        const char* version;
    } cases[] = {
        {0x2, iari("rcse.im"), kOma + "IM-session", "1.0"},
        {0x2, iari("rcse.im"), kOma + "ChatSession", "2.0"},
        {0x8, iari("rcse.ft"), kOma + "File-Transfer", "1.0"},
        {0x80, iari("rcse.sp"), kApplication + "rcse.sp", "1.0"},
        {0x100, iari("rcse.dp"), kApplication + "rcse.dp", ""},
        {0x200, icsi("mmtel"), kService + "mmtel", "7"},
        {0x800, iari("rcs.geopull"), kApplication + "rcs.geopull", "1.0"},
        {0x1000, iari("rcs.geopush"), kApplication + "rcs.geopush", "1.0"},
        {0x2000, icsi("oma.cpm.msg,urn%3Aurn-7%3A3gpp-service.ims.icsi.oma.cpm.largemsg"), kOma + "StandaloneMsg", ""},
        {0x4000, iari("rcs.ftthumb"), kOma + "File-Transfer-thumb", "2.0"},
        {0x8000, iari("rcs.ftstandfw"), kOma + "FILE-TRANSFER", "2.0"},
        {0x10000, iari("rcs.fthttp"), kOma + "File-Transfer-HTTP", "1.0"},
        {0x20000, iari("rcs.fullsfgroupchat"), kApplication + "rcs.fullsfgroupchat", ""},
        {0x40000, "+g.gsma.rcs.ipcall", kService + "mmtel.gsma.ipcall", "1.0"},
        {0x100000, "+g.gsma.rcs.ipvideocallonly", kService + "mmtel.gsma.ipcall.ipvideocallonly", "1.0"},
        {0x200000, iari("rcs.geopullft"), kApplication + "rcs.geopullft", "1.0"},
        {0x800000, iari("rcs.geosms"), kApplication + "rcs.geosms", "1.0"},
        {0x1000000, icsi("gsma.callcomposer"), kService + "gsma.callcomposer", "1.0"},
        {0x2000000, icsi("gsma.callunanswered"), kService + "gsma.callunanswered", "1.0"},
        {0x4000000, icsi("gsma.sharedmap"), kService + "gsma.sharedmap", "1.0"},
        {0x8000000, icsi("gsma.sharedsketch"), kService + "gsma.sharedsketch", "1.0"},
        {0x10000000, iari("rcs.chatbot"), kApplication + "rcs.chatbot", "2.0"},
        {0x20000000, "+g.gsma.rcs.isbot", "org.gsma.rcs.isbot", "1.0"},
        {0x40000000, iari("rcs.chatbot.sa"), kApplication + "rcs.chatbot.sa", ""},
        {0x80000000, "+g.gsma.callcomposer", kService + "gsma.callcomposer", "2.0"},
    };
    for (const auto& [bit, tag, serviceId, version] : cases) {
        EXPECT_EQ(fromMask(bit).getCapsVec(), Texts{tag});
        EXPECT_EQ(CapabilityWrapper(Texts{tag}).getCapabilityMask(), bit) << tag;
        EXPECT_EQ(maskOfTuple(serviceId, version), bit) << serviceId;
        EXPECT_EQ(CapabilityWrapper(infoOf(fromMask(bit))).getCapabilityMask(), bit) << tag;
    }
}

TEST(CapabilityWrapper, DropsMaskBitsThatMeanNothing) {
    CapabilityWrapper caps = fromMask(0xFFFFFFFF);
    EXPECT_EQ(caps.getCapabilityMask(), 0xFFBFFFDE);
    EXPECT_EQ(caps.getCapsVec().size(), 26U);
    caps.fillCapMask(1);
    EXPECT_EQ(caps.getCapabilityMask(), 0U);
    EXPECT_EQ(caps.getCapsVec(), Texts{});
}

TEST(CapabilityWrapper, SetsOneFlagPerTextAndSkipsUnknownOnes) {
    const struct {
        Texts tags;
        uint32_t mask;
    } cases[] = {
        {{"+g.gsma.rcs.ipcall;video"}, 0x80000},
        {{"video"}, 0x400},
        {{icsi("mmtel") + ";video"}, 0x200},
        {{"+g.gsma.rcs.isbot;" + iari("rcse.im")}, 0x2},
        {{"+G.GSMA.RCS.ISBOT", "video", "+g.gsma.rcs.ipcall"}, 0x40400},
    };
    LogCapture log;
    for (const auto& [tags, mask] : cases) {
        EXPECT_EQ(CapabilityWrapper(tags).getCapabilityMask(), mask) << tags[0];
    }
    EXPECT_EQ(log.count("cap string not identified"), 1U);
}

TEST(CapabilityWrapper, ReadsTheMediaAndTheVersionOfATuple) {
    EXPECT_EQ(maskOfTuple(kService + "mmtel", "1.0", false, true), 0x600U);
    EXPECT_EQ(maskOfTuple(kService + "mmtel.gsma.ipcall", "1.0", false, true), 0x40000U);
    EXPECT_EQ(maskOfTuple(kService + "mmtel.gsma.ipcall", "1.0", true, true), 0x80000U);
    EXPECT_EQ(maskOfTuple(kOma + "File-Transfer", "3.0"), 0U);
    EXPECT_EQ(CapabilityWrapper(nullptr, 0).getCapabilityMask(), 0U);
}

TEST(CapabilityWrapper, GivesOnlyChatbotsABotVersion) {
    CapabilityWrapper caps = fromMask(0x70000000);
    caps.botVersion("#=1");
    const std::string version = "\n+g.gsma.rcs.botversion=\"#=1\"";
    EXPECT_EQ(caps.getCapsVec(),
              (Texts{iari("rcs.chatbot") + version, "+g.gsma.rcs.isbot", iari("rcs.chatbot.sa") + version}));
}

TEST(ExtensionTags, CountWhatIsPacked) {
    PackedTags packed;
    ASSERT_TRUE(uce::packExtensions(withExtensions({"a", "", "bc", ""}), packed));
    EXPECT_EQ(std::string(packed.buffer.begin(), packed.buffer.end()), "a\0bc\0"s);
    EXPECT_EQ(packed.count, 2);
    EXPECT_EQ(packed.length, 5);
    EXPECT_EQ(infoOf(uce::unpackCapabilities(0, packed)).extensionTags, (Texts{"a", "bc"}));

    EXPECT_TRUE(uce::packExtensions(withExtensions({"", ""}), packed));
    EXPECT_EQ(packed.count, 0);
    EXPECT_TRUE(packed.buffer.empty());
    // It would pack as two tags.
    EXPECT_FALSE(uce::packExtensions(withExtensions({"a\0b"s}), packed));
}

TEST(ExtensionTags, AreRefusedBeyondSixteenBits) {
    PackedTags packed;
    EXPECT_TRUE(uce::packExtensions(withExtensions({std::string(65534, 'x')}), packed));
    EXPECT_EQ(packed.length, 65535);
    EXPECT_FALSE(uce::packExtensions(withExtensions({std::string(65533, 'x'), "y"}), packed));
    EXPECT_FALSE(uce::packExtensions(withExtensions(Texts(32768, "x")), packed));
}

TEST(ExtensionTags, AreNeverReadBeyondTheirBytes) {
    const struct {
        PackedTags packed;
        Texts tags;
    } cases[] = {
        {{2, 900, {'a', 0, 'b'}}, {"a", "b"}},
        {{2, 3, {'a', 0, 'b', 'c', 0}}, {"a", "b"}},
        {{1, 4, {'a', 0, 'b', 0}}, {"a"}},
        {{0, 2, {'a', 0}}, {}},
        {{5, 9, {}}, {}},
    };
    for (const auto& [packed, tags] : cases) {
        EXPECT_EQ(infoOf(uce::unpackCapabilities(0, packed)).extensionTags, tags);
    }
}

}  // namespace
