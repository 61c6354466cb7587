#pragma once
// Whether a frame's ground can be sampled without its layer textures' mipmaps for the same pixels.
// Where the level of detail keeps a mipmapped lookup on level 0, the lookup without mipmaps through
// the same image filter reads the same texels the same way, and a software rasteriser then skips
// choosing a level at each pixel, a third of the terrain's time on llvmpipe.
#include "eng/core/matrix4.h"
#include "eng/core/vector3d.h"
#include "eng/video/EVideoTypes.h"

namespace TerrainSampling {

// The most texels per pixel for which a lookup through a mipmapped minification filter reads
// level 0 alone, as its image filter would without mipmaps: the level of detail up to 0.5 where
// the nearest level is taken, up to 0 where two are blended; 0 for a filter without mipmaps. The
// bound below may miss the rasteriser's own estimate by a pixel's step at the view's edge and by
// rounding, so an eighth is kept aside.
float LevelZeroLimit(eng::video::E_TEXTURE_FILTER_TYPE minFilter);

// Pixels per unit of sideways offset at unit distance along the view, the smaller of the two
// axes, for a perspective projection over a viewport of that size; 0 for any other projection.
float FocalPixels(const eng::core::CMatrix4<float>& projection, int width, int height);

// The farthest from `eye`, squared, of the points of the rectangle [x0, x1] x [z0, z1] at `height`
// that `viewProjection` puts between the view's four sides; negative when the view shows none.
float FarthestInView2(const eng::core::CMatrix4<float>& viewProjection, const eng::core::vector3d<float>& eye,
                      float height, float x0, float z0, float x1, float z1);

// The most texels that one pixel's step crosses on flat ground at `height`, no farther from `eye`
// than the root of `farthest2`, for a texture spread at `texelsPerUnit` along x and z. A pixel's
// ray turns by at most 1 / focal; at distance d it meets ground that it crosses at an angle whose
// sine is |eye.y - height| / d, so the meeting point moves at most d * d / (focal * |eye.y - height|).
// Infinite with the eye in the ground's plane or no focal.
float MaxTexelsPerPixel(const eng::core::vector3d<float>& eye, float focal, float height, float farthest2,
                        float texelsPerUnit);

} // namespace TerrainSampling
