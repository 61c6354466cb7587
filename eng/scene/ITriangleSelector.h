#pragma once
#include "eng/core/IReferenceCounted.h"

namespace eng {
namespace scene {

// The triangles of a node for collision queries; a node only holds one.
class ITriangleSelector : public IReferenceCounted {};

} // namespace scene
} // namespace eng
