// From the configuration in a modem message to the record that the connection manager's listeners get.

#include <string_view>
#include <utility>

#include "connection/ConfigLists.h"
#include "connection/Inflation.h"
#include "imscm/ImsCmServiceImpl.h"
#include "imsframework/ImsLog.h"
#include "imsframework/TextFields.h"

using namespace imscmaidlservice;
using ModemConfigType = RCS_IPC_GET_CONFIGURATION_COPY::Type;

namespace {

// Nothing when the message lacks the record.
template <typename Record>
std::optional<CM_CONFIG_DATA> filled(void (*fill)(const Record*, CM_CONFIG_DATA*), const Record* record) {
    if (record == nullptr) {
        return std::nullopt;
    }
    CM_CONFIG_DATA config;
    fill(record, &config);
    return config;
}

// A missing document is reported as an empty one.
CM_CONFIG_DATA autoConfig(std::string (*textOf)(const AutoConfigDocument&), const AutoConfigDocument* document) {
    CM_CONFIG_DATA config;
    config.type = ConfigType::kAutoConfig;
    if (document != nullptr) {
        config.data.autoConfigXml = textOf(*document);
    }
    return config;
}

}  // namespace

std::optional<CM_CONFIG_DATA> ImsCmServiceImpl::readConfiguration(const RcsIpcResponse& response) {
    RCS_IPC_GET_CONFIGURATION_COPY announced;
    if (!response.decodeResponseData(announced)) {
        return std::nullopt;
    }
    switch (announced.type) {
        case ModemConfigType::kUser: {
            IMS_LOG(kDetail, "%s - : RCS_CLIENT_CMD_GETCONFIGURATION : RCS_CONFIG_TYPE_USER", kTag);
            auto config = filled(FillUserConfigData, response.getUserConfigData());
            IMS_LOG(kDetail, "%s - : RCS_CLIENT_CMD_GETCONFIGURATION : RCS_CONFIG_TYPE_USER done", kTag);
            return config;
        }
        case ModemConfigType::kDevice:
            IMS_LOG(kDetail, "%s - : RCS_CLIENT_CMD_GETCONFIGURATION : RCS_CONFIG_TYPE_DEVICE", kTag);
            return filled(FillDeviceConfigData, response.getDeviceConfigData());
        case ModemConfigType::kAutoConfig:
            IMS_LOG(kDetail, "%s - : RCS_CLIENT_CMD_GETCONFIGURATION : RCS_CONFIG_TYPE_AUTOCONFIG", kTag);
            return autoConfig(answeredDocument, response.getAutoConfigData());
        default:
            return CM_CONFIG_DATA{};
    }
}

std::optional<CM_CONFIG_DATA> ImsCmServiceImpl::readConfiguration(const RcsIpcIndication& indication) {
    RCS_IPC_GET_CONFIGURATION_COPY announced;
    if (!indication.decodeIndicationData(announced)) {
        return std::nullopt;
    }
    switch (announced.type) {
        case ModemConfigType::kUser:
            IMS_LOG(kDetail, "%s - : RCS_CONFIGURATIONCHANGE_IND : RCS_CONFIG_TYPE_USER", kTag);
            return filled(FillUserConfigData, indication.getUserConfigData());
        case ModemConfigType::kDevice:
            IMS_LOG(kDetail, "%s - : RCS_CONFIGURATIONCHANGE_IND : RCS_CONFIG_TYPE_DEVICE", kTag);
            return filled(FillDeviceConfigData, indication.getDeviceConfigData());
        case ModemConfigType::kAutoConfig:
            IMS_LOG(kDetail, "%s - : RCS_CONFIGURATIONCHANGE_IND : RCS_CONFIG_TYPE_AUTO", kTag);
            return autoConfig(indicatedDocument, indication.getAutoConfigData());
        default:
            return CM_CONFIG_DATA{};
    }
}

void ImsCmServiceImpl::FillUserConfigData(const RCS_IPC_USER_CONFIG_COPY* user, CM_CONFIG_DATA* config) {
    config->type = ConfigType::kUser;
    config->data.userConfig = connection::userConfigList<KeyValuePairStringType>(*user);
}

void ImsCmServiceImpl::FillDeviceConfigData(const RCS_IPC_DEVICE_CONFIG_COPY* device, CM_CONFIG_DATA* config) {
    auto list = connection::deviceConfigList<KeyValuePairStringType>(*device, connection::DeviceKeys::kAll);
    IMS_LOG(kFlow, "%s - size of DeviceConfigKeys %ld ", kTag, static_cast<long>(list.size()));
    config->type = ConfigType::kDevice;
    config->data.deviceConfig = std::move(list);
}

// In an answer the bytes alone count.
std::string ImsCmServiceImpl::answeredDocument(const AutoConfigDocument& document) {
    IMS_LOG(kDetail, "%s -pAutoConfig is not null", kTag);
    if (document.compressed != 0) {
        return inflateDocument(document);
    }
    if (document.bytes.empty()) {
        IMS_LOG(kDetail, "%s -pAutoConfig pXmlsize is  null", kTag);
        return {};
    }
    IMS_LOG(kDetail, "%s -pAutoConfig pXml size is not null", kTag);
    return upToNul(connection::asText(document.bytes));
}

// In an indication the record's length bounds a plain document too.
std::string ImsCmServiceImpl::indicatedDocument(const AutoConfigDocument& document) {
    return document.compressed != 0 ? inflateDocument(document)
                                    : upToNul(connection::asText(document.bytes).substr(0, document.length));
}

std::string ImsCmServiceImpl::inflateDocument(const AutoConfigDocument& document) {
    const std::string_view stream = connection::asText(document.bytes);
    std::string xml;
    if (std::in_range<uint16_t>(stream.size())) {
        xml = imsExtractGzipContent(stream.data(), static_cast<uint16_t>(stream.size()));
    } else {
        IMS_LOG(kError, "%s - a compressed document of %zu bytes is too long to inflate", kTag, stream.size());
    }
    if (xml.empty()) {
        IMS_LOG(kDetail, "%s - :RCS_CONFIG_TYPE_AUTOCONFIG: imsExtractGzipContent failure", kTag);
    } else {
        IMS_LOG(kDetail, "%s - :RCS_CONFIG_TYPE_AUTOCONFIG: imsExtractGzipContent success", kTag);
    }
    return xml;
}

std::string ImsCmServiceImpl::imsExtractGzipContent(const char* data, uint16_t length) {
    if (data == nullptr || length == 0) {
        IMS_LOG(kError, "%s - imsExtractGzipContent(): ZipContent is NULL", kTag);
        return {};
    }
    IMS_LOG(kDetail, "%s - imsExtractGzipContent() zip content length %d", kTag, length);
    std::string xml = connection::inflate({data, length});
    IMS_LOG(kDetail, "%s - imsExtractGzipContent() unzip content length %d", kTag, static_cast<int>(xml.size()));
    if (xml.empty()) {
        IMS_LOG(kError, "%s - DeCompressGzipData() failed", kTag);
    }
    return xml;
}
