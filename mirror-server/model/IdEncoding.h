#pragma once
#include <cstdint>

// The identifiers Call, Group and FileTransfer show to clients: the row id
// times 32 plus a per-class tag, in 32-bit signed arithmetic that wraps
// instead of overflowing.
namespace id_encoding {

inline constexpr long kCallTag = 13;
inline constexpr long kGroupTag = 10;
inline constexpr long kFileTransferTag = 6;

inline long Encode(long rowId, long tag) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(rowId) * 32u + static_cast<std::uint32_t>(tag));
}

// (id - tag) shifted right arithmetically by 5.
inline long Decode(long id, long tag) {
    const auto difference =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(id) - static_cast<std::uint32_t>(tag));
    return difference >> 5;
}

}  // namespace id_encoding
