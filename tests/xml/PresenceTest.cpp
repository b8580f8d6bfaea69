/*
 * Checks the presence reader and writer on whole documents. The reading tests parse a text and
 * walk the tree, mostly to show that a value lands on the element it belongs to and that
 * look-alike elements elsewhere change nothing. The writing tests start from trees made by the
 * same reader, so they rely on it working. They compare the complete text, the refusal of
 * incomplete trees and the size limit.
 */
#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "xml/Documents.h"

namespace {

// Elements are recognised by their local names: p:tuple and tuple both become tuples, and
// c:servcaps is known although its prefix differs from the caps that the writer uses.
TEST(PidfReader, ReadsAnRcsDocumentAmongElementsItDoesNotKnow) {
    const auto presence = readPidf(R"(<?xml version="1.0" encoding="UTF-8"?>
<p:presence xmlns:p="urn:ietf:params:xml:ns:pidf" entity="sip:a@example.com">
  <p:tuple id="t1">
    <status><basic>open</basic><rpid:mood/></status>
    <op:service-description x="y">
      <op:service-id>first</op:service-id><op:service-id>mmtel</op:service-id>
      <op:version>1.0</op:version><op:description>Voice &amp; video</op:description>
    </op:service-description>
    <c:servcaps>
      <c:audio>true</c:audio>
      <c:methods><c:supported><c:MESSAGE/></c:supported></c:methods>
      <c:duplex><c:supported><c:full/><c:half/></c:supported></c:duplex>
      <c:video>false</c:video>
    </c:servcaps>
    <contact priority="0.8"> tel:+15550100</contact>
    <note xml:lang="en">busy</note>
    <timestamp>2020-01-01T00:00:00Z</timestamp>
  </p:tuple>
  <dm:person id="p1"><rpid:activities><rpid:away/></rpid:activities><dm:timestamp>x</dm:timestamp></dm:person>
  <tuple/>
  <note>away</note>
</p:presence>)");
    ASSERT_NE(presence, nullptr);
    EXPECT_STREQ(presence->mEntity.get(), "sip:a@example.com");
    EXPECT_STREQ(presence->mNotes.at(0)->mText.get(), "away");
    ASSERT_EQ(presence->mTuples.size(), 2);
    // The second tuple is empty, and its list of extensions has no storage at all rather than an
    // empty block.
    EXPECT_EQ(presence->mTuples.at(1)->mExtensions.get(), nullptr);

    const xr_tuple& tuple = *presence->mTuples.at(0);
    EXPECT_STREQ(tuple.mId.get(), "t1");
    EXPECT_EQ(tuple.mStatus->mBasic, xml::BasicStatus::kOpen);
    // The leading space belongs to the value; contact text is not trimmed.
    EXPECT_STREQ(tuple.mContact->mValue.get(), " tel:+15550100");
    EXPECT_STREQ(tuple.mContact->mPriority.get(), "0.8");
    EXPECT_STREQ(tuple.mNotes.at(0)->mText.get(), "busy");
    EXPECT_STREQ(tuple.mTimestamp.get(), "2020-01-01T00:00:00Z");
    // The two elements with a class are kept in document order, the service description at 0 and
    // the capabilities at 1.
    ASSERT_EQ(tuple.mExtensions.size(), 2);

    const auto* service = xml::as<xr_ns_oma_pres_service_description>(tuple.mExtensions.at(0));
    ASSERT_NE(service, nullptr);
    // The document gives two service ids, and the later one replaces "first".
    EXPECT_STREQ(service->mServiceId.get(), "mmtel");
    EXPECT_STREQ(service->mVersion.get(), "1.0");
    EXPECT_STREQ(service->mDescription.get(), "Voice & video");
    EXPECT_STREQ(service->mAttributes.at(0)->mValue.get(), "y");

    // The methods element before duplex also holds a supported child. It is skipped with its
    // parent, so the supported list seen below is the one from duplex.
    const auto* caps = xml::as<xr_ns_caps_servcaps>(tuple.mExtensions.at(1));
    ASSERT_NE(caps, nullptr);
    EXPECT_EQ(caps->mAudio, xml::CapsFlag::kTrue);
    EXPECT_EQ(caps->mVideo, xml::CapsFlag::kFalse);
    // An element that is present but empty has an empty string as its value, not null. Whether a
    // mode was given is told by its pointer: half is set, and send-only, which the document lacks,
    // is null.
    EXPECT_STREQ(caps->mDuplex->mSupported->mFull->mValue.get(), "");
    EXPECT_NE(caps->mDuplex->mSupported->mHalf, nullptr);
    EXPECT_EQ(caps->mDuplex->mSupported->mSendOnly, nullptr);
}

TEST(PidfReader, MatchesTheBasicStatusByItsBeginning) {
    using enum xml::BasicStatus;
    // Only the beginning has to match, so "opened" counts as open. Case and leading spaces do
    // matter: "OPEN" and " open" leave the status as not given.
    const std::pair<std::string, xml::BasicStatus> cases[] = {
        {"closed", kClosed}, {"opened", kOpen}, {"OPEN", kNotGiven}, {" open", kNotGiven}, {"", kNotGiven}};
    for (const auto& [text, expected] : cases) {
        const auto presence =
            readPidf("<presence><tuple><status><basic>" + text + "</basic></status></tuple></presence>");
        // Text that matches nothing still leaves a status object behind, so mStatus can be
        // followed in all five cases.
        EXPECT_EQ(presence->mTuples.at(0)->mStatus->mBasic, expected) << text;
    }
}

// The tuple inside the second contact is misplaced, and so are the servcaps inside the status.
// Both go with what they hold, and reading carries on correctly behind them.
TEST(PidfReader, MisplacedElementsLeaveTheKnownFieldsAlone) {
    const auto presence = readPidf(
        "<presence><tuple id='t'><contact>old</contact>"
        "<contact><tuple id='ignored'><note>n</note></tuple>c</contact>"
        "<status><servcaps><audio>true</audio></servcaps><basic>closed</basic></status>"
        "</tuple></presence>");
    ASSERT_EQ(presence->mTuples.size(), 1);
    const xr_tuple& tuple = *presence->mTuples.at(0);
    // The misplaced tuple's id must not overwrite the outer one.
    EXPECT_STREQ(tuple.mId.get(), "t");
    // The second contact replaces the first, and its text is what stands behind the ignored tuple,
    // without that tuple's note.
    EXPECT_STREQ(tuple.mContact->mValue.get(), "c");
    // The basic element follows the skipped servcaps, so this also shows that skipping stops at
    // the right end tag.
    EXPECT_EQ(tuple.mStatus->mBasic, xml::BasicStatus::kClosed);
    EXPECT_TRUE(tuple.mNotes.empty() && tuple.mExtensions.empty() && tuple.mStatus->mExtensions.empty());
}

// A tuple on its own gives no tree. Once the root is open, further presence elements are passed
// over, whether they lie beside a tuple or inside one and with or without a prefix.
TEST(PidfReader, TheFirstPresenceElementIsTheRoot) {
    EXPECT_EQ(readPidf("<tuple id='t'/>"), nullptr);
    const auto presence = readPidf(
        "<presence entity='a'><presence entity='b'/><tuple id='t'><p:presence entity='c'><note>n</note>"
        "</p:presence></tuple></presence>");
    ASSERT_NE(presence, nullptr);
    // Either inner element would have changed this to "b" or "c" had its attributes been applied
    // to the root.
    EXPECT_STREQ(presence->mEntity.get(), "a");
    ASSERT_EQ(presence->mTuples.size(), 1);
    EXPECT_STREQ(presence->mTuples.at(0)->mId.get(), "t");
}

// The attributes here reuse names that an enclosing element also has. An attribute applied to
// whichever kept object happens to be open would silently change that object.
TEST(PidfReader, AttributesOfAnElementThatIsNotKeptGoWithIt) {
    const auto presence = readPidf(
        "<presence entity='e'><tuple id='t1'><rpid:activities id='a1'/><status id='s'><basic id='b'>open</basic>"
        "</status><timestamp id='x'>now</timestamp><contact priority='1'><x priority='2'/>c</contact>"
        "<op:service-description id='d'><op:service-id id='i'>s</op:service-id></op:service-description>"
        "</tuple><dm:person entity='p' id='p1'/></presence>");
    ASSERT_NE(presence, nullptr);
    EXPECT_STREQ(presence->mEntity.get(), "e");
    const xr_tuple& tuple = *presence->mTuples.at(0);
    // Four later ids lie inside this tuple on elements that do not store one: a1, s, b and x. Any
    // of them could have replaced t1.
    EXPECT_STREQ(tuple.mId.get(), "t1");
    // The unknown x inside the contact has priority 2, which must not replace the contact's own 1.
    EXPECT_STREQ(tuple.mContact->mPriority.get(), "1");
    const auto* service = xml::as<xr_ns_oma_pres_service_description>(tuple.mExtensions.at(0));
    // The service description keeps its own id, d, but the id on its service-id child must not
    // join the list as a second entry.
    ASSERT_EQ(service->mAttributes.size(), 1);
    EXPECT_STREQ(service->mAttributes.at(0)->mValue.get(), "d");
}

// The full example of RFC 5196: its event packages name the presence package.
TEST(PidfReader, ReadsTheServiceCapabilitiesOfRfc5196) {
    const auto presence = readPidf(R"(<?xml version="1.0" encoding="UTF-8"?>
<presence xmlns="urn:ietf:params:xml:ns:pidf"
    xmlns:caps="urn:ietf:params:xml:ns:pidf:caps"
    entity="pres:someone@example.com">
  <tuple id="bs35r9">
    <status>
      <basic>open</basic>
    </status>
    <caps:servcaps>
      <caps:audio>true</caps:audio>
      <caps:application>true</caps:application>
      <caps:data>false</caps:data>
      <caps:control>false</caps:control>
      <caps:video>true</caps:video>
      <caps:text>true</caps:text>
      <caps:message>true</caps:message>
      <caps:type>image/png</caps:type>
      <caps:automata>false</caps:automata>
      <caps:class>
        <caps:supported>
          <caps:business/>
        </caps:supported>
      </caps:class>
      <caps:duplex>
        <caps:supported>
          <caps:full/>
        </caps:supported>
      </caps:duplex>
      <caps:event-packages>
        <caps:supported>
          <caps:conference/>
          <caps:presence/>
        </caps:supported>
      </caps:event-packages>
      <caps:priority>
        <caps:supported>
          <caps:lowerthan>10</caps:lowerthan>
        </caps:supported>
      </caps:priority>
      <caps:methods>
        <caps:supported>
          <caps:INVITE/>
          <caps:MESSAGE/>
          <caps:SUBSCRIBE/>
        </caps:supported>
      </caps:methods>
      <caps:extensions>
        <caps:supported>
          <caps:pref/>
        </caps:supported>
      </caps:extensions>
      <caps:schemes>
        <caps:supported>
          <caps:s>sip</caps:s>
        </caps:supported>
      </caps:schemes>
      <caps:actor>
        <caps:supported>
          <caps:principal/>
        </caps:supported>
      </caps:actor>
      <caps:isfocus>false</caps:isfocus>
      <caps:languages>
        <caps:supported>
          <caps:l>en</caps:l>
        </caps:supported>
      </caps:languages>
    </caps:servcaps>
    <contact>sip:someone@pc.example.com</contact>
    <note xml:lang="en">Don't Disturb Please!</note>
    <timestamp>2005-02-19T15:15:19Z</timestamp>
  </tuple>
  <tuple id="bs78">
    <status>
      <basic>closed</basic>
    </status>
    <caps:servcaps>
      <caps:audio>true</caps:audio>
      <caps:event-packages>
        <caps:supported>
          <caps:presence/>
        </caps:supported>
      </caps:event-packages>
    </caps:servcaps>
    <contact priority="0.2">mailto:someone@example.com</contact>
  </tuple>
  <note>Full service capabilities</note>
</presence>)");
    ASSERT_NE(presence, nullptr);
    // The caps:presence elements inside the event packages share the root's local name. They must
    // neither replace the root nor close it early, or the entity, the second tuple and the final
    // note would be lost.
    EXPECT_STREQ(presence->mEntity.get(), "pres:someone@example.com");
    EXPECT_STREQ(presence->mNotes.at(0)->mText.get(), "Full service capabilities");
    ASSERT_EQ(presence->mTuples.size(), 2);

    const xr_tuple& first = *presence->mTuples.at(0);
    EXPECT_STREQ(first.mId.get(), "bs35r9");
    EXPECT_EQ(first.mStatus->mBasic, xml::BasicStatus::kOpen);
    EXPECT_STREQ(first.mContact->mValue.get(), "sip:someone@pc.example.com");
    EXPECT_STREQ(first.mNotes.at(0)->mText.get(), "Don't Disturb Please!");
    EXPECT_STREQ(first.mTimestamp.get(), "2005-02-19T15:15:19Z");
    // The servcaps element is the tuple's one extension here, so it stands at index 0 even though
    // status comes before it in the text.
    const auto* caps = xml::as<xr_ns_caps_servcaps>(first.mExtensions.at(0));
    ASSERT_NE(caps, nullptr);
    EXPECT_EQ(caps->mAudio, xml::CapsFlag::kTrue);
    // Video comes after four capabilities without a field checked here, and before the nested
    // class and duplex lists. Together with audio it shows values being picked out of a mixed
    // sequence.
    EXPECT_EQ(caps->mVideo, xml::CapsFlag::kTrue);

    const xr_tuple& second = *presence->mTuples.at(1);
    EXPECT_STREQ(second.mId.get(), "bs78");
    // This tuple repeats the servcaps and event packages of the first, and its own status must
    // still come out as closed.
    EXPECT_EQ(second.mStatus->mBasic, xml::BasicStatus::kClosed);
    EXPECT_STREQ(second.mContact->mPriority.get(), "0.2");
}

// RPID (RFC 4480): the notes of a person, a device and their elements are theirs, not the document's or a tuple's.
TEST(PidfReader, PassesOverWhatAnRpidElementHolds) {
    const auto presence = readPidf(R"(<?xml version="1.0" encoding="UTF-8"?>
<presence xmlns="urn:ietf:params:xml:ns:pidf" xmlns:dm="urn:ietf:params:xml:ns:pidf:data-model"
    xmlns:rpid="urn:ietf:params:xml:ns:pidf:rpid" xmlns:lt="urn:ietf:params:xml:ns:location-type"
    entity="pres:someone@example.com">
  <tuple id="bs35r9">
    <status><basic>open</basic></status>
    <rpid:relationship><rpid:self/><rpid:note>Myself</rpid:note></rpid:relationship>
    <rpid:service-class><rpid:electronic/><rpid:note>By phone</rpid:note></rpid:service-class>
    <contact priority="0.8">im:someone@mobile.example.net</contact>
    <note xml:lang="en">Don't Disturb Please!</note>
    <timestamp>2005-10-27T16:49:29Z</timestamp>
  </tuple>
  <note>Back soon</note>
  <dm:person id="p1">
    <rpid:activities from="2005-05-30T12:00:00+05:00"><rpid:note>Far away</rpid:note><rpid:away/></rpid:activities>
    <rpid:mood><rpid:note>Feeling strong</rpid:note><rpid:angry/></rpid:mood>
    <rpid:place-type><rpid:note>At the office</rpid:note><lt:residence/></rpid:place-type>
    <rpid:privacy><rpid:note>Private</rpid:note><rpid:unknown/></rpid:privacy>
    <dm:note>Busy</dm:note>
  </dm:person>
  <dm:device id="pc147">
    <rpid:user-input idle-threshold="600">idle</rpid:user-input>
    <dm:deviceID>mac:8asd7d7d70</dm:deviceID>
    <dm:note>PC</dm:note>
  </dm:device>
</presence>)");
    ASSERT_NE(presence, nullptr);
    // Eight other notes lie inside the relationship, service class, person and device elements,
    // and their local name is note as well. Matching by name without regard to the parent would
    // count them here.
    ASSERT_EQ(presence->mNotes.size(), 1);
    EXPECT_STREQ(presence->mNotes.at(0)->mText.get(), "Back soon");
    ASSERT_EQ(presence->mTuples.size(), 1);
    const xr_tuple& tuple = *presence->mTuples.at(0);
    // "Myself" and "By phone" come before the tuple's own note, so a leak would give three notes,
    // with "Myself" first.
    ASSERT_EQ(tuple.mNotes.size(), 1);
    EXPECT_STREQ(tuple.mNotes.at(0)->mText.get(), "Don't Disturb Please!");
    EXPECT_STREQ(tuple.mContact->mValue.get(), "im:someone@mobile.example.net");
    // The relationship and service-class elements have no class of their own, so nothing of them
    // is kept, not even an empty extension.
    EXPECT_TRUE(tuple.mExtensions.empty());
}

// Session data (RFC 5263) and OMA willingness hold PIDF's own elements, which are theirs and not the tuple's.
TEST(PidfReader, PassesOverWhatSessionDataAndWillingnessHold) {
    const auto presence = readPidf(R"(<presence xmlns="urn:ietf:params:xml:ns:pidf"
    xmlns:op="urn:oma:xml:prs:pidf:oma-pres" xmlns:caps="urn:ietf:params:xml:ns:pidf:caps"
    xmlns:sd="urn:ietf:params:xml:ns:pidf:session-data" entity="sip:a@example.com">
  <tuple id="call">
    <sd:session-data>
      <sd:session-id>s1</sd:session-id>
      <tuple id="inner"><status><basic>closed</basic></status><contact>sip:session@example.com</contact></tuple>
      <status><basic>closed</basic></status>
      <contact>sip:session@example.com</contact><timestamp>2024-01-01T00:00:00Z</timestamp><note>in a call</note>
    </sd:session-data>
    <status><basic>open</basic><op:willingness><op:basic>closed</op:basic></op:willingness></status>
    <op:service-description><op:service-id>ipcall</op:service-id></op:service-description>
    <caps:servcaps><caps:video>true</caps:video></caps:servcaps>
  </tuple>
  <sd:session-data><tuple id="elsewhere"><op:service-description><op:service-id>ft</op:service-id>
    </op:service-description><contact>sip:other@example.com</contact></tuple></sd:session-data>
</presence>)");
    ASSERT_NE(presence, nullptr);
    // Two more tuples are hidden in session data, "inner" within this tuple and "elsewhere"
    // directly under the root. Neither may become a tuple of the document.
    ASSERT_EQ(presence->mTuples.size(), 1);
    const xr_tuple& tuple = *presence->mTuples.at(0);
    EXPECT_STREQ(tuple.mId.get(), "call");
    // A closed status stands on both sides of the real one: session data holds two before it, and
    // the willingness element holds one after it. Whether the first or the last value won, a leak
    // would give closed.
    EXPECT_EQ(tuple.mStatus->mBasic, xml::BasicStatus::kOpen);
    // Willingness is passed over within a status, so it does not appear as an extension either.
    EXPECT_TRUE(tuple.mStatus->mExtensions.empty());
    // The document has contacts and a timestamp, but they lie inside session data. The tuple has
    // none of its own, so these fields must stay null.
    EXPECT_EQ(tuple.mContact, nullptr);
    EXPECT_EQ(tuple.mTimestamp, nullptr);
    EXPECT_TRUE(tuple.mNotes.empty());
    // Skipping the session data at the start of the tuple must not swallow what follows: the
    // service description and the capabilities are both still found.
    ASSERT_EQ(tuple.mExtensions.size(), 2);
    EXPECT_STREQ(xml::as<xr_ns_oma_pres_service_description>(tuple.mExtensions.at(0))->mServiceId.get(), "ipcall");
    EXPECT_EQ(xml::as<xr_ns_caps_servcaps>(tuple.mExtensions.at(1))->mVideo, xml::CapsFlag::kTrue);
    // The second session-data element holds a service description, which must not move up to
    // become an extension of the root.
    EXPECT_TRUE(presence->mExtensions.empty());
}

// However deep it lies and whatever it holds, and with the root inside an unknown element too.
TEST(PidfReader, PassesOverAnUnknownElementWithAllItHolds) {
    // Known names inside an unknown element: a tuple, a note and a nested root. The same piece is
    // placed under 150 wrappers, in the status, in the tuple and directly in the root.
    const std::string inside = "<x:a><tuple id='in'/><note>n</note><b><presence entity='nested'/></b></x:a>";
    // The 150 wrappers exceed the 100 elements that the stack holds. The document is still read,
    // because unknown elements take no place on it.
    const auto presence =
        readPidf("<presence entity='e'>" + repeat("<x:wrap>", 150) + inside + repeat("</x:wrap>", 150) +
                 "<tuple id='t'><status>" + inside + "</status>" + inside + "</tuple>" + inside + "</presence>");
    ASSERT_NE(presence, nullptr);
    EXPECT_STREQ(presence->mEntity.get(), "e");
    EXPECT_TRUE(presence->mNotes.empty());
    ASSERT_EQ(presence->mTuples.size(), 1);
    EXPECT_STREQ(presence->mTuples.at(0)->mId.get(), "t");
    EXPECT_TRUE(presence->mTuples.at(0)->mNotes.empty() && presence->mTuples.at(0)->mExtensions.empty());
    // A root does not count when an unknown element surrounds it, so the envelope gives no tree
    // rather than the presence inside it.
    EXPECT_EQ(readPidf("<x:envelope><presence entity='e'/></x:envelope>"), nullptr);
}

// The input is deliberately out of order: the note comes before the tuples, the contact before the
// status and video before audio. The output order is the writer's own, and the stray duplex
// directly under the tuple is missing from it.
TEST(PidfWriter, WritesAFixedLayoutThatReadsBack) {
    const auto presence = readPidf(
        "<presence entity='a&amp;\"&gt;b'><note>1 &lt; \"2\"</note>"
        "<tuple id='t1'><note/><timestamp>now</timestamp><contact priority='1'>tel:1</contact><duplex/>"
        "<service-description><description>d</description><version>v</version><service-id>s</service-id>"
        "</service-description><servcaps><video>false</video><audio>true</audio>"
        "<duplex><supported><send-only/><receive-only/><half/><full>f</full></supported></duplex></servcaps>"
        "<status><basic>open</basic></status></tuple>"
        "<tuple id='t2'><status/><servcaps/><contact>tel:2</contact></tuple></presence>");
    // The odd spaces are part of the expected text, which is compared character by character. The
    // two raw strings join without a line break, so the root's start tag stays on one line. A
    // quote is escaped in the entity but left as it is in the text of the note.
    const char* expected = R"(<?xml version="1.0" encoding="UTF-8"?>
<presence  xmlns="urn:ietf:params:xml:ns:pidf"  xmlns:op="urn:oma:xml:prs:pidf:oma-pres"  )"
                           R"(xmlns:caps="urn:ietf:params:xml:ns:pidf:caps"  entity="a&amp;&quot;&gt;b">
<tuple  id="t1">
<status>
<basic>open</basic></status>
<op:service-description>
<op:service-id>s</op:service-id>
<op:version>v</op:version>
<op:description>d</op:description></op:service-description>
<caps:servcaps>
<caps:audio>true</caps:audio>
<caps:duplex>
<caps:supported>
<caps:full>f</caps:full>
<caps:half></caps:half>
<caps:receive-only></caps:receive-only>
<caps:send-only></caps:send-only></caps:supported></caps:duplex>
<caps:video>false</caps:video></caps:servcaps>
<contact  priority="1" >tel:1</contact>
<note></note>
<timestamp >now</timestamp></tuple>
<tuple  id="t2">
<status></status>
<caps:servcaps></caps:servcaps>
<contact>tel:2</contact></tuple>
<note>1 &lt; "2"</note></presence>)";
    PresenceMarshaller writer;
    EXPECT_STREQ(writer.Marshall(presence.get()), expected);
    // Reading the writer's text and writing it again must change nothing. The same writer is used
    // twice, so this also shows that a second document does not start with remains of the first.
    EXPECT_STREQ(writer.Marshall(readPidf(expected).get()), expected);
}

