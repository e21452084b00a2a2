#pragma once
// The icon a client shows for itself: the _NET_WM_ICON property, a list of pictures, each
// its width and height followed by width × height pixels (non-premultiplied ARGB, one
// 32-bit item each, row by row). Programs set several sizes; one is picked for the size
// wanted.

#include <cstdint>
#include <optional>
#include <span>

#include "platform/CaptureService.hpp"

namespace mosaro::platform::x11 {

struct NetWmIcon {
    // Pictures beyond this side are skipped: no window manager shows them, and a hostile
    // property must not make us allocate without bound.
    static constexpr std::uint32_t maximumSide = 1024;

    // The picture whose larger side is the smallest not below `side`, else the largest one,
    // as premultiplied pixels; none when the property holds no complete picture. A picture
    // whose size claims more items than follow ends the list.
    static std::optional<Image> pick(std::span<const std::uint32_t> property, int side);
};

}  // namespace mosaro::platform::x11
