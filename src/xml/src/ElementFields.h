// The ways in which an element stores what it is offered. Each returns XMLElement::kAccepted or kRefused, and a field
// releases its earlier value. `object` is the child or attribute object that came with a text: a text field refuses it.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "xml/inc/XMLElement.h"
#include "xml/inc/XMLList.h"
#include "xml/src/PidfTags.h"
#include "xml/src/Text.h"

namespace xml {

// A NULL value leaves the field as it is.
int takeText(Text& field, const char* value, const XMLObject* object);

// A full list ignores a child instead of refusing it: the content of a refused child would land in its parent.
int takeAnyChild(OwnedList<XMLElement>& list, XMLElement* child);

// For a tag that the element does not know: keeps a child, logs a text.
int takeExtension(OwnedList<XMLElement>& list, const char* name, const char* value, XMLElement* child);

int takeUnknownAttribute(OwnedList<xr_AttributeValuePair>& list, XMLAttribute* attribute);

template <typename T>
int takeChild(OwnedList<T>& list, XMLElement* child) {
    if (!isA<T>(child)) {
        return XMLElement::kRefused;
    }
    list.adopt(static_cast<T*>(child));
    return XMLElement::kAccepted;
}

template <typename T>
int takeChild(std::unique_ptr<T>& field, XMLElement* child) {
    if (!isA<T>(child)) {
        return XMLElement::kRefused;
    }
    child->markAdopted();
    field.reset(static_cast<T*>(child));
    return XMLElement::kAccepted;
}

enum class Match { kBeginning, kWhole };

// Stores the position in `choices` of the text that `value` matches; any other value leaves the field as it is.
template <typename Enum>
int takeChoice(Enum& field, std::span<const char* const> choices, Match match, const char* value,
               const XMLObject* object) {
    if (object != nullptr) {
        return XMLElement::kRefused;
    }
    const std::string_view text = view(value);
    for (size_t i = 0; i < choices.size(); ++i) {
        if (match == Match::kWhole ? text == choices[i] : text.starts_with(choices[i])) {
            field = static_cast<Enum>(i);
            break;
        }
    }
    return XMLElement::kAccepted;
}

// The reverse of takeChoice: NULL for a value that was not given.
template <typename Enum>
const char* choiceText(Enum field, std::span<const char* const> choices) {
    const auto index = static_cast<size_t>(field);
    return index < choices.size() ? choices[index] : nullptr;
}

}  // namespace xml
