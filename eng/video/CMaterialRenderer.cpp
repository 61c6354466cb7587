/*
 * Builds a compiled effect from technique descriptions and answers lookups on it by name or type.
 * allocate() copies pass states, bindings and parameter definitions into vectors the renderer
 * owns, takes a reference on each pass shader and reports bound globals to their manager; the
 * destructor gives both back. Technique and pass pointers lead into those vectors, so the vectors
 * must keep their size once allocate() has filled them. The intrusive count starts at 0, and the
 * last release deletes the renderer.
 */
#include "eng/video/CMaterialRenderer.h"

#include "eng/video/CGlobalMaterialParameterManager.h"

#include <algorithm>
#include <set>

namespace eng {
namespace video {

void intrusive_ptr_add_ref(const CMaterialRenderer* r) { ++r->ReferenceCount; }

void intrusive_ptr_release(const CMaterialRenderer* r)
{
    if (--r->ReferenceCount == 0)
        delete const_cast<CMaterialRenderer*>(r);
}

boost::intrusive_ptr<CMaterialRenderer>
CMaterialRenderer::allocate(IVideoDriver* driver, u16 id, const char* name,
                            const detail::material_renderer_manager::STechniqueList& techniques, u16 parameterCount,
                            const SShaderParameterDef* const* parameters, u32 valueBlockSize, u16 bindingCount,
                            const u16* bindings, CGlobalMaterialParameterManager* globals)
{
    CMaterialRenderer* r = new CMaterialRenderer();
    r->Driver = driver;
    r->Globals = globals;
    r->Name = name ? name : "";
    r->ID = id;
    r->ParameterCount = parameterCount;
    // Materials keep their per-technique dirty flags in 16-bit masks, so technique 16 and beyond
    // could not be tracked.
    r->TechniqueCount = (u8)std::min<std::size_t>(techniques.size(), 16);
    r->Valid = 1;
    r->ValueBlockSize = valueBlockSize;

    // Passes are counted first so the vector is sized once; growing it later would leave the
    // Passes pointers of earlier techniques dangling.
    std::size_t passCount = 0;
    for (u32 t = 0; t < r->TechniqueCount; ++t)
        passCount += techniques[t].Passes.size();
    r->Techniques.resize(r->TechniqueCount);
    r->Passes.resize(passCount);
    // Binding data and commit entries never exceed the declared binding count.
    r->BindingData.assign(bindingCount, UnboundParameter);
    r->CommitData.assign(bindingCount, 0);

    std::size_t passIndex = 0;
    u32 bindingUsed = 0;
    for (u32 t = 0; t < r->TechniqueCount; ++t) {
        const detail::material_renderer_manager::STechniqueDesc& td = techniques[t];
        STechnique& tech = r->Techniques[t];
        tech.Name = td.Name;
        tech.PassCount = (u8)std::min<std::size_t>(td.Passes.size(), 255);
        tech.Passes = r->Passes.data() + passIndex;
        for (u32 p = 0; p < tech.PassCount; ++p) {
            const detail::material_renderer_manager::SPassDesc& pd = td.Passes[p];
            SRenderPass& pass = r->Passes[passIndex++];
            pass.RenderState = pd.RenderState;
            pass.Shader = const_cast<IShader*>(pd.Shader.get());
            if (pass.Shader)
                pass.Shader->grab();
            const u32 n = pass.Shader ? pass.Shader->getTotalParameterCount() : 0;
            // The bindings form one flat run that the passes consume in order. With passes of 3
            // and 2 parameters, the second reads entries 3 and 4, so the caller must write them in
            // the same pass order.
            if (pd.HasShaderParameters && n && bindings && bindingUsed + n <= bindingCount) {
                u16* b = r->BindingData.data() + bindingUsed;
                std::copy(bindings + bindingUsed, bindings + bindingUsed + n, b);
                pass.Bindings = b;
                u32* commit = r->CommitData.data() + bindingUsed;
                const u16 vertexCount = pass.Shader->getParameterCount(ESS_VERTEX);
                // Three groups in shader order: plain values, textures/lights/bias, globals.
                std::vector<u32> groups[3];
                for (u32 k = 0; k < n; ++k) {
                    const u16 binding = b[k];
                    if (isUnboundBinding(binding))
                        continue;
                    // With 3 vertex parameters, k = 4 is fragment parameter 1 and becomes 0x8001;
                    // bound to material parameter 2, its commit entry is 0x00028001.
                    const u32 stageIndex = k < vertexCount ? k : ((k - vertexCount) | 0x8000u);
                    if (isGlobalBinding(binding)) {
                        const u16 gid = (u16)(binding & 0x7FFF);
                        groups[2].push_back(stageIndex | ((u32)gid << 16));
                        // The destructor tests the same two pointers before it drops, which keeps
                        // grabs and drops paired.
                        if (driver && globals)
                            globals->grabInternal(gid);
                        continue;
                    }
                    const SShaderParameterDef* def = binding < parameterCount ? parameters[binding] : nullptr;
                    if (!def)
                        continue;
                    const u16 type = def->Type;
                    const bool resource = type == ESPT_TEXTURE || type == ESPT_LIGHT || type == ESPT_TEXTURE_BIAS;
                    groups[resource ? 1 : 0].push_back(stageIndex | ((u32)binding << 16));
                }
                u32 w = 0;
                for (const std::vector<u32>& g : groups)
                    for (u32 e : g)
                        commit[w++] = e;
                pass.SortedBindings = commit;
                // The three counts are the only record of where one group ends and the next begins
                // in the commit run.
                pass.ValueBindingCount = (u16)groups[0].size();
                pass.ResourceBindingCount = (u16)groups[1].size();
                pass.GlobalBindingCount = (u16)groups[2].size();
                bindingUsed += n;
            }
            pass.RenderStateChanged = 1;
        }
    }

    r->ParameterDefs.resize(parameterCount);
    for (u32 i = 0; i < parameterCount; ++i)
        r->ParameterDefs[i] = *parameters[i];
    r->DefaultValues.assign(valueBlockSize, 0);
    return boost::intrusive_ptr<CMaterialRenderer>(r);
}

CMaterialRenderer::~CMaterialRenderer()
{
    // Parameters are dropped while their definitions and the value block still exist; the vectors
    // themselves go after this body.
    for (u16 id = 0; id < ParameterCount; ++id)
        dropParameter(id);
    for (SRenderPass& pass : Passes) {
        if (Driver && Globals && pass.SortedBindings) {
            // Globals are the third group, so they start behind the value and resource entries.
            const u32 first = (u32)pass.ValueBindingCount + pass.ResourceBindingCount;
            for (u32 k = 0; k < pass.GlobalBindingCount; ++k)
                Globals->dropInternal((u16)(pass.SortedBindings[first + k] >> 16));
        }
        if (pass.Shader)
            pass.Shader->drop();
        pass.Shader = nullptr;
    }
}

// Compares shared string entries by pointer instead of characters. A null name, or one without an
// entry, gives 255, which no technique can have as an index.
u8 CMaterialRenderer::getTechniqueID(const char* name) const
{
    const core::SSharedString::SData* entry = name ? core::SSharedString::SData::get(name, false) : nullptr;
    if (!entry)
        return 255;
    for (u32 t = 0; t < TechniqueCount; ++t)
        if (Techniques[t].Name.getEntry() == entry)
            return (u8)t;
    return 255;
}

// Starts the search at first, so passing the last result plus one continues it. Answers 0xFFFF
// when nothing matches.
u16 CMaterialRenderer::getParameterID(const char* name, u16 first) const
{
    const core::SSharedString::SData* entry = name ? core::SSharedString::SData::get(name, false) : nullptr;
    if (!entry)
        return 0xFFFF;
    for (u32 i = first; i < ParameterCount; ++i)
        if (ParameterDefs[i].Name.getEntry() == entry)
            return (u16)i;
    return 0xFFFF;
}

u16 CMaterialRenderer::getParameterID(E_SHADER_PARAMETER_TYPE type, u16 first) const
{
    for (u32 i = first; i < ParameterCount; ++i)
        if (ParameterDefs[i].Type == (u16)type)
            return (u16)i;
    return 0xFFFF;
}

void CMaterialRenderer::setRenderState(u8 technique, u8 pass, const detail::renderpass::SRenderState& state)
{
    SRenderPass* p = getPassMutable(technique, pass);
    // Setting an equal state leaves RenderStateChanged alone, so the pass is not marked as changed
    // for nothing.
    if (!p || p->RenderState == state)
        return;
    p->RenderState = state;
    p->RenderStateChanged = 1;
}

u8 CMaterialRenderer::getBindedLightCount(u8 technique, u8 pass) const
{
    const SRenderPass* p = getPass(technique, pass);
    if (!p || !p->Bindings)
        return 0;
    // Several shader parameters may read parts of one light. The set counts each material light
    // once, so a position and a colour bound to the same parameter give 1. Globals are left out.
    std::set<u16> lights;
    const u16 n = p->getBindingCount();
    for (u32 k = 0; k < n; ++k) {
        const u16 b = p->Bindings[k];
        if (isGlobalBinding(b) || isUnboundBinding(b) || b >= ParameterCount)
            continue;
        if (ParameterDefs[b].Type == ESPT_LIGHT)
            lights.insert(b);
    }
    return (u8)std::min<std::size_t>(lights.size(), 255);
}

} // namespace video
} // namespace eng
