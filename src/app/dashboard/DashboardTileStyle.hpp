#pragma once
// The measures of a dashboard tile, apart from any drawing: the corner radius, the border
// that tells the tile's state, the lift of a dragged or picked-up tile, and what the
// schematic face (shown until a thumbnail arrives) has room for.

#include <optional>
#include <string>

namespace mosaro::app {

struct DashboardTileStyle {
    enum class BorderColour { accent, orange, white };
    struct Border {
        BorderColour colour = BorderColour::white;
        double alpha = 1;
        double width = 1;
        bool operator==(const Border&) const = default;
    };
    struct Lift {
        double shadowAlpha = 0.12;
        double shadowRadius = 4;
        double shadowOffsetY = 1;
        double scale = 1;
        double opacity = 1;
        bool operator==(const Lift&) const = default;
    };
    // The schematic face for a tile whose shorter side is `side`.
    struct Face {
        double spacing = 3;
        // The application's icon in a square of this side, or (without an icon) the window
        // symbol at this font size.
        double iconSide = 18;
        double symbolSize = 14.4;
        std::optional<double> nameSize;   // the application's name, when there is room
        std::optional<double> titleSize;  // the window's title, when there is room and it says more
        bool operator==(const Face&) const = default;
    };

    static constexpr double facePadding = 6;

    // min(shorter side / 6, 10).
    static double cornerRadius(double width, double height);
    // The first state that applies: drop target, picked up, selected, none.
    static Border border(bool isDropTarget, bool isGrabbed, bool isSelected);
    static Lift lift(bool isDragged, bool isGrabbed);
    // On the way from one lift to another (progress 0 to 1, a spring's overshoot allowed).
    static Lift mixed(const Lift& from, const Lift& to, double progress);
    // `hasInfo`: the window is known to the dashboard (it has a name and a title).
    static Face face(double side, bool hasInfo, const std::string& name, const std::string& title);
};

}  // namespace mosaro::app
