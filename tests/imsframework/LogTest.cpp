/*
 * Checks which outputs a log line reaches, how it is laid out and cut there, and how budgets limit
 * the number of lines. Recording sinks stand in for the system log and the diagnostic output, so
 * one printLog call can be compared on both. A budget is not passed to the logger: it applies to
 * lines written while it exists, and one made inside another spends from both.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "android/LogControl.h"
#include "android/log.h"
#include "android/properties.h"
#include "diag/DiagControl.h"
#include "imsframework/ImsLog.h"
#include "support/FreshProcess.h"

namespace {

// The sinks hold this object's address, so it must not be copied or moved, and its destructor
// takes them out again. The vectors have no lock: log only from the thread that reads them.
struct Outputs {
    Outputs() {
        logcat::setSink([this](const logcat::Line& line) { lines.push_back(line); });
        diag::setSink([this](const diag::Record& record) { records.push_back(record); });
    }
    ~Outputs() {
        logcat::setSink(nullptr);
        diag::setSink(nullptr);
    }

    std::vector<logcat::Line> lines;
    std::vector<diag::Record> records;
};

std::string threadPrefix() {
    return "| " + std::to_string(gettid()) + " |";
}

TEST(Log, GoesWhereThePropertiesSay) {
    // An empty mode writes to both outputs, 1 to the system log alone, 2 to the diagnostic output
    // alone, 0 and the unknown 7 to neither. Mode 3 writes to both only if the build is
    // debuggable.
    const struct {
        const char* mode;
        const char* debuggable;
        int level;
        size_t lines;
        size_t records;
    } cases[] = {
        {"", "", 1, 1, 1},  {"1", "", 4, 1, 0},  {"2", "", 4, 0, 1},  {"0", "", 4, 0, 0},
        {"7", "", 4, 0, 0}, {"3", "0", 6, 0, 0}, {"3", "1", 6, 1, 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << ", level " << row.level);
        // Each row gets its own process, so neither properties nor anything the logger keeps of
        // them carries over to the next.
        runInFreshProcess([&] {
            property_set("vendor.ims.logging", row.mode);
            property_set("ro.debuggable", row.debuggable);
            Outputs outputs;
            ImsLog::printLog(row.level, "a/b.cpp", 1, "text");
            EXPECT_EQ(outputs.lines.size(), row.lines);
            ASSERT_EQ(outputs.records.size(), row.records);
            for (const diag::Record& record : outputs.records) {
                // A debug line is recorded with mask 1, the others with their level as the mask.
                EXPECT_EQ(record.mask, row.level == LogLevel::kDebug ? 1U : static_cast<unsigned>(row.level));
            }
        });
    }
}

TEST(Log, ShowsBaseNameLineAndThreadOnBothOutputs) {
    for (const char* path : {"some/folder/File.cpp", "File.cpp"}) {
        Outputs outputs;
        ImsLog::printLog(LogLevel::kError, path, 42, "%d apples", 3);
        ASSERT_EQ(outputs.lines.size(), 1U);
        EXPECT_EQ(outputs.lines[0].priority, ANDROID_LOG_ERROR);
        EXPECT_EQ(outputs.lines[0].tag, "rovak");
        // The system log has the file name and line in its text; the diagnostic record has fields
        // for them, so its text starts with the thread.
        EXPECT_EQ(outputs.lines[0].text, "File.cpp | 42 | " + threadPrefix() + "3 apples");
        ASSERT_EQ(outputs.records.size(), 1U);
        EXPECT_EQ(outputs.records[0].line, 42);
        EXPECT_EQ(outputs.records[0].subsystemId, 6052);
        EXPECT_EQ(outputs.records[0].fileName, "[rovak] |File.cpp");
        EXPECT_EQ(outputs.records[0].text, threadPrefix() + "3 apples");
    }
}

TEST(Log, CutsWhatDoesNotFit) {
    Outputs outputs;
    const std::string name(200, 'n');
    ImsLog::printLog(LogLevel::kDetail, ("/" + name).c_str(), 1, "%s", std::string(600, 'x').c_str());
    // The limits are one below 512 and 128, and the thread's prefix counts towards the first. The
    // system log still gets the whole name of 200 characters.
    EXPECT_EQ(outputs.records.at(0).text.size(), 511U);
    EXPECT_EQ(outputs.records.at(0).fileName.size(), 127U);
    EXPECT_TRUE(outputs.lines.at(0).text.starts_with(name));
}

TEST(Log, SpendsABudgetMadeInsideAnotherOnBoth) {
    Outputs outputs;
    const auto write = [](size_t lines) {
        for (size_t i = 0; i < lines; ++i) {
            IMS_LOG(kDetail, "line");
        }
    };
    LineBudget input(/*passedOverLines=*/5, /*lines=*/20);
    {
        LineBudget document(/*passedOverLines=*/3);
        document.passOver(true);
        write(4);  // one over the document's own
        EXPECT_EQ(document.passedOver(), 1U);
        document.passOver(false);
        // No longer passed over, these two do not draw on the passed-over lines, of which the
        // document has none left.
        write(2);
    }
    {
        LineBudget document(/*passedOverLines=*/3);
        document.passOver(true);
        // The document alone would allow all three, but the first one used three of the input's
        // five, so the third line is dropped.
        write(3);  // the input has two passed-over lines left
        EXPECT_EQ(document.passedOver(), 1U);
    }
    EXPECT_EQ(outputs.lines.size(), 3U + 2 + 2);
    // A dropped line is counted by the innermost budget, even when it was the input that ran out.
    EXPECT_EQ(input.passedOver(), 0U);
    EXPECT_EQ(input.dropped(), 0U);
}

TEST(Log, DropsTheDetailLinesOfASpentBudgetBeforeItsFlowAndErrorLines) {
    Outputs outputs;
    const auto write = [](int level, size_t lines) {
        for (size_t i = 0; i < lines; ++i) {
            ImsLog::printLog(level, "a/b.cpp", 1, "line");
        }
    };
    LineBudget input(LineBudget::kPassedOverLines, /*lines=*/20);
    write(LogLevel::kDetail, 15);
    // Of 20 lines the last four are reserved, so detail and milestone lines share 16: the first of
    // these two fits, the second is dropped.
    write(LogLevel::kMilestone, 2);  // the last fifth is for flow and error lines
    EXPECT_EQ(outputs.lines.size(), 16U);
    EXPECT_EQ(input.dropped(), 1U);
    {
        LineBudget document(/*passedOverLines=*/3);
        write(LogLevel::kFlow, 2);
        // Two flow lines and the first two error lines use the reserved four; the other three are
        // dropped and counted by the input, whose room ran out.
        write(LogLevel::kError, 5);
        EXPECT_EQ(document.dropped(), 0U);  // the input's room is spent, not the document's
    }
    EXPECT_EQ(outputs.lines.size(), 20U);
    EXPECT_EQ(input.dropped(), 1U + 3);
}

TEST(Log, ReadsPropertiesAsSwitches) {
    ImsLog& log = ImsLog::getInstance();
    char unset[] = "test.unset";
    EXPECT_TRUE(log.getPropValue(unset, 1));
    // The second argument is the value for an unset property; 1 means on, and 2 does not.
    EXPECT_FALSE(log.getPropValue(unset, 2));
    char key[] = "test.switch";
    for (const int value : {-1, 0, 5}) {
        EXPECT_EQ(log.setPropValue(key, value), 0);
        // The default is the opposite of the expected answer, so falling back to it would fail the
        // test.
        EXPECT_EQ(log.getPropValue(key, value > 0 ? 0 : 1), value > 0);
    }
}

}  // namespace
