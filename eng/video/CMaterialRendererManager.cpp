/*
 * Keeps the registry of material renderers and builds new ones step by step. A build runs from
 * beginMaterialRenderer() through beginTechnique(), addRenderPass() and endTechnique() to
 * endMaterialRenderer(), with all interim data in CreationState, so one build can be open at a
 * time. Binding goes through bindParameter(), which fills one slot per shader parameter; the final
 * step deduces open types, numbers the used parameters and flattens the slots into the table
 * CMaterialRenderer::allocate() reads. When no usable technique results, a pink wireframe renderer
 * is tried in its place. Built-in types and shared material instances are created on first
 * request.
 */
#include "eng/video/CMaterialRendererManager.h"

#include "eng/io/IReadFile.h"
#include "eng/os/Printer.h"
#include "eng/video/CFixedGLShader.h"
#include "eng/video/CGlobalMaterialParameterManager.h"
#include "eng/video/IVideoDriver.h"
#include "eng/video/ShaderParameterNames.h"
#include "eng/video/gl/CGLSLShader.h"

#include <cstdio>

namespace eng {
namespace video {

namespace {

// Indexed by E_MATERIAL_TYPE and also passed to the effect loader as effect names, so order and
// spelling both matter. The null entry ends the list.
const char* const MaterialTypeNames[] = {"Unlit Non Textured",
                                         "Unlit Non Textured Blend",
                                         "Unlit Non Textured Blend Material Color",
                                         "Unlit Non Textured No Depth",
                                         "Unlit Non Textured Blend No Depth",
                                         "**** TODO ****",
                                         "Unlit Textured Blend",
                                         "Unlit Textured Blend No Depth",
                                         "Unlit Textured Additive Blend No Depth No Culling",
                                         "Unlit Textured Blend Texture Alpha No Culling",
                                         "Unlit Textured Blend Texture Alpha No Culling No Depth",
                                         "Unlit Textured No Depth",
                                         "Unlit Cube Map No Depth",
                                         "Unlit Textured Blend Color Filter",
                                         "Unlit Multi Textured Blend",
                                         "Unlit Two Texture Lerp No Matrices",
                                         "Force Commit Texture",
                                         nullptr};

const u32 MaxRendererNameLength = 1015;
// Matches the 16 techniques CMaterialRenderer::allocate() keeps and the 16-bit masks in CMaterial.
const u32 MaxTechniques = 16;
// No shader parameter is an array this long; larger sizes come from broken data.
const u32 MaxArraySize = 65536;

// Both light tests rely on the light types being contiguous in the enum, with ESPT_LIGHT first and
// ESPT_LIGHT_CONE_ANGLES last.
bool isLightType(u32 t) { return t >= ESPT_LIGHT && t <= ESPT_LIGHT_CONE_ANGLES; }
bool isLightSubtype(u32 t) { return t > ESPT_LIGHT && t <= ESPT_LIGHT_CONE_ANGLES; }

void logError(const char* text) { os::Printer::log(text, ELL_ERROR); }

// Slots of a pass hold the vertex parameters first and the fragment ones behind them. With 5
// vertex parameters, fragment parameter 2 is slot 7.
u32 stageOffset(const IShader& shader, E_SHADER_STAGE stage)
{
    return stage == ESS_FRAGMENT ? shader.getParameterCount(ESS_VERTEX) : 0;
}

} // namespace

// The pointer argument is not read; its type alone selects this overload.
const char* const* getStringsInternal(E_MATERIAL_TYPE*) { return MaterialTypeNames; }

// While this is null, createMaterialRenderer() can answer only for types that are already loaded.
CMaterialRendererManager::TBuiltInEffectLoader CMaterialRendererManager::BuiltInEffectLoader = nullptr;

// Sees finished techniques only. The open one is not in the list yet, but it cannot clash because
// a second cannot be begun beside it.
bool CMaterialRendererManager::SCreationState::SHasTechniqueName(const char* name) const
{
    for (const STechniqueBuild& t : Techniques)
        if (std::strcmp(t.Name.c_str(), name) == 0)
            return true;
    return false;
}

CMaterialRendererManager::CMaterialRendererManager(IVideoDriver* driver)
    : Driver(driver), CreationState(nullptr), PendingID(0xFFFF), Globals(nullptr), Shaders(nullptr),
      BuildingPink(false)
{
    for (u16& id : BuiltInRenderers)
        id = 0xFFFF;
}

CMaterialRendererManager::~CMaterialRendererManager()
{
    // A build that was begun but never ended is thrown away here, along with the shader references
    // its passes hold.
    delete CreationState;
    CreationState = nullptr;
    // Shared instances hold their renderers: they go first.
    for (std::size_t i = 0; i < Renderers.getSlotCount(); ++i) {
        detail::materialrenderermanager::SProperties* p = Renderers.getProperties((u16)i);
        if (p)
            p->Instance.reset();
    }
    Renderers.removeAll(true);
}

// --- registry ---------------------------------------------------------------

bool CMaterialRendererManager::remove(u16 id, bool force)
{
    // The type is read before the removal, because the properties belong to the slot that is about
    // to go.
    const detail::materialrenderermanager::SProperties* p = Renderers.getProperties(id);
    const u16 type = p ? p->BuiltInType : (u16)EMT_COUNT;
    if (!Renderers.remove(id, force))
        return false;
    // Forgetting the id lets a later createMaterialRenderer() load the type again instead of
    // returning a dead id.
    if (type < EMT_COUNT && BuiltInRenderers[type] == id)
        BuiltInRenderers[type] = 0xFFFF;
    return true;
}

// Goes through remove() for each slot so that the built-in table is updated too, and counts only
// the removals that succeeded.
u16 CMaterialRendererManager::removeAll(bool force)
{
    u16 removed = 0;
    for (std::size_t i = Renderers.getSlotCount(); i-- > 0;)
        if (Renderers.get((u16)i) && remove((u16)i, force))
            ++removed;
    return removed;
}

u16 CMaterialRendererManager::insert(const char* name, const boost::intrusive_ptr<CMaterialRenderer>& renderer,
                                     bool ownName)
{
    return Renderers.insert(name, renderer, ownName);
}

// Returns the renderer of a built-in type. The first request for a type that is not loaded tries
// to load every missing type, not just this one; the answer is 0xFFFF if the requested one still
// fails.
u16 CMaterialRendererManager::createMaterialRenderer(E_MATERIAL_TYPE type)
{
    if ((u32)type >= EMT_COUNT)
        return 0xFFFF;
    if (BuiltInRenderers[type] != 0xFFFF)
        return BuiltInRenderers[type];
    if (!BuiltInEffectLoader) {
        os::Printer::log("no effects database reader for", "./DefaultEffects.bdae", ELL_ERROR);
        return 0xFFFF;
    }
    for (u32 t = 0; t < EMT_COUNT; ++t) {
        if (BuiltInRenderers[t] != 0xFFFF || std::strcmp(MaterialTypeNames[t], "**** TODO ****") == 0)
            continue;
        boost::intrusive_ptr<CMaterialRenderer> r = BuiltInEffectLoader(*this, "./DefaultEffects.bdae",
                                                                        MaterialTypeNames[t]);
        // A type the loader cannot deliver stays at 0xFFFF and is tried again the next time a
        // missing type is requested.
        if (!r)
            continue;
        // The link is stored both ways: type to id for lookups, and id to type so that remove()
        // can clear the table entry.
        BuiltInRenderers[t] = r->getID();
        detail::materialrenderermanager::SProperties* p = Renderers.getProperties(r->getID());
        if (p)
            p->BuiltInType = (u16)t;
    }
    return BuiltInRenderers[type];
}

// Allocates a new material on each call, unlike getMaterialInstance(), which hands out one shared
// material per renderer.
boost::intrusive_ptr<CMaterial> CMaterialRendererManager::createMaterialInstance(E_MATERIAL_TYPE type)
{
    const u16 id = createMaterialRenderer(type);
    const boost::intrusive_ptr<CMaterialRenderer>& r = Renderers.get(id);
    if (!r)
        return boost::intrusive_ptr<CMaterial>();
    return CMaterial::allocate(r, nullptr, 0);
}

boost::intrusive_ptr<CMaterial> CMaterialRendererManager::getMaterialInstance(u16 id, bool reset)
{
    if (id == 0xFFFF)
        return boost::intrusive_ptr<CMaterial>();
    detail::materialrenderermanager::SProperties* p = Renderers.getProperties(id);
    const boost::intrusive_ptr<CMaterialRenderer>& r = Renderers.get(id);
    if (!p || !r)
        return boost::intrusive_ptr<CMaterial>();
    // The shared instance is created on first use and kept in the renderer's properties. Only an
    // existing one is reset, and since it is shared, a reset changes it for everyone who holds it.
    if (!p->Instance)
        p->Instance = CMaterial::allocate(r, nullptr, 0);
    else if (reset)
        p->Instance->reset(nullptr);
    return p->Instance;
}

void CMaterialRendererManager::clearUnusedInstance(u16 id)
{
    detail::materialrenderermanager::SProperties* p = Renderers.getProperties(id);
    const boost::intrusive_ptr<CMaterialRenderer>& r = Renderers.get(id);
    if (!p || !r || !p->Instance)
        return;
    // Two references on the renderer are the registry's and the shared instance's own; one on the
    // instance is the properties' own. Any higher count means somebody outside still uses one of
    // them, for example a separate material that raises the renderer's count to 3, and the
    // instance stays.
    if (r->getReferenceCount() == 2 && p->Instance->getReferenceCount() == 1)
        p->Instance.reset();
}

void CMaterialRendererManager::clearUnusedInstances()
{
    for (std::size_t i = 0; i < Renderers.getSlotCount(); ++i)
        clearUnusedInstance((u16)i);
}

void CMaterialRendererManager::removeAllBatchBaker()
{
    for (std::size_t i = 0; i < Renderers.getSlotCount(); ++i) {
        const boost::intrusive_ptr<CMaterialRenderer>& r = Renderers.get((u16)i);
        if (!r)
            continue;
        for (u8 t = 0; t < r->getTechniqueCount(); ++t)
            for (u8 p = 0; p < r->getTechnique(t).PassCount; ++p) {
                // A shader used by several passes gets the call once for each of them.
                const SRenderPass* pass = r->getPass(t, p);
                if (pass && pass->Shader)
                    pass->Shader->removeBatchBaker();
            }
    }
}

boost::intrusive_ptr<CMaterialRenderer> CMaterialRendererManager::createPinkWireFrameMaterialRenderer(const char* name)
{
    // A renderer already registered under this name is returned as it is, whether or not it is a
    // pink one.
    const u16 existing = Renderers.getId(name);
    if (existing != 0xFFFF)
        return Renderers.get(existing);
    if (!name || CreationState)
        return boost::intrusive_ptr<CMaterialRenderer>();
    // While the flag is set, endMaterialRenderer() does not fall back to a pink renderer. Without
    // it, a driver that cannot supply the pink shader would make the two methods call each other
    // endlessly. The old value is restored for nested use.
    const bool wasPink = BuildingPink;
    BuildingPink = true;
    u16 id = 0xFFFF;
    if (beginMaterialRenderer(name, true)) {
        beginTechnique("invalid", true);
        createPinkWireFrameRenderPass();
        endTechnique(false, 0);
        id = endMaterialRenderer();
    }
    BuildingPink = wasPink;
    return Renderers.get(id);
}

// --- building ---------------------------------------------------------------

bool CMaterialRendererManager::beginMaterialRenderer(const char* name, bool exactName)
{
    // Set when an exact name is already registered. The begin call then returns false, but
    // endMaterialRenderer() still hands out the existing id, once.
    PendingID = 0xFFFF;
    if (CreationState) {
        logError("Trying to create a newly material renderer while already creating one");
        return false;
    }
    std::string unique;
    if (exactName) {
        if (!name || !name[0]) {
            logError("Could not generate a unique material name");
            return false;
        }
        const u16 id = Renderers.getId(name);
        if (id != 0xFFFF) {
            PendingID = id;
            os::Printer::log("Material renderer name exists already", name, ELL_INFORMATION);
            return false;
        }
        if (std::strlen(name) >= MaxRendererNameLength) {
            logError("Could not generate a unique material name");
            return false;
        }
        unique = name;
    } else {
        // A non-exact name is just the base: the callback reports names already in use until a
        // free one is found. An empty result means none was found.
        unique = core::detail::createUniqueName(name ? name : "MaterialRenderer", MaxRendererNameLength,
                                                [this](const char* n) { return SHasMaterialRendererName(n); });
        if (unique.empty()) {
            logError("Could not generate a unique material name");
            return false;
        }
    }
    // Owned by the manager and deleted in endMaterialRenderer() or the destructor; being non-null
    // is what marks a build as open.
    CreationState = new SCreationState();
    CreationState->Name = unique;
    return true;
}

bool CMaterialRendererManager::beginTechnique(const char* name, bool exactName)
{
    if (!CreationState) {
        logError("Trying to create a technique with no renderer in construction");
        return false;
    }
    if (CreationState->TechniqueOpen) {
        logError("Trying to create a technique while already creating one");
        return false;
    }
    if (CreationState->Techniques.size() >= MaxTechniques) {
        os::Printer::logf(ELL_MATERIAL,
                          "creating material renderer %s: can not add technique %s, maximum number of techniques "
                          "reached (%d)",
                          CreationState->Name.c_str(), name ? name : "", (int)MaxTechniques);
        return false;
    }
    // An empty name is refused, whereas a null one is accepted and gets a generated name based on
    // "Technique".
    if (name && !name[0]) {
        logError("Empty technique name");
        return false;
    }
    std::string unique;
    if (exactName && name) {
        if (CreationState->SHasTechniqueName(name)) {
            logError("Technique name exists already in material renderer under construction");
            return false;
        }
        unique = name;
    } else {
        unique = core::detail::createUniqueName(name ? name : "Technique", MaxRendererNameLength, [this](const char* n) {
            return CreationState->SHasTechniqueName(n);
        });
        if (unique.empty()) {
            logError("Could not generate a unique technique name within material renderer under construction");
            return false;
        }
    }
    // The technique is only noted here. It joins the list in endTechnique(), so until then
    // getTechniqueID() does not find it and nothing can be bound to it.
    CreationState->TechniqueOpen = true;
    CreationState->TechniqueName = unique.c_str();
    CreationState->CurrentPasses.clear();
    return true;
}

bool CMaterialRendererManager::addRenderPass(const boost::intrusive_ptr<const IShader>& shader,
                                             const detail::renderpass::SRenderState& state,
                                             const detail::material::SRenderState&)
{
    if (!CreationState)
        return false;
    if (!CreationState->TechniqueOpen) {
        logError("Adding a renderpass outside of technique definition");
        return false;
    }
    // With no shader a pink pass is tried in its place, so false does not mean that the technique
    // gained no pass.
    if (!shader) {
        createPinkWireFrameRenderPass();
        return false;
    }
    SPass pass;
    pass.RenderState = state;
    pass.Shader = shader;
    // One slot per shader parameter, vertex stage first, all empty until something is bound.
    pass.Slots.resize(shader->getTotalParameterCount());
    CreationState->BindingCount += (u32)pass.Slots.size();
    CreationState->CurrentPasses.push_back(std::move(pass));
    return true;
}

// Makes the substitute shader for the current driver type. The answer is null without a driver,
// for other driver types, or when the shader manager is not the kind that type needs.
boost::intrusive_ptr<const IShader> CMaterialRendererManager::createPinkWireFrameShader()
{
    if (!Driver)
        return boost::intrusive_ptr<const IShader>();
    const E_DRIVER_TYPE type = Driver->getDriverType();
    if (type == EDT_OGLES1) {
        CFixedGLShaderManager* fixed = dynamic_cast<CFixedGLShaderManager*>(Shaders);
        if (!fixed)
            return boost::intrusive_ptr<const IShader>();
        return fixed->createShader("Pink Bad Shader", SFixedGLShaderVertexState(), SFixedGLShaderFragmentState());
    }
    if (type == EDT_OGLES2) {
        CGLSLShaderManager* glsl = dynamic_cast<CGLSLShaderManager*>(Shaders);
        if (!glsl)
            return boost::intrusive_ptr<const IShader>();
        static const char kVertex[] = "attribute highp   vec4 Vertex;\n"
                                      "uniform   mediump mat4 WorldViewProjectionMatrix;\n"
                                      "void main(void)\n{\n"
                                      "    gl_Position = WorldViewProjectionMatrix * Vertex;\n}\n";
        static const char kFragment[] = "void main(void)\n{\n    gl_FragColor = vec4(0.8, 0.3, 0.5, 1.0);\n}\n";
        // The size leaves out the terminating zero. Passing false to the pointer adopts the
        // reference the new file comes with; adding another would leak the file.
        const boost::intrusive_ptr<io::IReadFile> vertex(
            io::createMemoryReadFile(kVertex, long(sizeof kVertex - 1), "PinkBadShaderVS.glsl", false), false);
        const boost::intrusive_ptr<io::IReadFile> fragment(
            io::createMemoryReadFile(kFragment, long(sizeof kFragment - 1), "PinkBadShaderFS.glsl", false), false);
        return glsl->createShader("Pink Bad Shader", "PinkBadShaderVS.glsl", nullptr, "PinkBadShaderFS.glsl", nullptr,
                                  vertex.get(), fragment.get());
    }
    return boost::intrusive_ptr<const IShader>();
}

void CMaterialRendererManager::createPinkWireFrameRenderPass()
{
    if (!CreationState || !CreationState->TechniqueOpen)
        return;
    boost::intrusive_ptr<const IShader> shader = createPinkWireFrameShader();
    if (!shader)
        return;
    SPass pass;
    pass.RenderState = detail::renderpass::SRenderState(makePinkWireFrameRenderState());
    pass.Shader = shader;
    pass.Slots.resize(shader->getTotalParameterCount());
    CreationState->BindingCount += (u32)pass.Slots.size();
    CreationState->CurrentPasses.push_back(std::move(pass));
    const u16 diffuse = shader->getParameterID(ESPT_DIFFUSE_COLOR, ESS_VERTEX, 0);
    // A shader without a diffuse colour needs no material parameter. The GLSL source above writes
    // its colour directly.
    if (diffuse == 0xFFFF)
        return;
    // A second pink pass in the same renderer gets null here because the name is taken; the lookup
    // that follows then makes both passes share one parameter.
    SParameter* p = addParameter(core::SSharedString("invalid pink stuff"), ESPT_UNKNOWN, ESPVT_UNKNOWN, 0xFFFFFFFFu,
                                 true);
    if (!p)
        p = getParameterIDInternal(core::SSharedString("invalid pink stuff")).Parameter;
    // Binding waits for endTechnique(), when the pass has reached its final place. The pass is
    // noted by index because CurrentPasses may move its elements as it grows.
    if (p)
        CreationState->PendingPink.push_back(
            SPinkBind{p, (u8)(CreationState->CurrentPasses.size() - 1), diffuse});
}

// Adds a material parameter to the open build, or returns the existing one of that name if
// duplicates are not to be reported. An existing parameter keeps its own type, value type and
// size, whatever was asked for. Unknown types and an array size of 0xFFFFFFFF are left for
// endMaterialRenderer() to deduce.
CMaterialRendererManager::SParameter* CMaterialRendererManager::addParameter(const core::SSharedString& name,
                                                                             E_SHADER_PARAMETER_TYPE type,
                                                                             E_SHADER_PARAMETER_VALUE_TYPE valueType,
                                                                             u32 arraySize, bool reportDuplicate)
{
    if (!CreationState || name.empty())
        return nullptr;
    // A material stores a light as a whole. Which part a shader reads, such as its cone angles, is
    // decided when the light is bound.
    if (isLightSubtype(type)) {
        logError("Light parameter subtypes not allowed in materials, only in shaders.");
        return nullptr;
    }
    if (isAutomaticShaderParameterType(type)) {
        logError("Can not add automatic parameters to materials.");
        return nullptr;
    }
    if (type == ESPT_TEXTURE_BIAS) {
        logError("Can not add automatically bound parameters to materials.");
        return nullptr;
    }
    if (arraySize != 0xFFFFFFFFu && (arraySize == 0 || arraySize > MaxArraySize)) {
        os::Printer::log("invalid parameter array size", name.c_str(), ELL_ERROR);
        return nullptr;
    }
    auto it = CreationState->ParametersByName.find(name.c_str());
    if (it != CreationState->ParametersByName.end()) {
        if (reportDuplicate) {
            os::Printer::log("Duplicate parameter name : ", name.c_str(), ELL_ERROR);
            return nullptr;
        }
        return it->second;
    }
    CreationState->Parameters.emplace_back();
    SParameter& p = CreationState->Parameters.back();
    p.Def.Name = name;
    p.Def.Type = (u16)type;
    p.Def.ValueType = (u8)valueType;
    // 255 stands for no sub id; bindParameter() copies the real one from the shader parameter.
    p.Def.SubId = 255;
    p.Def.ArraySize = arraySize;
    p.Def.Index = 0;
    p.TypeToDeduce = type == ESPT_UNKNOWN;
    p.ValueTypeToDeduce = valueType == ESPVT_UNKNOWN;
    p.ArraySizeToDeduce = arraySize == 0xFFFFFFFFu;
    // The map, the slots and the temporary ids keep this address, so the container must not move
    // its elements when later parameters are added.
    CreationState->ParametersByName[name.c_str()] = &p;
    return &p;
}

CMaterialRendererManager::STemporaryID
CMaterialRendererManager::addParameterInternal(const core::SSharedString& name, E_SHADER_PARAMETER_TYPE type,
                                               E_SHADER_PARAMETER_VALUE_TYPE valueType, u32 arraySize,
                                               bool reportDuplicate)
{
    STemporaryID id;
    // Sampler value types and the texture type must come together. A texture may leave its value
    // type unknown, but a sampler with an unknown parameter type is refused.
    const bool sampler = valueType >= ESPVT_SAMPLER2D && valueType <= ESPVT_SAMPLERRECT;
    if ((sampler && type != ESPT_TEXTURE) || (type == ESPT_TEXTURE && !sampler && valueType != ESPVT_UNKNOWN)) {
        logError("texture parameter type and value type mismatch");
        return id;
    }
    id.Parameter = addParameter(name, type, valueType, arraySize, reportDuplicate);
    return id;
}

CMaterialRendererManager::STemporaryID
CMaterialRendererManager::getParameterIDInternal(const core::SSharedString& name) const
{
    STemporaryID id;
    if (!CreationState || name.isNull())
        return id;
    auto it = CreationState->ParametersByName.find(name.c_str());
    if (it != CreationState->ParametersByName.end())
        id.Parameter = it->second;
    return id;
}

const SShaderParameterDef* CMaterialRendererManager::getParameterDef(STemporaryID parameter) const
{
    return parameter.Parameter ? &parameter.Parameter->Def : nullptr;
}

CMaterialRendererManager::STemporaryID CMaterialRendererManager::getTechniqueID(const char* name) const
{
    STemporaryID id;
    if (!CreationState || !name)
        return id;
    for (STechniqueBuild& t : CreationState->Techniques)
        if (std::strcmp(t.Name.c_str(), name) == 0)
            id.Technique = &t;
    return id;
}

const SShaderParameterDef* CMaterialRendererManager::globalDef(u16 id) const
{
    return Globals ? Globals->getParameterDef(id) : nullptr;
}

u16 CMaterialRendererManager::globalId(const char* name) const { return Globals ? Globals->getId(name) : 0xFFFF; }

// Checks and performs one binding. The source is a material parameter, or a global when parameter
// is null and gid is set; def describes it in either case. All checks come before the slot is
// touched, so a refused binding leaves the old one in place.
bool CMaterialRendererManager::bindParameter(const SShaderParameterDef* def, SParameter* parameter, u16 gid,
                                             E_SHADER_PARAMETER_TYPE type, SPass& pass, u16 shaderParameter,
                                             E_SHADER_STAGE stage)
{
    IShader* shader = const_cast<IShader*>(pass.Shader.get());
    SShaderParameterDef* sp = shader ? shader->getParameterDefMutable(shaderParameter, stage) : nullptr;
    if (!def || !sp) {
        logError("invalid shader parameter id");
        return false;
    }
    // An unknown source passes because its type is taken from the shader parameter later.
    if (sp->Type == ESPT_TEXTURE && def->Type != ESPT_TEXTURE && def->Type != ESPT_UNKNOWN) {
        logError("texture parameter type mismatch");
        return false;
    }
    // The requested type must be that of the source. A light is the exception: there the type
    // names the part of it that the shader reads.
    if ((u16)type != def->Type && !(def->Type == ESPT_LIGHT && isLightSubtype(type))) {
        logError("invalid subtype");
        return false;
    }
    const bool spUnbindable = sp->Type == ESPT_TEXTURE_BIAS || isAutomaticShaderParameterType(sp->Type);
    if (type == ESPT_TEXTURE_BIAS || isAutomaticShaderParameterType(type) ||
        (def->Type == ESPT_UNKNOWN && spUnbindable)) {
        logError("parameter type is not bindable");
        return false;
    }
    // A differing type is accepted only if the shader parameter still has the type guessed from
    // its name. It is then overwritten in the shader itself, so other passes with the same shader
    // see the new type as well.
    if (type != ESPT_UNKNOWN && (u16)type != sp->Type) {
        if (guessShaderParameterType(sp->Name.c_str()) != (E_SHADER_PARAMETER_TYPE)sp->Type) {
            logError("subtype mismatch with shader parameter type");
            return false;
        }
        sp->Type = (u16)type;
    }
    // The table row is chosen by the shader's value type, and each bit stands for an acceptable
    // source type: a source numbered 3 tests bit value 8. Lights skip the table because the source
    // holds a whole light while the shader reads one part.
    const bool valueOk =
        def->ValueType == ESPVT_UNKNOWN || (isLightType(sp->Type) && def->ValueType == ESPVT_LIGHT) ||
        (sp->ValueType < ESPVT_COUNT && def->ValueType < ESPVT_COUNT &&
         (detail::SShaderParameterTypeInspection::Convertions[sp->ValueType] & (1u << def->ValueType)));
    if (!valueOk) {
        logError("parameter value type mismatch");
        return false;
    }
    // 0xFFFFFFFF means the size is still to be deduced, so it fits any shader parameter.
    if (def->ArraySize != 0xFFFFFFFFu && def->ArraySize != sp->ArraySize) {
        logError("parameter array size mismatch");
        return false;
    }
    SSlot& slot = pass.Slots[stageOffset(*shader, stage) + shaderParameter];
    // The old binding is released before the new one is counted. Rebinding the same parameter
    // takes its count from 1 to 0 and back to 1, and the sub id cleared here is set again below.
    if (slot.Parameter && slot.Parameter->UseCount && --slot.Parameter->UseCount == 0)
        slot.Parameter->Def.SubId = 255;
    slot = SSlot();
    if (parameter) {
        slot.Parameter = parameter;
        ++parameter->UseCount;
        // With several bindings the latest one decides the sub id.
        parameter->Def.SubId = sp->SubId;
    } else
        slot.GlobalId = gid;
    return true;
}

bool CMaterialRendererManager::bindParameter(STemporaryID parameter, E_SHADER_PARAMETER_TYPE type,
                                             STemporaryID technique, u8 pass, u16 shaderParameter,
                                             E_SHADER_STAGE stage)
{
    if (!CreationState || !parameter.Parameter || !technique.Technique) {
        logError("invalid technique");
        return false;
    }
    if (pass >= technique.Technique->Passes.size()) {
        logError("invalid pass");
        return false;
    }
    // The 0xFFFF in place of a global id marks the source as a material parameter.
    return bindParameter(&parameter.Parameter->Def, parameter.Parameter, 0xFFFF, type,
                         technique.Technique->Passes[pass], shaderParameter, stage);
}

bool CMaterialRendererManager::bindGlobalParameter(u16 gid, STemporaryID technique, u8 pass, u16 shaderParameter,
                                                   E_SHADER_STAGE stage)
{
    const SShaderParameterDef* def = globalDef(gid);
    if (!def) {
        logError("invalid global parameter");
        return false;
    }
    // Only lights need the shader parameter's type, because a global light can feed several
    // different light parts. Other globals are bound under their own type.
    if (def->Type != ESPT_LIGHT)
        return bindGlobalParameter(gid, (E_SHADER_PARAMETER_TYPE)def->Type, technique, pass, shaderParameter, stage);
    if (!technique.Technique) {
        logError("invalid technique");
        return false;
    }
    const SShaderParameterDef* sp =
        pass < technique.Technique->Passes.size() && technique.Technique->Passes[pass].Shader
            ? technique.Technique->Passes[pass].Shader->getParameterDef(shaderParameter, stage)
            : nullptr;
    if (!sp) {
        logError("invalib global bind parameters");
        return false;
    }
    return bindGlobalParameter(gid, (E_SHADER_PARAMETER_TYPE)sp->Type, technique, pass, shaderParameter, stage);
}

bool CMaterialRendererManager::bindGlobalParameter(u16 gid, E_SHADER_PARAMETER_TYPE type, STemporaryID technique,
                                                   u8 pass, u16 shaderParameter, E_SHADER_STAGE stage)
{
    const SShaderParameterDef* def = globalDef(gid);
    if (!def) {
        logError("invalid global parameter");
        return false;
    }
    if (!technique.Technique) {
        logError("invalid technique");
        return false;
    }
    if (pass >= technique.Technique->Passes.size()) {
        logError("invalid pass");
        return false;
    }
    SPass& p = technique.Technique->Passes[pass];
    if (!p.Shader) {
        logError("no shader in render pass");
        return false;
    }
    return bindParameter(def, nullptr, gid, type, p, shaderParameter, stage);
}

// Binds one shader parameter by its type and name, adding a material parameter if needed. Lights
// go to material parameters until lightCounter reaches lightBase and to the driver's dynamic
// lights from there on; fog and scene ambient go to globals. Returns the counter to pass in for
// the next parameter. When no source is found the slot stays empty.
u16 CMaterialRendererManager::autoAddAndBindParameter(SPass& pass, u16 shaderParameter, E_SHADER_STAGE stage,
                                                      u16 lightCounter, u16 lightBase)
{
    const IShader* shader = pass.Shader.get();
    const SShaderParameterDef* sp = shader ? shader->getParameterDef(shaderParameter, stage) : nullptr;
    if (!sp)
        return lightCounter;
    const u16 type = sp->Type;
    if (isLightType(type)) {
        if (lightCounter >= lightBase) {
            // Sub ids are taken relative to the shader's lowest one, less the lights kept by the
            // material. With a lowest id of 0 and lightBase 1, sub id 3 becomes dynamic light 2.
            int index = (int)sp->SubId - (int)shader->getLowestLightSubID() - (int)lightBase;
            const int maxLights = Driver ? (int)Driver->getDynamicLightCapacity() : 0;
            if (index < 0) {
                os::Printer::log(sp->Name.c_str(),
                                 "binding dynamic light with ID value less than IDs of lights in material instance",
                                 ELL_WARNING);
                index = 0;
            }
            // The excess is folded onto the last dynamic light: with a capacity of 8, index 9
            // becomes 7. A capacity of 0, also used when there is no driver, gives -1, and the
            // next test leaves the parameter unbound.
            if (index >= maxLights) {
                os::Printer::log(sp->Name.c_str(), "light ID exceeds max dynamic light count", ELL_WARNING);
                index = maxLights - 1;
            }
            if (index < 0)
                return lightCounter;
            char name[64];
            std::snprintf(name, sizeof(name), "%s%u", IVideoDriver::DynamicLightParameterNamePrefix, (unsigned)index);
            const u16 gid = globalId(name);
            const SShaderParameterDef* gdef = globalDef(gid);
            if (gdef)
                bindParameter(gdef, nullptr, gid, (E_SHADER_PARAMETER_TYPE)type, pass, shaderParameter, stage);
            return lightCounter;
        }
        // Shader parameters that yield the same light name end up on one material parameter. If no
        // light name can be derived, the parameter's own name is used.
        core::SSharedString name = getLightParameterName(sp->Name.c_str());
        if (name.empty())
            name = sp->Name;
        SParameter* p = getParameterIDInternal(name).Parameter;
        if (!p)
            p = addParameter(name, ESPT_LIGHT, ESPVT_LIGHT, 0xFFFFFFFFu, false);
        if (p)
            bindParameter(&p->Def, p, 0xFFFF, (E_SHADER_PARAMETER_TYPE)type, pass, shaderParameter, stage);
        // The counter goes up even when the binding was refused.
        return (u16)(lightCounter + 1);
    }
    if (type == ESPT_FOG_DENSITY || type == ESPT_FOG_START_END || type == ESPT_FOG_COLOR) {
        if (sp->SubId >= 4)
            return lightCounter;
        char name[32];
        std::snprintf(name, sizeof(name), "FogColor%u", (unsigned)sp->SubId);
        const u16 base = globalId(name);
        // This must come before the addition: 0xFFFF + 1 wraps to 0 and would bind the wrong
        // global.
        if (base == 0xFFFF)
            return lightCounter;
        // Relies on density and start/end being registered right after the colour of the same fog.
        // If FogColor2 has id 10, its density is 11 and its start/end 12.
        const u16 gid = (u16)(base + (type == ESPT_FOG_DENSITY ? 1 : type == ESPT_FOG_START_END ? 2 : 0));
        const SShaderParameterDef* gdef = globalDef(gid);
        if (gdef)
            bindParameter(gdef, nullptr, gid, (E_SHADER_PARAMETER_TYPE)gdef->Type, pass, shaderParameter, stage);
        return lightCounter;
    }
    if (type == ESPT_SCENE_AMBIENT_LIGHT) {
        const u16 gid = globalId("SceneAmbientLight");
        const SShaderParameterDef* gdef = globalDef(gid);
        if (gdef)
            bindParameter(gdef, nullptr, gid, (E_SHADER_PARAMETER_TYPE)gdef->Type, pass, shaderParameter, stage);
        return lightCounter;
    }
    // What remains from ESPT_LIGHT upwards has no automatic source and is left unbound.
    if (type >= ESPT_LIGHT)
        return lightCounter;
    // Ordinary parameters are matched by name, so shader parameters of the same name in different
    // stages or passes share one material value.
    SParameter* p = getParameterIDInternal(sp->Name).Parameter;
    if (!p)
        p = addParameter(sp->Name, ESPT_UNKNOWN, ESPVT_UNKNOWN, 0xFFFFFFFFu, false);
    if (p)
        bindParameter(&p->Def, p, 0xFFFF, (E_SHADER_PARAMETER_TYPE)p->Def.Type, pass, shaderParameter, stage);
    return lightCounter;
}

// Closes the open technique and moves its passes into the build. With autoBind, the shader
// parameters are bound in pass, stage and index order, the first lightBase light parameters to the
// material. The returned id is empty if no technique was open or it had no pass.
CMaterialRendererManager::STemporaryID CMaterialRendererManager::endTechnique(bool autoBind, u16 lightBase)
{
    STemporaryID id;
    if (!CreationState || !CreationState->TechniqueOpen) {
        logError("Ending a technique when none is begun");
        logError("Ending an inexisting technique definition");
        return id;
    }
    CreationState->TechniqueOpen = false;
    // A technique without passes is dropped, and pink bindings that refer to it must go too or
    // they would reach the next technique.
    if (CreationState->CurrentPasses.empty()) {
        CreationState->PendingPink.clear();
        return id;
    }
    CreationState->Techniques.emplace_back();
    STechniqueBuild& tech = CreationState->Techniques.back();
    tech.Name = CreationState->TechniqueName;
    tech.Passes = std::move(CreationState->CurrentPasses);
    // A moved-from vector has no guaranteed content, so it is cleared before the next technique
    // uses it.
    CreationState->CurrentPasses.clear();
    // The id holds this address, which means techniques added later must not move the existing
    // ones.
    id.Technique = &tech;
    if (autoBind) {
        // The light counter runs through all passes and stages of the technique instead of
        // starting again at each pass.
        u16 counter = 0;
        for (SPass& pass : tech.Passes) {
            for (u32 s = 0; s < ESS_COUNT; ++s) {
                const E_SHADER_STAGE stage = (E_SHADER_STAGE)s;
                const u16 n = pass.Shader->getParameterCount(stage);
                for (u16 i = 0; i < n; ++i) {
                    const u16 type = pass.Shader->getParameterDef(i, stage)->Type;
                    if (isAutomaticShaderParameterType(type) || type == ESPT_TEXTURE_BIAS)
                        continue;
                    counter = autoAddAndBindParameter(pass, i, stage, counter, lightBase);
                }
            }
        }
    }
    // These bindings come last, so they replace whatever automatic binding put in the same slots.
    for (const SPinkBind& b : CreationState->PendingPink) {
        if (b.Pass >= tech.Passes.size()) {
            logError("invalid pass");
            continue;
        }
        bindParameter(&b.Parameter->Def, b.Parameter, 0xFFFF, (E_SHADER_PARAMETER_TYPE)b.Parameter->Def.Type,
                      tech.Passes[b.Pass], b.ShaderParameter, ESS_VERTEX);
    }
    CreationState->PendingPink.clear();
    return id;
}

// Finishes the build and registers the renderer. It closes an open technique, binds what is still
// empty, deduces types, numbers the parameters and writes the binding tables. Returns the new id,
// the id of an existing renderer if the begin call met its exact name, or 0xFFFF.
u16 CMaterialRendererManager::endMaterialRenderer()
{
    if (!CreationState) {
        const u16 id = PendingID;
        PendingID = 0xFFFF;
        return id;
    }
    SCreationState& cs = *CreationState;
    if (cs.TechniqueOpen)
        endTechnique(false, 0);
    // A renderer needs at least one technique. If the pink shader is not available either, the
    // list stays empty and the check near the end takes over.
    if (cs.Techniques.empty()) {
        beginTechnique("**invalid**", true);
        createPinkWireFrameRenderPass();
        endTechnique(false, 0);
    }

    // Deduction.
    for (STechniqueBuild& tech : cs.Techniques) {
        for (SPass& pass : tech.Passes) {
            const IShader* shader = pass.Shader.get();
            for (u32 s = 0; s < ESS_COUNT; ++s) {
                const E_SHADER_STAGE stage = (E_SHADER_STAGE)s;
                const u16 n = shader->getParameterCount(stage);
                for (u16 i = 0; i < n; ++i) {
                    const SShaderParameterDef* sp = shader->getParameterDef(i, stage);
                    // The driver sets the automatic ones (the matrices, the time...) every draw;
                    // no material binds them, so an empty slot is no fault.
                    if (sp->Type == ESPT_TEXTURE_BIAS || isAutomaticShaderParameterType(sp->Type))
                        continue;
                    SSlot* slot = &pass.Slots[stageOffset(*shader, stage) + i];
                    if (slot->empty()) {
                        // Types from ESPT_LIGHT to ESPT_CLIP_PLANE are not reported when empty;
                        // lights, for instance, are normally picked up by the binding below.
                        if (!(sp->Type >= ESPT_LIGHT && sp->Type <= ESPT_CLIP_PLANE)) {
                            std::string line = std::string("unbound parameter ") + sp->Name.c_str() + " for shader " +
                                               shader->getName();
                            os::Printer::log(line.c_str(), ELL_WARNING);
                        }
                        // With counter and base both 0, every light that is still unbound goes to
                        // a dynamic light and none to the material.
                        autoAddAndBindParameter(pass, i, stage, 0, 0);
                        slot = &pass.Slots[stageOffset(*shader, stage) + i];
                        if (slot->empty())
                            continue;
                    }
                    SParameter* p = slot->Parameter;
                    // A global has its own definition, so there is nothing to deduce for it.
                    if (!p)
                        continue;
                    // The first use in technique, pass, stage and index order settles the type. A
                    // later use that differs only logs a warning and does not change it. Value
                    // type and array size follow the same rule.
                    if (p->TypeToDeduce) {
                        if (!p->TypeDeduced) {
                            p->Def.Type = sp->Type;
                            p->TypeDeduced = true;
                        } else if (p->Def.Type != sp->Type)
                            os::Printer::log("parameter type deduction ambiguous", ELL_WARNING);
                    }
                    if (p->ValueTypeToDeduce) {
                        // The shader's value type describes just one part of a light, while the
                        // material has to store the whole light.
                        const u8 vt = p->Def.Type == ESPT_LIGHT || isLightType(sp->Type) ? (u8)ESPVT_LIGHT
                                                                                          : sp->ValueType;
                        if (!p->ValueTypeDeduced) {
                            p->Def.ValueType = vt;
                            p->ValueTypeDeduced = true;
                        } else if (p->Def.ValueType != vt)
                            os::Printer::log("parameter value type deduction ambiguous", ELL_WARNING);
                    }
                    if (p->ArraySizeToDeduce) {
                        if (!p->ArraySizeDeduced) {
                            p->Def.ArraySize = sp->ArraySize;
                            p->ArraySizeDeduced = true;
                        } else if (p->Def.ArraySize != sp->ArraySize)
                            os::Printer::logf(ELL_WARNING,
                                              "finalizing renderer %s: parameter %s array size deduction ambiguous",
                                              cs.Name.c_str(), p->Def.Name.c_str());
                    }
                }
            }
        }
    }

    // Numbering.
    std::map<const SParameter*, u16> ids;
    std::vector<const SShaderParameterDef*> used;
    std::vector<SShaderParameterDef> defs;
    defs.reserve(cs.Parameters.size());
    // Kept in 64 bits so that many large arrays cannot wrap the sum before it is checked.
    u64 offset = 0;
    bool tooLarge = false;
    for (SParameter& p : cs.Parameters) {
        const u32 size = detail::valueTypeSize(p.Def.ValueType);
        // Parameters that nothing binds, or whose type or size is still unknown, get no number and
        // no room in the value block.
        if (!p.UseCount || size == 0 || p.Def.ArraySize == 0xFFFFFFFFu || p.Def.ArraySize > MaxArraySize) {
            os::Printer::logf(ELL_WARNING, "finalizing renderer %s: unused parameter: %s", cs.Name.c_str(),
                              p.Def.Name.c_str());
            continue;
        }
        // Bit 15 of a binding marks a global, so material ids have to stay below 0x8000.
        if (defs.size() >= 0x7FFF) {
            tooLarge = true;
            break;
        }
        ids[&p] = (u16)defs.size();
        defs.push_back(p.Def);
        // Index becomes the byte offset in the value block, with no padding in between. After a
        // parameter of 2 elements of 16 bytes, the next one starts at 32.
        defs.back().Index = (u32)offset;
        offset += (u64)p.Def.ArraySize * size;
    }
    // Limits the value block, which each material copies, to 16777216 bytes.
    if (offset > (1u << 24))
        tooLarge = true;

    // Binding tables.
    std::vector<u16> bindings;
    detail::material_renderer_manager::STechniqueList list;
    for (STechniqueBuild& tech : cs.Techniques) {
        detail::material_renderer_manager::STechniqueDesc td;
        td.Name = tech.Name;
        for (SPass& pass : tech.Passes) {
            detail::material_renderer_manager::SPassDesc pd;
            pd.RenderState = pass.RenderState;
            pd.Shader = pass.Shader;
            pd.HasShaderParameters = !pass.Slots.empty();
            const IShader* shader = pass.Shader.get();
            for (u32 k = 0; k < pass.Slots.size(); ++k) {
                const SSlot& slot = pass.Slots[k];
                u16 b = UnboundParameter;
                // Global 5 is written as 0x8005. A parameter that was left out of the numbering is
                // missing from ids, so its binding stays 0xFFFF.
                if (slot.GlobalId != 0xFFFF)
                    b = (u16)(0x8000 | (slot.GlobalId & 0x7FFF));
                else if (slot.Parameter) {
                    auto it = ids.find(slot.Parameter);
                    if (it != ids.end())
                        b = it->second;
                }
                // Turns the flat slot number back into stage and index: with 3 vertex parameters,
                // slot 4 is fragment parameter 1.
                const E_SHADER_STAGE stage = k < shader->getParameterCount(ESS_VERTEX) ? ESS_VERTEX : ESS_FRAGMENT;
                const u16 index = (u16)(k - stageOffset(*shader, stage));
                const SShaderParameterDef* sp = shader->getParameterDef(index, stage);
                if (sp && sp->Type == ESPT_TEXTURE_BIAS) {
                    // The bias follows the texture of the same sampler in this pass.
                    for (u32 j = 0; j < pass.Slots.size(); ++j) {
                        const E_SHADER_STAGE st = j < shader->getParameterCount(ESS_VERTEX) ? ESS_VERTEX
                                                                                             : ESS_FRAGMENT;
                        const SShaderParameterDef* tp =
                            shader->getParameterDef((u16)(j - stageOffset(*shader, st)), st);
                        // Only a texture bound to a material parameter counts, and the first match
                        // wins. Both stages are searched, since texture and bias need not be in
                        // the same one.
                        if (tp && tp->Type == ESPT_TEXTURE && tp->SubId == sp->SubId && pass.Slots[j].Parameter) {
                            auto it = ids.find(pass.Slots[j].Parameter);
                            if (it != ids.end())
                                b = it->second;
                            break;
                        }
                    }
                }
                // Each slot writes exactly one entry, even when unbound, because allocate() finds
                // a pass's bindings by adding up the parameter counts before it.
                bindings.push_back(b);
            }
            td.Passes.push_back(std::move(pd));
        }
        list.push_back(std::move(td));
    }

    // Copied because the build state that owns the name is deleted next. That state must be gone
    // before the end, since createPinkWireFrameMaterialRenderer() refuses to run during a build.
    const std::string name = cs.Name;
    delete CreationState;
    CreationState = nullptr;

    // The binding count is passed on as 16 bits. Clearing the lists gives a renderer without
    // techniques, which the check at the end replaces.
    if (tooLarge || bindings.size() > 0xFFFF) {
        os::Printer::log("material renderer too large", name.c_str(), ELL_ERROR);
        list.clear();
        defs.clear();
        bindings.clear();
        offset = 0;
    }

    // The pointers are taken only now that defs no longer grows; allocate() copies what they point
    // to.
    std::vector<const SShaderParameterDef*> defPtrs;
    for (const SShaderParameterDef& d : defs)
        defPtrs.push_back(&d);
    // The renderer gets its id before it is registered, so nothing else may be inserted between
    // here and the insert below.
    boost::intrusive_ptr<CMaterialRenderer> renderer =
        CMaterialRenderer::allocate(Driver, Renderers.getNextFreeId(), name.c_str(), list, (u16)defs.size(),
                                    defPtrs.data(), (u32)offset, (u16)bindings.size(), bindings.data(), Globals);
    const u16 id = Renderers.insert(renderer->getName(), renderer, false);
    if (id == 0xFFFF)
        return 0xFFFF;

    const u16 pink = renderer->getParameterID("invalid pink stuff");
    // 204, 76 and 127 are 0.8, 0.3 and 0.5 of 255, rounded down: the colour the GLSL pink shader
    // writes.
    if (pink != 0xFFFF)
        renderer->setParameterCvt(pink, 0, SColor(204, 76, 127, 255));

    // During a pink build the empty renderer is kept, which ends the fallback after one attempt.
    if (renderer->getTechniqueCount() == 0 && !BuildingPink) {
        os::Printer::log("MaterialRenderer is not valid, using pink wireframe.", ELL_ERROR);
        renderer.reset();
        // The name has to be free again first; otherwise the pink method would find this empty
        // renderer under it and return that.
        Renderers.remove(id, true);
        boost::intrusive_ptr<CMaterialRenderer> pinkRenderer = createPinkWireFrameMaterialRenderer(name.c_str());
        return pinkRenderer ? pinkRenderer->getID() : (u16)0xFFFF;
    }
    return id;
}

} // namespace video
} // namespace eng
