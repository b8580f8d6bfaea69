// Three clients share the capability services of one SIM, or of one slot, while their services are created, closed
// and replaced and clients die, and the modem answers late and out of order. One client keeps its services all along,
// so that someone is there to read what the network sends. At the end the counts are exact: each NOTIFY and each
// incoming OPTIONS is answered once, no client hears of a request that it did not make, and the modem gets no request
// that no client made.

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "aidl/uceaidlservice/Root.h"
#include "module/StartedModule.h"
#include "support/CapabilityClients.h"
#include "support/FreshProcess.h"

namespace {

using namespace scene;

constexpr int kSeats = 3;  // the first keeps its services
constexpr int kRounds = 24;
constexpr uid_t kFirstUid = 10100;      // of the seats' processes
constexpr int64_t kRequestsEach = 100;  // a client's user data are its number times this, plus a count

// The modem: it keeps each request and answers it later, in an order of its own, with what follows from it. It
// sends incoming OPTIONS and NOTIFYs of no one's subscription between its answers.
class LateModem {
public:
    explicit LateModem(ModemControl& modem) : mModem(modem) {
        mModem.onRequest([this](const RcsIpcMessage& request) { keep(request); });
    }

    ~LateModem() {
        stop();
        mModem.onRequest({});
        mModem.waitUntilIdle();
    }

    // A client's number is valid from now on.
    void admit(int64_t client) {
        const std::lock_guard lock(mMutex);
        mClients.insert(client);
    }

    // Until every request has been answered and everything sent has been read.
    void stop() {
        if (mThread.joinable()) {
            mThread.request_stop();
            mChanged.notify_all();
            mThread.join();
        }
        mModem.waitUntilIdle();
    }

    // The request whose answer a service heard, by its request id.
    int64_t userDataOf(int32_t requestId) const {
        const std::lock_guard lock(mMutex);
        const auto found = mUserData.find(static_cast<uint32_t>(requestId));
        return found != mUserData.end() ? found->second : -1;
    }

    struct Counts {
        std::map<uint32_t, int> notifyAnswers;   // by transaction, for every NOTIFY sent
        std::map<uint32_t, int> optionsAnswers;  // likewise for the incoming OPTIONS
        std::vector<std::string> unmade;         // the requests that no client made
    };

    Counts counts() const {
        const std::lock_guard lock(mMutex);
        return mCounts;
    }

private:
    void keep(const RcsIpcMessage& request) {
        const std::lock_guard lock(mMutex);
        const auto transactionOf = [&] {
            uint32_t transaction = 0;
            std::memcpy(&transaction, request.getBufferData().data(), sizeof transaction);
            return transaction;
        };
        const auto userData = static_cast<int64_t>(fromUserData(request.getUserData()));
        const ClientCmdId command = request.getClientCmdId();
        if (command == ClientCmdId::kNotifyAnswer) {
            ++mCounts.notifyAnswers[transactionOf()];
        } else if (command == ClientCmdId::kIncomingOptionResponse) {
            ++mCounts.optionsAnswers[request.record<OptionsAnswerCommand>()->transactionId];
        } else if (!mClients.contains(userData / kRequestsEach) ||
                   (command == ClientCmdId::kRequestContactCdInfo && !continues(request, userData))) {
            mCounts.unmade.push_back(std::to_string(static_cast<int>(command)) + " " + std::to_string(userData));
        } else {
            if (command == ClientCmdId::kSetMyCdInfo) {
                mQueries.insert(userData);
            }
            mUserData[request.getRequestId()] = userData;
            mPending.push_back(request);
            mChanged.notify_all();
        }
    }

    // Whether a query for a contact continues one that the client began, once, for the contact that it named.
    bool continues(const RcsIpcMessage& request, int64_t userData) {
        const auto* query = request.record<ContactQueryCommand>();
        return query != nullptr && query->uris == std::vector<std::string>{contactOf(userData)} &&
               (mQueries.erase(userData) != 0 || mSingleQueries.insert(userData).second);
    }

