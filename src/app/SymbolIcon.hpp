#pragma once
// The symbols of the interface ("gearshape", "book", "hourglass", ...) as icons: the
// desktop icon theme's icon of the same meaning where the theme has one, else a small
// drawing of our own in the palette's text colour.

#include <QColor>
#include <QIcon>

#include <string_view>
#include <vector>

namespace mosaro::app {

struct SymbolIcon {
    static QIcon icon(std::string_view symbol);
    // The drawing alone, in a colour of the caller's choice (status rows tint their symbol).
    static QIcon drawn(std::string_view symbol, const QColor& colour);
    // The theme names tried for a symbol, in order (empty for an unknown symbol).
    static std::vector<std::string_view> themeNames(std::string_view symbol);
};

}  // namespace mosaro::app
