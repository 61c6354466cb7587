// How the model looks: fades and pulses through the materials' colour, render techniques,
// texture swaps, and the effects it carries.
#include "EffectEditor/Efflib/EffectImpl.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/data/CreatureRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/ModelSupport.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/core/vector4d.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>
#include <cmath>
#include <functional>

using eng::scene::ISceneNode;
using eng::video::CMaterial;
using eng::video::ITexture;
using eng::video::SColor;
using MaterialPtr = boost::intrusive_ptr<CMaterial>;
using TexturePtr = boost::intrusive_ptr<ITexture>;
using namespace modelsupport;

// Indexed directly by E_TECH_TYPES values, so the order must follow that enum. SwitchTechnique
// checks the range before it gets here.
const char* const k_tech_names[8] = {"tech0",   "lighting",  "tech_alpha",     "outline",
                                     "highlight", "tech_mc", "tech_mc_darker", "tech_mc_fade"};

namespace {
constexpr eng::u16 kNoParameter = 0xFFFF;
// One texture shared by all models, loaded on first need and given up through
// ReleaseSharedLightMap.
TexturePtr s_texLightMapRim;

// Skips empty materials and those without a renderer, so callbacks may use getMaterialRenderer()
// unchecked. A null root does nothing.
void ForEachMaterial(ISceneNode* root, const std::function<void(CMaterial&)>& fn)
{
    if (!root)
        return;
    for (eng::u32 i = 0; i < root->getMaterialCount(); ++i) {
        const MaterialPtr& material = root->getMaterial(i);
        if (material && material->getMaterialRenderer())
            fn(*material);
    }
}

// Looks from index first onward and gives kNoParameter when there is none. The material must have
// a renderer.
eng::u16 FirstTextureParameter(const CMaterial& material, eng::u16 first = 0)
{
    return material.getMaterialRenderer()->getParameterID(eng::video::ESPT_TEXTURE, first);
}

// The multiplication copies v into red, green and blue: 100 is 0x64, giving 0xFF646464. v must
// stay within 0 to 255, or it would carry into the next channel.
SColor Grey(int v) { return SColor(0xFF000000u | eng::u32(v) * 0x010101u); }

// May return null. A failed load is not remembered, so the next call tries again; the wrap modes
// are set only when the texture has just been loaded.
const TexturePtr& LightMapRim()
{
    if (!s_texLightMapRim) {
        eng::video::IVideoDriver* driver = Driver();
        eng::video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
        if (textures)
            s_texLightMapRim = textures->getTexture("lightmap_rim.tga");
        if (s_texLightMapRim) {
            s_texLightMapRim->setWrapU(eng::video::ETWM_CLAMP_TO_EDGE);
            s_texLightMapRim->setWrapV(eng::video::ETWM_CLAMP_TO_EDGE);
        }
    }
    return s_texLightMapRim;
}

void SelectTechnique(CMaterial& material, int type)
{
    const eng::video::CMaterialRenderer& renderer = *material.getMaterialRenderer();
    const eng::u8 technique = renderer.getTechniqueID(k_tech_names[type]);
    if (type != TECH_MC) {
        // 0xFF means the renderer has no technique of that name; the material then keeps the one
        // it has.
        if (technique != 0xFF)
            material.setTechnique(technique);
        return;
    }
    // A material that cannot take "tech_mc" falls back to "tech0" rather than keeping whatever
    // it had (a fade's "tech_alpha").
    if (std::strcmp(material.getName().c_str(), "hair_b") == 0 || technique == 0xFF) {
        const eng::u8 plain = renderer.getTechniqueID("tech0");
        if (plain != 0xFF)
            material.setTechnique(plain);
        return;
    }
    material.setTechnique(technique);
    // The first texture parameter is the one ChangeMtlTexture swaps, so the rim light map goes
    // into the next one. With the first at 0, the search resumes at 1; a material with a single
    // texture gets no light map.
    const eng::u16 first = FirstTextureParameter(material);
    const eng::u16 second = first == kNoParameter ? kNoParameter : FirstTextureParameter(material, eng::u16(first + 1));
    if (second != kNoParameter && LightMapRim())
        material.setParameter(second, 0, LightMapRim());
}
} // namespace

// Fades.

void Model::SetFadeState(int state)
{
    // Two bits of m_flags: 0 is no fade, 1 fading in, 2 fading out.
    m_flags = (m_flags & ~MF_FADE_MASK) | (uint32_t(state & 3) << MF_FADE_SHIFT);
}

void Model::SetPulseState(int state)
{
    // Also two bits: 1 is the rising half of the pulse, 2 the falling half. UpdateFade moves
    // between them.
    m_flags = (m_flags & ~MF_PULSE_MASK) | (uint32_t(state & 3) << MF_PULSE_SHIFT);
}

