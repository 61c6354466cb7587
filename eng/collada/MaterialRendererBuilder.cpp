// Material renderers from database effects: techniques, passes and their
// shaders for the driver's profile, parameters, binds and default values.
#include "eng/collada/MaterialBuilder.h"

#include "eng/os/Printer.h"
#include "eng/video/CFixedGLShader.h"
#include "eng/video/CGlobalMaterialParameterManager.h"
#include "eng/video/CMaterialRendererManager.h"
#include "eng/video/CNullShader.h"
#include "eng/video/IVideoDriver.h"
#include "eng/video/ShaderParameterNames.h"
#include "eng/video/gl/CGLSLShader.h"

#include <cstdio>
#include <string>

namespace eng {
namespace collada {

namespace {

using video::CMaterialRendererManager;
using video::IShader;
typedef CMaterialRendererManager::STemporaryID TemporaryID;

// Fixed-function bind lookup: per pass, the first parameter found of each type.
struct TypeTable {
    // Zero doubles as "none found yet". A real match at index 0 is stored as 0 too, which gives
    // the same starting point for the next search.
    u16 First[34] = {};
};

// Finds a fixed-function shader parameter by its type, skipping as many of that type as the bind says.
u16 findByType(const IShader& shader, const SEffectBind& bind, TypeTable& table)
{
    const auto type = (video::E_SHADER_PARAMETER_TYPE)bind.ParameterType;
    const auto stage = (video::E_SHADER_STAGE)bind.Stage;
    const bool tabled = bind.ParameterType < 34;
    // The search starts at the first match recorded for this type, so Skip counts from there and
    // not from the previous bind's result. Types past the table start at 0 each time.
    u16 found = shader.getParameterID(type, stage, tabled ? table.First[bind.ParameterType] : 0);
    if (found == 0xFFFF)
        return found;
    if (tabled && table.First[bind.ParameterType] == 0)
        table.First[bind.ParameterType] = found;
    // With matches at 3, 5 and 9, a Skip of 2 steps from 3 to 5 to 9. If the shader has only 3 and
    // 5, the loop ends early and 5 is returned, so a Skip that is too large yields the last match
    // rather than 0xFFFF.
    for (s32 i = 0; i < bind.Skip; ++i) {
        const u16 next = shader.getParameterID(type, stage, u16(found + 1));
        if (next == 0xFFFF)
            break;
        found = next;
    }
    return found;
}

} // namespace

// The fixed-function pipeline (OpenGL ES 1.1).
struct SProfileGLESTraits {
    static const SEffectProfile& profile(const SEffect& effect) { return effect.Fixed; }
    static boost::intrusive_ptr<const IShader> createShader(video::IShaderManager* shaders, const SEffectPass& pass)
    {
        auto* fixed = dynamic_cast<video::CFixedGLShaderManager*>(shaders);
        // A manager of another kind yields a null shader. addTechnique hands it on with the pass,
        // and bindTechnique passes over passes without a shader.
        return fixed ? fixed->createShader("", pass.VertexState, pass.FragmentState) : nullptr;
    }
    static u16 findParameter(const IShader& shader, const SEffectBind& bind, TypeTable& table)
    {
        return findByType(shader, bind, table);
    }
};

// Shader programs (OpenGL ES 2.0).
struct SProfileGLES2Traits {
    static const SEffectProfile& profile(const SEffect& effect) { return effect.Programmable; }
    static boost::intrusive_ptr<const IShader> createShader(video::IShaderManager* shaders, const SEffectPass& pass)
    {
        auto* glsl = dynamic_cast<video::CGLSLShaderManager*>(shaders);
        if (!glsl)
            return nullptr;
        // The key comes from the program and option texts, not from the pass or technique, so
        // passes with identical texts ask the manager for the same key.
        const std::string key = pass.VertexProgram + pass.VertexOptions + pass.FragmentProgram + pass.FragmentOptions;
        return glsl->createShader(key.c_str(), pass.VertexProgram.c_str(), pass.VertexOptions.c_str(),
                                  pass.FragmentProgram.c_str(), pass.FragmentOptions.c_str(), nullptr, nullptr);
    }
    static u16 findParameter(const IShader& shader, const SEffectBind& bind, TypeTable&)
    {
        // Programs name their parameters, so the bind's symbol is enough; the type table and the
        // bind's Skip play no part here.
        return shader.getParameterID(bind.Symbol.c_str(), (video::E_SHADER_STAGE)bind.Stage);
    }
};

// The null driver: shaders named by a process-wide counter.
struct SProfileNullTraits {
    static const SEffectProfile& profile(const SEffect& effect) { return effect.Fixed; }
    static boost::intrusive_ptr<const IShader> createShader(video::IShaderManager* shaders, const SEffectPass&)
    {
        static u32 counter = 0;
        auto* null = dynamic_cast<video::CNullShaderManager*>(shaders);
        if (!null)
            return nullptr;
        // Room for six digits and the terminator. The modulo keeps the number at 999999 or less,
        // so the name is never cut; the counter value 1000000 gives "0" again.
        char name[7];
        std::snprintf(name, sizeof name, "%u", counter++ % 1000000u);
        return null->createShader(name);
    }
    static u16 findParameter(const IShader& shader, const SEffectBind& bind, TypeTable& table)
    {
        return findByType(shader, bind, table);
    }
};

namespace {

const char* parameterTypeName(u16 type)
{
    if (type >= video::ESPT_COUNT)
        return "unknown";
    // The null pointer serves only to pick the string table by its type; the range check above
    // keeps the index inside that table.
    return video::getStringsInternal((video::E_SHADER_PARAMETER_TYPE*)nullptr)[type];
}

// Drives the manager through one begin/end build of a renderer. Traits supplies what differs
// between shader profiles: which half of the effect is read, how a pass gets its shader and how a
// bind finds its shader parameter.
template <class Traits>
class RendererBuild {
public:
    // Dereferences the driver and its renderer manager at once, so both must be known to exist;
    // createMaterialRenderer checks the driver and createMaterialRendererForProfile the manager.
    RendererBuild(video::IVideoDriver* driver, const char* name)
        : Driver(driver), Manager(*driver->getMaterialRendererManager()), Name(name ? name : "")
    {
    }