    void run(const std::stop_token& stop) {
        std::mt19937 random(17);
        std::unique_lock lock(mMutex);
        while (!stop.stop_requested() || !mPending.empty()) {
            mChanged.wait(lock, [&] { return stop.stop_requested() || !mPending.empty(); });
            std::vector<RcsIpcMessage> due = std::exchange(mPending, {});
            lock.unlock();
            std::shuffle(due.begin(), due.end(), random);
            for (const RcsIpcMessage& request : due) {
                answer(request);
            }
            sendUnasked();
            mModem.waitUntilIdle();
            lock.lock();
        }
    }

    void answer(const RcsIpcMessage& request) {
        mModem.send(responseTo(request));
        const auto userData = static_cast<int64_t>(fromUserData(request.getUserData()));
        switch (request.getClientCmdId()) {
            case ClientCmdId::kGetContactCap:
                mModem.send(with(indicationFor(request, IndicationType::kSipResponse),
                                 UCE_IND_SIPRESPONSERECEIVED{200, 0, "OK", ""}));
                mModem.send(notify(request.getRequestId(), contactOf(userData)));
                break;
            case ClientCmdId::kRequestContactCdInfo:
                mModem.send(with(indicationFor(request, IndicationType::kCdStatusUpdate),
                                 UCE_IND_CDSTATUSUPATE{contactOf(userData), 200, "OK", "", {}}));
                break;
            default:
                break;
        }
    }

    void sendUnasked() {
        mModem.send(notify(0, "tel:+1"));
        const uint32_t transaction = ++mTransactions;
        {
            const std::lock_guard lock(mMutex);
            mCounts.optionsAnswers.try_emplace(transaction, 0);
        }
        mModem.send(with(makeIndication(kInstance, IndicationType::kIncomingOptions),
                         UCE_IND_INCOMINGOPTIONS{"sip:bob@example.com", transaction}));
    }

    // A NOTIFY whose contact is `entity`, for the subscription of `requestId`.
    RcsIpcIndication notify(uint32_t requestId, const std::string& entity) {
        const uint32_t transaction = ++mTransactions;
        {
            const std::lock_guard lock(mMutex);
            mCounts.notifyAnswers.try_emplace(transaction, 0);
        }
        auto body = sample::gzipNotify(sample::kListType,
                                       sample::multipart({sample::rlmiPart(sample::rlmi(sample::resource(entity, "a"))),
                                                          sample::pidfPart("a", sample::pidf(entity, ""))}));
        body.transactionId = transaction;
        RcsIpcIndication indication = with(makeIndication(kInstance, IndicationType::kNotify), std::move(body));
        indication.setRequestId(requestId);
        return indication;
    }

public:
    static std::string contactOf(int64_t userData) { return "tel:+" + std::to_string(userData); }

private:
    ModemControl& mModem;
    std::atomic<uint32_t> mTransactions = 0;
    mutable std::mutex mMutex;  // guards the rest
    std::condition_variable mChanged;
    std::set<int64_t> mClients;
    std::vector<RcsIpcMessage> mPending;
    std::map<uint32_t, int64_t> mUserData;  // by request id
    std::set<int64_t> mQueries;             // whose contact is still to be asked for
    std::set<int64_t> mSingleQueries;       // asked for at once
    Counts mCounts;
    std::jthread mThread{[this](const std::stop_token& stop) { run(stop); }};
};

// What the clients heard of requests that they did not make, by client.
class Tally {
public:
    void heard(int64_t client, int64_t userData) {
        if (userData / kRequestsEach != client) {
            const std::lock_guard lock(mMutex);
            ++mForeign[client];
        }
    }

    std::map<int64_t, int> foreign() const {
        const std::lock_guard lock(mMutex);
        return mForeign;
    }

private:
    mutable std::mutex mMutex;  // guards mForeign
    std::map<int64_t, int> mForeign;
};

// The number of the client that keeps its services; the others are numbered by seat and round.
constexpr int64_t kKeeper = 1000;

// A client's listeners, which check the user data of what they hear. The keeper answers every incoming OPTIONS.
struct Ears {
    LateModem& modem;
    Tally& tally;
    int64_t client;
    std::function<void(int32_t transaction)> answerOptions;

