#pragma once
#include "eng/ps/PDomain.h"

namespace eng {
namespace ps {

// A solid cylinder standing on the y axis, centred on the origin until transformed.
class PDCylinder : public PDomain {
public:
    PDCylinder(f32 height, f32 radius);

    bool within(const core::vector3df& p) const override;
    core::vector3df generate(PSRandom& random) const override;
    // Turns and scales the cylinder (its sides too); its base stays relative to the origin.
    void transform(const core::CMatrix4<f32>& m) override;
    f32 size() const override { return Size; }
    int getType() const override { return EDT_CYLINDER; }
    PDomain* copy() const override { return new PDCylinder(*this); }

private:
    void place(const core::vector3df& base, const core::vector3df& axis);

    core::vector3df P0;
    core::vector3df Axis;
    core::vector3df U;
    core::vector3df V;
    [[maybe_unused]] f32 RadiusOut = 0;
    f32 RadiusIn = 0;
    f32 RadiusOutSq = 0;
    f32 RadiusInSq = 0;
    f32 RadiusDiff = 0;
    f32 AxisLengthSqInv = 0;
    f32 Size = 0;
    f32 Height = 0;
};

} // namespace ps
} // namespace eng
