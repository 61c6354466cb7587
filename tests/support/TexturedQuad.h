#pragma once
// Drawable geometry for scene databases drawn on Mesa: a textured effect with a fixed-function
// and a programmable pass (image and shaders written to `dir`), materials over it, and a 2 x 2
// quad in the z = 0 plane textured with an 8 x 1 image whose left half is red and right half green.
#include "eng/collada/SCollada.h"
#include "support/ImageFixtures.h"

#include <string>

namespace authoring {
class SceneDatabaseBuilder;
}

namespace testkit {

using authoring::SceneDatabaseBuilder;
class TempDir;

// Image "img" (the PNG `png`, written to dir as `imageFile`) and effect "quad-fx" sampling it;
// once per builder. Returns the effect's index.
int addTexturedEffect(SceneDatabaseBuilder& builder, const TempDir& dir, const ImageBytes& png,
                      const std::string& imageFile = "quad.png");
// Material `id` over the textured effect; returns its instance binding for a geometry or skin.
eng::collada::SInstanceMaterial addTexturedMaterial(SceneDatabaseBuilder& builder, const std::string& id, int effect);

// Adds the image, effect, material and geometry "quad" to the builder and instances the
// geometry on `node`.
void addTexturedQuad(SceneDatabaseBuilder& builder, const TempDir& dir, eng::collada::SNode& node);

} // namespace testkit
