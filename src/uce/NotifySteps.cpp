#include "uce/NotifySteps.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imsframework/ImsLog.h"
#include "modem/RcsIpcRequest.h"
#include "modem/RcsProxy.h"
#include "sip_utility/src/sipMultipartmessagebodyUtility.h"
#include "sip_utility/src/xrSipHeader.h"
#include "sip_utility/src/xrSipUtils.h"
#include "uce/Capabilities.h"

namespace uce {

namespace {

constexpr uint16_t kNotifyAnswerIpcId = 518;
constexpr uint32_t kNotifyAnswerRequestId = 1;
constexpr int kDecimal = 10;

SubscriptionHeader::State stateNamed(std::string_view name) {
    using State = SubscriptionHeader::State;
    if (name == "active") {
        return State::kActive;
    }
    if (name == "pending") {
        return State::kPending;
    }
    return name == "terminated" ? State::kTerminated : State::kUnknown;
}

// What follows the first `key` in `text`, or null.
const char* textAfter(const char* text, const char* key) {
    const char* found = std::strstr(text, key);
    return found == nullptr ? nullptr : found + std::strlen(key);
}

template <typename Unsigned>
void appendLittleEndian(std::vector<unsigned char>& bytes, Unsigned value) {
    for (size_t i = 0; i < sizeof value; ++i) {
        bytes.push_back(static_cast<unsigned char>(value >> (i * CHAR_BIT)));
    }
}

}  // namespace

bool hasWholeBody(const UCE_IND_NOTIFYMSGRECEIVED& notify) {
    if (notify.bodyLength > notify.body.size()) {
        IMS_LOG(kError, "NOTIFY body length %u exceeds the %zu bytes received", notify.bodyLength, notify.body.size());
        return false;
    }
    return true;
}

Inflation inflateText(const char* body, unsigned length, char** text) {
    if (body == nullptr || length == 0 || length > UINT16_MAX || text == nullptr) {
        return {NotifyResult::kInvalidInput, 0};
    }
    char* bytes = nullptr;
    const unsigned size = DeCompressGzipData(body, static_cast<uint16_t>(length), &bytes);
    char* terminated = size == 0 ? nullptr : static_cast<char*>(std::realloc(bytes, size_t{size} + 1));
    if (terminated == nullptr) {
        std::free(bytes);
        return {NotifyResult::kFailed, size};
    }
    terminated[size] = '\0';
    *text = terminated;
    return {NotifyResult::kHandled, size};
}

NotifyKind classifyContentType(const char* contentType) {
    if (contentType == nullptr) {
        return NotifyKind::kUnknown;
    }
    if (std::strstr(contentType, "multipart/related") != nullptr) {
        IMS_LOG(kDetail, "<PRESENCE STAGES> Enabler, Content Type is multipart/related");
        return NotifyKind::kList;
    }
    if (std::strstr(contentType, "application/pidf+xml") != nullptr) {
        IMS_LOG(kDetail, "<PRESENCE STAGES> Enabler, Content Type is application/pidf+xml");
        return NotifyKind::kSingleDocument;
    }
    if (std::strstr(contentType, "application/rlmi+xml") != nullptr) {
        IMS_LOG(kDetail, "<PRESENCE STAGES> Enabler, Content Type is application/rlmi+xml");
        return NotifyKind::kList;
    }
    return NotifyKind::kUnknown;
}

NotifyBody::NotifyBody(const UCE_IND_NOTIFYMSGRECEIVED& notify, Malloced<char> inflated)
    : mInflated(std::move(inflated)), mLength(mInflated ? std::strlen(mInflated.get()) : notify.bodyLength) {
    if (!mInflated) {
        mPlain.assign(notify.body.begin(), notify.body.begin() + mLength);
    }
}

NotifyBody::~NotifyBody() {
    if (mParser) {
        IMS_LOG(kDetail, "SipMultipartMessageBodyUtility::deleting object %x", logAddress(mParser.get()));
    }
}

SipMultipartMessageBody* NotifyBody::split(const char* contentType) {
    mParser = std::make_unique<SipMultipartMessageBodyUtility>();
    IMS_LOG(kDetail, "SipMultipartMessageBodyUtility::creating new object %x", logAddress(mParser.get()));
    return withBoundedLines(LineBudget::kPassedOverLines, kSplitLines, "splitting the body", [&] {
        if (mInflated) {
            // The parser takes the inflated text over, measured, rather than keep a copy beside it.
            return mParser->xrSipGetMultiPartMessageBody(std::move(mInflated), mLength, contentType);
        }
        return mParser->xrSipGetMultiPartMessageBody(reinterpret_cast<unsigned char*>(mPlain.data()), mLength,
                                                     contentType);
    });
}

void sayDroppedLines(size_t dropped, const char* subject) {
    if (dropped != 0) {
        IMS_LOG(kError, "NOTIFY: %zu more lines on %s were dropped", dropped, subject);
    }
}

unsigned countParts(const SipMultipartMessageBody* part) {
    unsigned count = 0;
    for (; part != nullptr; part = part->m_pNextMultipartMessage) {
        ++count;
    }
    return count;
}

std::string_view bodyOf(const SipMultipartMessageBody& part) {
    if (part.m_pMessageBody == nullptr) {
        return {};
    }
    return {reinterpret_cast<const char*>(part.m_pMessageBody), part.m_iMessageBodyLen};
}

const char* contentIdOf(const SipMultipartMessageBody& part) {
    for (SipHeader** header = part.m_ppSipHeaders; header != nullptr && *header != nullptr; ++header) {
        if (equalsIgnoringCase((*header)->getName().getText(), "Content-ID")) {
            return (*header)->getValue().getText();
        }
    }
    return nullptr;
}

std::string_view withoutAngleBrackets(std::string_view text) {
    IMS_LOG(kDetail, "<Presence Parser>: removeStartAndEndTagChar");
    if (text.ends_with('>')) {
        text.remove_suffix(1);
    }
    if (text.starts_with('<')) {
        text.remove_prefix(1);
    }
    return text;
}

char* stripAngleBrackets(char* text) {
    if (text == nullptr) {
        IMS_LOG(kDetail, "<Presence Parser>: removeStartAndEndTagChar");
        return text;
    }
    const std::string_view kept = withoutAngleBrackets(text);
    char* const start = text + (kept.data() - text);
    start[kept.size()] = '\0';
    return start;
}

SubscriptionHeader readSubscriptionHeader(const char* header) {
    SubscriptionHeader result;
    result.state = stateNamed({header, std::strcspn(header, ";")});
    if (const char* seconds = textAfter(header, "expires=")) {
        result.expires = std::clamp<long>(std::strtol(seconds, nullptr, kDecimal), 0, UINT16_MAX);
    }
    if (const char* reason = textAfter(header, "reason=")) {
        result.reason = std::string_view(reason).substr(0, kReasonCapacity - 1);
    }
    return result;
}

namespace {

// RFC 3261's SWS around a token: blanks, and the line breaks of a folded header.
std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// 1*DIGIT, or nothing.
std::optional<uint32_t> deltaSeconds(std::string_view digits) {
    if (digits.empty()) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        value = std::min<uint64_t>(value * kDecimal + static_cast<uint64_t>(digit - '0'), UINT32_MAX);
    }
    return static_cast<uint32_t>(value);
}

}  // namespace

