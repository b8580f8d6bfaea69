// The modem's configuration records as the {key, value} lists that clients get. `Pair` is either package's pair of
// an int and a string. Any thread may call.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "modem/Configuration.h"

namespace connection {

// There is no key 1007, and yet clients get 14 entries: the last one is {0, ""}.
template <typename Pair>
std::vector<Pair> userConfigList(const RCS_IPC_USER_CONFIG_COPY& user) {
    return {
        {1001, std::to_string(user.key1001)},
        {1002, std::to_string(user.key1002)},
        {1003, user.key1003},
        {1004, user.key1004},
        {1005, std::to_string(user.key1005)},
        {1006, user.key1006},
        {1008, user.key1008},
        {1009, user.key1009},
        {1010, user.key1010},
        {1011, user.key1011},
        {1012, std::to_string(user.key1012)},
        {1013, user.key1013},
        {1014, std::to_string(user.key1014)},
        {0, ""},
    };
}

// How many of the device settings a service passes on.
enum class DeviceKeys : size_t { kUpTo2019 = 19, kAll = 21 };

template <typename Pair>
std::vector<Pair> deviceConfigList(const RCS_IPC_DEVICE_CONFIG_COPY& device, DeviceKeys keys) {
    std::vector<Pair> list{
        {2001, std::to_string(device.key2001)},
        {2002, std::to_string(device.key2002)},
        {2003, std::to_string(device.key2003)},
        {2004, std::to_string(device.key2004)},
        {2005, std::to_string(device.key2005)},
        {2006, device.key2006},
        {2007, std::to_string(device.key2007)},
        {2008, std::to_string(device.key2008)},
        {2009, std::to_string(device.key2009)},
        {2010, device.key2010},
        {2011, device.key2011},
        {2012, device.key2012},
        {2013, device.key2013},
        {2014, std::to_string(device.key2014)},
        {2015, std::to_string(device.key2015)},
        {2016, device.key2016},
        {2017, device.key2017},
        {2018, device.key2018},
        {2019, device.key2019},
        {2020, device.key2020},
        {2021, device.key2021},
    };
    list.resize(static_cast<size_t>(keys));
    return list;
}

}  // namespace connection
