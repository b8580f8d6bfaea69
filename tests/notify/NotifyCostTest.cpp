// What a hostile NOTIFY costs in log lines, with logging as a device has it (both outputs).

#include <atomic>
#include <initializer_list>

#include "android/LogControl.h"
#include "diag/DiagControl.h"
#include "notify/NotifyFixture.h"
#include "uce/ServiceNames.h"
#include "xml/inc/TreeBuilder.h"

namespace {

constexpr size_t kMostLines = 250'000;
constexpr char kPassedOver[] = "more lines on unknown or refused elements were passed over";
constexpr char kUnknown[] = "ProcessAnyElement is not supported when";

// Counts the lines of each output while it lives.
class LineCounter {
public:
    LineCounter() {
        logcat::setSink([this](const logcat::Line&) { ++logcatLines; });
        diag::setSink([this](const diag::Record&) { ++diagLines; });
    }
    ~LineCounter() {
        logcat::setSink(nullptr);
        diag::setSink(nullptr);
    }
    LineCounter(const LineCounter&) = delete;
    LineCounter& operator=(const LineCounter&) = delete;

    std::atomic<size_t> logcatLines = 0;
    std::atomic<size_t> diagLines = 0;
};

class NotifyCost : public NotifyFixture {
protected:
    // Sends `notify` to each service, which answers as given with a bounded number of lines on each output. The
    // services' deliveries are left for the caller.
    void expectBoundedLines(const UCE_IND_NOTIFYMSGRECEIVED& notify, int simCode = 200, int slotCode = 200) {
        for (const eInstanceID2 instance : {kSim, kSlot}) {
            LineCounter lines;
            EXPECT_EQ(answer(instance, notify), instance == kSim ? simCode : slotCode) << instance;
            EXPECT_LE(lines.logcatLines, kMostLines) << instance;
            EXPECT_LE(lines.diagLines, kMostLines) << instance;
        }
    }
};

// The largest PIDF NOTIFY, filled with a piece. One a test, so that none runs long under the sanitizers.
class NotifyCostOfDocument : public NotifyCost, public testing::WithParamInterface<const char*> {};

TEST_P(NotifyCostOfDocument, WritesABoundedNumberOfLines) {
    expectBoundedLines(sample::largestPidfNotify(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(OfUnknownElements, NotifyCostOfDocument,
                         testing::Values("<a/>",                               // empty
                                         "<a>x</a>",                           // with text, and no attribute
                                         "<a b='' c=''/>",                     // with attributes
                                         "<tuple><a/><a/><a/><a/></tuple>"));  // inside what is kept

INSTANTIATE_TEST_SUITE_P(OfRefusedElements, NotifyCostOfDocument,
                         testing::Values("<tuple/>",                            // more than a list holds
                                         "<note>n</note>",                      // likewise
                                         "<status><tuple/><note/></status>"));  // refused by their parent

TEST_F(NotifyCost, KeepsEveryLineOfAFewUnknownElementsAndSaysHowManyMoreWerePassedOver) {
    const auto documentWith = [](size_t unknown) {
        std::string tuples;
        for (size_t i = 0; i < unknown; ++i) {
            tuples += "<rpid:activities/>";
        }
        return sample::pidf("tel:+15550100", sample::tuple("tel:+15550100", uce::service::kMmtel, "1.0") + tuples);
    };
    expectBothAccept(sample::gzipNotify(sample::kPidfType, documentWith(0)));
    const size_t known = log.count(kUnknown);
    log.clear();
    expectBothAccept(sample::gzipNotify(sample::kPidfType, documentWith(5)));
    // The start and the end tag of each, in both services.
    EXPECT_EQ(log.count(kUnknown), known + 5 * 2 * 2);
    EXPECT_FALSE(log.contains(kPassedOver));
    EXPECT_EQ(simClient->deliveries.take().at(1).contacts.at(0).tuples.size(), 1U);

    log.clear();
    expectBothAccept(sample::gzipNotify(sample::kPidfType, documentWith(20'000)));
    EXPECT_LT(log.count(kUnknown), 2 * xml::TreeBuilder::kPassedOverLines);
    EXPECT_EQ(log.count(kPassedOver), 2U);
    EXPECT_EQ(simClient->deliveries.take().at(0).contacts.at(0).tuples.size(), 1U);
    EXPECT_EQ(slotClient->deliveries.take().at(0).contacts.at(0).presentityUri, "tel:+15550100");
}

TEST_F(NotifyCost, ANotifyDeliversWhatItsLinesCannotTellOfAndSaysHowManyWereDropped) {
    const auto notify = sample::largestPidfNotify("<tuple><servcaps/></tuple>");  // 150,000 tuples
    for (const eInstanceID2 instance : {kSim, kSlot}) {
        log.clear();
        EXPECT_EQ(answer(instance, notify), 200);
        EXPECT_LE(log.lines().size(), kMostLines) << instance;
        EXPECT_EQ(log.count("more lines on the NOTIFY were dropped"), 1U) << instance;
    }
    EXPECT_EQ(simClient->deliveries.take().at(0).contacts.at(0).tuples.size(), 65'535U);  // what a document holds
    EXPECT_EQ(slotClient->deliveries.take().at(0).contacts.at(0).presentityUri, "sip:a@b");
}

TEST_F(NotifyCost, UnknownElementsMayNestDeeperThanTheElementsThatAreKept) {
    std::string document = "<presence entity='sip:a@b'>";
    for (int i = 0; i < 20'000; ++i) {
        document += "<tuple><servcaps/></tuple>";  // more than the NOTIFY's lines can tell of
    }
    // Deeper than the elements that a reader holds open.
    constexpr int kDepth = 200;
    for (int i = 0; i < kDepth; ++i) {
        document += "<a>";
    }
    for (int i = 0; i < kDepth; ++i) {
        document += "</a>";
    }
    document += "<tuple><servcaps/></tuple></presence>";
    EXPECT_EQ(answer(kSim, sample::gzipNotify(sample::kPidfType, document)), 200);
    EXPECT_EQ(simClient->deliveries.take().at(0).contacts.at(0).tuples.size(), 20'001U);
}

// Each test sends one NOTIFY, so that none runs long under the sanitizers.

TEST_F(NotifyCost, AListOfTinyPartsWritesABoundedNumberOfLines) {
    // The per-SIM service counts fewer parts, whatever the logging.
    expectBoundedLines(sample::hostileNotify("a list of tiny unnamed parts"), 400, 200);
}

TEST_F(NotifyCost, PartsOfManyHeadersWriteABoundedNumberOfLines) {
    expectBoundedLines(sample::hostileNotify("parts of many headers"));
}

TEST_F(NotifyCost, SmallDocumentsOfUnknownElementsWriteABoundedNumberOfLines) {
    expectBoundedLines(sample::hostileNotify("small documents of unknown elements"));
}

TEST_F(NotifyCost, AListOfDocumentsFullOfTuplesWritesABoundedNumberOfLinesAndKeepsThemAll) {
    expectBoundedLines(sample::hostileNotify("a list of named parts full of tuples"));
    // Every document is kept, those that come after the NOTIFY's lines are written too.
    const auto contacts = simClient->deliveries.take().at(0).contacts;
    EXPECT_FALSE(contacts.front().tuples.empty());
    for (const auto& contact : contacts) {
        EXPECT_EQ(contact.tuples.size(), contacts.front().tuples.size()) << contact.resourceUri;
    }
}

}  // namespace