void Model::SetRememberedTechnique(int t)
{
    // Three bits, enough for the eight techniques. StopFade reads it back to leave TECH_ALPHA.
    m_flags = (m_flags & ~MF_TECH_MASK) | (uint32_t(t & 7) << MF_TECH_SHIFT);
}

// SceneMgr::Update calls UpdateFade for the models on this list. A model listed twice would have
// its clock advanced twice a frame, hence the search first.
void Model::AddToFadingList()
{
    SceneMgr* sceneMgr = GameSceneMgr();
    if (!sceneMgr)
        return;
    auto& list = sceneMgr->m_fadingModels;
    if (std::find(list.begin(), list.end(), this) == list.end())
        list.push_back(this);
}

// StopFade calls this while SceneMgr::Update may be walking the same list, so that walk goes by
// index and expects the list to shrink.
void Model::RemoveFromFadingList()
{
    if (SceneMgr* sceneMgr = GameSceneMgr()) {
        auto& list = sceneMgr->m_fadingModels;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void Model::SetRootAndEffectsVisible(bool visible)
{
    if (m_root)
        m_root->setVisible(visible);
    for (EffectImpl* effect : m_attachedEffects)
        if (effect)
            effect->SetVisible(visible);
}

void Model::SetFadeColor(SColor colour)
{
    if (!m_root)
        return;
    // Remembers the colour, then passes it to the materials, the children and the attached
    // effects. Effects take only the alpha, scaled to 0..1.
    m_fadeColor = colour;
    ForEachMaterial(m_root, [colour](CMaterial& material) {
        const eng::u16 parameter = material.getMaterialRenderer()->getParameterID(eng::video::ESPT_TEXTURE_ENV_COLOR, 0);
        if (parameter == kNoParameter)
            return;
        // The GLES1 path takes the packed colour; the other takes four floats from 0 to 1 in red,
        // green, blue, alpha order.
        if (TerrainTiled::s_isGles1)
            material.setParameter(parameter, 0, colour);
        else
            material.setParameter(parameter, 0,
                                  eng::core::vector4d<float>(colour.getRed() / 255.0f, colour.getGreen() / 255.0f,
                                                             colour.getBlue() / 255.0f, colour.getAlpha() / 255.0f));
    });
    SetChildrenFadeColor(colour);
    for (EffectImpl* effect : m_attachedEffects)
        if (effect)
            effect->SetFadeLevel(colour.getAlpha() / 255.0f);
}

// Makes the model visible first, then lets UpdateFade raise the alpha frame by frame. With lock
// set, ApplyDistanceRules no longer starts distance fades on this model.
void Model::StartFadeIn(bool lock)
{
    SetRootAndEffectsVisible(true);
    if (lock)
        m_fadeLock = true;
    // Only a fade from rest needs this set-up. Reversing a running fade-out changes just the
    // state, so the alpha carries on from the current clock without a jump.
    if (FadeState() == 0) {
        SwitchTechnique(TECH_ALPHA);
        // The state is still 0 here, so the call writes the colour for the present clock but
        // cannot end the fade.
        UpdateFade(0);
        AddToFadingList();
    }
    SetFadeState(1);
    m_flags &= ~MF_HIDDEN_BY_DISTANCE;
}

void Model::StartFadeOut(bool lock)
{
    if (lock)
        m_fadeLock = true;
    if (FadeState() == 0) {
        SwitchTechnique(TECH_ALPHA);
        UpdateFade(0);
        AddToFadingList();
    }
    // The root stays visible until UpdateFade reaches the end of the fade.
    SetFadeState(2);
    // Set at the start of the fade, so ApplyDistanceRules already treats the model as hidden: it
    // switches no levels and can later bring it back.
    if (s_EnableLodHide)
        m_flags |= MF_HIDDEN_BY_DISTANCE;
}

// Returns 1 only in the call that ends a fade, which SceneMgr::Update relies on. A pulse takes
// precedence: while one runs, the fade clock stands still.
int Model::UpdateFade(int dt)
{
    if (PulseState() == 2) {
        // Grey falls by one for each 10 of the clock: 250 gives 75. The cast drops fractions
        // toward zero, so the turn comes at 1010, where the value is -1.
        int v = int(100.0f - m_pulseClock / 10.0f);
        m_pulseClock += dt;
        if (v < 0) {
            SetPulseState(1);
            m_pulseClock = 0;
            v = 0;
        }
        SetFadeColor(Grey(v));
        return 0;
    }
    if (PulseState() == 1) {
        // The rising half mirrors this: a clock of 250 gives 25, and 1010 gives 101, which turns
        // the pulse round.
        const int v = int(m_pulseClock / 10.0f);
        SetFadeColor(Grey(v));
        m_pulseClock += dt;
        if (v > 100) {
            SetPulseState(2);
            m_pulseClock = 0;
        }
        return 0;
    }
    // The alpha moves only in the middle half of the duration.
    const float duration = m_fadeDuration > 0 ? float(m_fadeDuration) : 1.0f;
    // With a duration of 1000, a clock of 250 gives 0, 500 gives 0.5 and 750 gives 1. A duration
    // of zero or less was replaced by 1 above to avoid dividing by zero.
    const float x = std::clamp(2.0f * float(m_fadeClock) / duration - 0.5f, 0.0f, 1.0f);
    // White with the scaled alpha on top: x 0.5 and a factor of 1 give 127, so 0x7FFFFFFF. The
    // clock moves only afterwards, so the colour belongs to the time before dt.
    SetFadeColor(SColor((eng::u32(int(x * m_alphaFactor * 255.0f)) & 0xFF) << 24 | 0xFFFFFFu));
    if (FadeState() == 1) {
        m_fadeClock += dt;
        if (m_fadeClock >= m_fadeDuration) {
            m_fadeClock = m_fadeDuration;
            StopFade();
            return 1;
        }
    } else if (FadeState() == 2) {
        // Fading out runs the same clock backwards from wherever it stands, which is what makes a
        // reversal smooth.
        m_fadeClock -= dt;
        if (m_fadeClock <= 0) {
            m_fadeClock = 0;
            StopFade();
            if (m_root)
                SetRootAndEffectsVisible(false);
            return 1;
        }
    }
    return 0;
}

void Model::StopFade()
{
    // Writes the full alpha, since the last UpdateFade colour came from the clock before its final
    // step. It must run before the state is cleared, because the state tells a fade-in from a
    // fade-out.
    if (FadeState() == 1)
        SetFadeColor(SColor((eng::u32(int(m_alphaFactor * 255.0f)) & 0xFF) << 24 | 0xFFFFFFu));
    SetFadeState(0);
    // A model with an alpha factor of 0.9 or less stays on its current technique, so it goes on
    // being drawn see-through.
    if (m_alphaFactor > 0.9f) {
        if ((m_flags & MF_APPLY_TECH) && !(m_flags & MF_KEEP_TECH))
            SwitchTechnique(TECH_MC);
        else
            SwitchTechnique(E_TECH_TYPES(RememberedTechnique()));
    }
    RemoveFromFadingList();
}

// Techniques.

void Model::SwitchTechnique(E_TECH_TYPES type)
{
    // Done before the equality test, so asking again for TECH_0 on a model already at TECH_MC
    // returns early.
    if (type == TECH_0 && (m_flags & MF_APPLY_TECH) && !(m_flags & MF_KEEP_TECH))
        type = TECH_MC;
    // The range test also guards the index into k_tech_names.
    if (IsPlaceholder() || !m_root || type == m_technique || type < 0 || type > TECH_MC_FADE)
        return;
    m_technique = type;
    // Only these two are remembered. TECH_ALPHA must not be, or StopFade would return the model to
    // its fade technique.
    if (type == TECH_0 || type == TECH_LIGHTING)
        SetRememberedTechnique(type);
    ForEachMaterial(m_root, [type](CMaterial& material) { SelectTechnique(material, type); });
    SwitchChildrenTechnique(type);
}

// Textures and materials.

MaterialPtr Model::GetMaterialFromNode(ISceneNode* scene, const char* name)
{
    // Only a collada root can look up materials by name, so the type is checked before the cast
    // and other nodes give null.
    if (!scene || !name || scene->getType() != eng::collada::CRootSceneNode::Type)
        return nullptr;
    return static_cast<eng::collada::CRootSceneNode*>(scene)->hasMaterial(name);
}

MaterialPtr Model::GetMaterial(const char* name) const
{
    return IsPlaceholder() ? nullptr : GetMaterialFromNode(m_root, name);
}

// Swaps the first texture parameter and releases the texture that was there. A null texture clears
// the parameter.
void Model::ChangeMtlTexture(MaterialPtr material, TexturePtr texture, eng::video::IVideoDriver* driver)
{
    if (!material || !material->getMaterialRenderer())
        return;
    const eng::u16 parameter = FirstTextureParameter(*material);
    if (parameter == kNoParameter)
        return;
    TexturePtr old;
    material->getParameter(parameter, 0, old);
    // Without this return, setting the same texture again would release the one still in use.
    if (old == texture)
        return;
    material->setParameter(parameter, 0, texture);
    // Held only by the texture manager and by us: nobody draws it any more.
    eng::video::releaseTexture(driver, old);
}

void Model::ChangeTexture(const char* material, TexturePtr texture)
{
    if (IsPlaceholder())
        return;
    if (MaterialPtr found = GetMaterial(material))
        ChangeMtlTexture(found, texture, Driver());
}

// The material name is ignored: the texture goes to all usable materials under the root. A null or
// empty file name clears them.
void Model::ChangeTexture(const char*, const char* file)
{
    TexturePtr texture;
    if (file && *file) {
        eng::video::IVideoDriver* driver = Driver();
        eng::video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
        texture = textures ? textures->getTexture(file) : nullptr;
        // A texture that cannot be loaded leaves the materials as they were instead of clearing
        // them.
        if (!texture)
            return;
    }
    ForEachMaterial(m_root, [&texture](CMaterial& material) { ChangeMtlTexture(&material, texture, Driver()); });
}

// Null stands for a missing material, a material without a renderer or texture parameter, and an
// empty parameter alike.
TexturePtr Model::GetTexture(const char* material) const
{
    MaterialPtr found = GetMaterial(material);
    if (!found || !found->getMaterialRenderer())
        return nullptr;
    const eng::u16 parameter = FirstTextureParameter(*found);
    TexturePtr texture;
    if (parameter != kNoParameter)
        found->getParameter(parameter, 0, texture);
    return texture;
}

// The explicit TexturePtr() picks the overload that touches one named material; the file overload
// would clear them all.
void Model::DropTextures() { ChangeTexture("item", TexturePtr()); }

void Model::SwitchTextureToNode(ISceneNode* scene)
{
    // The texture is read from m_root, so this must run before m_root becomes the new scene.
    if (MaterialPtr item = GetMaterialFromNode(scene, "item"))
        ChangeMtlTexture(item, GetTexture("item"), Driver());
}

void Model::SetExpressionPrefix(const char* prefix) { m_expressionPrefix = prefix ? prefix : ""; }

void Model::ChangeSkinAndExpressionTexture(const CreatureDisplayInfo& row)
{
    eng::video::IVideoDriver* driver = Driver();
    eng::video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
    if (!textures)
        return;
    if (!row.c5.empty()) {
        // Both body materials share one skin texture.
        TexturePtr skin = textures->getTexture(("texture/" + row.c5).c_str());
        ChangeTexture("body01", skin);
        ChangeTexture("body02", skin);
    }
    if (!row.c8.empty()) {
        // A c8 of "cat" looks for "texture/cat_normal.tga". If it is missing, both the eye texture
        // and the expression prefix stay as they were.
        const std::string eye = "texture/" + row.c8 + "_normal.tga";
        if (FileExists(eye)) {
            SetExpressionPrefix(row.c8.c_str());
            ChangeTexture("eye", textures->getTexture(eye.c_str()));
        }
    }
}

// Effects.

void Model::SetEffectAttached(int index, EffectImpl* effect)
{
    // The slot takes over the caller's reference: nothing is grabbed here, and the drop below
    // gives it back on replacement.
    if (index < 0 || index >= k_attachedEffects)
        return;
    EffectImpl*& slot = m_attachedEffects[index];
    // Setting the same effect again must not stop it. The drop comes last because it may free the
    // effect.
    if (slot && slot != effect) {
        slot->Stop();
        // The node it hangs on holds it too: left there, every replacement would pile up.
        slot->remove();
        slot->drop();
    }
    slot = effect;
}

void Model::StopEffectAttached()
{
    // Storing null makes SetEffectAttached stop and release what each slot held.
    for (int i = 0; i < k_attachedEffects; ++i)
        SetEffectAttached(i, nullptr);
}

void Model::SetChildEffectScale(eng::core::vector3d<float> scale)
{
    for (EffectImpl* effect : m_attachedEffects)
        if (effect)
            effect->SetScale(scale);
}

void Model::AttachEffect(int handle)
{
    EffectManager* effects = EffectManager::s_instance.get();
    // The handle goes into the first slot that is unused or whose effect has ended. If all the
    // slots hold living effects, it is not stored.
    for (int& slot : m_effectHandles) {
        if (slot <= 0 || !effects || !effects->IsAlive(slot)) {
            slot = handle;
            return;
        }
    }
}

// Moves the effects known by handle to the node with the same UID in the new scene. One whose node
// has no twin stays where it is.
void Model::SwitchChildrenToNode(ISceneNode* scene)
{
    EffectManager* effects = EffectManager::s_instance.get();
    for (int& handle : m_effectHandles) {
        if (handle <= 0 || !effects)
            continue;
        ISceneNode* parent = effects->GetParentNode(handle);
        // An effect with no parent node has nothing to follow; -1 frees the slot for AttachEffect.
        if (!parent) {
            handle = -1;
            continue;
        }
        if (ISceneNode* twin = scene ? scene->getSceneNodeFromUID(parent->getUID()) : nullptr)
            effects->AttachToNode(handle, twin);
    }
}

void Model::ReleaseSharedLightMap()
{
    if (!s_texLightMapRim)
        return;
    eng::video::releaseTexture(Driver(), s_texLightMapRim);
}
