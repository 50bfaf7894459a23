/*
 * Orders the listed port numbers for the hunt by matching their names against the saved
 * preference.
 */
#include "link/PortPreference.h"

#include <algorithm>

std::vector<int32_t> HuntOrder(const std::vector<int32_t>& listed, const PortNameOf& nameOf,
                               const PortPreference& preference) {
    const auto named = [&](const std::string& name) {
        return std::find_if(listed.begin(), listed.end(), [&](int32_t number) { return nameOf(number) == name; });
    };
    if (!preference.chosen.empty()) {
        const auto chosen = named(preference.chosen);
        return chosen == listed.end() ? std::vector<int32_t>{} : std::vector<int32_t>{*chosen};
    }
    std::vector<int32_t> order = listed;
    if (preference.lastAnswered.empty()) return order;
    const auto last = std::find_if(order.begin(), order.end(),
                                   [&](int32_t number) { return nameOf(number) == preference.lastAnswered; });
    // Rotating one step moves the last-answered port to the front and keeps the rest in their
    // order: {1, 4, 7} with 7 last answered gives {7, 1, 4}.
    if (last != order.end()) std::rotate(order.begin(), last, last + 1);
    return order;
}
