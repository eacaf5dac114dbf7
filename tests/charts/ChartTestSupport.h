// Shared pieces of the chart drawing tests: a colour scheme whose roles all differ, and the
// comparison of a drawn image with its checked-in expected image.
#pragma once

#include <QImage>
#include <QString>

#include <vector>

#include "platform/core/Rect.h"
#include "platform/ui/DeviceContext.h"

namespace charttest {

// Makes a scheme of 38 distinct colours the profile's only and selected scheme.
void installDistinctScheme();
platform::ui::COLORREF role(int r);

// Compares with tests/charts/expected/<name>.png. On a difference (or a missing file) it writes
// <name>.png and <name>.diff.png (differing pixels red on a grey copy) into the test's output
// folder and returns a message naming them; an empty message is a match. With
// QUORVEX_REGENERATE_IMAGES=1 in the environment it writes the expected image instead.
QString compareWithExpected(const QImage &actual, const QString &name);

// Paints the rectangles one flat colour, so that text whose pixels depend on the font renderer
// does not take part in a comparison.
QImage maskRects(QImage image, const std::vector<platform::Rect> &rects);

} // namespace charttest
