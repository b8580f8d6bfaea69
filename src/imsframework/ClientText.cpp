#include "imsframework/ClientText.h"

#include <algorithm>
#include <array>

#include "imsframework/ImsLog.h"

namespace client {
namespace {

struct FieldForm {
    const char* name;
    size_t maxBytes;
    bool takesLineBreaks;
};

// Indexed by `Field`. Far above what a device sends, and far below what would make one call costly.
constexpr std::array<FieldForm, 7> kFields{{
    {"a URI", 2048, false},
    {"a reason phrase", 256, false},
    {"a header value", 2048, false},
    {"a feature tag", 1024, false},
    {"a feature-tag list", 8192, false},
    {"a Call-ID", 256, false},
    {"a document", 65534, true},  // with its NUL, what a 16-bit length holds
}};

struct ListForm {
    const char* name;
    size_t maxEntries;
};

// Indexed by `List`.
constexpr std::array<ListForm, 4> kLists{{
    {"contacts", 1000},
    {"tags", 100},
    {"pairs", 32},
    {"sessions", 16},
}};

constexpr bool breaksALine(char c) {
    return c == '\r' || c == '\n';
}

}  // namespace

size_t maxBytes(Field field) {
    return kFields.at(static_cast<size_t>(field)).maxBytes;
}

size_t maxEntries(List list) {
    return kLists.at(static_cast<size_t>(list)).maxEntries;
}

bool fits(Field field, std::string_view text, const char* tag) {
    const FieldForm& form = kFields.at(static_cast<size_t>(field));
    if (text.size() > form.maxBytes) {
        IMS_LOG(kError, "%s: refused %s of %zu bytes, more than the %zu that its field takes", tag, form.name,
                text.size(), form.maxBytes);
        return false;
    }
    const auto bad =
        std::ranges::find_if(text, [&](char c) { return c == '\0' || (!form.takesLineBreaks && breaksALine(c)); });
    if (bad != text.end()) {
        IMS_LOG(kError, "%s: refused %s that holds a %s at byte %zu", tag, form.name,
                *bad == '\0' ? "NUL" : "line break", static_cast<size_t>(bad - text.begin()));
        return false;
    }
    return true;
}

bool fits(List list, size_t count, const char* tag) {
    const ListForm& form = kLists.at(static_cast<size_t>(list));
    if (count > form.maxEntries) {
        IMS_LOG(kError, "%s: refused %zu %s, more than the %zu that one call may bring", tag, count, form.name,
                form.maxEntries);
        return false;
    }
    return true;
}

bool inRange(int64_t value, int64_t low, int64_t high, const char* what, const char* tag) {
    if (value < low || value > high) {
        IMS_LOG(kError, "%s: refused %s %lld, outside %lld to %lld", tag, what, static_cast<long long>(value),
                static_cast<long long>(low), static_cast<long long>(high));
        return false;
    }
    return true;
}

}  // namespace client
