// A list of icons of one size, drawn by index (the tab strip's tab icons).
#pragma once

#include <vector>

#include <QImage>

namespace platform::ui {

struct ImageList {
    int iconWidth = 0;
    int iconHeight = 0;
    std::vector<QImage> images;

    // The icon at the index, or a null image outside the list.
    QImage Icon(int index) const {
        return index >= 0 && index < static_cast<int>(images.size()) ? images[static_cast<size_t>(index)] : QImage();
    }
};

} // namespace platform::ui
