#include "sip_utility/src/xrSipParam.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "imsframework/ImsLog.h"
#include "sip_utility/src/Ascii.h"
#include "sip_utility/src/Parsing.h"
#include "sip_utility/src/xrSipMatch.h"

using sip_utility::measureWhole;
using sip_utility::WholeMatch;

SipParam::SipParam(SipParam** head) {
    insert(head);
}

SipParam::~SipParam() {
    remove();
}

void SipParam::insert(SipParam** head) {
    if (head == nullptr) {
        return;
    }
    next = *head;
    if (next != nullptr) {
        next->link = &next;
    }
    link = head;
    *head = this;
}

void SipParam::remove() {
    if (link == nullptr) {
        return;
    }
    *link = next;
    if (next != nullptr) {
        next->link = link;
    }
    next = nullptr;
    link = nullptr;
}

YORF_EXCEPTION_CODES SipParam::setValue(unsigned n, SipStrStream& s) {
    return s.get(n, value);
}

// The names in use during one parse. Walking the list for each new name would let a peer cause quadratic work.
class SipParamList::NameSet {
public:
    explicit NameSet(const SipParam* head) {
        for (const SipParam* p = head; p != nullptr; p = p->next) {
            add(p->name.view());
        }
    }

    // False for a duplicate. The text is not copied.
    bool add(std::string_view name) { return mNames.insert(name).second; }

private:
    struct CaselessLess {
        bool operator()(std::string_view a, std::string_view b) const { return sip_utility::caselessCompare(a, b) < 0; }
    };

    std::set<std::string_view, CaselessLess> mNames;
};

SipParamList::SipParamList() = default;

SipParamList::~SipParamList() {
    clearParamList();
}

YORF_EXCEPTION_CODES SipParamList::parseParamList(SipStrStream& s) {
    return parseAllowedParams(s, [](const SipParam&) { return true; });
}

YORF_EXCEPTION_CODES SipParamList::parseAllowedParams(SipStrStream& s, bool (*isAllowed)(const SipParam&)) {
    NameSet taken(head);
    for (int first = 1; parseSep(s, first) == kSipOk; first = 0) {
        auto param = std::make_unique<SipParam>(nullptr);
        if (const auto code = parseNewParam(*param, s, taken); code != kSipOk) {
            return code;
        }
        if (!isAllowed(*param)) {
            return kSipBadArgument;
        }
        param.release()->insert(&head);
        clearParamNames();
    }
    return kSipOk;
}

YORF_EXCEPTION_CODES SipParamList::parseSep(SipStrStream& s, int first) {
    const unsigned n = matchSep(s, 0, first);
    return n != 0 ? s.discard(n) : kSipBadArgument;
}

YORF_EXCEPTION_CODES SipParamList::parseParam(SipParam* p, SipStrStream& s) {
    if (p == nullptr) {
        return kSipNullOutput;
    }
    NameSet taken(head);
    return parseNewParam(*p, s, taken);
}

YORF_EXCEPTION_CODES SipParamList::parseNewParam(SipParam& p, SipStrStream& s, NameSet& taken) const {
    const std::string_view name = s.take(matchName(s, 0));
    if (name.empty()) {
        IMS_LOG(kError, "SipParamList::parseParamList - bad parameter name");
        return kSipBadArgument;
    }
    if (!taken.add(name)) {
        IMS_LOG(kError, "SipParamList::parseParamList - duplicate parameter name");
        return kSipBadArgument;
    }
    p.name.assign(name);

    const unsigned equal = matchEqual(s, 0);
    if (equal == 0) {
        return kSipOk;
    }
    s.discard(equal);
    const unsigned n = matchValueOf(p.name, s);
    if (n == 0) {
        IMS_LOG(kError, "SipParamList::parseParamList - bad parameter value");
        return kSipBadArgument;
    }
    return p.setValue(n, s);
}

unsigned SipParamList::matchValueOf(const SipString& name, const SipStrStream& s) const {
    if (name.view() == "tag" || name.view() == "branch") {
        return matchTagParamValue(s, 0);
    }
    const unsigned n = matchValue(s, 0);
    if (n != 0 || s.peek(0) != '"') {
        return n;
    }
    IMS_LOG(kFlow, "SipParamList::parseParamList - Quoted Feature tag");
    return MatchQuotedTagValue(s, 0);
}

SipParam* SipParamList::firstParam() const {
    return head;
}

SipParam* SipParamList::nextParam(const SipParam* p) const {
    return p != nullptr ? p->next : nullptr;
}

SipParam* SipParamList::find(const SipString& name) const {
    if (name.isEmpty()) {
        return nullptr;
    }
    SipParam* p = head;
    while (p != nullptr && p->name.caseCompare(name) != 0) {
        p = p->next;
    }
    return p;
}

const SipString* SipParamList::getParameter(const SipString& name) const {
    const SipParam* p = find(name);
    return p != nullptr ? &p->value : nullptr;
}

const SipString* const* SipParamList::getParameterNames(YORF_EXCEPTION_CODES* code) {
    if (code == nullptr) {
        return nullptr;
    }
    *code = kSipOk;
    if (isEmpty()) {
        return nullptr;
    }
    if (paramNames.empty()) {
        for (const SipParam* p = head; p != nullptr; p = p->next) {
            paramNames.push_back(&p->name);
        }
        paramNames.push_back(nullptr);
    }
    return paramNames.data();
}

