#include "uce/ClientInput.h"

#include <algorithm>

#include "imsframework/ClientText.h"
#include "imsframework/ImsLog.h"
#include "sip_utility/src/UriSyntax.h"

namespace uce {

bool acceptsUri(const std::string& uri, const char* tag) {
    if (!client::fits(client::Field::kUri, uri, tag)) {
        return false;
    }
    if (!sip_utility::isBareUri(uri)) {
        IMS_LOG(kError, "%s: refused a contact of %zu bytes that is no SIP or tel URI", tag, uri.size());
        return false;
    }
    return true;
}

bool acceptsUriOrNone(const std::string& uri, const char* tag) {
    return uri.empty() || acceptsUri(uri, tag);
}

bool acceptsUris(const std::vector<std::string>& uris, const char* tag) {
    return client::fits(client::List::kContacts, uris.size(), tag) &&
           std::ranges::all_of(uris, [&](const std::string& uri) { return acceptsUriOrNone(uri, tag); });
}

bool acceptsTags(const std::vector<std::string>& tags, const char* tag) {
    return client::fits(client::List::kTags, tags.size(), tag) &&
           std::ranges::all_of(
               tags, [&](const std::string& text) { return client::fits(client::Field::kFeatureTag, text, tag); });
}

bool acceptsCapabilities(const uceaidlservice::CapabilityInfo& info, const char* tag) {
    return acceptsTags(info.extensionTags, tag) && client::fits(client::List::kTags, info.features.size(), tag);
}

}  // namespace uce
