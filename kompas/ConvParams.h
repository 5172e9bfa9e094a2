// The converter parameters a batch run asks for, one per menu group. An empty
// choice is the group's "Настройки Компаса": KOMPAS's own value stays.
#pragma once

#include <cstdint>
#include <optional>

// (The initialisers let callers name only the groups they set.)
struct ConvParams {
    std::optional<std::int32_t> colorMode{}; // 0 black, 1 by view, 2 by layer, 3 by object
    std::optional<bool> clipByFormat{};
    std::optional<bool> greyScale{};
    std::optional<bool> thinLines{};
    std::optional<std::int32_t> resolution{}; // 96, 150, 300 or 600
};
