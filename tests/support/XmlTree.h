// Reads a document into plain elements, by expat or by the module's own tokenizer, so that a test can hold the
// module's writers against an independent parser.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct XmlTree {
    std::string name;  // as written, with its prefix
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;  // the character data after the last child, as the module's readers see it
    std::vector<XmlTree> children;

    bool operator==(const XmlTree&) const = default;
    // The first child of that name, or null.
    const XmlTree* child(std::string_view childName) const;
    // The value of that attribute, or null.
    const std::string* attribute(std::string_view attributeName) const;
};

// What expat reads, taking the text as UTF-8 whatever it declares; nullopt when expat refuses it, namespace
// declarations included.
std::optional<XmlTree> readWithExpat(std::string_view document);
bool expatAccepts(std::string_view document);

// What the module's tokenizer reads, with line ends and attribute values normalized as XML parsers do.
std::optional<XmlTree> readWithDecoder(std::string_view document);
