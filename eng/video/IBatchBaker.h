#pragma once
// The per-shader batch baker as the shader registry sees it: a counted object
// that a concrete baker derives from.
#include "eng/core/IReferenceCounted.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace video {

class IBatchBaker : public IReferenceCounted {
public:
    ~IBatchBaker() override {}
};

} // namespace video
} // namespace eng
