/*
 * A pair of width and height with the arithmetic for scaling and adding sizes, each operator
 * working on the two parts separately.
 */
#pragma once
#include "eng/core/engMath.h"

namespace eng {
namespace core {

// A size, stored Width then Height.
template <class T>
class dimension2d {
public:
    dimension2d() : Width(0), Height(0) {}
    dimension2d(T width, T height) : Width(width), Height(height) {}

    bool operator==(const dimension2d& o) const { return Width == o.Width && Height == o.Height; }
    bool operator!=(const dimension2d& o) const { return !(*this == o); }
    dimension2d operator*(T s) const { return dimension2d(Width * s, Height * s); }
    dimension2d operator/(T s) const { return dimension2d(Width / s, Height / s); }
    dimension2d operator+(const dimension2d& o) const { return dimension2d(Width + o.Width, Height + o.Height); }

    // Returns the object itself so that calls can be chained.
    dimension2d& set(T width, T height) { Width = width; Height = height; return *this; }
    // The product is formed in T, so a dimension2du of 65536 by 65536 wraps round to 0.
    T getArea() const { return Width * Height; }

    T Width;
    T Height;
};

typedef dimension2d<f32> dimension2df;
typedef dimension2d<s32> dimension2di;
typedef dimension2d<u32> dimension2du;

} // namespace core
} // namespace eng