YORF_EXCEPTION_CODES SipParamList::setParameter(const SipString& name, const SipString& value) {
    if (name.isEmpty()) {
        IMS_LOG(kError, "SipParameterList::setParameter name is empty");
        return kSipBadArgument;
    }
    const WholeMatch newName = measureWhole(name, [this](const SipStrStream& s) { return matchName(s, 0); });
    if (newName.hasTrailingText) {
        IMS_LOG(kError, "SipParameterList::setParameter invalid name");
        return kSipBadArgument;
    }
    // Both texts are copied before the old parameter goes, since the arguments may be its own strings.
    auto param = std::make_unique<SipParam>(nullptr);
    param->name.assign(newName.text);
    if (!value.isEmpty()) {
        const WholeMatch newValue = measureWhole(value, [this](const SipStrStream& s) { return matchValue(s, 0); });
        if (newValue.hasTrailingText) {
            IMS_LOG(kError, "SipParameterList::setParameter invalid value");
            return kSipBadArgument;
        }
        param->value.assign(newValue.text);
    }
    if (param->name.isEmpty()) {
        return kSipNotConstructed;
    }
    removeParameter(param->name);
    param.release()->insert(&head);
    clearParamNames();
    return kSipOk;
}

YORF_EXCEPTION_CODES SipParamList::removeParameter(const SipString& name) {
    if (const SipParam* p = find(name)) {
        delete p;
        clearParamNames();
    }
    return kSipOk;
}

void SipParamList::clearParamList() {
    for (const SipParam* p = head; p != nullptr;) {
        const SipParam* following = p->next;
        delete p;
        p = following;
    }
    clearParamNames();
}

void SipParamList::clearParamNames() {
    paramNames.clear();
}

unsigned SipParamList::getStringLength() const {
    // The length does not depend on the order, so this spares a sorted list its walk.
    unsigned length = 0;
    for (const SipParam* p = head; p != nullptr; p = p->next) {
        if (const char* separator = getSep(p == head ? 1 : 0)) {
            length += static_cast<unsigned>(std::strlen(separator));
        }
        length += p->name.getLength() + (p->value.isEmpty() ? 0 : 1 + p->value.getLength());
    }
    return length;
}

YORF_EXCEPTION_CODES SipParamList::appendToString(SipString& out) const {
    std::string text;
    int first = 1;
    for (const SipParam* p = firstParam(); p != nullptr; p = nextParam(p), first = 0) {
        if (const char* separator = getSep(first)) {
            text += separator;
        }
        text += p->name.view();
        if (!p->value.isEmpty()) {
            text += '=';
            text += p->value.view();
        }
    }
    return out.append(text.data(), static_cast<unsigned>(text.size()));
}

unsigned SipHdrParamList::matchSep(const SipStrStream& s, unsigned off, int first) const {
    if (headerType == SipHeaderType::kOther) {
        return SipMatchLWSChar(';').match(s, off);
    }
    return first != 0 ? SipMatchLWS().match(s, off) : SipMatchLWSChar(',').match(s, off);
}

unsigned SipHdrParamList::matchValue(const SipStrStream& s, unsigned off) const {
    unsigned n = SipMatchQuotedString().match(s, off);
    if (n == 0) {
        n = SipMatchIIPV6Address().match(s, off);
    }
    if (n == 0) {
        n = SipMatchHost().match(s, off);
    }
    return std::max(n, SipMatchToken().match(s, off));
}

unsigned SipHdrParamList::matchTagParamValue(const SipStrStream& s, unsigned off) const {
    return SipMatchToken().match(s, off);
}

unsigned SipHdrParamList::matchEqual(const SipStrStream& s, unsigned off) const {
    return SipMatchLWSChar('=').match(s, off);
}

unsigned SipHdrParamList::matchName(const SipStrStream& s, unsigned off) const {
    return SipMatchToken().match(s, off);
}

const char* SipHdrParamList::getSep(int first) const {
    if (headerType == SipHeaderType::kOther) {
        return ";";
    }
    return first != 0 ? " " : ",";
}

unsigned SipHdrParamList::MatchQuotedTagValue(const SipStrStream& s, unsigned off) const {
    return SipMatchQuotedString().match(s, off);
}

unsigned SipAddrParamList::matchSep(const SipStrStream& s, unsigned off, int /*first*/) const {
    return s.peek(off) == ';' ? 1 : 0;
}

unsigned SipAddrParamList::matchValue(const SipStrStream& s, unsigned off) const {
    return SipAddressMatchParamChar().match(s, off);
}

unsigned SipAddrParamList::matchTagParamValue(const SipStrStream& /*s*/, unsigned /*off*/) const {
    return 0;
}

unsigned SipAddrParamList::matchEqual(const SipStrStream& s, unsigned off) const {
    return s.peek(off) == '=' ? 1 : 0;
}

unsigned SipAddrParamList::matchName(const SipStrStream& s, unsigned off) const {
    return SipAddressMatchParamChar().match(s, off);
}

const char* SipAddrParamList::getSep(int /*first*/) const {
    return ";";
}

unsigned SipAddrParamList::MatchQuotedTagValue(const SipStrStream& s, unsigned off) const {
    return SipMatchQuotedString().match(s, off);
}
