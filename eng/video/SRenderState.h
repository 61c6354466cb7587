/*
 * Holds render state in two layouts. The full record is raw bytes read and written by offset, with
 * no knowledge of its fields; the packed state gives each field a fixed bit range in Word0 or
 * Word1 and keeps the blend colour and the floats as whole members. Data flows one way, from the
 * full record through the explicit constructor into the packed state. The packed accessors all go
 * through field and put, so a getter and its setter must name the same shift and width.
 */
#pragma once
// Render states: the full 76-byte record an effect stores with every pass, and
// the packed eight-word state a render pass carries.
#include "eng/core/SColor.h"
#include "eng/video/EVideoTypes.h"

#include <cstring>

namespace eng {
namespace video {

// The full record as stored; fields are addressed by byte offset.
struct SRenderState {
    // Zeroed on construction, so bytes that nobody sets compare and copy predictably.
    u8 Bytes[76] = {};

    // Copying with memcpy avoids alignment and aliasing trouble. The offset is in bytes, not
    // words, and is not checked: it may be at most 72.
    u32 getWord(u32 offset) const
    {
        u32 v;
        std::memcpy(&v, Bytes + offset, 4);
        return v;
    }
    void setWord(u32 offset, u32 v) { std::memcpy(Bytes + offset, &v, 4); }
    f32 getFloat(u32 offset) const
    {
        f32 v;
        std::memcpy(&v, Bytes + offset, 4);
        return v;
    }
    void setFloat(u32 offset, f32 v) { std::memcpy(Bytes + offset, &v, 4); }
};

namespace detail {

namespace material {
// The per-material render state; it carries nothing.
struct SRenderState {};
} // namespace material

namespace renderpass {

// Must stay eight 4-byte members without padding, because equality compares the raw bytes.
struct SRenderState {
    // Completely used: the widths 4, 4, 8, 8, 3, 3 and 2 add up to 32, so a new field has no room
    // here.
    u32 Word0 = 0;
    // Bits 0 to 27 are taken; the setters never touch the top four, which stay zero.
    u32 Word1 = 0;
    u32 BlendColor = 0;
    f32 LineWidth = 0.f;
    f32 PointSize = 0.f;
    f32 PolygonOffsetFactor = 0.f;
    f32 PolygonOffsetUnits = 0.f;
    f32 SampleCoverageValue = 0.f;

    SRenderState() {}
    // Packs the fields a pass carries out of the full record.
    explicit SRenderState(const video::SRenderState& full);

    // Fields of Word0, given as shift and width. Setting depth function 3 stores 3 << 27, or
    // 0x18000000, and the getter shifts it back and masks with 7.
    E_BLEND_FACTOR getBlendSrc() const { return (E_BLEND_FACTOR)get0(0, 4); }
    void setBlendSrc(E_BLEND_FACTOR v) { set0(0, 4, v); }
    E_BLEND_FACTOR getBlendDst() const { return (E_BLEND_FACTOR)get0(4, 4); }
    void setBlendDst(E_BLEND_FACTOR v) { set0(4, 4, v); }
    u8 getStencilRef() const { return (u8)get0(8, 8); }
    void setStencilRef(u8 v) { set0(8, 8, v); }
    u8 getStencilMask() const { return (u8)get0(16, 8); }
    void setStencilMask(u8 v) { set0(16, 8, v); }
    E_BLEND_EQUATION getBlendEquation() const { return (E_BLEND_EQUATION)get0(24, 3); }
    void setBlendEquation(E_BLEND_EQUATION v) { set0(24, 3, v); }
    E_COMPARE_FUNC getDepthFunc() const { return (E_COMPARE_FUNC)get0(27, 3); }
    void setDepthFunc(E_COMPARE_FUNC v) { set0(27, 3, v); }
    E_FACE_SIDE getCullFace() const { return (E_FACE_SIDE)get0(30, 2); }
    void setCullFace(E_FACE_SIDE v) { set0(30, 2, v); }

