// A modem for the stress tests of the connection services. It makes a connection of its own for each creation that it
// is asked for, but answers creations late and out of order, and as `Faults` says, some twice and some never; it keeps
// count of its connections that are open and of the closes that name none. Any thread may call.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "modem/Connections.h"
#include "modem/ModemControl.h"

class LateModem {
public:
    // One in so many creations, picked at random; 0 for none.
    struct Faults {
        unsigned doubled = 0;  // answered a second time, later, with the same connection
        unsigned missing = 0;  // never answered
    };

    // It answers every request of `modem` from now on, and outlives the module's use of it.
    LateModem(ModemControl& modem, Faults faults) : mModem(modem), mFaults(faults) {
        modem.onRequest([this](const RcsIpcMessage& request) { answer(request); });
    }
    explicit LateModem(ModemControl& modem) : LateModem(modem, Faults{}) {}

    // While it is quiet, it answers no creation and no verification until `answerHeld`.
    void keepQuiet(bool quiet) { mQuiet = quiet; }

    // Answers the creations that it still holds, until the module has heard every answer and asks for no more.
    void answerHeld() {
        for (;;) {
            std::vector<Held> held;
            {
                const std::lock_guard lock(mMutex);
                held.swap(mHeld);
            }
            if (held.empty()) {
                return;
            }
            for (const Held& creation : held) {
                create(creation);
            }
            mModem.waitUntilIdle();
        }
    }

    // Its connections that nobody closed.
    size_t openConnections() const {
        const std::lock_guard lock(mMutex);
        return mOpen.size();
    }

    // The closes of a connection that was not open: closed twice, or never made.
    size_t strayCloses() const {
        const std::lock_guard lock(mMutex);
        return mStrayCloses;
    }

private:
    // A creation or a verification to answer, and the connection that it made if it was answered before.
    struct Held {
        RcsIpcMessage request;
        uint64_t modemHandle = 0;
    };

    // On the delivery thread.
    void answer(const RcsIpcMessage& request) {
        switch (request.getClientCmdId()) {
            case ClientCmdId::kVerifyFeatureTags:
                if (mQuiet) {
                    const std::lock_guard lock(mMutex);
                    mHeld.push_back({request});
                } else {
                    mModem.send(with(responseTo(request), std::string()));
                }
                break;
            case ClientCmdId::kCreateConnection: {
                const std::lock_guard lock(mMutex);
                if (!picked(mFaults.missing)) {
                    mHeld.push_back({request});
                }
                break;
            }
            case ClientCmdId::kCloseConnection: {
                const std::lock_guard lock(mMutex);
                mStrayCloses += mOpen.erase(request.record<CloseConnectionCommand>()->modemHandle) == 0 ? 1 : 0;
                break;
            }
            case ClientCmdId::kSendMessage:
                mModem.send(with(responseTo(request), request.record<SendMessageCommand>()->modemHandle));
                break;
            default:  // the triggers, whose answers carry what their requests carried
                mModem.send(responseTo(request));
                break;
        }
        if (!mQuiet) {
            answerOneHeldNow();
        }
    }

    // With mMutex held.
    bool picked(unsigned oneIn) { return oneIn != 0 && mRandom() % oneIn == 0; }

    // Now and then, a creation held back, picked at random.
    void answerOneHeldNow() {
        Held creation;
        {
            const std::lock_guard lock(mMutex);
            if (mHeld.empty() || mRandom() % 3 != 0) {
                return;
            }
            const size_t picked = mRandom() % mHeld.size();
            creation = std::move(mHeld[picked]);
            mHeld.erase(mHeld.begin() + static_cast<std::ptrdiff_t>(picked));
        }
        create(creation);
    }

    // Makes the connection, and sends it a message that names the feature tags that it was asked for; or, for one
    // made before, sends the answer again. A verification refuses no tag.
    void create(const Held& held) {
        const RcsIpcMessage& creation = held.request;
        if (creation.getClientCmdId() == ClientCmdId::kVerifyFeatureTags) {
            mModem.send(with(responseTo(creation), std::string()));
            return;
        }
        if (held.modemHandle != 0) {
            mModem.send(with(responseTo(creation), held.modemHandle));
            return;
        }
        uint64_t modemHandle = 0;
        {
            const std::lock_guard lock(mMutex);
            modemHandle = ++mLastHandle;
            mOpen.insert(modemHandle);
            if (picked(mFaults.doubled)) {
                mHeld.push_back({creation, modemHandle});
            }
        }
        mModem.send(with(responseTo(creation), modemHandle));
        const std::string tags = creation.record<CreateConnectionCommand>()->featureTags;
        mModem.send(with(makeIndication(static_cast<eInstanceID2>(creation.getInstanceId()),
                                        IndicationType::kIncomingMessage, static_cast<int64_t>(modemHandle)),
                         CM_INCOMING_MESSAGE{{tags.begin(), tags.end()}, tags, 0}));
    }

    ModemControl& mModem;
    const Faults mFaults;
    std::atomic<bool> mQuiet = false;
    mutable std::mutex mMutex;  // guards the rest
    std::minstd_rand mRandom{18};
    std::vector<Held> mHeld;  // requests to answer
    std::set<uint64_t> mOpen;
    uint64_t mLastHandle = 1000;
    size_t mStrayCloses = 0;
};
