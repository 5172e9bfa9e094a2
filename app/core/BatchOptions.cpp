#include "BatchOptions.h"

#include <array>

namespace {
// The value of a group whose second item means yes and third means no.
template <typename Item> std::optional<bool> YesNo(Item item) {
    if (static_cast<int>(item) == 0) return std::nullopt;
    return static_cast<int>(item) == 1;
}
} // namespace

ConvParams BatchOptions::ConversionParams() const {
    static constexpr std::array<std::int32_t, 4> kResolutions = {96, 150, 300, 600};
    ConvParams params;
    // Colour items after the first write the modes 0 to 3 in menu order.
    if (color != ColorItem::MIColor0) params.colorMode = static_cast<std::int32_t>(color) - 1;
    params.clipByFormat = YesNo(clip);
    params.greyScale = YesNo(greyScale);
    params.thinLines = YesNo(thinLines);
    if (resolution != ResItem::MIRes0)
        params.resolution = kResolutions[static_cast<size_t>(resolution) - 1];
    return params;
}
