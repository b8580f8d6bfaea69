/*
 * Checks what the clients of both presence services receive once a NOTIFY has been accepted: the
 * per-SIM client gets contacts broken down into tuples, the per-slot client gets the text of each
 * document. Most tests build a record from sample parts, send it through expectBothAccept() or
 * answer(), and then take the deliveries from the fixture's clients. A list's resources are joined
 * to its documents by Content-ID, and many cases turn on where the two services differ in this.
 * Some tests also count log lines, to show how often a document was read or converted.
 */
#include "notify/NotifyFixture.h"
#include "uce/ServiceNames.h"

namespace {

using sample::contactPidf;
using sample::contactUri;
using sample::pidfPart;
using sample::resource;
using Texts = std::vector<std::string>;

// Adds two shorthands to the fixture. presentities() reduces a delivery to one text per contact,
// so that a whole pairing can be compared in one line.
class NotifyDelivery : public NotifyFixture {
protected:
    // The presentity of each contact in the one delivery that `client` has had.
    template <typename Client>
    static Texts presentities(const std::shared_ptr<Client>& client) {
        // Empties the client's deliveries, so a test can ask only once per NOTIFY and must take
        // the delivery itself if it needs other fields too.
        const auto deliveries = client->deliveries.take();
        // An EXPECT, since ASSERT needs a function that returns void. The loop below therefore
        // copes with none or several deliveries.
        EXPECT_EQ(deliveries.size(), 1U);
        Texts uris;
        for (const auto& delivery : deliveries) {
            for (const auto& contact : delivery.contacts) {
                uris.push_back(contact.presentityUri);
            }
        }
        return uris;
    }