SubscriptionLifetime readSubscriptionLifetime(std::string_view header) {
    SubscriptionLifetime lifetime;
    size_t end = header.find(';');
    lifetime.terminated = equalsIgnoringCase(trimmed(header.substr(0, end)), "terminated");
    while (end != std::string_view::npos && !lifetime.expires) {
        const size_t begin = end + 1;
        end = header.find(';', begin);
        const std::string_view parameter = header.substr(begin, end == std::string_view::npos ? end : end - begin);
        const size_t equal = parameter.find('=');
        if (equal != std::string_view::npos && equalsIgnoringCase(trimmed(parameter.substr(0, equal)), "expires")) {
            lifetime.expires = deltaSeconds(trimmed(parameter.substr(equal + 1)));
        }
    }
    return lifetime;
}

std::optional<SipCode> sipCodeFrom(unsigned code) {
    if (code > UINT16_MAX) {
        IMS_LOG(kError, " UceProxy::RespondIncomingNotify refuses the response code %u", code);
        return std::nullopt;
    }
    return static_cast<SipCode>(code);
}

void answerNotify(RcsProxy& proxy, eInstanceID2 instance, uint32_t transactionId, SipCode code) {
    IMS_LOG(kDetail, " UceProxy::RespondIncomingNotify tid[%d], ResponseCode[%d]", static_cast<int>(transactionId),
            static_cast<int>(code));
    std::vector<unsigned char> bytes;
    appendLittleEndian(bytes, transactionId);
    appendLittleEndian(bytes, static_cast<uint16_t>(code));

    auto answer = std::make_unique<RcsIpcRequest>();
    answer->setInstanceId(instance);
    answer->setIpcID(kNotifyAnswerIpcId);
    answer->setClientCmdId(ClientCmdId::kNotifyAnswer);
    answer->setRequestId(kNotifyAnswerRequestId);
    answer->setBufferLen(bytes.size());
    answer->setBufferData(bytes);
    IMS_LOG(kDetail, "UceProxy::RespondIncomingNotify | IPC Length %d", static_cast<int>(bytes.size()));
    proxy.postIpcMessage(answer.release());
}

}  // namespace uce
