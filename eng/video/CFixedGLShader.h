/*
 * Packs the fixed-function settings of a draw into bit fields, so that a whole vertex state
 * compares as one 32-bit integer and a fragment state is stored as 68 bytes. Accessors shift and
 * mask a shared word, and the setters of each state write through its setBits. The manager keeps
 * distinct states in ordered sets, while a shader holds pointers to one vertex and one fragment
 * state beside its tables for client arrays and texture matrices. A referenced state has to
 * outlive the shaders that point to it.
 */
#pragma once
// The fixed-function pipeline expressed as shaders: a vertex state word and a
// fragment state record, interned by the manager so that equal states share
// one record and one shader.
#include "eng/video/EVideoTypes.h"
#include "eng/video/IShaderManager.h"

#include <set>
#include <utility>

namespace eng {
namespace video {

// Bits 0 to 3 are one-bit settings, 4 to 11 the light count, 12 to 15 fog mode and hint, 16 to 27
// four texture-generation fields and 28 to 30 the colour generation. The ranges touch, so widening
// one field means moving those above it.
struct SFixedGLShaderVertexState {
    u32 Word = 0;

    bool getColorMaterialEnable() const { return Word & 1u; }
    void setColorMaterialEnable(bool v) { setBits(0, 1, v); }
    bool getNormalizeEnable() const { return (Word >> 1) & 1u; }
    void setNormalizeEnable(bool v) { setBits(1, 1, v); }
    E_SHADE_MODEL getShadeModel() const { return (E_SHADE_MODEL)((Word >> 2) & 1u); }
    void setShadeModel(E_SHADE_MODEL v) { setBits(2, 1, v); }
    bool getLightModelTwoSideEnable() const { return (Word >> 3) & 1u; }
    void setLightModelTwoSideEnable(bool v) { setBits(3, 1, v); }
    u32 getLightCount() const { return (Word >> 4) & 0xFFu; }
    // Values past 255 lose their high bits: 300 is stored as 44, and the neighbouring fields stay
    // intact.
    void setLightCount(u32 v) { setBits(4, 8, v); }
    E_FOG_MODE getFogMode() const { return (E_FOG_MODE)((Word >> 12) & 3u); }
    void setFogMode(E_FOG_MODE v) { setBits(12, 2, v); }
    E_RENDER_HINT getFogHint() const { return (E_RENDER_HINT)((Word >> 14) & 3u); }
    void setFogHint(E_RENDER_HINT v) { setBits(14, 2, v); }
    // The field holds 0-7 but the type has fewer values: the others read as none.
    E_TEX_GEN_TYPE getTexGen(u32 unit) const
    {
        // Each unit has three bits from bit 16 up, so unit 2 reads bits 22 to 24. The unit must be
        // 0 to 3, since 4 would read the colour generation at bit 28.
        const u32 v = (Word >> (16 + 3 * unit)) & 7u;
        return v < ETGT_COUNT ? (E_TEX_GEN_TYPE)v : ETGT_NONE;
    }
    void setTexGen(u32 unit, E_TEX_GEN_TYPE v) { setBits(16 + 3 * unit, 3, v); }
    // E_COLOR_GEN, or 7 for a constant colour.
    u32 getColorGen() const { return (Word >> 28) & 7u; }
    void setColorGen(u32 v) { setBits(28, 3, v); }

    void serializeAttributes(io::IAttributes* out) const;
    void deserializeAttributes(io::IAttributes* in);

    bool operator==(const SFixedGLShaderVertexState& o) const { return Word == o.Word; }

private:
    void setBits(u32 shift, u32 width, u32 v)
    {
        // The field is cleared first and v is cut to the mask, so an oversized value cannot spill
        // into a neighbour. With shift 4 and width 8 the mask is 0xFF0, and v = 3 puts 0x30 into
        // the word. The width must stay below 32 for the shift of 1u to be defined.
        const u32 mask = ((1u << width) - 1u) << shift;
        Word = (Word & ~mask) | ((v << shift) & mask);
    }
};

// The combiner word starts with two 3-bit modes, then has four groups of three 2-bit fields: RGB
// operands from bit 6, alpha operands from 12, RGB sources from 18 and alpha sources from 24. An
// arg must be 0 to 2, because 3 lands in the next group or, for alpha sources, on the two flag
// bits.
struct SFixedGLShaderTexEnv {
    u32 EnvMode = ETEM_MODULATE;
    // Read through the getters, this default gives mode 0 for both channels, RGB operands 0, 0, 0,
    // alpha operands 2, 2, 2, sources 0, 2, 1 for both channels, and USES_TEXTURE set.
    u32 combiner = 0x5862A000u;
    f32 RGBScale = 1.f;
    f32 AlphaScale = 1.f;

