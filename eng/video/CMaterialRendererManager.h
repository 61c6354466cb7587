/*
 * Collects the techniques, passes and parameters of a renderer under construction and keeps
 * finished renderers in a registry addressed by 16-bit ids, where 0xFFFF means none. What a build
 * gathers sits in one SCreationState, reached through a single pointer, so a manager has one build
 * open at a time. Slots, the name map and temporary ids refer to that state by raw pointer, which
 * ties their lifetime to the build. Each registry entry pairs a renderer with an SProperties
 * record, and a separate table maps built-in material types to registry ids.
 */
#pragma once
// Owns a driver's material renderers: registers them under unique names and
// ids, builds them through a begin/end protocol, binds shader parameters to
// material parameters, globals and dynamic lights, and keeps one shared
// material instance per renderer.
#include "eng/video/CMaterial.h"
#include "eng/video/SIDedCollection.h"

#include <list>
#include <map>
#include <string>
#include <vector>

namespace eng {
namespace core {
namespace detail {
// base, or base with the first free capital-letter suffix (A..Z, AA..AZ, BAA..);
// empty when the name would reach maxLength characters.
template <class Taken>
std::string createUniqueName(const char* base, std::size_t maxLength, Taken taken)
{
    // A null base counts as an empty one, because constructing std::string from a null pointer is
    // undefined.
    std::string name(base ? base : "");
    // The limit is exclusive: with maxLength 8, a name has at most seven characters. A free
    // seven-character base is still returned unchanged, but a taken one yields an empty string,
    // since its first suffix letter would already reach 8.
    if (name.size() >= maxLength)
        return std::string();
    if (!taken(name.c_str()))
        return name;
    const std::size_t baseLength = name.size();
    name.push_back('A');
    // The suffix grows by one letter each time its last letter passes Z, so the search ends at
    // maxLength even if the predicate reports each candidate as taken.
    while (name.size() < maxLength) {
        if (!taken(name.c_str()))
            return name;
        char& last = name.back();
        if (last < 'Z') {
            ++last;
            continue;
        }
        // Reached when the last letter is Z. With base "Mat", "MatZ" becomes "MatA" here and the
        // push below makes it "MatAA". Later "MatAZ" becomes "MatAA", the carry turns that into
        // "MatBA", and the push gives "MatBAA".
        last = 'A';
        std::size_t i = name.size() - 1;
        // The carry stops at baseLength, so letters of the base are never changed. For base
        // "FOOZ", the wrap of "FOOZZ" leaves i equal to baseLength, and the base's own Z stays as
        // it is.
        while (i > baseLength && name[i - 1] == 'Z') {
            name[i - 1] = 'A';
            --i;
        }
        if (i > baseLength)
            ++name[i - 1];
        name.push_back('A');
    }
    return std::string();
}
} // namespace detail
} // namespace core

namespace video {

class CGlobalMaterialParameterManager;
class IShaderManager;

enum E_MATERIAL_TYPE {
    EMT_UNLIT_NON_TEXTURED = 0,
    EMT_UNLIT_NON_TEXTURED_BLEND,
    EMT_UNLIT_NON_TEXTURED_BLEND_MATERIAL_COLOR,
    EMT_UNLIT_NON_TEXTURED_NO_DEPTH,
    EMT_UNLIT_NON_TEXTURED_BLEND_NO_DEPTH,
    EMT_TODO,
    EMT_UNLIT_TEXTURED_BLEND,
    EMT_UNLIT_TEXTURED_BLEND_NO_DEPTH,
    EMT_UNLIT_TEXTURED_ADDITIVE_BLEND_NO_DEPTH_NO_CULLING,
    EMT_UNLIT_TEXTURED_BLEND_TEXTURE_ALPHA_NO_CULLING,
    EMT_UNLIT_TEXTURED_BLEND_TEXTURE_ALPHA_NO_CULLING_NO_DEPTH,
    EMT_UNLIT_TEXTURED_NO_DEPTH,
    EMT_UNLIT_CUBE_MAP_NO_DEPTH,
    EMT_UNLIT_TEXTURED_BLEND_COLOR_FILTER,
    EMT_UNLIT_MULTI_TEXTURED_BLEND,
    EMT_UNLIT_TWO_TEXTURE_LERP_NO_MATRICES,
    EMT_FORCE_COMMIT_TEXTURE,
    // Equals 17 and must stay last: it sizes the BuiltInRenderers table, bounds the check in
    // getBuiltInRenderer and is the default BuiltInType. The values above are used as indexes into
    // that table.
    EMT_COUNT
};

const char* const* getStringsInternal(E_MATERIAL_TYPE*);

namespace detail {
namespace materialrenderermanager {
struct SProperties {
    boost::intrusive_ptr<CMaterial> Instance;
    s32 TechniqueRemapBase = -1;
    // EMT_COUNT is no real type, so an entry with this default is not tied to any built-in one.
    u16 BuiltInType = EMT_COUNT;
};
} // namespace materialrenderermanager
} // namespace detail


class CMaterialRendererManager {
public:
    typedef core::detail::SIDedCollection<boost::intrusive_ptr<CMaterialRenderer>, u16, false,
                                          detail::materialrenderermanager::SProperties>
        TRendererCollection;

