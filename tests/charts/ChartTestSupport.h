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

// Draws like the painter context, but a text as a block of its cell: the background in the
// opaque mode and a bar of the text colour, sized by the recording context's rule (each character
// half the cell height wide). Pictures of whole charts thus do not depend on the fonts installed.
// It counts as a printing context, so the professional engine paints straight onto it.
class BlockTextDC : public platform::ui::PainterDC {
public:
    explicit BlockTextDC(QImage &image) : PainterDC(image, true) {}
    void TextOut(int x, int y, const QString &text) override;
    platform::ui::Size GetTextExtent(const QString &text) override;
    platform::ui::TextMetrics GetTextMetrics() override;
};

} // namespace charttest
