#pragma once

#include <memory>
#include <string>
#include <string_view>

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
