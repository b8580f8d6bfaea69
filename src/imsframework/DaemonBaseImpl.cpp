#include "imsframework/DaemonBaseImpl.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <span>
#include <utility>

#include "imsframework/ImsLog.h"

namespace {

constexpr size_t kDrainBufferSize = 256;

// Set while a thread logs a failed wake-up. That line is itself posted to the log buffer's loop, so a failure
// there would otherwise log again without end.
thread_local bool tReportingFailedWakeUp = false;

}  // namespace

bool DaemonBaseImpl::initialize() {
    const int epollFd = epoll_create(kMaxReadyDescriptors);
    if (epollFd < 0) {
        mSetUpFailed = true;
        IMS_LOG(kError, "unable to create epoll instance");
        return false;
    }
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_DGRAM, 0, sockets) != 0) {
        mSetUpFailed = true;
        IMS_LOG(kError, "unable to create socket pair");
        close(epollFd);
        return false;
    }
    for (const int socket : sockets) {
        fcntl(socket, F_SETFL, O_NONBLOCK);
    }
    mEpollFd = epollFd;
    miReadSocket = sockets[0];
    miWriteSocket = sockets[1];
    addFdToListen(miReadSocket, nullptr);

    // Whoever posted before the write end existed could not wake the loop.
    std::unique_lock lock(mQueueMutex);
    const bool postedEarly = !mQueue.empty();
    lock.unlock();
    if (postedEarly) {
        wakeUp();
    }
    return true;
}

bool DaemonBaseImpl::postToQueue(ImsEventBase* handler, std::shared_ptr<ImsEvent> event) {
    auto entry = std::make_unique<EVENT_DATA>(EVENT_DATA{handler, std::move(event)});
    {
        const std::lock_guard lock(mQueueMutex);
        mQueue.push_back(std::move(entry));
    }
    return wakeUp();
}

bool DaemonBaseImpl::wakeUp() {
    const int socket = miWriteSocket;
    ssize_t sent = -1;
    if (socket >= 0) {
        const uint64_t one = 1;
        sent = TEMP_FAILURE_RETRY(write(socket, &one, sizeof one));
        // A full socket means that a wake-up is pending anyway.
        if (sent == sizeof one || (sent < 0 && errno == EAGAIN)) {
            return true;
        }
    } else if (!mSetUpFailed) {
        return true;  // `initialize` will see the entry
    }
    if (!std::exchange(tReportingFailedWakeUp, true)) {
        IMS_LOG(kError, "postToQueue: Unable to send data [%d]", static_cast<int>(sent));
        tReportingFailedWakeUp = false;
    }
    return false;
}

void DaemonBaseImpl::addFdToListen(int fd, ImsEventBase* handler) {
    if (!mWatched.emplace(fd, handler).second) {
        IMS_LOG(kFlow, "addFdToListen[%x]: fd[%d] already in list", logAddress(this), fd);
        return;
    }
    epoll_event interest{};
    interest.events = EPOLLIN | EPOLLHUP | EPOLLET;
    interest.data.fd = fd;
    const int status = epoll_ctl(mEpollFd, EPOLL_CTL_ADD, fd, &interest);
    IMS_LOG(kFlow, "addFdToListen[%x]: adding fd[%d] status[%d]", logAddress(this), fd, status);
}

void DaemonBaseImpl::removefd(int fd) {
    if (mWatched.erase(fd) == 0) {
        return;
    }
    const int status = epoll_ctl(mEpollFd, EPOLL_CTL_DEL, fd, nullptr);
    IMS_LOG(kFlow, "removefd[%x]: remove fd[%d] status[%d]", logAddress(this), fd, status);
}

void DaemonBaseImpl::run() {
    for (;;) {
        processEvents(-1);
    }
}

void DaemonBaseImpl::processEvents(int timeoutMs) {
    if (mEpollFd < 0) {
        // Nothing can wake a loop whose set-up failed. Sleeping out the timeout keeps `run` from spinning.
        poll(nullptr, 0, timeoutMs);
        return;
    }
    const int count = epoll_wait(mEpollFd, mReady.data(), kMaxReadyDescriptors, timeoutMs);
    if (count < 0) {
        return;
    }
    for (const epoll_event& ready : std::span(mReady).first(count)) {
        if ((ready.events & EPOLLIN) != 0) {
            onReadable(ready.data.fd);
        }
        if ((ready.events & EPOLLHUP) != 0) {
            onHangUp(ready.data.fd);
        }
    }
}

void DaemonBaseImpl::onReadable(int fd) {
    if (fd == miReadSocket) {
        readQueue();
    } else if (const auto watched = mWatched.find(fd); watched != mWatched.end()) {
        IMS_LOG(kFlow, "processEvents[%x]: Event for fd[%d]", logAddress(this), fd);
        if (ImsEventBase* handler = watched->second) {
            handler->handleEvent(std::make_shared<ImsSocketEvent>(fd, ImsSocketEvent::Kind::kReadable));
        }
    }
}

void DaemonBaseImpl::onHangUp(int fd) {
    if (fd == miReadSocket) {
        IMS_LOG(kError, "miReadSocket is closed");
    } else if (const auto watched = mWatched.find(fd); watched != mWatched.end()) {
        IMS_LOG(kFlow, "processEvents[%x]: closed Event for fd[%d]", logAddress(this), fd);
        if (ImsEventBase* handler = watched->second) {
            handler->handleEvent(std::make_shared<ImsSocketEvent>(fd, ImsSocketEvent::Kind::kClosed));
        }
        removefd(fd);
        close(fd);
    }
}

void DaemonBaseImpl::readQueue() {
    // The socket is edge-triggered: only an empty one lets the next post wake the loop.
    char discarded[kDrainBufferSize];
    while (read(miReadSocket, discarded, sizeof discarded) > 0) {
    }
    while (const auto entry = takeFirstEntry()) {
        entry->handler->handleEvent(entry->event);
    }
}

std::unique_ptr<DaemonBaseImpl::EVENT_DATA> DaemonBaseImpl::takeFirstEntry() {
    const std::lock_guard lock(mQueueMutex);
    if (mQueue.empty()) {
        return nullptr;
    }
    auto entry = std::move(mQueue.front());
    mQueue.pop_front();
    return entry;
}