    boost::intrusive_ptr<video::CMaterialRenderer> run(const SEffectList& effects, CRootSceneNode* root)
    {
        // A refused begin is taken to mean that the name is already registered. The end call is
        // still made, as its id leads to the existing renderer, which is returned without adding
        // effects or touching its defaults.
        if (!Manager.beginMaterialRenderer(Name, true)) {
            boost::intrusive_ptr<video::CMaterialRenderer> existing = registered(Manager.endMaterialRenderer());
            if (!existing)
                os::Printer::logf(ELL_ERROR, "failed to create material renderer %s", Name);
            return existing;
        }
        // Only entry 0 counts as the main effect. If its Effect is null, the later entries are
        // still added as extensions.
        for (size_t i = 0; i < effects.size(); ++i)
            if (effects[i].Effect)
                addEffect(Traits::profile(*effects[i].Effect), i == 0);
        boost::intrusive_ptr<video::CMaterialRenderer> renderer = registered(Manager.endMaterialRenderer());
        if (!renderer) {
            os::Printer::logf(ELL_ERROR, "failed to create material renderer %s", Name);
            return nullptr;
        }
        // Defaults are written to the finished renderer, since they are stored by the renderer's
        // own parameter index, which the temporary ids of the build do not give.
        setDefaults(*renderer, effects, root);
        return renderer;
    }

private:
    // An id past the table gives the manager's invalid entry, a null renderer.
    boost::intrusive_ptr<video::CMaterialRenderer> registered(u16 id) const { return Manager.get(id); }

    void addEffect(const SEffectProfile& profile, bool first)
    {
        // Kept parallel to the profile's techniques, so an index serves both. An entry that tests
        // false marks a technique that could not be begun, and its binds are left out below.
        std::vector<TemporaryID> techniques(profile.Techniques.size());
        for (size_t t = 0; t < profile.Techniques.size(); ++t)
            techniques[t] = addTechnique(profile.Techniques[t], first, profile.NewParams.empty());
        bool anyBinds = false;
        for (const SEffectTechnique& technique : profile.Techniques)
            for (const SEffectPass& pass : technique.Passes)
                anyBinds = anyBinds || !pass.Binds.empty();
        // With neither new-parameters nor binds there is nothing to connect by hand; the
        // techniques above were ended with automatic binding in that case.
        if (profile.NewParams.empty() && !anyBinds)
            return;
        // Indexed like NewParams, because a bind refers to its parameter by position in that list.
        // All parameters must be added before the first technique is bound.
        std::vector<TemporaryID> parameters(profile.NewParams.size());
        for (size_t p = 0; p < profile.NewParams.size(); ++p)
            parameters[p] = addParameter(profile.NewParams[p], first);
        for (size_t t = 0; t < profile.Techniques.size(); ++t)
            if (techniques[t])
                bindTechnique(profile, profile.Techniques[t], techniques[t], parameters);
    }

