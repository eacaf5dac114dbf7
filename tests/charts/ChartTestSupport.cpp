// Distinct test colours and expected-image comparison.
#include "tests/charts/ChartTestSupport.h"

#include <QDir>
#include <QPainter>

#include <algorithm>

#include "Quorvex/series/ColorClass.h"
#include "Quorvex/series/StProfile.h"

namespace charttest {

namespace {

// Hand-picked for the roles the charts draw with, so that a picture can be read by eye.
constexpr std::pair<int, platform::ui::COLORREF> kDrawnRoles[] = {
    {15, 0x00201810}, {16, 0x00806040}, {17, 0x000000FF}, {18, 0x0000C000}, {19, 0x00FFFF00}, {20, 0x00FFFFFF},
    {21, 0x0000FFFF}, {22, 0x00404080}, {23, 0x00FF00FF}, {24, 0x0080FFFF}, {25, 0x00C0C0C0}, {26, 0x004080FF},
    {27, 0x00FF8040}, {28, 0x0080FF80}, {29, 0x008080FF}, {30, 0x00FF80FF}, {31, 0x0040FFC0},
};

} // namespace

// Roles missing from the table get a computed colour, for example 2 gives (10, 5, 9). The second
// and third channels grow by one with each role, which keeps the computed colours apart.
platform::ui::COLORREF role(int r) {
    for (const auto &[drawn, colour] : kDrawnRoles)
        if (drawn == r)
            return colour;
    return colorscheme::rgb(static_cast<uint8_t>(r * 5), static_cast<uint8_t>(3 + r), static_cast<uint8_t>(7 + r));
}

void installDistinctScheme() {
    CColorClass scheme(u"test");
    scheme.colors.SetSize(COLOR_ROLE_COUNT);
    for (int r = 0; r < COLOR_ROLE_COUNT; ++r)
        scheme.colors[r] = role(r);
    CColorClassContainer &schemes = GetStProfile().colorClasses;
    // Emptying the container first makes the new scheme entry 0, the index selected below. The
    // profile is global, so the scheme stays in place after the calling test.
    schemes.RemoveAll();
    schemes.Add(scheme);
    schemes.selected = 0;
}

QString compareWithExpected(const QImage &actual, const QString &name) {
    // Both pictures are brought to one format, so that a difference in storage alone does not
    // count as a mismatch.
    const QImage image = actual.convertToFormat(QImage::Format_RGB32);
    const QString expectedPath = QStringLiteral(QUORVEX_EXPECTED_IMAGES "/") + name + QStringLiteral(".png");
    if (qEnvironmentVariable("QUORVEX_REGENERATE_IMAGES") == QStringLiteral("1")) {
        image.save(expectedPath);
        return {};
    }
    const QImage expected = QImage(expectedPath).convertToFormat(QImage::Format_RGB32);
    // A missing or unreadable file loads as a null image and must not pass as a match, not even
    // against an empty picture.
    if (!expected.isNull() && expected == image)
        return {};
    QDir().mkpath(QStringLiteral(QUORVEX_IMAGE_OUTPUT));
    const QString outputPath = QStringLiteral(QUORVEX_IMAGE_OUTPUT "/") + name + QStringLiteral(".png");
    const QString diffPath = QStringLiteral(QUORVEX_IMAGE_OUTPUT "/") + name + QStringLiteral(".diff.png");
    image.save(outputPath);
    // Through grey and back to RGB32, because a greyscale image could not hold the red marks.
    QImage diff = image.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
    // Pixels outside the expected image count as different: with an expected width of 600 and an
    // actual one of 800, columns 600..799 turn red. With no expected image the whole copy does.
    for (int y = 0; y < diff.height(); ++y)
        for (int x = 0; x < diff.width(); ++x)
            if (expected.isNull() || !expected.valid(x, y) || expected.pixel(x, y) != image.pixel(x, y))
                diff.setPixel(x, y, qRgb(255, 0, 0));
    diff.save(diffPath);
    return QStringLiteral("%1 differs from %2; see %3").arg(outputPath, expectedPath, diffPath);
}

// Takes the image by value, so the caller's picture keeps its pixels.
QImage maskRects(QImage image, const std::vector<platform::Rect> &rects) {
    QPainter painter(&image);
    for (const platform::Rect &r : rects)
        painter.fillRect(QRect(r.left, r.top, r.width(), r.height()), QColor(0, 128, 128));
    return image;
}

// A font without a positive height counts as 16. Height 12 gives an ascent of 10 and a descent of
// 2.
platform::ui::TextMetrics BlockTextDC::GetTextMetrics() {
    const int height = CurrentFont().height > 0 ? CurrentFont().height : 16;
    return {height, height - height / 5, height / 5};
}

// At height 12, "MA" measures 12 by 12. The lower bound of 1 keeps characters from having no width
// at height 1.
platform::ui::Size BlockTextDC::GetTextExtent(const QString &text) {
    const int height = GetTextMetrics().height;
    return {static_cast<int>(text.size()) * std::max(1, height / 2), height};
}

void BlockTextDC::TextOut(int x, int y, const QString &text) {
    using namespace platform::ui;
    const Size extent = GetTextExtent(text);
    const unsigned horizontal = GetTextAlign() & kTextAlignHorizontal;
    const unsigned vertical = GetTextAlign() & kTextAlignVertical;
    const int left = horizontal == TA_CENTER ? x - extent.cx / 2 : (horizontal == TA_RIGHT ? x - extent.cx : x);
    const int top = vertical == TA_BASELINE ? y - GetTextMetrics().ascent : (vertical == TA_BOTTOM ? y - extent.cy : y);
    // Text is never drawn in the XOR mode.
    const int rop = SetROP2(R2_COPYPEN);
    if (GetBkMode() == OPAQUE)
        FillRect({left, top, left + extent.cx, top + extent.cy}, GetBkColor());
    // The bar is the middle third of the cell, one pixel in from each side: a 12 by 12 cell at (0,
    // 0) gets x 1..10 and y 4..7.
    FillRect({left + 1, top + extent.cy / 3, left + extent.cx - 1, top + 2 * extent.cy / 3}, GetTextColor());
    SetROP2(rop);
}

} // namespace charttest
