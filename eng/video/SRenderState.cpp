/*
 * Translates the full render state record into the compact form a render pass carries, and builds
 * one fixed full record. The constructor reads whole words at byte offsets, cuts out bit fields
 * and stores them through the packed setters, which place them at different positions. Record bits
 * it does not read are lost, so the full record can't be rebuilt from the packed one.
 */
#include "eng/video/SRenderState.h"

namespace eng {
namespace video {
namespace detail {
namespace renderpass {

namespace {
// width must stay below 32, or the shift that builds the mask is undefined.
u32 bits(u32 w, u32 shift, u32 width) { return (w >> shift) & ((1u << width) - 1u); }
} // namespace

SRenderState::SRenderState(const video::SRenderState& full)
{
    const u32 w0 = full.getWord(0);
    const u32 w8 = full.getWord(8);
    const u32 w12 = full.getWord(12);
    const u32 w16 = full.getWord(16);
    // One byte holds both factors: 0x01 gives source 1 and destination 0.
    const u32 blend = w0 & 0xFF;
    setBlendSrc((E_BLEND_FACTOR)(blend & 0xF));
    setBlendDst((E_BLEND_FACTOR)(blend >> 4));
    setStencilRef((u8)bits(w0, 16, 8));
    setStencilMask((u8)bits(w0, 24, 8));
    setBlendEquation((E_BLEND_EQUATION)bits(w8, 12, 3));
    setStencilFunc((E_COMPARE_FUNC)bits(w8, 18, 3));
    setStencilFail((E_STENCIL_OP)bits(w8, 21, 3));
    setStencilZFail((E_STENCIL_OP)bits(w8, 24, 3));
    setStencilZPass((E_STENCIL_OP)bits(w8, 27, 3));
    setCullFace((E_FACE_SIDE)bits(w8, 30, 2));
    setDepthFunc((E_COMPARE_FUNC)bits(w12, 12, 3));
    setPolygonModeFront((E_POLYGON_MODE)bits(w12, 15, 2));
    setPolygonModeBack((E_POLYGON_MODE)bits(w12, 17, 2));
    setBlendEnable(bits(w12, 19, 1));
    setCullFaceEnable(bits(w12, 20, 1));
    setFrontFace((E_FACE_WINDING)bits(w12, 21, 1));
    setDepthTestEnable(bits(w12, 22, 1));
    setDepthMask(bits(w12, 23, 1));
    setPolygonOffsetFillEnable(bits(w12, 25, 1));
    setPolygonOffsetLineEnable(bits(w12, 26, 1));
    setPolygonOffsetPointEnable(bits(w12, 27, 1));
    setSampleAlphaToCoverageEnable(bits(w12, 28, 1));
    setSampleCoverageEnable(bits(w12, 29, 1));
    setSampleCoverageInvert(bits(w12, 30, 1));
    setStencilTestEnable(bits(w16, 0, 1));
    // From here on values are copied whole, without repacking.
    BlendColor = full.getWord(20);
    LineWidth = full.getFloat(40);
    PointSize = full.getFloat(44);
    PolygonOffsetFactor = full.getFloat(48);
    PolygonOffsetUnits = full.getFloat(52);
    SampleCoverageValue = full.getFloat(56);
}

} // namespace renderpass
} // namespace detail

video::SRenderState makePinkWireFrameRenderState()
{
    video::SRenderState s;
    s.setWord(0, 0xFF000101u);
    s.setWord(4, 0xFFFF00FFu);
    s.setWord(8, 0x001C0F00u);
    // Packed by the constructor above, the word at offset 12 gives depth function 3, both polygon
    // modes 1, blending and face culling off, depth test and depth mask on.
    s.setWord(12, 0x01C2B007u);
    s.setWord(16, 0);
    s.setWord(20, 0);
    s.setFloat(24, 0.f);
    s.setFloat(28, 1.f);
    s.setFloat(32, 0.f);
    s.setFloat(36, 1.f);
    s.setFloat(40, 1.f);
    s.setFloat(44, 1.f);
    s.setFloat(48, 0.f);
    s.setFloat(52, 1.f);
    s.setFloat(56, 1.f);
    return s;
}

} // namespace video
} // namespace eng