    TemporaryID addTechnique(const SEffectTechnique& technique, bool first, bool autoBind)
    {
        // A later effect does not replace a technique of the same name: the existing id is
        // returned and this effect's passes are not added. Its binds still run, against the
        // shaders of the technique already there.
        if (!first) {
            const TemporaryID existing = Manager.getTechniqueID(technique.Name.c_str());
            if (existing)
                return existing;
        }
        if (!Manager.beginTechnique(technique.Name.c_str(), true))
            return TemporaryID();
        for (const SEffectPass& pass : technique.Passes)
            Manager.addRenderPass(Traits::createShader(Driver->getShaderManager(), pass),
                                  video::detail::renderpass::SRenderState(pass.RenderState));
        // Automatic binding is asked for only when the profile declares no parameters of its own;
        // otherwise bindTechnique makes the connections.
        return Manager.endTechnique(autoBind, 0);
    }

    TemporaryID addParameter(const SNewParam& parameter, bool first)
    {
        if (parameter.Dimensions.size() > 1)
            os::Printer::logf(ELL_WARNING, "%s/%s: multidimensional parameters not supported yet", Name,
                              parameter.Name.c_str());
        const core::SSharedString name(parameter.Name.c_str());
        // A later effect shares a parameter already added under this name, keeping the type and
        // array size of the earlier declaration.
        if (!first)
            if (const TemporaryID existing = Manager.getParameterIDInternal(name))
                return existing;
        // Only the first dimension counts: dimensions 4 and 3 give an array size of 4, after the
        // warning above. Without dimensions, all bits set is passed in place of a size.
        const u32 arraySize = parameter.Dimensions.empty() ? 0xFFFFFFFFu : u32(parameter.Dimensions.front());
        return Manager.addParameterInternal(name, (video::E_SHADER_PARAMETER_TYPE)parameter.ParameterType,
                                            video::ESPVT_UNKNOWN, arraySize, true);
    }

    void bindTechnique(const SEffectProfile& profile, const SEffectTechnique& record, TemporaryID technique,
                       const std::vector<TemporaryID>& parameters)
    {
        const CMaterialRendererManager::STechniqueBuild* built = Manager.getTechnique(technique);
        for (size_t p = 0; p < record.Passes.size(); ++p) {
            // The technique may come from an earlier effect and have fewer passes than this
            // record, so the index is checked against the built passes and not only against the
            // record.
            if (!built || p >= built->Passes.size() || !built->Passes[p].Shader)
                continue;
            const IShader& shader = *built->Passes[p].Shader;
            // One table per pass, because the recorded indices belong to this pass's shader and
            // mean nothing in another.
            TypeTable table;
            for (const SEffectBind& bind : record.Passes[p].Binds)
                this->bind(profile, record, shader, table, bind, technique, u8(p), parameters);
        }
    }

    void bind(const SEffectProfile& profile, const SEffectTechnique& record, const IShader& shader, TypeTable& table,
              const SEffectBind& bind, TemporaryID technique, u8 pass, const std::vector<TemporaryID>& parameters)
    {
        const u16 found = Traits::findParameter(shader, bind, table);
        const auto stage = (video::E_SHADER_STAGE)bind.Stage;
        // 0xFFFF means not found and must not reach getParameterDef. A bind without a definition
        // is logged and dropped, and the remaining binds of the pass still run.
        const video::SShaderParameterDef* def = found == 0xFFFF ? nullptr : shader.getParameterDef(found, stage);
        if (!def) {
            os::Printer::logf(ELL_ERROR, "%s/%s: invalid bind symbol: %s", Name, record.Name.c_str(),
                              bind.Symbol.empty() ? parameterTypeName(bind.ParameterType) : bind.Symbol.c_str());
            return;
        }
        // Kind 1 takes its value from a driver-wide parameter found by name; the other kinds take
        // it from one of the effect's new-parameters.
        if (bind.Kind == 1) {
            bindGlobal(bind, *def, technique, pass, found, stage);
            return;
        }
        // A negative index, or one past the list, refers to no new-parameter, and the bind is
        // dropped.
        if (bind.NewParam < 0 || size_t(bind.NewParam) >= parameters.size())
            return;
        const TemporaryID parameter = parameters[size_t(bind.NewParam)];
        // A light is bound with the type of the shader parameter it feeds, so one light parameter
        // can serve several shader parameters of different types. Other parameters are bound with
        // the type they were registered with, and are skipped if the manager has no definition for
        // them.
        if (profile.NewParams[size_t(bind.NewParam)].Type == EPARAM_LIGHT) {
            Manager.bindParameter(parameter, (video::E_SHADER_PARAMETER_TYPE)def->Type, technique, pass, found, stage);
        } else if (const video::SShaderParameterDef* registered = Manager.getParameterDef(parameter)) {
            Manager.bindParameter(parameter, (video::E_SHADER_PARAMETER_TYPE)registered->Type, technique, pass, found,
                                  stage);
        }
    }