    // Of the NOTIFYs of contacts, only the keeper's are known to have a live owner all along.
    void heardContact(const std::string& contact) const {
        if (client != kKeeper && contact.starts_with(LateModem::contactOf(kKeeper))) {
            tally.heard(client, kKeeper * kRequestsEach);
        }
    }
};

template <typename Base>
class Listening : public Base {
public:
    explicit Listening(const Ears& ears) : mEars(ears) {}

protected:
    const Ears mEars;
};

class SimPresenceEars final : public Listening<clients::SimPresence> {
public:
    using Listening::Listening;
    ndk::ScopedAStatus onCmdStatus(const uceaidlservice::PresCmdStatus& status) override {
        mEars.tally.heard(mEars.client, status.userData);
        return ndk::ScopedAStatus::ok();
    }
    ndk::ScopedAStatus onSipResponseReceived(const uceaidlservice::PresSipResponse& response) override {
        mEars.tally.heard(mEars.client, mEars.modem.userDataOf(response.requestId));
        return ndk::ScopedAStatus::ok();
    }
    ndk::ScopedAStatus onListContactCapInfoReceived(const uceaidlservice::PresRlmiInfo& /*list*/,
                                                    const std::vector<uceaidlservice::PresResInfo>& contacts) override {
        mEars.heardContact(contacts.at(0).presentityUri);
        return ndk::ScopedAStatus::ok();
    }
};

class SimOptionsEars final : public Listening<clients::SimOptions> {
public:
    using Listening::Listening;
    ndk::ScopedAStatus onCmdStatus(const uceaidlservice::OptionsCmdStatus& status) override {
        mEars.tally.heard(mEars.client, status.userData);
        return ndk::ScopedAStatus::ok();
    }
    ndk::ScopedAStatus onSipResponseReceived(const std::string& /*uri*/,
                                             const uceaidlservice::OptionsSipResponse& response,
                                             const uceaidlservice::OptionsCapabilityInfo& /*info*/) override {
        mEars.tally.heard(mEars.client, mEars.modem.userDataOf(response.requestId));
        return ndk::ScopedAStatus::ok();
    }
    ndk::ScopedAStatus onIncomingOptions(const std::string& /*uri*/,
                                         const uceaidlservice::OptionsCapabilityInfo& /*info*/, int32_t tId) override {
        mEars.answerOptions(tId);
        return ndk::ScopedAStatus::ok();
    }
};

// What the two per-slot listeners share.
template <typename Base>
class SlotListening : public Listening<Base> {
public:
    using Listening<Base>::Listening;
    ndk::ScopedAStatus onCmdStatus(int64_t userData, rcsuceaidlservice::UceStatusCode /*status*/) override {
        this->mEars.tally.heard(this->mEars.client, userData);
        return ndk::ScopedAStatus::ok();
    }
};

class SlotPresenceEars final : public SlotListening<clients::SlotPresence> {
public:
    using SlotListening::SlotListening;
    ndk::ScopedAStatus onSipResponseReceived(int64_t userData, const rcsuceaidlservice::SipResponse& /*response*/,
                                             uint16_t /*value*/) override {
        mEars.tally.heard(mEars.client, userData);
        return ndk::ScopedAStatus::ok();
    }
    // User data 0: a NOTIFY of a subscription whose service has gone, which every service reads.
    ndk::ScopedAStatus onSubscriptionInfoReceived(int64_t userData,
                                                  const rcsuceaidlservice::SubscriptionStatus& /*status*/,
                                                  const std::vector<rcsuceaidlservice::SubscriptionInfo>& contacts,
                                                  bool /*isList*/) override {
        if (userData != 0) {
            mEars.tally.heard(mEars.client, userData);
        }
        mEars.heardContact(contacts.at(0).presentityUri);
        return ndk::ScopedAStatus::ok();
    }
};

class SlotOptionsEars final : public SlotListening<clients::SlotOptions> {
public:
    using SlotListening::SlotListening;
    ndk::ScopedAStatus onSipResponseReceived(int64_t userData, const rcsuceaidlservice::SipResponse& /*response*/,
                                             const std::vector<std::string>& /*tags*/) override {
        mEars.tally.heard(mEars.client, userData);
        return ndk::ScopedAStatus::ok();
    }
    ndk::ScopedAStatus onIncomingOptions(const std::string& /*uri*/, const std::vector<std::string>& /*tags*/,
                                         int32_t tId) override {
        mEars.answerOptions(tId);
        return ndk::ScopedAStatus::ok();
    }
};

enum class Ending { kClose, kReplace, kDie, kAbandon };

// One client of the SIM: a root listener and a presence and an options service, which it uses and then ends.
class SimSeat {
public:
    SimSeat(const Ears& ears) : mEars(ears) {
        uceaidlservice::UceStatus status;
        mRoot->addUceListener(mRootListener, &status);
        open();
    }

