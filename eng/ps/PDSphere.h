#pragma once
#include "eng/ps/PDomain.h"

namespace eng {
namespace ps {

// A ball, a thick shell (inner radius above 0) or a thin shell (equal radii).
class PDSphere : public PDomain {
public:
    PDSphere(const core::vector3df& centre, f32 r1, f32 r2);

    bool within(const core::vector3df& p) const override;
    core::vector3df generate(PSRandom& random) const override;
    // Moves the centre to m's translation.
    void transform(const core::CMatrix4<f32>& m) override { Centre = m.getTranslation(); }
    f32 size() const override { return Size; }
    int getType() const override { return EDT_SPHERE; }
    PDomain* copy() const override { return new PDSphere(*this); }

private:
    core::vector3df Centre;
    f32 RadiusOut = 0;
    f32 RadiusIn = 0;
    f32 RadiusOutSq = 0;
    f32 RadiusInSq = 0;
    f32 RadiusDiff = 0;
    f32 Size = 0;
    bool Shell = false;
};

} // namespace ps
} // namespace eng