// The reader accepts both documents although the entity or the tuple's id is missing; the writer
// is the one that insists on them. A null tree would be refused too, so the log lines are needed
// to show that the missing attribute was the reason.
TEST(PidfWriter, RefusesATreeWithoutEntityOrTupleId) {
    LogCapture log;
    PresenceMarshaller writer;
    EXPECT_EQ(writer.Marshall(readPidf("<presence/>").get()), nullptr);
    EXPECT_TRUE(log.contains("Entity is mandatory attribute"));
    // The entity is present this time, so the writer gets as far as the tuple. One bad tuple makes
    // it give up the whole document instead of leaving that tuple out.
    EXPECT_EQ(writer.Marshall(readPidf("<presence entity='e'><tuple/></presence>").get()), nullptr);
    EXPECT_TRUE(log.contains("XML Failed at AddTupleElementToXml!"));
}

TEST(PidfWriter, RefusesADocumentThatDoesNotFit) {
    // The letter x needs no escaping, so one more character of input adds exactly one to the
    // output. The limit check relies on that to work out the remaining room from an empty note; an
    // ampersand, for instance, would add five.
    expectDocumentsUpToTheLimit<PresenceMarshaller>([](size_t length) {
        return readPidf("<presence entity='e'><note>" + std::string(length, 'x') + "</note></presence>");
    });
}

}  // namespace
