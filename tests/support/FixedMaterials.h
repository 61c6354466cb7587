#pragma once
// Materials for the OpenGL ES 1.1 driver built in code: a one-pass renderer over a fixed-function
// shader of the given vertex and fragment state.
#include "eng/video/CFixedGLShader.h"
#include "eng/video/CMaterial.h"

#include <boost/intrusive_ptr.hpp>

namespace testkit {

// The instance of a new renderer (no blending, no depth test); null without the fixed shader manager
// or when the name is taken.
boost::intrusive_ptr<eng::video::CMaterial> makeFixedMaterial(eng::video::IVideoDriver* driver, const char* name,
                                                              const eng::video::SFixedGLShaderVertexState& vs,
                                                              const eng::video::SFixedGLShaderFragmentState& fs);

// A material whose one parameter "Clip Plane<plane>" is bound by hand to the fixed shader's clip
// plane of that number, set to (1, 0, 0, 0): x >= 0 is kept. Null when the renderer cannot be made.
boost::intrusive_ptr<eng::video::CMaterial> makeFixedClipMaterial(eng::video::IVideoDriver* driver, int plane);

} // namespace testkit
