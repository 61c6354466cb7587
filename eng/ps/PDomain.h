#pragma once
// A region new particles are emitted from.
#include "eng/core/matrix4.h"
#include "eng/ps/PSRandom.h"

namespace eng {
namespace ps {

enum E_DOMAIN_TYPE { EDT_BOX = 0, EDT_SPHERE = 1, EDT_CYLINDER = 2 };

class PDomain {
public:
    virtual bool within(const core::vector3df& p) const = 0;
    virtual core::vector3df generate(PSRandom& random) const = 0;
    // Places the domain under m, from its own shape: repeated calls do not accumulate.
    virtual void transform(const core::CMatrix4<f32>& m) = 0;
    virtual f32 size() const = 0;
    virtual int getType() const = 0;
    virtual PDomain* copy() const = 0;
    virtual ~PDomain() = default;
};

} // namespace ps
} // namespace eng