    // Each call has a status of its own: the keeper answers on the modem's thread while its seat's thread asks.
    void use(int64_t userData) {
        uceaidlservice::UceStatus status;
        mPresence->getContactCapability(0, LateModem::contactOf(userData), userData, &status);
        mOptions->getContactCapability(0, LateModem::contactOf(userData + 1), userData + 1, &status);
    }

    void answer(int32_t transaction) {
        uceaidlservice::UceStatus status;
        mOptions->responseIncomingOptions(0, transaction, 200, "OK", "", {}, 0, &status);
    }

    void end(Ending ending) {
        switch (ending) {
            case Ending::kReplace:
                close();
                open();
                [[fallthrough]];
            case Ending::kClose:
                close();
                break;
            case Ending::kDie:
                for (ndk::ICInterface* binder : std::initializer_list<ndk::ICInterface*>{
                         mRootListener.get(), mPresenceEars.get(), mOptionsEars.get()}) {
                    binder::kill(*binder);
                }
                break;
            case Ending::kAbandon:
                break;
        }
    }

private:
    void open() {
        uceaidlservice::UceStatus status;
        mRoot->createPresenceService(mPresenceEars, 1, kIccId, &status);
        mRoot->createOptionsService(mOptionsEars, 1, kIccId, &status);
        startedDaemon->waitForMainLoop();
        mRoot->getPresenceService(mPresenceEars->serviceHandle, &mPresence);
        mRoot->getOptionsService(mOptionsEars->serviceHandle, &mOptions);
        ASSERT_NE(mPresence, nullptr);
        ASSERT_NE(mOptions, nullptr);
    }

    void close() {
        mRoot->destroyPresenceService(mPresenceEars->serviceHandle);
        mRoot->destroyOptionsService(mOptionsEars->serviceHandle);
    }

    const Ears mEars;
    const std::shared_ptr<uceaidlservice::IUceService> mRoot = binder::findService<uceaidlservice::IUceService>();
    const std::shared_ptr<clients::Root> mRootListener = make<clients::Root>();
    const std::shared_ptr<SimPresenceEars> mPresenceEars = SharedRefBase::make<SimPresenceEars>(mEars);
    const std::shared_ptr<SimOptionsEars> mOptionsEars = SharedRefBase::make<SimOptionsEars>(mEars);
    std::shared_ptr<uceaidlservice::IPresenceService> mPresence;
    std::shared_ptr<uceaidlservice::IOptionsService> mOptions;
};

// One client of the slot, likewise.
class SlotSeat {
public:
    SlotSeat(const Ears& ears) : mEars(ears) { open(); }

    void use(int64_t userData) {
        rcsuceaidlservice::UceStatusCode status{};
        mPresence->getContactCapability({LateModem::contactOf(userData)}, userData, &status);
        mOptions->getContactCapability(LateModem::contactOf(userData + 1), {}, userData + 1, &status);
    }

    void answer(int32_t transaction) {
        rcsuceaidlservice::UceStatusCode status{};
        mOptions->respondToIncomingOptions(transaction, {200, "OK", ""}, {}, 0, &status);
    }

