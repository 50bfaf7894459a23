#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The operator's choice of the adapter's port, kept for the user from run to run.
struct PortPreference {
    std::string chosen;        // the port's name ("COM4", "/dev/ttyUSB0"); empty: every port, searched
    std::string lastAnswered;  // where an adapter answered last: searched first

    bool operator==(const PortPreference&) const = default;
};

// Where the preference is kept: the platform's settings store for the user.
class PortPreferenceStore {
public:
    virtual ~PortPreferenceStore() = default;
    virtual PortPreference Load() = 0;
    virtual void Save(const PortPreference& preference) = 0;
};

using PortNameOf = std::function<std::string(int32_t portNumber)>;

// The ports the hunt tries, in order. With a port chosen: that port alone, or nothing when it is
// not listed (another port must never answer in its place). Else every port listed, the one that
// answered last ahead of the others.
std::vector<int32_t> HuntOrder(const std::vector<int32_t>& listed, const PortNameOf& nameOf,
                               const PortPreference& preference);
