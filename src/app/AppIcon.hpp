#pragma once
// The application's own icon (onboarding header, window icons): a rounded tile in the
// accent colour with the dwindle miniature in white, drawn at any size.

#include <QIcon>
#include <QPixmap>

namespace mosaro::app {

struct AppIcon {
    static QPixmap pixmap(int side, qreal devicePixelRatio = 1.0);
    static QIcon icon();
};

}  // namespace mosaro::app
