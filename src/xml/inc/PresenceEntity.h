// The entity of a PIDF document's root, read by a pass that checks the document as the presence reader would and
// builds no element. Any thread may call; one call serves one document.
#pragma once

#include <string>
#include <string_view>

namespace xml {

struct PresenceEntity {
    enum class Outcome {
        kRefused,  // the presence reader gives no tree for the document
        kRead,     // it gives one, and `entity` is its root's entity
        kUnsure,   // the pass cannot tell: only the presence reader can
    };
    Outcome outcome = Outcome::kUnsure;
    std::string entity;  // empty when the root has none
};

// The reader refuses every document that its decoder refuses, and the pass decodes as it does. Of the others it is sure
// for one whose root is a presence element, whatever its prefix, and that nests no deeper than the reader's stack
// holds: the reader's tree then has that root, cannot overflow, and keeps the last "entity" attribute of the root's
// start tag. It reads `document` up to its first NUL.
PresenceEntity readPresenceEntity(std::string_view document);

}  // namespace xml