    void bindGlobal(const SEffectBind& bind, const video::SShaderParameterDef& def, TemporaryID technique, u8 pass,
                    u16 found, video::E_SHADER_STAGE stage)
    {
        video::CGlobalMaterialParameterManager* globals = Driver->getGlobalMaterialParameterManager();
        if (!globals)
            return;
        // Globals are shared by name across renderers, so an existing one is reused as it is; the
        // shader's definition only shapes a global that has to be created.
        u16 id = globals->getId(bind.GlobalName.c_str());
        if (id == 0xFFFF) {
            // Every type from ESPT_LIGHT to ESPT_LIGHT_CONE_ANGLES is registered as one whole
            // light. Binds to different parts of a light can then share a single global name. The
            // test depends on these enumerators staying contiguous.
            const bool light = def.Type >= video::ESPT_LIGHT && def.Type <= video::ESPT_LIGHT_CONE_ANGLES;
            id = globals->addParameter(
                bind.GlobalName.c_str(),
                light ? video::ESPT_LIGHT : (video::E_SHADER_PARAMETER_TYPE)def.Type,
                light ? video::ESPVT_LIGHT : (video::E_SHADER_PARAMETER_VALUE_TYPE)def.ValueType, def.ArraySize, 0);
        }
        if (id != 0xFFFF)
            Manager.bindGlobalParameter(id, technique, pass, found, stage);
    }

    // One index walks the renderer's parameters across the effects; each effect's
    // new-parameters are searched on from the last match.
    void setDefaults(video::CMaterialRenderer& renderer, const SEffectList& effects, CRootSceneNode* root)
    {
        // Take renderer parameters a, b, c, a first effect with a, b and a second with c. The
        // first effect moves the index to 2 and stops at c; the second finds c at its position 0
        // and moves the index to 3. This works only while the renderer lists its parameters in the
        // order of the effects.
        u16 index = 0;
        for (const SEffectListEntry& entry : effects) {
            if (!entry.Effect)
                continue;
            const std::vector<SNewParam>& news = Traits::profile(*entry.Effect).NewParams;
            size_t from = 0;
            while (index < renderer.getParameterCount() && from < news.size()) {
                const char* name = renderer.getDef(index)->Name.c_str();
                size_t match = from;
                while (match < news.size() && news[match].Name != name)
                    ++match;
                // The index stays on the unmatched parameter so that the next effect can try it.
                // If no later effect has the name either, the parameters from there on get no
                // default here.
                if (match == news.size())
                    break;
                // The result is not used: a value that does not fit leaves that parameter without
                // this default, and the walk goes on.
                detail::setParameterValue(renderer, index, news[match], root);
                from = match;
                ++index;
            }
        }
    }

    // Driver and Name are borrowed. The builder lives only for the one run() call, so the caller's
    // string has to last just that long.
    video::IVideoDriver* Driver;
    CMaterialRendererManager& Manager;
    const char* Name;
};

} // namespace

template <class Traits>
boost::intrusive_ptr<video::CMaterialRenderer> createMaterialRendererForProfile(CColladaDatabase*,
                                                                               video::IVideoDriver* driver,
                                                                               const char* name,
                                                                               const SEffectList& effects,
                                                                               CRootSceneNode* root)
{
    // The builder binds a reference to the manager, so a missing one must be caught before
    // construction.
    if (effects.empty() || !driver->getMaterialRendererManager())
        return nullptr;
    return RendererBuild<Traits>(driver, name).run(effects, root);
}

boost::intrusive_ptr<video::CMaterialRenderer> createMaterialRenderer(CColladaDatabase* database,
                                                                      video::IVideoDriver* driver, const char* name,
                                                                      const SEffectList& effects, CRootSceneNode* root)
{
    if (!driver)
        return nullptr;
    const u32 type = driver->getDriverType();
    // The driver type is tested as bits, lowest group first: 0x4 selects the fixed pipeline, 0x8
    // or 0x10 the shader programs, and exactly 0 the null driver. A type with only other bits,
    // such as 0x20, gets no renderer.
    if (type & 0x7)
        return createMaterialRendererForProfile<SProfileGLESTraits>(database, driver, name, effects, root);
    if (type & 0x18)
        return createMaterialRendererForProfile<SProfileGLES2Traits>(database, driver, name, effects, root);
    if (type == 0)
        return createMaterialRendererForProfile<SProfileNullTraits>(database, driver, name, effects, root);
    return nullptr;
}

} // namespace collada
} // namespace eng