    static sample::Part root(const std::string& resources) { return sample::rlmiPart(sample::rlmi(resources)); }
};

TEST_F(NotifyDelivery, BringsOneDocumentAsTuplesPerSimAndAsTextPerSlot) {
    const std::string pidf = contactPidf("tel:+15550100");
    // A second client beside the fixture's own, to show that a NOTIFY reaches both. The loop is
    // drained before the NOTIFY goes out, so that the registration is not still waiting in it.
    const auto second = ndk::SharedRefBase::make<SimClient>();
    uceaidlservice::UceStatus status;
    simService->addListener(0, second, 2, &status);
    loop.drain();
    auto notify = sample::gzipNotify(sample::kPidfType, pidf);
    // A state other than active and a reason, so that neither can be mistaken for a default when
    // the per-slot status is read below.
    notify.subscriptionState = "pending;reason=probation";
    expectBothAccept(notify);

    const auto sim = simClient->deliveries.take().at(0);
    EXPECT_FALSE(sim.isList);
    EXPECT_EQ(sim.contacts.at(0).presentityUri, "tel:+15550100");
    const auto& tuples = sim.contacts.at(0).tuples;
    ASSERT_EQ(tuples.size(), sample::kTuplesPerContact);
    EXPECT_EQ(tuples.front().featureTag, uce::tag::kMmtelVideo);
    EXPECT_EQ(tuples.back().version, "+g.gsma.rcs.botversion=\"#=2\"");
    EXPECT_EQ(presentities(second), Texts{"tel:+15550100"});

    const auto slot = slotClient->deliveries.take().at(0);
    EXPECT_FALSE(slot.isList);
    ASSERT_EQ(slot.contacts.size(), 1U);
    EXPECT_EQ(slot.contacts[0].pidf, pidf);
    EXPECT_EQ(slot.contacts[0].presentityUri, "tel:+15550100");
    // A single document has no RLMI to give its contact a state, so the state in the header is
    // reported twice: for the NOTIFY and for its one contact.
    for (const auto& reported : {slot.status, slot.contacts[0].status}) {
        EXPECT_EQ(reported.state, rcsuceaidlservice::SubscriptionState::kPending);
        EXPECT_EQ(reported.terminationReason, "probation");
    }
}

TEST_F(NotifyDelivery, BringsALongListInBatchesWithEachContactsOwnDocument) {
    std::vector<sample::Part> parts = sample::listParts(250);
    // Turns the documents round but leaves the root in front. Joining by position would now give
    // contact 0 the document of contact 249; only the Content-ID leads to the right one.
    std::reverse(parts.begin() + 1, parts.end());
    expectBothAccept(listNotify(parts));

    const auto sim = simClient->deliveries.take();
    const auto slot = slotClient->deliveries.take();
    ASSERT_EQ(sim.size(), 3U);
    ASSERT_EQ(slot.size(), 3U);
    size_t contact = 0;
    for (size_t batch = 0; batch < 3; ++batch) {
        // 250 contacts make batches of 100, 100 and 50.
        const size_t size = batch < 2 ? 100 : 50;
        EXPECT_TRUE(sim[batch].isList && slot[batch].isList);
        EXPECT_EQ(sim[batch].list.uri, sample::kListUri);
        ASSERT_EQ(sim[batch].contacts.size(), size);
        ASSERT_EQ(slot[batch].contacts.size(), size);
        for (size_t i = 0; i < size; ++i) {
            // The counter runs on across the batches, so contact 0 of the second batch must be
            // number 100 of the list.
            const std::string uri = contactUri(contact++);
            const uceaidlservice::PresResInfo& info = sim[batch].contacts[i];
            ASSERT_EQ(info.tuples.size(), sample::kTuplesPerContact);
            // The uri comes from three places: the resource in the RLMI, the entity of the
            // document and a tuple inside it. All three agree only if the right document went to
            // the right resource.
            ASSERT_EQ((Texts{info.resourceUri, info.presentityUri, info.tuples.back().contactUri}), Texts(3, uri));
            ASSERT_EQ(slot[batch].contacts[i].presentityUri, uri);
            // The per-slot text keeps the CRLF that stands between a part's body and the next
            // delimiter.
            ASSERT_EQ(slot[batch].contacts[i].pidf, contactPidf(uri) + "\r\n");
        }
    }
    for (const char* range : {"[0]-[99] of [250]", "[100]-[199] of [250]", "[200]-[250] of [250]"}) {
        EXPECT_TRUE(log.contains(std::string("Notifying ListContactCapInfoReceived: ") + range)) << range;
    }
    // One line for each of the 250 documents in all, although both services went through the list.
    EXPECT_EQ(log.count("multipart content-id"), 250U);
}

TEST_F(NotifyDelivery, SendsNoEmptyBatchAfterAFullOne) {
    // Only the root is sent, naming 100 contacts whose documents are not there. They fill one
    // batch exactly, and presentities() fails if a second, empty one follows. A contact without a
    // part has no presentity in either service.
    expectBothAccept(listNotify({sample::listParts(100).front()}));
    EXPECT_EQ(presentities(simClient), Texts(100, ""));
    EXPECT_EQ(presentities(slotClient), Texts(100, ""));
}

TEST_F(NotifyDelivery, LeavesNothingOfOneBatchInTheNext) {
    // 101 contacts, and pop_back() takes away the document of the last. That contact is the first
    // of the second batch, the place that contact 0 held in the first batch with its presentity
    // and tuples. Had the place not been cleared, those would show up again here.
    std::vector<sample::Part> parts = sample::listParts(101);
    parts.pop_back();
    EXPECT_EQ(answer(kSim, listNotify(parts)), 200);
    const uceaidlservice::PresResInfo last = simClient->deliveries.take().at(1).contacts.at(0);
    EXPECT_EQ(last.resourceUri, contactUri(100));
    EXPECT_EQ(last.presentityUri, "");
    EXPECT_TRUE(last.tuples.empty());
}

TEST_F(NotifyDelivery, DescribesTheListAndItsResources) {
    // The one instance has no cid and no document comes with it, so what is delivered about the
    // contact can stem only from the RLMI.
    expectBothAccept(listNotify({root(R"(<resource uri="tel:+15550100"><name>Ann</name>
                                         <instance id="i1" state="terminated" reason="noresource"/></resource>)")}));
    const auto sim = simClient->deliveries.take().at(0);
    EXPECT_EQ(sim.list.name, "Friends");
    EXPECT_EQ(sim.list.version, 1);
    EXPECT_TRUE(sim.list.fullState);
    EXPECT_EQ(sim.list.requestId, 77);
    const uceaidlservice::PresResInfo& info = sim.contacts.at(0);
    EXPECT_EQ((Texts{info.resourceUri, info.name, info.instanceId, info.reason}),
              (Texts{"tel:+15550100", "Ann", "i1", "noresource"}));
    EXPECT_EQ(info.instanceState, uceaidlservice::PresSubscriptionState::kTerminated);

    // The two states come apart here: that of the whole NOTIFY is active, while the contact's is
    // the terminated one of its instance.
    const auto slot = slotClient->deliveries.take().at(0);
    EXPECT_EQ(slot.status.state, rcsuceaidlservice::SubscriptionState::kActive);
    EXPECT_EQ(slot.contacts.at(0).status.state, rcsuceaidlservice::SubscriptionState::kTerminated);
    EXPECT_EQ(slot.contacts.at(0).status.terminationReason, "noresource");
    EXPECT_EQ(slot.contacts.at(0).pidf, "");
}

TEST_F(NotifyDelivery, DeliversAResourceWithTheInstanceThatNamesItsPart) {
    // RFC 4662: a resource may carry several instances.
    expectBothAccept(listNotify({
        root(R"(<resource uri="tel:1"><instance id="old" state="terminated" reason="rejected"/>
                    <instance id="new" state="active" cid="a"/><instance id="later" state="pending" cid="b"/></resource>
                <resource uri="tel:2"><instance id="first" state="pending"/><instance id="second" state="active"/>
                </resource>)"),
        pidfPart("a", contactPidf("tel:1")),
        pidfPart("b", contactPidf("other")),
    }));
    const auto sim = simClient->deliveries.take().at(0).contacts;
    ASSERT_EQ(sim.size(), 2U);
    // The first instance of tel:1 names no part, so "new" is chosen, whose cid "a" has one;
    // "later" has a part too but comes after it. The empty reason shows that nothing of the "old"
    // instance was mixed in. No instance of tel:2 names a part, and there the first one stands.
    EXPECT_EQ((Texts{sim[0].instanceId, sim[0].presentityUri, sim[0].reason}), (Texts{"new", "tel:1", ""}));
    EXPECT_EQ(sim[0].instanceState, uceaidlservice::PresSubscriptionState::kActive);
    EXPECT_EQ(sim[0].tuples.size(), sample::kTuplesPerContact);
    EXPECT_EQ(sim[1].instanceId, "first");
    EXPECT_EQ(sim[1].instanceState, uceaidlservice::PresSubscriptionState::kPending);

    const auto slot = slotClient->deliveries.take().at(0).contacts;
    ASSERT_EQ(slot.size(), 2U);
    EXPECT_EQ(slot[0].status.state, rcsuceaidlservice::SubscriptionState::kActive);
    EXPECT_EQ(slot[0].pidf, contactPidf("tel:1") + "\r\n");
    EXPECT_EQ(slot[1].status.state, rcsuceaidlservice::SubscriptionState::kPending);
}

// Session data (RFC 5263) holds tuples, a status and a contact of its own: none of them is the document's.
TEST_F(NotifyDelivery, BringsNothingOfWhatAnElementUnknownToItHolds) {
    using namespace uce::service;
    std::string call =
        sample::tuple("", kIpCall, kVersion1, "<caps:audio>true</caps:audio><caps:video>true</caps:video>");
    const std::string_view noContact = "    <contact></contact>\n";
    // Removes the tuple's own contact element, so that a contact picked up from the session data
    // would have nothing to hide behind. The text must match the sample's layout exactly: if it is
    // not found, erase() throws std::out_of_range.
    call.erase(call.find(noContact), noContact.size());
    const std::string elsewhere = sample::tuple("tel:+15550199", kFileTransfer, kVersion1);
    std::string inCall = call;
    // Puts a whole foreign tuple right after the first line of the tuple, ahead of the tuple's own
    // content.
    inCall.insert(inCall.find('\n') + 1, "<sd:session-data>" + elsewhere + "</sd:session-data>");
    // The second piece goes in just before the closing tag, where a status, contact or timestamp
    // taken by mistake would come last and replace what the tuple had said before.
    inCall.insert(inCall.rfind("</tuple>"),
                  "<sd:session-data><status><basic>closed</basic></status><contact>sip:s@example.com</contact>"
                  "<timestamp>2024-01-01T00:00:00Z</timestamp></sd:session-data>");
    const auto tuplesOf = [&](const std::string& document) {
        EXPECT_EQ(answer(kSim, sample::gzipNotify(sample::kPidfType, document)), 200);
        return simClient->deliveries.take().at(0).contacts.at(0).tuples;
    };
    // The document without session data sets the measure; the enriched one must deliver the same.
    // Audio and video are both true, which makes its feature tag that of a video call.
    const auto expected = tuplesOf(sample::pidf("tel:+15550100", call));
    ASSERT_EQ(expected.size(), 1U);
    EXPECT_EQ(expected[0].featureTag, uce::tag::kIpVideoCall);
    // A third piece stands beside the tuple, directly in the document. If its content were read,
    // there would be two tuples instead of one.
    const auto delivered =
        tuplesOf(sample::pidf("tel:+15550100", inCall + "<sd:session-data>" + elsewhere + "</sd:session-data>"));
    ASSERT_EQ(delivered.size(), 1U);
    EXPECT_EQ((Texts{delivered[0].featureTag, delivered[0].contactUri, delivered[0].timestamp, delivered[0].version}),
              (Texts{expected[0].featureTag, expected[0].contactUri, expected[0].timestamp, expected[0].version}));
}

TEST_F(NotifyDelivery, PairsByContentIdEachServiceInItsOwnWay) {
    // In the last part, "Content" is not taken for a Content-ID, while "content-id" counts in any
    // case and without angle brackets. It comes before the second Content-ID, so the part belongs
    // to "header" and tel:4 finds nothing.
    expectBothAccept(listNotify({
        root(resource("tel:1", "case") + resource("tel:2", "twice") + resource("tel:3", "header") +
             resource("tel:4", "missing")),
        pidfPart("CASE", contactPidf("other-case")),
        pidfPart("twice", contactPidf("first")),
        pidfPart("twice", contactPidf("last")),
        {"Content: <case>\r\ncontent-id: header\r\nContent-ID: <missing>\r\n", contactPidf("any-case-header")},
    }));
    // Per SIM the ids match in any case and the first of two equal parts wins. Per slot the case
    // must match, which leaves tel:1 without a document, and the last part wins.
    EXPECT_EQ(presentities(simClient), (Texts{"other-case", "first", "any-case-header", ""}));
    EXPECT_EQ(presentities(slotClient), (Texts{"", "last", "any-case-header", ""}));
}

TEST_F(NotifyDelivery, PairsThePartsInWhateverOrderTheyCome) {
    // Two resources share a cid, and the parts come partly in the order of the resources that name them.
    expectBothAccept(listNotify({
        root(resource("tel:1", "a") + resource("tel:2", "b") + resource("tel:3", "a") + resource("tel:4", "c") +
             resource("tel:5", "d")),
        pidfPart("c", contactPidf("of-c")),
        pidfPart("d", contactPidf("of-d")),
        pidfPart("a", contactPidf("of-a")),
        pidfPart("b", contactPidf("of-b")),
        pidfPart("a", contactPidf("again")),
    }));
    // tel:1 and tel:3 both name "a" and both get its document, as sharing a part does not use it
    // up. Which of the two "a" parts that is follows the rule of each service: the first per SIM,
    // the last per slot.
    EXPECT_EQ(presentities(simClient), (Texts{"of-a", "of-b", "of-a", "of-c", "of-d"}));
    EXPECT_EQ(presentities(slotClient), (Texts{"again", "of-b", "again", "of-c", "of-d"}));
}

TEST_F(NotifyDelivery, PairsAPartWhoseHeadersHaveTabsAsOneWithBlanks) {
    // Each header line of a part, written "NAME" + `colon` + "VALUE" + `end` + CRLF.
    const auto spelled = [](std::string_view colon, std::string_view end) {
        std::vector<sample::Part> parts = sample::listParts(3);
        for (sample::Part& part : parts) {
            // The view looks into part.headers itself, so the new text is gathered in a string of
            // its own and assigned only after the loop. The added header gives the reader another
            // line with tabs to get past besides the Content-ID.
            std::string_view lines = part.headers += "Content-Transfer-Encoding: binary\r\n";
            std::string headers;
            // Goes from CRLF to CRLF and drops the line together with its two end characters. It
            // stops where no CRLF is left, so the last header has to end with one as well.
            for (size_t next; (next = lines.find("\r\n")) != std::string_view::npos; lines.remove_prefix(next + 2)) {
                const std::string_view line = lines.substr(0, next);
                // Expects a colon and one blank in each line of the sample. With "\t:\t " and
                // "\t", the line "Content-Transfer-Encoding: binary" keeps its name and value but
                // has tabs around the colon and one at its end.
                const size_t separator = line.find(": ");
                headers.append(line.substr(0, separator)).append(colon).append(line.substr(separator + 2));
                headers.append(end).append("\r\n");
            }
            part.headers = headers;
        }
        return listNotify(parts);
    };
    const Texts contacts = {contactUri(0), contactUri(1), contactUri(2)};
    // The first spelling is the ordinary one and shows that the rewriting by itself changes
    // nothing; the other two bring in the tabs.
    for (const auto& [colon, end] : {std::pair{": ", ""}, std::pair{":\t", ""}, std::pair{"\t:\t ", "\t"}}) {
        SCOPED_TRACE(testing::Message() << "colon [" << colon << "], end [" << end << "]");
        expectBothAccept(spelled(colon, end));
        const auto sim = simClient->deliveries.take();
        ASSERT_EQ(sim.size(), 1U);
        Texts uris;
        for (const auto& contact : sim[0].contacts) {
            uris.push_back(contact.presentityUri);
            EXPECT_EQ(contact.tuples.size(), sample::kTuplesPerContact);
        }
        EXPECT_EQ(uris, contacts);
        const auto slot = slotClient->deliveries.take();
        ASSERT_EQ(slot.size(), 1U);
        uris.clear();
        for (const auto& contact : slot[0].contacts) {
            uris.push_back(contact.presentityUri);
            EXPECT_EQ(contact.pidf, contactPidf(contact.presentityUri) + "\r\n");  // the CRLF before a delimiter
        }
        EXPECT_EQ(uris, contacts);
    }
}

TEST_F(NotifyDelivery, ReadsPerSimOnlyTheDocumentsThatAResourceCanStillBeGiven) {
    // "unnamed" belongs to no resource and is passed over. The broken "a" is read but leaves tel:1
    // open, so "A" is read next and given to it. Once "b" has served tel:2, nobody is waiting for
    // "B".
    const auto notify = listNotify({
        root(resource("tel:1", "a") + resource("tel:2", "b")),
        pidfPart("unnamed", contactPidf("unnamed")),
        pidfPart("a", "<presence>"),
        pidfPart("A", contactPidf("second-a")),
        pidfPart("b", contactPidf("b")),
        pidfPart("B", contactPidf("late-b")),
    });
    EXPECT_EQ(answer(kSim, notify), 200);
    EXPECT_EQ(presentities(simClient), (Texts{"second-a", "b"}));
    // The list, the unusable document and the two that are given.
    EXPECT_EQ(log.count("XmlDecoder::n_count"), 4U);
}

TEST_F(NotifyDelivery, KeepsTheOtherContactsWhenADocumentIsUnusable) {
    for (const char* unusable : {"", "<presence>"}) {
        for (const size_t index : {0, 1}) {
            std::vector<sample::Part> parts = sample::listParts(2);
            // Index 0 of the parts is the root, hence the 1 +. Spoiling the first document and
            // then the second shows that neither the contact after it nor the one before it
            // suffers.
            parts[1 + index].body = unusable;
            expectBothAccept(listNotify(parts));

            Texts expected{contactUri(0), contactUri(1)};
            EXPECT_EQ(presentities(slotClient), expected);  // the resource's own uri stands in
            // The same list serves both checks and is changed between them, so their order
            // matters: per slot both uris are there, per SIM the contact with the unusable
            // document has an empty one.
            expected[index].clear();
            EXPECT_EQ(presentities(simClient), expected);
        }
    }
}

TEST_F(NotifyDelivery, WorksOnASharedDocumentOnce) {
    const auto notify = listNotify({root(resource("tel:1", "c") + resource("tel:2", "c") + resource("tel:3", "c")),
                                    pidfPart("c", contactPidf("shared"))});
    EXPECT_EQ(answer(kSim, notify), 200);
    // The tuples are converted once for the three contacts, and the loop below shows that each of
    // them still gets the full set.
    EXPECT_EQ(log.count("populatePresTupleWrapperArray called"), 1U);
    const auto sim = simClient->deliveries.take().at(0);
    for (const auto& contact : sim.contacts) {
        EXPECT_EQ(contact.tuples.size(), sample::kTuplesPerContact);
    }

    // The XML reader logs as it goes, so equal counts mean that each service read the same documents as often.
    const size_t readerLines = log.count("XrSingleElementList::Add");
    // Without this, two counts of zero would be equal and prove nothing, for instance after a
    // change in the reader's log text.
    ASSERT_GT(readerLines, 0U);
    log.clear();
    EXPECT_EQ(answer(kSlot, notify), 200);
    EXPECT_EQ(log.count("XrSingleElementList::Add"), readerLines);
    EXPECT_EQ(presentities(slotClient), Texts(3, "shared"));
}

TEST_F(NotifyDelivery, MergesTheChatbotVersionsOfEachDocumentAndOfNoOther) {
    using namespace uce::service;
    // Three tuples become two: the second chatbot tuple is folded into the first, which keeps its
    // place ahead of the file tuple and lists both versions as "#=1,#=2".
    const std::string first = sample::pidf("tel:1", sample::tuple("tel:1", kChatbot, kVersion1) +
                                                        sample::tuple("tel:1", kFileOverHttp, kVersion1) +
                                                        sample::tuple("tel:1", kChatbot, kVersion2));
    const std::string second = sample::pidf("tel:2", sample::tuple("tel:2", kChatbot, kVersion2));
    // A failed ASSERT leaves only this lambda, and the test goes on after the call.
    const auto expectFirst = [](const std::vector<uceaidlservice::PresTupleInfo>& tuples) {
        ASSERT_EQ(tuples.size(), 2U);
        EXPECT_EQ(tuples[0].featureTag, uce::tag::kChatbot);
        EXPECT_EQ(tuples[0].version, "+g.gsma.rcs.botversion=\"#=1,#=2\"");
        EXPECT_EQ(tuples[1].featureTag, uce::tag::kFileOverHttp);
    };

    EXPECT_EQ(answer(kSim, sample::gzipNotify(sample::kPidfType, first)), 200);
    expectFirst(simClient->deliveries.take().at(0).contacts.at(0).tuples);

    // Both documents now come in one NOTIFY. The second has version 2 alone, so a merge that
    // carried over from the first would show "#=1" in it.
    EXPECT_EQ(answer(kSim, listNotify({root(resource("tel:1", "a") + resource("tel:2", "b")), pidfPart("a", first),
                                       pidfPart("b", second)})),
              200);
    const auto list = simClient->deliveries.take().at(0);
    ASSERT_EQ(list.contacts.size(), 2U);
    expectFirst(list.contacts[0].tuples);
    ASSERT_EQ(list.contacts[1].tuples.size(), 1U);
    EXPECT_EQ(list.contacts[1].tuples[0].version, "+g.gsma.rcs.botversion=\"#=2\"");
}

// A client that fills a collector through the service's steps gets what the NOTIFY of the same parts brings.
TEST_F(NotifyDelivery, DeliversACollectorFilledStepByStepAsTheNotifyOfItsParts) {
    using namespace uce::service;
    const std::string bots = sample::pidf("tel:1", sample::tuple("tel:1", kChatbot, kVersion1) +
                                                       sample::tuple("tel:1", kStandaloneChatbot, kVersion2) +
                                                       sample::tuple("tel:1", kChatbot, kVersion2));
    // The ids are chosen so that pairing has work to do: "Bots" matches "bots" only without regard
    // to case, two resources share one part, one names a part that does not come, and "Shared"
    // arrives when "shared" has already been given.
    const std::vector<sample::Part> parts = {
        root(resource("tel:1", "Bots") + resource("tel:2", "shared") + resource("tel:3", "missing") +
             resource("tel:4", "shared")),
        pidfPart("bots", bots),
        pidfPart("shared", contactPidf("tel:2")),
        pidfPart("Shared", contactPidf("late")),
    };
    // Gives the conversion lines logged since the log was last cleared, and clears it again. What
    // stands before the fourth bar is cut off, because the file line and the thread may differ
    // between the two ways while the message may not.
    const auto conversionLines = [this] {
        Texts lines;
        for (const std::string& line : log.lines()) {
            if (line.find("PresenceTupleWrapper") != std::string::npos) {
                size_t message = 0;  // after the file, the line and the thread
                for (int bar = 0; bar < 4; ++bar) {
                    message = line.find('|', message) + 1;
                }
                lines.push_back(line.substr(message));
            }
        }
        log.clear();
        return lines;
    };
    // Flattens a delivery into one list of texts, so that a single comparison covers the list, its
    // contacts and their tuples in order.
    const auto described = [](const SimClient::Delivery& delivery) {
        Texts fields{delivery.list.uri, std::to_string(delivery.list.requestId)};
        for (const auto& contact : delivery.contacts) {
            fields.insert(fields.end(), {contact.resourceUri, contact.instanceId, contact.presentityUri});
            for (const auto& tuple : contact.tuples) {
                fields.insert(fields.end(), {tuple.featureTag, tuple.contactUri, tuple.timestamp, tuple.version});
            }
        }
        return fields;
    };

    const UCE_IND_NOTIFYMSGRECEIVED notify = listNotify(parts);
    // Drops what was logged before, so that the lines compared later belong to the NOTIFY alone.
    log.clear();
    EXPECT_EQ(answer(kSim, notify), 200);
    const Texts notifiedLines = conversionLines();
    const auto notified = simClient->deliveries.take();

    auto* collector = uce::allocateRecord<xrPresenceEnNotify>();
    ASSERT_NE(collector, nullptr);
    collector->kind = uce::NotifyKind::kList;
    // The kind and the number of documents to come, here three, are filled in before the first
    // step.
    collector->documentsPending = parts.size() - 1;
    // The list goes first, since it holds the resources that the documents are to be paired with.
    // An ASSERT, as the later steps work on the collector it fills.
    ASSERT_EQ(simService->imspHandleRlmiNotify(0, collector, parts[0].body.c_str()), 0U);
    const char* contentIds[] = {"bots", "shared", "Shared"};  // as the pipeline passes them, without brackets
    for (size_t i = 0; i < std::size(contentIds); ++i) {
        EXPECT_EQ(simService->imspHandlePidfNotify(notify.subscriptionState.c_str(), kRequestId, collector,
                                                   parts[i + 1].body.c_str(), contentIds[i]),
                  0U);
    }
    // Hands the collector back to the service; it must not be touched after this.
    simService->FreeNotifyData(collector);
    const auto stepped = simClient->deliveries.take();

    ASSERT_EQ(notified.size(), 1U);
    ASSERT_EQ(stepped.size(), 1U);
    EXPECT_EQ(described(stepped[0]), described(notified[0]));
    // The comparison above would also hold for two results that were wrong alike. These two lines
    // tie it to real content: both users of "shared" have its document, and "late" went to
    // neither.
    EXPECT_EQ(notified[0].contacts[1].presentityUri, "tel:2");
    EXPECT_EQ(notified[0].contacts[3].tuples.size(), sample::kTuplesPerContact);
    EXPECT_EQ(conversionLines(), notifiedLines);
}

TEST_F(NotifyDelivery, ReadsTheSubscriptionState) {
    // The lifetime is held to 65535, so 86400 and the twenty nines both end there, while -1 or no
    // value gives 0. The reason is all that follows "reason=", later parameters included, and of
    // 400 characters 299 remain. An unknown word such as "activeX" gives state 3 in both services.
    // Only the empty header divides them: 2 per SIM, 0 per slot.
    const struct {
        std::string header;
        int simState;
        int slotState;
        int expires;
        std::string reason;
    } cases[] = {
        {"active;expires=600", 0, 0, 600, ""},
        {"active;expires=86400", 0, 0, 65535, ""},
        {"active;expires=99999999999999999999", 0, 0, 65535, ""},
        {"active;expires=-1", 0, 0, 0, ""},
        {"pending", 1, 1, 0, ""},
        {"terminated;reason=timeout;retry-after=5", 2, 2, 0, "timeout;retry-after=5"},
        {"terminated;reason=" + std::string(400, 'r'), 2, 2, 0, std::string(299, 'r')},
        {"activeX;expires=5", 3, 3, 5, ""},
        {"", 2, 0, 0, ""},
    };
    // A bare RLMI is enough here: it makes the per-SIM service deliver a list, and the list is
    // where that client finds the state, the lifetime and the reason.
    auto notify = sample::plainNotify(sample::kRlmiType, sample::rlmi(resource("tel:1", "c")));
    for (const auto& row : cases) {
        SCOPED_TRACE(row.header);
        notify.subscriptionState = row.header;
        expectBothAccept(notify);
        const auto list = simClient->deliveries.take().at(0).list;
        EXPECT_EQ(static_cast<int>(list.subscriptionState), row.simState);
        EXPECT_EQ(list.expires, row.expires);
        EXPECT_EQ(list.terminatedReason, row.reason);
        const auto status = slotClient->deliveries.take().at(0).status;
        EXPECT_EQ(static_cast<int>(status.state), row.slotState);
        EXPECT_EQ(status.terminationReason, row.reason);
        EXPECT_EQ(status.value, 0);
    }
}

TEST_F(NotifyDelivery, CarriesTheUserDataUntilTheSubscriptionHasTerminated) {
    // Once with a list and once with a single document. The copy is taken by value because its
    // state is changed below.
    for (auto notify : {listNotify(sample::listParts(1)), sample::plainNotify(sample::kPidfType, contactPidf("c"))}) {
        // The modem's acceptance ties the user data 42 to the request id that the NOTIFYs carry.
        // It is delivered anew for the second kind, as the terminated NOTIFY of the first round
        // has ended the tie.
        RcsIpcResponse accepted = makeResponse(kSlot, ClientCmdId::kGetContactListCap, kModemSuccess, 42);
        accepted.setRequestId(kRequestId);
        modem.deliver(accepted);

        std::vector<int64_t> userData;
        // The terminating NOTIFY itself still carries 42. The one after it has the same request id
        // but finds nothing kept for it, and brings 0.
        for (const char* state : {"active", "terminated", "active"}) {
            notify.subscriptionState = state;
            EXPECT_EQ(answer(kSlot, notify), 200);
            userData.push_back(slotClient->deliveries.take().at(0).userData);
        }
        EXPECT_EQ(userData, (std::vector<int64_t>{42, 42, 0}));
    }
}

}  // namespace
