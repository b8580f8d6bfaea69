#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/LogCapture.h"
#include "xml/Documents.h"
#include "xml/inc/XMLFile.h"

namespace {

using enum eXMLFileAccessMode;

class XmlFileTest : public testing::Test {
protected:
    ~XmlFileTest() override { unlink(path.c_str()); }

    XMLFile file(eXMLFileAccessMode mode) const { return {path.c_str(), mode}; }
    std::string content() const {
        std::string text;
        std::getline(std::ifstream(path), text);
        return text;
    }

    const std::string path = testing::TempDir() + "xml_file_" + std::to_string(getpid());
};

TEST_F(XmlFileTest, AReaderSeesWhatWasLastWritten) {
    XMLFile source = file(kRead);
    ASSERT_EQ(file(kWrite).Write("a longer text than the next"), 1);
    EXPECT_STREQ(source.Read(), "a longer text than the next");
    ASSERT_EQ(file(kWrite).Write("<list uri='u'/>"), 1);
    const std::unique_ptr<xr_list> list(ListUnMarshaller().UnMarshall(&source));
    EXPECT_STREQ(list->mUri.get(), "u");

    ASSERT_EQ(file(kReadWrite).Write("<LIST"), 1);
    EXPECT_EQ(content(), "<LIST uri='u'/>");
}

TEST_F(XmlFileTest, ACallThatCannotSucceedLeavesTheFileAlone) {
    ASSERT_EQ(file(kWrite).Write("kept"), 1);
    EXPECT_EQ(file(kWrite).Read(), nullptr);
    EXPECT_EQ(file(kWrite).Write(""), 0);
    EXPECT_EQ(file(kWrite).Write(nullptr), 0);
    EXPECT_EQ(file(kRead).Write("new"), 0);
    EXPECT_EQ(file(eXMLFileAccessMode{3}).OpenFile(), 0);
    EXPECT_EQ(content(), "kept");
}

TEST_F(XmlFileTest, ReportsAMissingNameAMissingFileAndAnEmptyOne) {
    LogCapture log;
    EXPECT_EQ(XMLFile(nullptr, kRead).OpenFile(), 0);
    EXPECT_TRUE(log.contains("XMLFile::Init() - invalid filename"));
    XMLFile missing = file(kRead);
    EXPECT_EQ(PresenceUnMarshaller().UnMarshall(&missing), nullptr);
    EXPECT_TRUE(log.contains("XMLFile::Init() - Error opening file [2]"));
    EXPECT_EQ(file(kReadWrite).Read(), nullptr);
    EXPECT_TRUE(log.contains("XMLFile::Read() - UnSuccessful"));
}

TEST_F(XmlFileTest, AShortWriteIsAFailure) {
    const auto writeBeyondTheSizeLimit = [&] {
        const rlimit limit{4, 4};
        std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limit);
        const int result = file(kWrite).Write("more than four bytes");
        unlink(path.c_str());
        _exit(result);
    };
    EXPECT_EXIT(writeBeyondTheSizeLimit(), testing::ExitedWithCode(0), "");
}

TEST_F(XmlFileTest, LeavesNoDescriptorOpen) {
    const auto openDescriptors = [] { return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}); };
    const auto before = openDescriptors();
    {
        XMLFile both = file(kReadWrite);
        ASSERT_EQ(both.Write("text"), 1);
        ASSERT_STREQ(both.Read(), "text");
    }
    EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