    // A declared parameter of the renderer under construction.
    struct SParameter {
        // The ToDeduce flags below start false, so the type, value type and array size in Def are
        // taken as given unless a flag is raised. Each of the three has its own flag and can be
        // left open separately.
        SShaderParameterDef Def;
        u32 UseCount = 0;
        bool TypeToDeduce = false;
        bool ValueTypeToDeduce = false;
        bool ArraySizeToDeduce = false;
        // Set once a shader parameter has given the value.
        bool TypeDeduced = false;
        bool ValueTypeDeduced = false;
        bool ArraySizeDeduced = false;
    };
    // Names the source of a shader parameter's value: a declared parameter by pointer, or a global
    // by id. With a null pointer and id 0xFFFF the slot is unbound.
    struct SSlot {
        SParameter* Parameter = nullptr;
        u16 GlobalId = 0xFFFF;
        bool empty() const { return !Parameter && GlobalId == 0xFFFF; }
    };
    struct SPass {
        detail::renderpass::SRenderState RenderState;
        // The counted pointer keeps the shader alive for as long as the pass exists, and const
        // prevents changing it through the pass.
        boost::intrusive_ptr<const IShader> Shader;
        std::vector<SSlot> Slots;
    };
    struct STechniqueBuild {
        core::SSharedString Name;
        std::vector<SPass> Passes;
    };
    // Points at a technique or a parameter of the renderer under construction;
    // valid until endMaterialRenderer.
    struct STemporaryID {
        STechniqueBuild* Technique = nullptr;
        SParameter* Parameter = nullptr;
        // True for either kind of id, so it does not tell a technique from a parameter. Check the
        // member you need before using it.
        explicit operator bool() const { return Technique || Parameter; }
    };
    struct SPinkBind {
        SParameter* Parameter;
        // An index instead of an SPass pointer: passes live in vectors, whose elements move when
        // they grow.
        u8 Pass;
        u16 ShaderParameter;
    };
    struct SCreationState {
        std::string Name;
        bool TechniqueOpen = false;
        core::SSharedString TechniqueName;
        std::vector<SPass> CurrentPasses;
        // A list, not a vector, because STemporaryID holds the address of a technique and list
        // elements stay in place as more are added.
        std::list<STechniqueBuild> Techniques;
        u32 BindingCount = 0;
        std::map<std::string, SParameter*> ParametersByName;
        // Must also keep element addresses stable: slots, ParametersByName, PendingPink and
        // STemporaryID all hold raw SParameter pointers.
        std::list<SParameter> Parameters;
        std::vector<SPinkBind> PendingPink;

        bool SHasTechniqueName(const char* name) const;
    };

    // Builds the renderer of a built-in effect from the named effects database;
    // installed by the scene database layer.
    typedef boost::intrusive_ptr<CMaterialRenderer> (*TBuiltInEffectLoader)(CMaterialRendererManager& manager,
                                                                           const char* databaseFile,
                                                                           const char* effectName);
    // Static, so one loader serves all managers; the manager that needs the renderer is passed to
    // it as an argument.
    static TBuiltInEffectLoader BuiltInEffectLoader;

    explicit CMaterialRendererManager(IVideoDriver* driver);
    ~CMaterialRendererManager();

    // Where globals and the fall-back shader come from (the driver's managers).
    void setGlobalMaterialParameterManager(CGlobalMaterialParameterManager* globals) { Globals = globals; }
    // Like the setter above, this stores the raw pointer without taking a reference, so the object
    // must outlive its use here.
    void setShaderManager(IShaderManager* shaders) { Shaders = shaders; }
    CGlobalMaterialParameterManager* getGlobalMaterialParameterManager() const { return Globals; }

    // Registry and instances.
    u16 createMaterialRenderer(E_MATERIAL_TYPE type);
    boost::intrusive_ptr<CMaterial> createMaterialInstance(E_MATERIAL_TYPE type);
    boost::intrusive_ptr<CMaterial> getMaterialInstance(u16 id, bool reset);
    void clearUnusedInstance(u16 id);
    void clearUnusedInstances();
    void removeAllBatchBaker();
    boost::intrusive_ptr<CMaterialRenderer> createPinkWireFrameMaterialRenderer(const char* name);

