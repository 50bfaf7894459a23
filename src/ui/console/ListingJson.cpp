/*
 * Builds the JSON text of the port and journal listings. Each listing is an array of objects
 * dumped with a two-space indent and a closing line feed. Empty texts become null, and every
 * journal entry carries every key.
 */
#include "ui/console/ListingJson.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "ecu/PrintableText.h"
#include "ecu/RecordTexts.h"
#include "platform/PortEnumerator.h"

namespace {

using nlohmann::json;

// The replace handler substitutes U+FFFD for invalid UTF-8 instead of throwing.
std::string Dump(const json& list) { return list.dump(2, ' ', false, json::error_handler_t::replace) + "\n"; }

std::string Iso8601(const JournalTime& utc) {
    char text[32];
    // Each field is widened to unsigned for %u and zero-padded, so a month of 3 gives "03".
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02uZ", unsigned{utc.year}, unsigned{utc.month},
                  unsigned{utc.day}, unsigned{utc.hour}, unsigned{utc.minute}, unsigned{utc.second});
    return text;
}

// An empty text, such as a port the system cannot describe, becomes null.
json OrNull(const std::string& text) { return text.empty() ? json(nullptr) : json(text); }

}  // namespace

std::string PortListJson(const PortEnumerator& enumerator, const std::vector<int32_t>& numbers) {
    json list = json::array();
    for (const int32_t number : numbers)
        list.push_back({{"number", number},
                        {"port", enumerator.PortName(number)},
                        {"description", OrNull(enumerator.PortDescription(number))}});
    return Dump(list);
}

std::string JournalListJson(const std::vector<JournalListing>& listings) {
    json list = json::array();
    for (const JournalListing& listing : listings) {
        json entry = {{"path", listing.path},   {"usable", listing.usable},
                      {"inUse", listing.inUse}, {"problem", OrNull(listing.problem)},
                      {"vin", nullptr},         {"hardwareSerial", nullptr},
                      {"startedAt", nullptr},   {"progress", nullptr}};
        // The header is read only for a usable journal not in use; any other keeps its nulls.
        if (listing.usable && !listing.inUse) {
            const JournalHeader& header = listing.header;
            // A VIN that is empty once made printable becomes null.
            entry["vin"] = OrNull(PrintableText(VinText(header.vin)));
            entry["hardwareSerial"] = HardwareSerialText(header.hardwareSerial);
            entry["startedAt"] = Iso8601(header.startedAt);
            entry["progress"] = ProgressName(header.progress);
        }
        list.push_back(std::move(entry));
    }
    return Dump(list);
}
