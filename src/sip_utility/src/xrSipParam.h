// The parameters of a header or a URI. A list owns its nodes and is used by one thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "sip_utility/src/xrSipString.h"

// A node of an intrusive list. One that is linked into a `SipParamList` must come from `new`.
class SipParam {
public:
    // Links itself in at `head`, unless that is null.
    explicit SipParam(SipParam** head);
    SipParam(const SipParam&) = delete;
    SipParam& operator=(const SipParam&) = delete;
    // Unlinks the node.
    virtual ~SipParam();

    // Makes an unlinked node the first of the list at `head`.
    void insert(SipParam** head);
    void remove();

    // Replaces the value by the next `n` bytes of `s`.
    YORF_EXCEPTION_CODES setValue(unsigned n, SipStrStream& s);

    SipParam* next = nullptr;
    SipParam** link = nullptr;  // the pointer that points at this node; null while it is in no list
    SipString name;
    SipString value;  // empty for a parameter without a value
};

// Names are unique without regard to case. A new parameter goes in front, so a parsed list prints in reverse order.
// A subclass supplies the grammar through the `match...` hooks, which measure as a `SipMatch` does.
class SipParamList {
public:
    SipParamList();
    SipParamList(const SipParamList&) = delete;
    SipParamList& operator=(const SipParamList&) = delete;
    virtual ~SipParamList();

    // Reads parameters for as long as a separator follows. Those before a malformed one stay in the list.
    virtual YORF_EXCEPTION_CODES parseParamList(SipStrStream& s);

    // `first` is 1 before the first parameter and 0 between two.
    virtual unsigned matchSep(const SipStrStream& s, unsigned off, int first) const = 0;
    virtual unsigned matchValue(const SipStrStream& s, unsigned off) const = 0;
    // The value of "tag" and "branch".
    virtual unsigned matchTagParamValue(const SipStrStream& s, unsigned off) const = 0;
    virtual unsigned matchEqual(const SipStrStream& s, unsigned off) const = 0;
    virtual unsigned matchName(const SipStrStream& s, unsigned off) const = 0;
    virtual const char* getSep(int first) const = 0;
    // Tried while parsing when `matchValue` refuses a value that begins with a quote.
    virtual unsigned MatchQuotedTagValue(const SipStrStream& s, unsigned off) const = 0;

    // The order of printing.
    virtual SipParam* firstParam() const;
    virtual SipParam* nextParam(const SipParam* p) const;

    YORF_EXCEPTION_CODES parseSep(SipStrStream& s, int first);
    // Reads one name, which the list must not hold yet, and its value into `p`.
    YORF_EXCEPTION_CODES parseParam(SipParam* p, SipStrStream& s);

    bool isEmpty() const { return head == nullptr; }
    // Both give null when there is no such parameter.
    SipParam* find(const SipString& name) const;
    const SipString* getParameter(const SipString& name) const;
    // A null-terminated array, newest first, that is valid until the list changes. Null for an empty list.
    const SipString* const* getParameterNames(YORF_EXCEPTION_CODES* code);

    // Replaces a parameter of that name. White space around the name and the value is dropped.
    YORF_EXCEPTION_CODES setParameter(const SipString& name, const SipString& value);
    // A missing name is no error.
    YORF_EXCEPTION_CODES removeParameter(const SipString& name);
    void clearParamList();
    void clearParamNames();

    unsigned getStringLength() const;
    YORF_EXCEPTION_CODES appendToString(SipString& out) const;

protected:
    // `parseParamList` for a list that refuses some well-formed parameters.
    YORF_EXCEPTION_CODES parseAllowedParams(SipStrStream& s, bool (*isAllowed)(const SipParam&));

    SipParam* head = nullptr;

private:
    class NameSet;

    YORF_EXCEPTION_CODES parseNewParam(SipParam& p, SipStrStream& s, NameSet& taken) const;
    unsigned matchValueOf(const SipString& name, const SipStrStream& s) const;

    std::vector<const SipString*> paramNames;  // empty until it is asked for
};

enum class SipHeaderType : uint32_t { kUnset = 0, kAuth = 1, kOther = 2 };

// Header parameters: `;a=1;b` for kOther, ` a=1,b=2` otherwise. White space may surround the separators and "=".
class SipHdrParamList : public SipParamList {
public:
    unsigned matchSep(const SipStrStream& s, unsigned off, int first) const override;
    unsigned matchValue(const SipStrStream& s, unsigned off) const override;
    unsigned matchTagParamValue(const SipStrStream& s, unsigned off) const override;
    unsigned matchEqual(const SipStrStream& s, unsigned off) const override;
    unsigned matchName(const SipStrStream& s, unsigned off) const override;
    const char* getSep(int first) const override;
    unsigned MatchQuotedTagValue(const SipStrStream& s, unsigned off) const override;

    SipHeaderType headerType = SipHeaderType::kUnset;
};

// URI parameters: `;a=1;b` without white space. A parsed "tag" or "branch" cannot have a value.
class SipAddrParamList : public SipParamList {
public:
    unsigned matchSep(const SipStrStream& s, unsigned off, int first) const override;
    unsigned matchValue(const SipStrStream& s, unsigned off) const override;
    unsigned matchTagParamValue(const SipStrStream& s, unsigned off) const override;
    unsigned matchEqual(const SipStrStream& s, unsigned off) const override;
    unsigned matchName(const SipStrStream& s, unsigned off) const override;
    const char* getSep(int first) const override;
    unsigned MatchQuotedTagValue(const SipStrStream& s, unsigned off) const override;
};
