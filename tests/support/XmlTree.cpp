#include "support/XmlTree.h"

#include <expat.h>

#include <algorithm>
#include <memory>

#include "xml/inc/XmlDecoder.h"

namespace {

using Parser = std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)>;

// Builds the tree from start and end events. Only the innermost open element gains children, so the addresses of
// the open ones stay valid.
class TreeRecorder {
public:
    void start(const char* name) {
        XmlTree& element = mOpen.empty() ? mRoot.emplace() : mOpen.back()->children.emplace_back();
        if (!mOpen.empty()) {
            mOpen.back()->text.clear();
        }
        element.name = name;
        mOpen.push_back(&element);
    }
    void attribute(const char* name, const char* value) { mOpen.back()->attributes.emplace_back(name, value); }
    void text(std::string_view data) {
        if (!mOpen.empty()) {
            mOpen.back()->text += data;
        }
    }
    void end() {
        mOpen.pop_back();
        if (!mOpen.empty()) {
            mOpen.back()->text.clear();
        }
    }
    std::optional<XmlTree> mRoot;
    std::vector<XmlTree*> mOpen;
};

bool parse(XML_Parser parser, std::string_view document) {
    return XML_Parse(parser, document.data(), static_cast<int>(document.size()), XML_TRUE) == XML_STATUS_OK;
}

// Line ends as XML 1.0 section 2.11 gives them.
std::string normalizedLines(std::string_view text) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            result += text[i];
        } else if (i + 1 == text.size() || text[i + 1] != '\n') {
            result += '\n';
        }
    }
    return result;
}

// An attribute value as XML 1.0 section 3.3.3 gives it for CDATA attributes.
std::string normalizedValue(std::string_view value) {
    std::string result = normalizedLines(value);
    std::replace_if(
        result.begin(), result.end(), [](char c) { return c == '\t' || c == '\n'; }, ' ');
    return result;
}

class DecoderRecorder final : public XmlDecoderSchema {
public:
    int Validate() override { return 0; }
    int ProcessAttribute(const char*, const char* attribute, const char* value) override {
        mTree.attribute(attribute, normalizedValue(value).c_str());
        return 0;
    }
    int ProcessElement(const char* name, const char* value) override {
        if (*name != '/') {
            mTree.start(name);
        } else {
            mTree.text(normalizedLines(value));
            mTree.end();
        }
        return 0;
    }
    int ProcessState(const char*) override { return 0; }
    XMLElement* GetSessionData() override { return nullptr; }
    void SetSchemaListener(void*) override {}

    TreeRecorder mTree;
};

}  // namespace

const XmlTree* XmlTree::child(std::string_view childName) const {
    const auto found =
        std::find_if(children.begin(), children.end(), [&](const XmlTree& c) { return c.name == childName; });
    return found != children.end() ? &*found : nullptr;
}

const std::string* XmlTree::attribute(std::string_view attributeName) const {
    const auto found = std::find_if(attributes.begin(), attributes.end(),
                                    [&](const auto& pair) { return pair.first == attributeName; });
    return found != attributes.end() ? &found->second : nullptr;
}

bool expatAccepts(std::string_view document) {
    const Parser parser(XML_ParserCreateNS("UTF-8", ' '), XML_ParserFree);
    return parse(parser.get(), document);
}

std::optional<XmlTree> readWithExpat(std::string_view document) {
    if (!expatAccepts(document)) {
        return std::nullopt;
    }
    const Parser parser(XML_ParserCreate("UTF-8"), XML_ParserFree);
    TreeRecorder tree;
    XML_SetUserData(parser.get(), &tree);
    XML_SetElementHandler(
        parser.get(),
        [](void* data, const char* name, const char** attributes) {
            auto& builder = *static_cast<TreeRecorder*>(data);
            builder.start(name);
            for (; *attributes != nullptr; attributes += 2) {
                builder.attribute(attributes[0], attributes[1]);
            }
        },
        [](void* data, const char*) { static_cast<TreeRecorder*>(data)->end(); });
    XML_SetCharacterDataHandler(parser.get(), [](void* data, const char* text, int length) {
        static_cast<TreeRecorder*>(data)->text({text, static_cast<size_t>(length)});
    });
    if (!parse(parser.get(), document)) {
        return std::nullopt;
    }
    return std::move(tree.mRoot);
}

std::optional<XmlTree> readWithDecoder(std::string_view document) {
    DecoderRecorder recorder;
    XmlDecoder decoder;
    decoder.m_pSchema = &recorder;
    if (decoder.Decode(document.data(), static_cast<int>(document.size())) != XR_XML_SUCCESS) {
        return std::nullopt;
    }
    return std::move(recorder.mTree.mRoot);
}
