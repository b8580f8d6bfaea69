// One text into the three XML readers, on the heap and in an arena, each tree that comes of it into its writer, and
// what that writes back in. Where expat accepts the text, it must accept what is written too, and read there what our
// tokenizer reads.

#include <memory>
#include <optional>
#include <string>

#include "fuzz/Fuzzing.h"
#include "support/XmlTree.h"
#include "xml/inc/DocumentArena.h"
#include "xml/inc/PresenceEntity.h"
#include "xml/inc/XMLPresence.h"
#include "xml/inc/XMLResourceList.h"
#include "xml/inc/XMLRlmi.h"

namespace {

// What the context's writer writes of the tree that `text` reads into; nothing when either fails.
template <typename Context>
std::optional<std::string> readAndMarshall(Context& context, const char* text) {
    const std::unique_ptr<XMLElement> root(context.createUnMarshaller()->UnMarshall(text));
    const char* written = context.createMarshaller()->Marshall(root.get());
    return written != nullptr ? std::optional<std::string>(written) : std::nullopt;  // the next writer releases it
}

template <typename Context>
void readAndWrite(const std::string& text, bool wellFormed) {
    Context context;
    const std::optional<std::string> written = readAndMarshall(context, text.c_str());
    {
        const xml::DocumentArena arena;
        require(readAndMarshall(context, text.c_str()) == written, "a tree read in an arena is the one read without");
    }
    if (!written) {
        return;
    }
    const std::string& document = *written;
    if (wellFormed) {
        const auto expat = readWithExpat(document);
        require(expat.has_value(), "expat accepts a document written from a well-formed one");
        require(expat == readWithDecoder(document), "expat reads in a written document what our tokenizer reads");
    }
    const std::unique_ptr<XMLElement> again(context.createUnMarshaller()->UnMarshall(document.c_str()));
    const char* rewritten = context.createMarshaller()->Marshall(again.get());
    require(rewritten != nullptr && document == rewritten, "a written document reads back into itself");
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

// The diagnostics channel alone, whose lines go nowhere.
const char kLoggingMode[] = "2";

// Where the pass that reads only a presence root's entity is sure, the presence reader gives the same.
void readEntity(const std::string& text) {
    const xml::PresenceEntity checked = xml::readPresenceEntity(text);
    if (checked.outcome == xml::PresenceEntity::Outcome::kUnsure) {
        return;
    }
    const std::unique_ptr<xr_presence> tree(PresenceUnMarshaller().UnMarshall(text.c_str()));
    if (checked.outcome == xml::PresenceEntity::Outcome::kRefused) {
        require(tree == nullptr, "the presence reader refuses a document that the entity's pass refuses");
        return;
    }
    require(tree != nullptr, "the presence reader reads a document whose entity the pass reads");
    require(checked.entity == (tree->mEntity ? tree->mEntity.get() : ""), "both read the same entity");
}

void fuzz(std::string_view input) {
    const std::string text(input.substr(0, input.find('\0')));
    readEntity(text);
    const bool wellFormed = expatAccepts(text);
    readAndWrite<PresenceContext>(text, wellFormed);
    readAndWrite<ListContext>(text, wellFormed);
    readAndWrite<ResourceListsContext>(text, wellFormed);
    require(decodeInTwo(text, text.size()) == decodeInTwo(text, (text.size() + 1) / 2),
            "a document decodes alike whole and in two pieces");
}
