// One text into the three XML readers, and each tree that comes of it into its writer.

#include <memory>
#include <string>

#include "fuzz/Fuzzing.h"
#include "xml/inc/XMLPresence.h"
#include "xml/inc/XMLResourceList.h"
#include "xml/inc/XMLRlmi.h"

namespace {

template <typename Context>
void readAndWrite(const std::string& text) {
    Context context;
    const std::unique_ptr<XMLElement> root(context.createUnMarshaller()->UnMarshall(text.c_str()));
    context.createMarshaller()->Marshall(root.get());
}

int decodeInTwo(std::string_view text, size_t split) {
    XMLPresenceDecoder handler;
    XmlDecoder decoder;
    decoder.m_pSchema = &handler;
    const int first = decoder.Decode(text.data(), static_cast<int>(split));
    const bool hasMore = first == XR_XML_INCOMPLETE && split < text.size();
    return hasMore ? decoder.Decode(&text[split], static_cast<int>(text.size() - split)) : first;
}

}  // namespace

void fuzz(std::string_view input) {
    const std::string text(input.substr(0, input.find('\0')));
    readAndWrite<PresenceContext>(text);
    readAndWrite<ListContext>(text);
    readAndWrite<ResourceListsContext>(text);
    require(decodeInTwo(text, text.size()) == decodeInTwo(text, (text.size() + 1) / 2),
            "a document decodes alike whole and in two pieces");
}
