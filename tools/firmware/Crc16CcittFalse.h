#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// CRC-16/CCITT-FALSE: polynomial 0x1021, initial value 0xFFFF, no reflection, no final XOR.
// The ECU reports this checksum over a whole flash area; the image generator and the simulated
// ECU both use it. Continue a running CRC by passing the previous result as `crc`.

namespace crc16_ccitt_false {

// The CRC of each byte value shifted through the polynomial, so that a byte takes one lookup
// instead of eight shifts: the simulated ECU sums a whole area on every checksum request.
constexpr std::array<uint16_t, 256> MakeTable() {
    std::array<uint16_t, 256> table{};
    for (std::size_t value = 0; value < table.size(); ++value) {
        auto crc = static_cast<uint16_t>(value << 8);
        for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        table[value] = crc;
    }
    return table;
}

inline constexpr std::array<uint16_t, 256> kTable = MakeTable();

}  // namespace crc16_ccitt_false

inline uint16_t Crc16CcittFalse(const uint8_t* data, std::size_t count, uint16_t crc = 0xFFFF) {
    for (std::size_t i = 0; i < count; ++i)
        crc = static_cast<uint16_t>((crc << 8) ^ crc16_ccitt_false::kTable[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}
