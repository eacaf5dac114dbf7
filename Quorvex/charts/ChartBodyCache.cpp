// Where the cursor parts meet the kept chart body.
#include "Quorvex/charts/ChartBodyCache.h"

#include <algorithm>

namespace charts {

namespace {

// A glyph may reach a pixel or two left or right of the advance its text is measured by (above
// and below, the font's ascent and descent hold it).
constexpr int kGlyphOverhang = 2;

platform::Rect widened(const platform::Rect &r) {
    return {r.left - kGlyphOverhang, r.top, r.right + kGlyphOverhang, r.bottom};
}

platform::Rect intersection(const platform::Rect &a, const platform::Rect &b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool within(const platform::Rect &inner, const platform::Rect &outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool meetsAny(const platform::Rect &place, const std::vector<platform::Rect> &places) {
    for (const platform::Rect &other : places)
        if (!intersection(place, other).isEmpty())
            return true;
    return false;
}

} // namespace

std::vector<platform::Rect> ChartBodyCache::PlacesToRestore(size_t stretch) {
    std::vector<platform::Rect> places;
    if (stretch >= bodyStretches.size()) {
        partsFit = false;
        return places;
    }
    const platform::Rect cover = stretch < covers.size() ? covers[stretch] : platform::Rect{};
    for (const std::vector<platform::Rect> &part : cursorParts)
        for (const platform::Rect &drawn : part)
            for (const platform::Rect &body : bodyStretches[stretch]) {
                const platform::Rect place = intersection(widened(drawn), body);
                if (place.isEmpty())
                    continue;
                bool fits = !cover.isEmpty() && within(place, cover);
                for (size_t later = stretch + 1; fits && later < bodyStretches.size(); ++later)
                    fits = !meetsAny(place, bodyStretches[later]);
                if (!fits) {
                    partsFit = false;
                    return {};
                }
                places.push_back(place);
            }
    return places;
}

} // namespace charts