    // Fields of Word1 start here, again from bit 0. A range must not overlap its neighbours, since
    // a setter would then overwrite the other field.
    E_COMPARE_FUNC getStencilFunc() const { return (E_COMPARE_FUNC)get1(0, 3); }
    void setStencilFunc(E_COMPARE_FUNC v) { set1(0, 3, v); }
    E_STENCIL_OP getStencilFail() const { return (E_STENCIL_OP)get1(3, 3); }
    void setStencilFail(E_STENCIL_OP v) { set1(3, 3, v); }
    E_STENCIL_OP getStencilZFail() const { return (E_STENCIL_OP)get1(6, 3); }
    void setStencilZFail(E_STENCIL_OP v) { set1(6, 3, v); }
    E_STENCIL_OP getStencilZPass() const { return (E_STENCIL_OP)get1(9, 3); }
    void setStencilZPass(E_STENCIL_OP v) { set1(9, 3, v); }
    E_POLYGON_MODE getPolygonModeFront() const { return (E_POLYGON_MODE)get1(12, 2); }
    void setPolygonModeFront(E_POLYGON_MODE v) { set1(12, 2, v); }
    E_POLYGON_MODE getPolygonModeBack() const { return (E_POLYGON_MODE)get1(14, 2); }
    void setPolygonModeBack(E_POLYGON_MODE v) { set1(14, 2, v); }
    // One-bit flags from here on, apart from the front face, which is a one-bit enum; the 0 or 1
    // read back converts to bool.
    bool getBlendEnable() const { return get1(16, 1); }
    void setBlendEnable(bool v) { set1(16, 1, v); }
    bool getCullFaceEnable() const { return get1(17, 1); }
    void setCullFaceEnable(bool v) { set1(17, 1, v); }
    E_FACE_WINDING getFrontFace() const { return (E_FACE_WINDING)get1(18, 1); }
    void setFrontFace(E_FACE_WINDING v) { set1(18, 1, v); }
    bool getDepthTestEnable() const { return get1(19, 1); }
    void setDepthTestEnable(bool v) { set1(19, 1, v); }
    bool getDepthMask() const { return get1(20, 1); }
    void setDepthMask(bool v) { set1(20, 1, v); }
    bool getPolygonOffsetFillEnable() const { return get1(21, 1); }
    void setPolygonOffsetFillEnable(bool v) { set1(21, 1, v); }
    bool getPolygonOffsetLineEnable() const { return get1(22, 1); }
    void setPolygonOffsetLineEnable(bool v) { set1(22, 1, v); }
    bool getPolygonOffsetPointEnable() const { return get1(23, 1); }
    void setPolygonOffsetPointEnable(bool v) { set1(23, 1, v); }
    bool getSampleAlphaToCoverageEnable() const { return get1(24, 1); }
    void setSampleAlphaToCoverageEnable(bool v) { set1(24, 1, v); }
    bool getSampleCoverageEnable() const { return get1(25, 1); }
    void setSampleCoverageEnable(bool v) { set1(25, 1, v); }
    bool getSampleCoverageInvert() const { return get1(26, 1); }
    void setSampleCoverageInvert(bool v) { set1(26, 1, v); }
    bool getStencilTestEnable() const { return get1(27, 1); }
    void setStencilTestEnable(bool v) { set1(27, 1, v); }

    // The first byte of the record (source and destination blend factors).
    u8 getFirstByte() const { return (u8)(Word0 & 0xFF); }

    // Bitwise, so it is stricter than comparing floats: 0.0 and -0.0 differ, while two NaNs with
    // the same bits are equal.
    bool operator==(const SRenderState& o) const { return std::memcmp(this, &o, sizeof(*this)) == 0; }
    bool operator!=(const SRenderState& o) const { return !(*this == o); }

private:
    // For width 32 the expression becomes 0u - 1u, all ones, which avoids an undefined shift by
    // 32.
    static u32 field(u32 w, u32 shift, u32 width) { return (w >> shift) & ((width == 32 ? 0u : (1u << width)) - 1u); }
    static u32 put(u32 w, u32 shift, u32 width, u32 v)
    {
        // Clears the old field first, then masks the new value so that excess bits can't spill
        // into neighbours: a 3-bit field given 9 stores 1. Unlike field, it has no case for width
        // 32.
        const u32 mask = ((1u << width) - 1u) << shift;
        return (w & ~mask) | ((v << shift) & mask);
    }
    u32 get0(u32 s, u32 w) const { return field(Word0, s, w); }
    void set0(u32 s, u32 w, u32 v) { Word0 = put(Word0, s, w, v); }
    u32 get1(u32 s, u32 w) const { return field(Word1, s, w); }
    void set1(u32 s, u32 w, u32 v) { Word1 = put(Word1, s, w, v); }
};

// Catches a member added or resized.
static_assert(sizeof(SRenderState) == 32, "eight words");

} // namespace renderpass
} // namespace detail

// The full record of the pink wire-frame pass.
video::SRenderState makePinkWireFrameRenderState();

} // namespace video
} // namespace eng
