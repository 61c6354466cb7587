#pragma once
// A compiled effect: named techniques of render passes, the table of material
// parameters the passes' shaders read, and their default values.
#include "eng/video/IMaterialParameters.h"
#include "eng/video/IShader.h"
#include "eng/video/SRenderState.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace eng {
namespace video {

class IVideoDriver;
class CGlobalMaterialParameterManager;
class CMaterialRenderer;

namespace detail {
struct SEmptyParametersBase {};

namespace material_renderer_manager {
struct SPassDesc {
    renderpass::SRenderState RenderState;
    boost::intrusive_ptr<const IShader> Shader;
    bool HasShaderParameters = false;
};
struct STechniqueDesc {
    core::SSharedString Name;
    std::vector<SPassDesc> Passes;
};
typedef std::vector<STechniqueDesc> STechniqueList;
} // namespace material_renderer_manager
} // namespace detail

struct SRenderPass {
    detail::renderpass::SRenderState RenderState;
    IShader* Shader = nullptr;
    // Per shader parameter (vertex stage first): material parameter id, or 0x8000 + global id.
    u16* Bindings = nullptr;
    // Commit entries: stage index (low 15 bits), stage (bit 15), source id (high half).
    u32* SortedBindings = nullptr;
    u16 ValueBindingCount = 0;
    u16 ResourceBindingCount = 0;
    // Entries of the third group (globals); unbound parameters have no entry.
    u16 GlobalBindingCount = 0;
    u8 RenderStateChanged = 1;

    u16 getBindingCount() const { return Shader && Bindings ? Shader->getTotalParameterCount() : 0; }
};

struct STechnique {
    core::SSharedString Name;
    u8 PassCount = 0;
    SRenderPass* Passes = nullptr;
};

// Binding value of a shader parameter that no rule bound.
const u16 UnboundParameter = 0xFFFF;
inline bool isGlobalBinding(u16 b) { return (b & 0x8000) != 0 && b != 0xFFFF; }
inline bool isUnboundBinding(u16 b) { return b == UnboundParameter; }

class CMaterialRenderer
    : public detail::IMaterialParameters<CMaterialRenderer, detail::SEmptyParametersBase> {
public:
    // The global manager (when given) is told which globals the passes bind.
    static boost::intrusive_ptr<CMaterialRenderer>
    allocate(IVideoDriver* driver, u16 id, const char* name,
             const detail::material_renderer_manager::STechniqueList& techniques, u16 parameterCount,
             const SShaderParameterDef* const* parameters, u32 valueBlockSize, u16 bindingCount, const u16* bindings,
             CGlobalMaterialParameterManager* globals = nullptr);

    u8 getTechniqueID(const char* name) const;
    u16 getParameterID(const char* name, u16 first = 0) const;
    u16 getParameterID(E_SHADER_PARAMETER_TYPE type, u16 first = 0) const;
    void setRenderState(u8 technique, u8 pass, const detail::renderpass::SRenderState& state);
    u8 getBindedLightCount(u8 technique, u8 pass) const;

    IVideoDriver* getDriver() const { return Driver; }
    const char* getName() const { return Name.c_str(); }
    u16 getID() const { return ID; }
    u16 getParameterCount() const { return ParameterCount; }
    u8 getTechniqueCount() const { return TechniqueCount; }
    bool isValid() const { return Valid != 0; }
    u32 getValueBlockSize() const { return ValueBlockSize; }
    const STechnique& getTechnique(u8 t) const { return Techniques[t]; }
    // Null past the tables.
    const SRenderPass* getPass(u8 technique, u8 pass) const
    {
        return technique < TechniqueCount && pass < Techniques[technique].PassCount
                   ? &Techniques[technique].Passes[pass]
                   : nullptr;
    }
    SRenderPass* getPassMutable(u8 technique, u8 pass)
    {
        return const_cast<SRenderPass*>(static_cast<const CMaterialRenderer*>(this)->getPass(technique, pass));
    }
    const SShaderParameterDef* getParameterDefs() const { return ParameterDefs.data(); }
    const u8* getDefaultValues() const { return DefaultValues.data(); }
    u32 getReferenceCount() const { return ReferenceCount; }

    // Value-block access for the typed parameter operations.
    const SShaderParameterDef* getParameterDefsImpl() const { return ParameterDefs.data(); }
    u16 getParameterCountImpl() const { return ParameterCount; }
    u8* getValuesImpl() const { return const_cast<u8*>(DefaultValues.data()); }
    void markDirtyImpl() {}

private:
    friend void intrusive_ptr_add_ref(const CMaterialRenderer* r);
    friend void intrusive_ptr_release(const CMaterialRenderer* r);

    CMaterialRenderer() = default;
    ~CMaterialRenderer();
    CMaterialRenderer(const CMaterialRenderer&) = delete;
    CMaterialRenderer& operator=(const CMaterialRenderer&) = delete;

    mutable u32 ReferenceCount = 0;
    IVideoDriver* Driver = nullptr;
    CGlobalMaterialParameterManager* Globals = nullptr;
    std::string Name;
    u16 ID = 0xFFFF;
    u16 ParameterCount = 0;
    u8 TechniqueCount = 0;
    u8 Valid = 1;
    u32 ValueBlockSize = 0;
    std::vector<STechnique> Techniques;
    std::vector<SRenderPass> Passes;
    std::vector<SShaderParameterDef> ParameterDefs;
    std::vector<u8> DefaultValues;
    std::vector<u16> BindingData;
    std::vector<u32> CommitData;
};

void intrusive_ptr_add_ref(const CMaterialRenderer* r);
void intrusive_ptr_release(const CMaterialRenderer* r);

} // namespace video
} // namespace eng
