#include "connection/KeptHandles.h"

#include "android/SystemClock.h"

namespace connection {

int64_t answerClockMillis() {
    return android::uptimeMillis();
}

void KeptHandles::lapse(const Awaited& awaited, int64_t lapsedAt) {
    mLapsed.insert_or_assign(awaited.request.number, Lapsed{awaited.request.command, lapsedAt + kAnswerWaitMillis});
}

void KeptHandles::expire() {
    const int64_t now = answerClockMillis();
    std::erase_if(mLapsed, [&](const auto& entry) { return entry.second.forgottenAt <= now; });
    for (auto entry = mKept.begin(); entry != mKept.end();) {
        // However late this runs, a request is remembered for as long again from the end of its wait.
        if (entry->second.until <= now) {
            lapse(entry->second, entry->second.until);
            entry = mKept.erase(entry);
        } else {
            ++entry;
        }
    }
}

bool KeptHandles::holds(uint64_t handle) const {
    return mKept.contains(handle);
}

size_t KeptHandles::heldCount() {
    expire();
    return mKept.size();
}

bool KeptHandles::release(uint64_t handle, const Request& answered) {
    expire();
    if (const auto kept = mKept.find(handle); kept != mKept.end() && kept->second.request == answered) {
        mKept.erase(kept);
        return true;
    }
    const auto lapsed = mLapsed.find(answered.number);
    if (lapsed == mLapsed.end() || lapsed->second.command != answered.command) {
        return false;
    }
    mLapsed.erase(lapsed);
    return true;
}

void KeptHandles::lapseAll() {
    const int64_t now = answerClockMillis();
    for (const auto& [handle, awaited] : mKept) {
        lapse(awaited, now);
    }
    mKept.clear();
}

void KeptHandles::merge(KeptHandles&& other) {
    mKept.merge(other.mKept);
    mLapsed.merge(other.mLapsed);
}

size_t KeptHandles::awaitedCount() {
    expire();
    return mKept.size() + mLapsed.size();
}

}  // namespace connection
