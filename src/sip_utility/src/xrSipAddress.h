// A SIP address as it stands in Contact, From or To (RFC 3261): "*", a bare URI, or a URI in angle brackets with an
// optional display name. It owns its parts and is used by one thread at a time.
#pragma once

#include "sip_utility/src/xrSipAddressMatch.h"
#include "sip_utility/src/xrSipParam.h"
#include "sip_utility/src/xrSipPort.h"
#include "sip_utility/src/xrSipString.h"

// Test `getStatus()` right after construction: every setter and printer overwrites it. An address that failed to
// parse keeps the parts read before the failure. URI headers ("?a=b") are checked and dropped.
class SipAddress {
public:
    // Text after a closing ">" is ignored.
    explicit SipAddress(const SipString& address);
    SipAddress(const SipString& displayName, const SipString& uri);
    // Reads one address with angle brackets and leaves the stream after the ">".
    explicit SipAddress(SipStrStream& s);
    virtual ~SipAddress();

    // The steps of the grammar. They advance the stream and write only to their outputs.
    // A URI without brackets:
    static YORF_EXCEPTION_CODES parseAddrSpec(SipStrStream& s, SipString* scheme, SipString* user, SipString* host,
                                              SipPort* port, SipAddrParamList* params);
    // A URI in brackets:
    static YORF_EXCEPTION_CODES parseURI(SipStrStream& s, SipString* scheme, SipString* user, SipString* host,
                                         SipPort* port, SipAddrParamList* params);
    // Either; one without brackets must end the stream:
    static YORF_EXCEPTION_CODES parseAnyURI(SipStrStream& s, SipString* scheme, SipString* user, SipString* host,
                                            SipPort* port, SipAddrParamList* params);
    // An optional display name and a URI in brackets:
    static YORF_EXCEPTION_CODES parseNameAddr(SipStrStream& s, SipString* displayName, SipString* scheme,
                                              SipString* user, SipString* host, SipPort* port,
                                              SipAddrParamList* params);

    YORF_EXCEPTION_CODES getStatus() const { return mStatus; }
    bool isWildcard() const { return mWildcard; }
    // The parts as written: quotes, a password and the brackets of an IPv6 host are kept.
    const SipString& getDisplayName() const { return mDisplayName; }
    const SipString& getScheme() const { return mScheme; }
    const SipString& getUser() const { return mUser; }
    const SipString& getHost() const { return mHost; }
    const SipPort& getExplicitPort() const { return mPort; }
    const SipAddrParamList& getParams() const { return mParams; }
    // The given port, else the default of the scheme; 0 for the wildcard.
    unsigned short getPort() const;

    // A refused change leaves the address as it was, and the wildcard refuses them all. An empty display name or
    // user, or port 0, removes that part.
    YORF_EXCEPTION_CODES setDisplayName(const SipString& displayName);
    YORF_EXCEPTION_CODES setScheme(const SipString& scheme);
    YORF_EXCEPTION_CODES setUser(const SipString& user);
    YORF_EXCEPTION_CODES setHost(const SipString& host);
    YORF_EXCEPTION_CODES setPort(unsigned short port);
    // Replaces scheme, user, host and port. The address keeps its own parameters and drops those of `uri`.
    YORF_EXCEPTION_CODES setURI(const SipString& uri);
    YORF_EXCEPTION_CODES setParameter(const SipString& name, const SipString& value);
    void removeParameter(const SipString& name);
    void clearParameters();

    // The URI without its parameters, and the whole address. Both are valid until the next change.
    const SipString& getURI();
    const SipString& toString();
    unsigned getURIStringLength() const;
    unsigned getStringLength() const;

private:
    struct Part;

    YORF_EXCEPTION_CODES parse(const SipString& address);
    YORF_EXCEPTION_CODES setPart(const Part& part, SipMatch&& rule, const SipString& value);
    // Ends a refused change.
    YORF_EXCEPTION_CODES refuse(const char* logText);
    void dropCaches();

    bool mWildcard = false;
    SipString mDisplayName;
    SipString mScheme;
    SipString mUser;
    SipString mHost;
    SipPort mPort;
    SipAddrParamList mParams;
    YORF_EXCEPTION_CODES mStatus = kSipNotConstructed;
    SipString mText;  // cache of toString(); empty when not built
    SipString mUri;   // cache of getURI(); empty when not built
};
