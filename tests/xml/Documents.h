#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "support/LogCapture.h"
#include "xml/inc/XMLPresence.h"
#include "xml/inc/XMLResourceList.h"
#include "xml/inc/XMLRlmi.h"

inline std::unique_ptr<xr_presence> readPidf(const std::string& text) {
    return std::unique_ptr<xr_presence>(PresenceUnMarshaller().UnMarshall(text.c_str()));
}

inline std::unique_ptr<xr_list> readRlmi(const std::string& text) {
    return std::unique_ptr<xr_list>(ListUnMarshaller().UnMarshall(text.c_str()));
}

inline std::unique_ptr<xr_resource_lists> readResourceLists(const std::string& text) {
    return std::unique_ptr<xr_resource_lists>(ResourceListsUnMarshaller().UnMarshall(text.c_str()));
}

inline std::string repeat(std::string_view text, size_t times) {
    std::string result;
    for (size_t i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

// `make(n)` reads a document of the writer's schema whose text grows with n. The writer must write it up to its
// limit of 32,767 characters and refuse it, with a log line, one character beyond.
template <typename Writer, typename Make>
void expectDocumentsUpToTheLimit(Make make) {
    LogCapture log;
    Writer writer;
    const size_t room = 32767 - std::strlen(writer.Marshall(make(0).get()));
    EXPECT_NE(writer.Marshall(make(room).get()), nullptr);
    EXPECT_EQ(writer.Marshall(make(room + 1).get()), nullptr);
    EXPECT_TRUE(log.contains("document is longer than 32767 characters"));
}
