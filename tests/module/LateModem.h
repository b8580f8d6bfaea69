// A modem for the stress tests of the connection services. It makes a connection of its own for each creation that it
// is asked for, but answers creations late and out of order; it keeps count of its connections that are open and of
// the closes that name none. Any thread may call.
#pragma once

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
    // It answers every request of `modem` from now on, and outlives the module's use of it.
    explicit LateModem(ModemControl& modem) : mModem(modem) {
        modem.onRequest([this](const RcsIpcMessage& request) { answer(request); });
    }

    // Answers the creations that it still holds, until the module has heard every answer and asks for no more.
    void answerHeld() {
        for (;;) {
            std::vector<RcsIpcMessage> held;
            {
                const std::lock_guard lock(mMutex);
                held.swap(mHeld);
            }
            if (held.empty()) {
                return;
            }
            for (const RcsIpcMessage& creation : held) {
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
    // On the delivery thread.
    void answer(const RcsIpcMessage& request) {
        switch (request.getClientCmdId()) {
            case ClientCmdId::kVerifyFeatureTags:
                mModem.send(with(responseTo(request), std::string()));
                break;
            case ClientCmdId::kCreateConnection: {
                const std::lock_guard lock(mMutex);
                mHeld.push_back(request);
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
        answerOneHeldNow();
    }

    // Now and then, a creation held back, picked at random.
    void answerOneHeldNow() {
        RcsIpcMessage creation;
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

    // Makes the connection, and sends it a message that names the feature tags that it was asked for.
    void create(const RcsIpcMessage& creation) {
        uint64_t modemHandle = 0;
        {
            const std::lock_guard lock(mMutex);
            modemHandle = ++mLastHandle;
            mOpen.insert(modemHandle);
        }
        mModem.send(with(responseTo(creation), modemHandle));
        const std::string tags = creation.record<CreateConnectionCommand>()->featureTags;
        mModem.send(with(makeIndication(static_cast<eInstanceID2>(creation.getInstanceId()),
                                        IndicationType::kIncomingMessage, static_cast<int64_t>(modemHandle)),
                         CM_INCOMING_MESSAGE{{tags.begin(), tags.end()}, tags, 0}));
    }

    ModemControl& mModem;
    mutable std::mutex mMutex;  // guards the rest
    std::minstd_rand mRandom{18};
    std::vector<RcsIpcMessage> mHeld;  // creations not answered yet
    std::set<uint64_t> mOpen;
    uint64_t mLastHandle = 1000;
    size_t mStrayCloses = 0;
};
