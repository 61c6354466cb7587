#pragma once
// A drawable quad for scene databases drawn on Mesa: a 2 x 2 quad in the z = 0 plane,
// textured with an 8 x 1 image whose left half is red and right half green, through an
// effect with a fixed-function and a programmable pass (image and shaders written to `dir`).
#include "eng/collada/SCollada.h"

#include <string>

namespace testkit {

class SceneDatabaseBuilder;
class TempDir;

// Adds the image, effect, material and geometry "quad" to the builder and instances the
// geometry on `node`.
void addTexturedQuad(SceneDatabaseBuilder& builder, const TempDir& dir, eng::collada::SNode& node);

} // namespace testkit
