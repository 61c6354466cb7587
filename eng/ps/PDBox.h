#pragma once
#include "eng/ps/PDomain.h"

namespace eng {
namespace ps {

class PDBox : public PDomain {
public:
    // The box between two corners, each axis sorted.
    PDBox(const core::vector3df& a, const core::vector3df& b);
    // A box of these extents centred on the origin.
    PDBox(f32 width, f32 height, f32 depth);

    bool within(const core::vector3df& p) const override;
    core::vector3df generate(PSRandom& random) const override;
    void transform(const core::CMatrix4<f32>& m) override;
    f32 size() const override { return Size; }
    int getType() const override { return EDT_BOX; }
    PDomain* copy() const override { return new PDBox(*this); }

    const core::vector3df& getMin() const { return Min; }
    const core::vector3df& getMax() const { return Max; }

private:
    void setCorners(const core::vector3df& min, const core::vector3df& max);

    core::vector3df Min;
    core::vector3df Max;
    core::vector3df Diff;
    f32 Size = 0;
    core::vector3df Dimensions;
    core::vector3df Edges[3];
};

} // namespace ps
} // namespace eng
