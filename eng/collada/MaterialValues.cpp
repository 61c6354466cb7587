// Database values into renderer defaults and material parameters, and
// materials from material records.
#include "eng/collada/MaterialBuilder.h"

#include "eng/collada/CRootSceneNode.h"
#include "eng/os/Printer.h"
#include "eng/video/ShaderParameterNames.h"

#include <cmath>
#include <cstring>

namespace eng {
namespace collada {

namespace {

using video::SShaderParameterDef;

// Indexed by E_PARAM_TYPE, so the order must follow that enumeration.
const char* const ParamTypeNames[EPARAM_COUNT] = {
    "int",       "int2",      "int3",        "int4",        "float", "float2", "float3",
    "float4",    "float2x2",  "float3x3",    "float4x4",    "sampler2D", "sampler3D", "samplerCube",
    "samplerRect", "color",   "colorf",      "light",       "surface", "url", "technique"};

constexpr u32 bit(E_PARAM_TYPE t) { return 1u << t; }

// Per shader value type: the database types that may set it.
const u32 Accepted[video::ESPVT_COUNT] = {
    0,
    bit(EPARAM_INT) | bit(EPARAM_INT2) | bit(EPARAM_INT3) | bit(EPARAM_INT4) | bit(EPARAM_FLOAT),
    bit(EPARAM_INT2) | bit(EPARAM_INT3) | bit(EPARAM_INT4),
    bit(EPARAM_INT3) | bit(EPARAM_INT4),
    bit(EPARAM_INT4),
    bit(EPARAM_INT) | bit(EPARAM_FLOAT) | bit(EPARAM_FLOAT2) | bit(EPARAM_FLOAT3) | bit(EPARAM_FLOAT4),
    bit(EPARAM_FLOAT2) | bit(EPARAM_FLOAT3) | bit(EPARAM_FLOAT4),
    bit(EPARAM_FLOAT3) | bit(EPARAM_FLOAT4),
    bit(EPARAM_FLOAT4) | bit(EPARAM_COLOR) | bit(EPARAM_COLORF),
    bit(EPARAM_FLOAT2X2),
    bit(EPARAM_FLOAT3X3),
    bit(EPARAM_FLOAT4X4),
    bit(EPARAM_SAMPLER2D),
    bit(EPARAM_SAMPLER3D),
    bit(EPARAM_SAMPLERCUBE),
    bit(EPARAM_SAMPLERRECT),
    bit(EPARAM_INT3) | bit(EPARAM_INT4) | bit(EPARAM_FLOAT3) | bit(EPARAM_FLOAT4) | bit(EPARAM_COLOR) | bit(EPARAM_COLORF),
    bit(EPARAM_INT3) | bit(EPARAM_INT4) | bit(EPARAM_FLOAT3) | bit(EPARAM_FLOAT4) | bit(EPARAM_COLOR) | bit(EPARAM_COLORF),
    bit(EPARAM_LIGHT) | bit(EPARAM_URL),
};

const char* paramTypeName(s32 type) { return type >= 0 && type < EPARAM_COUNT ? ParamTypeNames[type] : "unknown"; }

const char* valueTypeName(u32 valueType)
{
    if (valueType >= video::ESPVT_COUNT)
        return "unknown";
    return video::getStringsInternal((video::E_SHADER_PARAMETER_VALUE_TYPE*)nullptr)[valueType];
}

// The range tests come first, as they guard both the table index and the shift. A float2
// parameter, for example, takes float2, float3 and float4 values, but neither float nor int2.
bool accepts(u32 valueType, s32 type)
{
    return valueType < video::ESPVT_COUNT && type >= 0 && type < EPARAM_COUNT && (Accepted[valueType] & (1u << type));
}

// Compares sixteen consecutive floats with the identity, allowing 1e-6 per element. Since the
// identity is symmetric, row or column order does not matter.
bool nearIdentity(const f32* m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const f32 v = m[r * 4 + c];
            if (r == c ? std::fabs(v - 1.f) > 1e-6f : std::fabs(v) > 1e-6f)
                return false;
        }
    return true;
}

// What a value is stored into: a renderer's defaults or a material's values.
struct RendererTarget {
    video::CMaterialRenderer& Parameters;
    video::CMaterialRenderer& owner() const { return Parameters; }
    void queueLight(CRootSceneNode& root, u16 id, u32 i, const char* url) const
    {
        // Wrapping the raw address takes a new reference, which is possible because the count
        // lives in the object itself.
        root.addURLToResolve(boost::intrusive_ptr<video::CMaterialRenderer>(&Parameters), id, i, url);
    }
};

// Same interface as RendererTarget, so that setValue is written once. owner() dereferences the
// material's renderer, which setParameterValue checks beforehand.
struct MaterialTarget {
    video::CMaterial& Parameters;
    video::CMaterialRenderer& owner() const { return *Parameters.getMaterialRenderer(); }
    void queueLight(CRootSceneNode& root, u16 id, u32 i, const char* url) const
    {
        root.addURLToResolve(boost::intrusive_ptr<video::CMaterial>(&Parameters), id, i, url);
    }
};

// Checks the value against the parameter's definition, then stores it by kind: matrices and
// textures element by element, lights as URLs to be resolved later by the root, and numbers
// through the converting setter in one call.
template <class Target>
bool setValue(const Target& target, u16 id, const SParam& value, CRootSceneNode* root)
{
    auto& parameters = target.Parameters;
    const SShaderParameterDef* def = parameters.getDef(id);
    if (!def)
        return false;
    const char* rendererName = target.owner().getName();
    // Only too few elements are refused. A longer value passes, and the loops below stop at the
    // parameter's ArraySize.
    if (value.elementCount() < def->ArraySize) {
        os::Printer::logf(ELL_ERROR, "Not enough elements in parameter array \"%s/%s\"", rendererName,
                          def->Name.c_str());
        return false;
    }
    if (!accepts(def->ValueType, value.Type)) {
        os::Printer::logf(ELL_ERROR, "parameter type mismatch when setting \"%s/%s\": want %s, got %s", rendererName,
                          def->Name.c_str(), valueTypeName(def->ValueType), paramTypeName(value.Type));
        return false;
    }
    switch (def->ValueType) {
    case video::ESPVT_FLOAT2X2:
    case video::ESPVT_FLOAT3X3:
        return true;
    case video::ESPVT_FLOAT4X4:
        // Each matrix takes 64 bytes, sixteen floats. With 150 bytes of data, two matrices are
        // read and the incomplete third is left alone.
        for (u32 i = 0; i < def->ArraySize && (i + 1) * 64 <= value.Data.size(); ++i) {
            core::CMatrix4<f32> m;
            std::memcpy(m.pointer(), value.Data.data() + i * 64, 64);
            // A matrix that is practically the identity is not written, so the target keeps what
            // it holds at that element; the call still reports success.
            if (!nearIdentity(m.pointer()))
                parameters.setParameter(id, i, m);
        }
        return true;
    case video::ESPVT_SAMPLER2D:
    case video::ESPVT_SAMPLER3D:
    case video::ESPVT_SAMPLERCUBE:
    case video::ESPVT_SAMPLERRECT:
        // Elements without an image are passed over, leaving their texture as it was, while later
        // elements are still set.
        for (u32 i = 0; i < def->ArraySize && i < value.Images.size(); ++i)
            if (value.Images[i])
                parameters.setParameter(id, i, value.Images[i]->Texture);
        return true;
    case video::ESPVT_LIGHT:
        // Without a root there is nowhere to queue the URLs, so nothing is stored and the call
        // still succeeds.
        for (u32 i = 0; root && i < def->ArraySize && i < value.Texts.size(); ++i) {
            const std::string& url = value.Texts[i];
            // An empty URL or a bare "#" ends the list: the URLs after it are not queued either.
            if (url.empty() || url == "#")
                break;
            target.queueLight(*root, id, i, url.c_str());
        }
        return true;
    default:
        break;
    }
    // Numeric kinds: value type t + 1 is the one named like database type t.
    const u32 sourceType = u32(value.Type) + 1;
    // The data is described by its own type, not by the parameter's, so that the setter can
    // convert. A float3 is 12 bytes, so an array of two needs 24 bytes of data; the product is
    // 64-bit to keep a large array from wrapping.
    const u32 size = video::detail::valueTypeSize(sourceType);
    if (value.Data.size() < u64(size) * def->ArraySize)
        return false;
    return parameters.setParameterCvt(id, (video::E_SHADER_PARAMETER_VALUE_TYPE)sourceType, value.Data.data(),
                                      int(size));
}

} // namespace

namespace detail {

bool setParameterValue(video::CMaterialRenderer& renderer, u16 id, const SParam& value, CRootSceneNode* root)
{
    return setValue(RendererTarget{renderer}, id, value, root);
}

bool setParameterValue(const boost::intrusive_ptr<video::CMaterial>& material, u16 id, const SParam& value,
                       CRootSceneNode* root)
{
    // The order of the tests matters: MaterialTarget dereferences the material, and setValue asks
    // its renderer for a name.
    return material && material->getMaterialRenderer() && setValue(MaterialTarget{*material}, id, value, root);
}

} // namespace detail

boost::intrusive_ptr<video::CMaterial> createMaterial(CColladaDatabase*, video::IVideoDriver*,
                                                      const boost::intrusive_ptr<video::CMaterialRenderer>& renderer,
                                                      SMaterial& record, CRootSceneNode* root)
{
    if (!renderer)
        return nullptr;
    boost::intrusive_ptr<video::CMaterial> material = video::CMaterial::allocate(renderer, record.Id.c_str(), 0);
    if (!material)
        return nullptr;
    // Records apply in order, so a later value for the same parameter replaces an earlier one. A
    // value that cannot be set does not stop the rest, and the material is still returned.
    for (const SParam& value : record.SetParams) {
        const u16 id = renderer->getParameterID(value.Name.c_str());
        if (id != 0xFFFF) {
            // A parameter name takes precedence: a record is read as a technique choice only when
            // the renderer has no parameter of that name.
            detail::setParameterValue(material, id, value, root);
        } else if (value.Type == EPARAM_TECHNIQUE) {
            const u8 technique = renderer->getTechniqueID(value.Technique.c_str());
            // 0xFF means that the renderer lacks the technique; the material then keeps its
            // current one.
            if (technique != 0xFF)
                material->setTechnique(technique);
        }
    }
    return material;
}

} // namespace collada
} // namespace eng
