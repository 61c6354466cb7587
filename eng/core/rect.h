/*
 * Models a rectangle as two corners and offers moving, measuring, hit testing, clipping and
 * growing on top of them. The constructors accept corners in any order, but the tests, clipping
 * and growing expect the upper-left to hold the minimum, so call repair first when the order is
 * unknown. Width, height and area come straight from the corners and are not stored.
 */
#pragma once
#include "eng/core/dimension2d.h"
#include "eng/core/position2d.h"

namespace eng {
namespace core {

// An axis-aligned rectangle, stored upper-left then lower-right corner.
// The lower-right corner lies outside (exclusive) for size purposes.
template <class T>
class rect {
public:
    rect() : UpperLeftCorner(0, 0), LowerRightCorner(0, 0) {}
    rect(T x, T y, T x2, T y2) : UpperLeftCorner(x, y), LowerRightCorner(x2, y2) {}
    rect(const position2d<T>& upperLeft, const position2d<T>& lowerRight)
        : UpperLeftCorner(upperLeft), LowerRightCorner(lowerRight)
    {
    }
    // A position (10,10) with size (5,5) ends at corner (15,15), so getSize returns the size
    // passed in.
    rect(const position2d<T>& pos, const dimension2d<T>& size)
        : UpperLeftCorner(pos), LowerRightCorner(pos.X + size.Width, pos.Y + size.Height)
    {
    }

    bool operator==(const rect& o) const
    {
        return UpperLeftCorner == o.UpperLeftCorner && LowerRightCorner == o.LowerRightCorner;
    }
    bool operator!=(const rect& o) const { return !(*this == o); }

    rect operator+(const position2d<T>& pos) const
    {
        return rect(UpperLeftCorner + pos, LowerRightCorner + pos);
    }
    rect& operator+=(const position2d<T>& pos)
    {
        UpperLeftCorner += pos;
        LowerRightCorner += pos;
        return *this;
    }
    rect operator-(const position2d<T>& pos) const
    {
        return rect(UpperLeftCorner - pos, LowerRightCorner - pos);
    }

    // Negative while the corners are inverted on this axis.
    T getWidth() const { return LowerRightCorner.X - UpperLeftCorner.X; }
    T getHeight() const { return LowerRightCorner.Y - UpperLeftCorner.Y; }
    dimension2d<T> getSize() const { return dimension2d<T>(getWidth(), getHeight()); }
    T getArea() const { return getWidth() * getHeight(); }
    position2d<T> getCenter() const
    {
        // Integer types truncate: a rectangle from (0,0) to (5,5) has its center at (2,2).
        return position2d<T>((UpperLeftCorner.X + LowerRightCorner.X) / 2, (UpperLeftCorner.Y + LowerRightCorner.Y) / 2);
    }

    // Both corners count as inside.
    bool isPointInside(const position2d<T>& pos) const
    {
        return UpperLeftCorner.X <= pos.X && UpperLeftCorner.Y <= pos.Y && LowerRightCorner.X >= pos.X &&
               LowerRightCorner.Y >= pos.Y;
    }

    bool isRectCollided(const rect& o) const
    {
        // Strict comparisons mean that touching edges do not collide: (0,0,10,10) and (10,0,20,10)
        // only share x = 10, so the result is false.
        return LowerRightCorner.Y > o.UpperLeftCorner.Y && UpperLeftCorner.Y < o.LowerRightCorner.Y &&
               LowerRightCorner.X > o.UpperLeftCorner.X && UpperLeftCorner.X < o.LowerRightCorner.X;
    }

    void clipAgainst(const rect& o)
    {
        // Takes the smaller lower-right and the larger upper-left on each axis. Clipping
        // (0,0,10,10) against (20,0,30,10) first moves the left edge to 20, past the right edge at
        // 10; the last two checks then pull it back to 10, leaving width 0.
        if (o.LowerRightCorner.X < LowerRightCorner.X) LowerRightCorner.X = o.LowerRightCorner.X;
        if (o.LowerRightCorner.Y < LowerRightCorner.Y) LowerRightCorner.Y = o.LowerRightCorner.Y;
        if (o.UpperLeftCorner.X > UpperLeftCorner.X) UpperLeftCorner.X = o.UpperLeftCorner.X;
        if (o.UpperLeftCorner.Y > UpperLeftCorner.Y) UpperLeftCorner.Y = o.UpperLeftCorner.Y;
        // A rectangle clipped away entirely becomes empty, never inverted.
        if (UpperLeftCorner.Y > LowerRightCorner.Y) UpperLeftCorner.Y = LowerRightCorner.Y;
        if (UpperLeftCorner.X > LowerRightCorner.X) UpperLeftCorner.X = LowerRightCorner.X;
    }

    // Swaps corners so that the upper-left is the minimum.
    void repair()
    {
        // The axes are handled separately, so (10,0,0,5) becomes (0,0,10,5) with Y untouched.
        if (LowerRightCorner.X < UpperLeftCorner.X) {
            T t = LowerRightCorner.X;
            LowerRightCorner.X = UpperLeftCorner.X;
            UpperLeftCorner.X = t;
        }
        if (LowerRightCorner.Y < UpperLeftCorner.Y) {
            T t = LowerRightCorner.Y;
            LowerRightCorner.Y = UpperLeftCorner.Y;
            UpperLeftCorner.Y = t;
        }
    }

    // An empty rectangle, with equal corners, counts as valid.
    bool isValid() const { return LowerRightCorner.X >= UpperLeftCorner.X && LowerRightCorner.Y >= UpperLeftCorner.Y; }

    void addInternalPoint(T x, T y)
    {
        // Only ever grows the rectangle. Start from a rectangle placed on the first point, because
        // a default one already contains the origin: adding (5,5) to it gives (0,0,5,5).
        if (x > LowerRightCorner.X) LowerRightCorner.X = x;
        if (y > LowerRightCorner.Y) LowerRightCorner.Y = y;
        if (x < UpperLeftCorner.X) UpperLeftCorner.X = x;
        if (y < UpperLeftCorner.Y) UpperLeftCorner.Y = y;
    }
    void addInternalPoint(const position2d<T>& p) { addInternalPoint(p.X, p.Y); }

    position2d<T> UpperLeftCorner;
    position2d<T> LowerRightCorner;
};

typedef rect<f32> rectf;
typedef rect<s32> recti;

} // namespace core
} // namespace eng