    IVideoDriver* getDriver() const { return Driver; }
    // Every registered renderer; its name index orders them by name.
    const TRendererCollection& getRenderers() const { return Renderers; }
    u16 getId(const char* name) const { return Renderers.getId(name); }
    // Returns a reference, not a counted copy. Copy the pointer if the renderer has to survive a
    // later remove.
    const boost::intrusive_ptr<CMaterialRenderer>& get(u16 id) const { return Renderers.get(id); }
    bool remove(u16 id, bool force);
    u16 removeAll(bool force);
    u16 insert(const char* name, const boost::intrusive_ptr<CMaterialRenderer>& renderer, bool ownName);
    u16 getRendererCount() const { return Renderers.getEntryCount(); }
    u16 getBuiltInRenderer(E_MATERIAL_TYPE type) const
    {
        // The unsigned cast lets one comparison reject both ends: -1 becomes 0xFFFFFFFF, which is
        // not below 17, so it gives 0xFFFF just as EMT_COUNT does.
        return (u32)type < EMT_COUNT ? BuiltInRenderers[type] : (u16)0xFFFF;
    }
    const detail::materialrenderermanager::SProperties* getProperties(u16 id) const
    {
        return Renderers.getProperties(id);
    }

    // Building protocol.
    bool beginMaterialRenderer(const char* name, bool exactName);
    bool beginTechnique(const char* name, bool exactName);
    bool addRenderPass(const boost::intrusive_ptr<const IShader>& shader, const detail::renderpass::SRenderState& state,
                       const detail::material::SRenderState& materialState = detail::material::SRenderState());
    STemporaryID addParameterInternal(const core::SSharedString& name, E_SHADER_PARAMETER_TYPE type,
                                      E_SHADER_PARAMETER_VALUE_TYPE valueType, u32 arraySize, bool reportDuplicate);
    STemporaryID getParameterIDInternal(const core::SSharedString& name) const;
    const SShaderParameterDef* getParameterDef(STemporaryID parameter) const;
    STemporaryID getTechniqueID(const char* name) const;
    // Gives null for an empty id and also for one that refers to a parameter, since only the
    // Technique member is read.
    const STechniqueBuild* getTechnique(STemporaryID technique) const { return technique.Technique; }
    bool bindParameter(STemporaryID parameter, E_SHADER_PARAMETER_TYPE type, STemporaryID technique, u8 pass,
                       u16 shaderParameter, E_SHADER_STAGE stage);
    bool bindGlobalParameter(u16 globalId, STemporaryID technique, u8 pass, u16 shaderParameter, E_SHADER_STAGE stage);
    bool bindGlobalParameter(u16 globalId, E_SHADER_PARAMETER_TYPE type, STemporaryID technique, u8 pass,
                             u16 shaderParameter, E_SHADER_STAGE stage);
    STemporaryID endTechnique(bool autoBind, u16 lightBase);
    u16 endMaterialRenderer();

    bool isBuilding() const { return CreationState != nullptr; }
    // Null when no build is open. The pointer must not be kept beyond the build.
    const SCreationState* getCreationState() const { return CreationState; }

private:
    // Takes both possible sources, parameter and globalId, matching the two members of SSlot. The
    // pass arrives already resolved, unlike in the public overloads, which take a technique id and
    // a pass index.
    bool bindParameter(const SShaderParameterDef* def, SParameter* parameter, u16 globalId,
                       E_SHADER_PARAMETER_TYPE type, SPass& pass, u16 shaderParameter, E_SHADER_STAGE stage);
    u16 autoAddAndBindParameter(SPass& pass, u16 shaderParameter, E_SHADER_STAGE stage, u16 lightCounter,
                                u16 lightBase);
    SParameter* addParameter(const core::SSharedString& name, E_SHADER_PARAMETER_TYPE type,
                             E_SHADER_PARAMETER_VALUE_TYPE valueType, u32 arraySize, bool reportDuplicate);
    boost::intrusive_ptr<const IShader> createPinkWireFrameShader();
    void createPinkWireFrameRenderPass();
    bool SHasMaterialRendererName(const char* name) const { return Renderers.getId(name) != 0xFFFF; }
    const SShaderParameterDef* globalDef(u16 id) const;
    u16 globalId(const char* name) const;

    // Declared mutable so that const methods such as getId and get may call non-const members of
    // the collection.
    mutable TRendererCollection Renderers;
    IVideoDriver* Driver;
    // Indexed by E_MATERIAL_TYPE and holds registry ids, not pointers, so an id read here still
    // has to go through get.
    u16 BuiltInRenderers[EMT_COUNT];
    // Non-null exactly while a renderer is being built; isBuilding tests nothing else.
    SCreationState* CreationState;
    u16 PendingID;
    CGlobalMaterialParameterManager* Globals;
    IShaderManager* Shaders;
    // The fall-back renderer is being built: it is never replaced by itself.
    bool BuildingPink;
};

} // namespace video
} // namespace eng