    enum : u32 { USES_TEXTURE = 1u << 30, USES_CONSTANT_COLOR = 1u << 31 };

    u32 getRGBMode() const { return combiner & 7u; }
    void setRGBMode(u32 v) { setBits(0, 3, v); }
    u32 getAlphaMode() const { return (combiner >> 3) & 7u; }
    void setAlphaMode(u32 v) { setBits(3, 3, v); }
    u32 getRGBOperand(u32 arg) const { return (combiner >> (6 + 2 * arg)) & 3u; }
    void setRGBOperand(u32 arg, u32 v) { setBits(6 + 2 * arg, 2, v); }
    u32 getAlphaOperand(u32 arg) const { return (combiner >> (12 + 2 * arg)) & 3u; }
    void setAlphaOperand(u32 arg, u32 v) { setBits(12 + 2 * arg, 2, v); }
    u32 getRGBSource(u32 arg) const { return (combiner >> (18 + 2 * arg)) & 3u; }
    void setRGBSource(u32 arg, u32 v) { setBits(18 + 2 * arg, 2, v); }
    u32 getAlphaSource(u32 arg) const { return (combiner >> (24 + 2 * arg)) & 3u; }
    void setAlphaSource(u32 arg, u32 v) { setBits(24 + 2 * arg, 2, v); }
    // Reads a stored flag, not the sources: setRGBSource and setAlphaSource leave bits 30 and 31
    // as they were.
    bool usesTexture() const { return (combiner & USES_TEXTURE) != 0; }
    bool usesConstantColor() const { return (combiner & USES_CONSTANT_COLOR) != 0; }

    void updateTextureFlags();
    void serializeAttributes(io::IAttributes* out, u32 unit) const;
    void deserializeAttributes(io::IAttributes* in, u32 unit);

private:
    void setBits(u32 shift, u32 width, u32 v)
    {
        const u32 mask = ((1u << width) - 1u) << shift;
        combiner = (combiner & ~mask) | ((v << shift) & mask);
    }
};

// Word holds the alpha test in bit 0, its function in bits 1 to 3, the unit count in 4 to 6, clip
// planes in 7 to 12 and coordinate replacement in 13 to 16. Four 16-byte TexEnv records and this
// 4-byte word add up to the 68 bytes of toBytes.
struct SFixedGLShaderFragmentState {
    SFixedGLShaderTexEnv TexEnv[4];
    u32 Word = 0;

    bool getAlphaTestEnable() const { return Word & 1u; }
    void setAlphaTestEnable(bool v) { setBits(0, 1, v); }
    E_COMPARE_FUNC getAlphaFunc() const { return (E_COMPARE_FUNC)((Word >> 1) & 7u); }
    void setAlphaFunc(E_COMPARE_FUNC v) { setBits(1, 3, v); }
    u32 getActiveUnitCount() const { return (Word >> 4) & 7u; }
    // Three bits are needed to hold a count of 4, one for each TexEnv entry. The field does not
    // clamp: 5 to 7 are kept, and 8 is stored as 0.
    void setActiveUnitCount(u32 v) { setBits(4, 3, v); }
    bool getClipPlaneEnable(u32 k) const { return (Word >> (7 + k)) & 1u; }
    // The plane index k must be 0 to 5, since 6 would reach bit 13, the coordinate replacement of
    // unit 0.
    void setClipPlaneEnable(u32 k, bool v) { setBits(7 + k, 1, v); }
    bool getCoordReplace(u32 unit) const { return (Word >> (13 + unit)) & 1u; }
    void setCoordReplace(u32 unit, bool v) { setBits(13 + unit, 1, v); }