    void end(Ending ending) {
        switch (ending) {
            case Ending::kReplace: {
                const auto presence = mPresence;
                const auto options = mOptions;
                open();
                rcsuceaidlservice::UceStatusCode status{};
                presence->closeService(&status);
                options->closeService(&status);
                [[fallthrough]];
            }
            case Ending::kClose: {
                rcsuceaidlservice::UceStatusCode status{};
                mPresence->closeService(&status);
                mOptions->closeService(&status);
                break;
            }
            case Ending::kDie:
                binder::kill(*mPresenceEars);
                binder::kill(*mOptionsEars);
                break;
            case Ending::kAbandon:
                break;
        }
    }

private:
    void open() {
        mPresence = fromFactory<rcsuceaidlservice::IPresenceService>(&IImsFactory::createPresenceService, kInstance,
                                                                     mPresenceEars);
        mOptions = fromFactory<rcsuceaidlservice::IOptionsService>(&IImsFactory::createOptionsService, kInstance,
                                                                   mOptionsEars);
    }

    const Ears mEars;
    const std::shared_ptr<SlotPresenceEars> mPresenceEars = SharedRefBase::make<SlotPresenceEars>(mEars);
    const std::shared_ptr<SlotOptionsEars> mOptionsEars = SharedRefBase::make<SlotOptionsEars>(mEars);
    std::shared_ptr<rcsuceaidlservice::IPresenceService> mPresence;
    std::shared_ptr<rcsuceaidlservice::IOptionsService> mOptions;
};

template <typename Seat>
void storm(bool singleReg) {
    ModemControl& modem = startModule(singleReg);
    if (!singleReg) {
        modem.deliver(with(makeResponse(kInstance, ClientCmdId::kUceVersion), UCE_RESP_GETVERSION{"7.0"}));
    }
    Tally tally;
    LateModem lateModem(modem);
    lateModem.admit(kKeeper);
    std::atomic<Seat*> keeper = nullptr;
    Seat kept(Ears{lateModem, tally, kKeeper, [&](int32_t transaction) {
                       if (Seat* answering = keeper) {
                           answering->answer(transaction);
                       }
                   }});
    keeper = &kept;
    settle(modem);
    {
        std::vector<std::jthread> seats;
        for (int seat = 0; seat < kSeats; ++seat) {
            seats.emplace_back([&, seat] {
                const binder::CallingUid inItsProcess(kFirstUid + static_cast<uid_t>(seat));  // each seat's own share
                for (int round = 0; round < kRounds; ++round) {
                    if (seat == 0) {
                        kept.use(kKeeper * kRequestsEach + 2 * round);
                        continue;
                    }
                    const int64_t client = (seat + 1) * 1000 + round;
                    lateModem.admit(client);
                    Seat visitor(Ears{lateModem, tally, client, [](int32_t) {}});
                    visitor.use(client * kRequestsEach);
                    visitor.end(static_cast<Ending>((round + seat) % 4));
                }
            });
        }
    }
    binder::waitForDeathNotices();
    settle(modem);
    lateModem.stop();
    settle(modem);

    const LateModem::Counts counts = lateModem.counts();
    EXPECT_GT(counts.notifyAnswers.size(), 0U);
    for (const auto& [transaction, answers] : counts.notifyAnswers) {
        EXPECT_EQ(answers, 1) << "NOTIFY transaction " << transaction;
    }
    EXPECT_GT(counts.optionsAnswers.size(), 0U);
    for (const auto& [transaction, answers] : counts.optionsAnswers) {
        EXPECT_EQ(answers, 1) << "OPTIONS transaction " << transaction;
    }
    EXPECT_EQ(counts.unmade, std::vector<std::string>{});
    EXPECT_EQ(tally.foreign(), (std::map<int64_t, int>{}));
}

TEST(CapabilityStress, ThreeClientsOfOneSimHearOnlyTheirOwnAnswersAndTheNetworkIsAnsweredOnce) {
    runInFreshProcess([] { storm<SimSeat>(false); });
}

TEST(CapabilityStress, ThreeClientsOfOneSlotHearOnlyTheirOwnAnswersAndTheNetworkIsAnsweredOnce) {
    runInFreshProcess([] { storm<SlotSeat>(true); });
}

}  // namespace
