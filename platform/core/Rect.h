// Points and rectangles in the drawing code's own terms: a rectangle's right and bottom edges lie
// outside it, so a rectangle from 0 to 10 is 10 pixels wide and touching rectangles share an edge
// value without sharing a pixel. Qt's QRect, whose right and bottom are inclusive, appears only
// where a painter is called.
#pragma once

namespace platform {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point &, const Point &) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    constexpr bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    // The smallest rectangle holding both; an empty side does not count.
    constexpr Rect united(const Rect &other) const {
        if (isEmpty())
            return other;
        if (other.isEmpty())
            return *this;
        return {left < other.left ? left : other.left, top < other.top ? top : other.top,
                right > other.right ? right : other.right, bottom > other.bottom ? bottom : other.bottom};
    }
    friend bool operator==(const Rect &, const Rect &) = default;
};

} // namespace platform