    void serializeAttributes(io::IAttributes* out) const;
    void deserializeAttributes(io::IAttributes* in);

    // The 68 bytes in their stored order (little-endian words and floats).
    void toBytes(u8 out[68]) const;
    void fromBytes(const u8 in[68]);
    u32 hash() const;

private:
    void setBits(u32 shift, u32 width, u32 v)
    {
        const u32 mask = ((1u << width) - 1u) << shift;
        Word = (Word & ~mask) | ((v << shift) & mask);
    }
};

class CFixedGLShader : public IShader {
public:
    // The states are referenced, not copied; an empty shader owns its own.
    CFixedGLShader(u16 id, const char* name, const SFixedGLShaderVertexState* vertexState,
                   const SFixedGLShaderFragmentState* fragmentState, IVideoDriver* driver);
    ~CFixedGLShader() override;

    void serializeAttributes(io::IAttributes* out) const override;
    void deserializeAttributes(io::IAttributes* in) override;
    void releaseDriverSpecificResources() override {}

    u32 getClientArrayMask() const { return clientArrayMask; }
    const SFixedGLShaderVertexState* getVertexState() const { return vertexState; }
    const SFixedGLShaderFragmentState* getFragmentState() const { return fragmentState; }
    // Units whose texture matrix is set per draw: [0, first end) plain, [first end, second end) generated.
    const u8* getTexMatrixUnits() const { return texMatrixUnits; }
    // With units 0 and 2 plain and unit 1 generated, the list can be 0, 2, 1 with ends 2 and 3.
    // Equal ends mean that no unit is generated.
    u8 getTexMatrixFirstEnd() const { return texMatrixEnd[0]; }
    u8 getTexMatrixSecondEnd() const { return texMatrixEnd[1]; }

private:
    friend class CFixedGLShaderManager;
    // An empty shader: states of its own, no tables.
    CFixedGLShader(u16 id, const char* name, IVideoDriver* driver);
    void buildTables();

    u32 clientArrayMask;
    // A write through these pointers reaches the caller's record when the states are referenced,
    // and so changes it for the other users of that record too.
    SFixedGLShaderVertexState* vertexState;
    SFixedGLShaderFragmentState* fragmentState;
    u8 texMatrixUnits[4];
    u8 texMatrixEnd[2];
    bool ownsStates;
};

class CFixedGLShaderManager : public IShaderManager {
public:
    // Two overloads let one comparator type order both sets of the manager.
    struct SFixedGLShaderStateComparator {
        bool operator()(const SFixedGLShaderVertexState& a, const SFixedGLShaderVertexState& b) const
        {
            // Agrees with operator==: when neither word is less, the words are equal, so the set
            // keeps one entry for them.
            return a.Word < b.Word;
        }
        bool operator()(const std::pair<u32, SFixedGLShaderFragmentState>& a,
                        const std::pair<u32, SFixedGLShaderFragmentState>& b) const;
    };

    CFixedGLShaderManager();
    ~CFixedGLShaderManager() override;

    boost::intrusive_ptr<IShader> createShader(const char* name, const SFixedGLShaderVertexState& vertexState,
                                               const SFixedGLShaderFragmentState& fragmentState);
    boost::intrusive_ptr<IShader> createEmptyShader(const char* name) override;
    boost::intrusive_ptr<IBatchBaker> createBatchBaker(const IShader* shader) const override;

    std::size_t getVertexStateCount() const { return vertexStates.size(); }
    std::size_t getFragmentStateCount() const { return fragmentStates.size(); }

private:
    // A std::set does not move its elements when others are inserted, so a pointer to a record
    // stays valid until that record is erased.
    std::set<SFixedGLShaderVertexState, SFixedGLShaderStateComparator,
             core::SAllocator<SFixedGLShaderVertexState>>
        vertexStates;
    std::set<std::pair<u32, SFixedGLShaderFragmentState>, SFixedGLShaderStateComparator,
             core::SAllocator<std::pair<u32, SFixedGLShaderFragmentState>>>
        fragmentStates;
};

} // namespace video
} // namespace eng
