// Copies and scaling of emitters, the weapon trail and the alpha controller.
#include "EffectEditor/Efflib/Affectors.h"
#include "EffectEditor/Efflib/EffectImpl.h"
#include "EffectEditor/Efflib/IEmitter.h"
#include "EffectEditor/Efflib/ParticleDesc.h"
#include "eng/os/Printer.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/IVideoDriver.h"
#include "eng/video/SShaderParameterDef.h"

#include <string>

namespace {
const char* const DefaultTrailTexture = "trail_golden.tga";
constexpr int TrailDurationFrames = 15;
constexpr int TrailLifeFrames = 8;
// From this alpha upwards updateAlphaAnimation treats the node as opaque and uses the lighting
// technique.
constexpr int OpaqueAlpha = 245;

// Calls fn with every material of the node that has a renderer.
template <class Fn>
void forEachMaterial(eng::scene::ISceneNode* root, Fn&& fn)
{
    // Lets callers pass a null node. Only the node's own materials are visited, not those of its
    // children.
    if (!root)
        return;
    for (eng::u32 i = 0; i < root->getMaterialCount(); ++i) {
        const boost::intrusive_ptr<eng::video::CMaterial>& material = root->getMaterial(i);
        if (material && material->getMaterialRenderer())
            fn(*material);
    }
}
} // namespace

// Returns null once the effect has reached its limit of copies, so callers must check the result.
// An emitter without an effect is not counted or limited. Affectors are cloned and the particle
// description is copied into the clone's own, while live particles are not carried over.
IEmitter* IEmitter::Clone()
{
    // Every particle carries copies of the child emitters, whose particles may carry more:
    // unbounded, a small file would multiply them past any memory.
    if (m_effect && m_effect->m_copies >= k_maxEffectCopies) {
        // The message is logged once for each effect, however many copies are refused after it.
        if (!m_effect->m_copiesCapped)
            eng::os::Printer::logf(eng::ELL_ERROR, "effect \"%s\": more than %d child emitter copies, no more made",
                                   m_effect->GetName() ? m_effect->GetName() : "", k_maxEffectCopies);
        m_effect->m_copiesCapped = true;
        return nullptr;
    }
    IEmitter* clone = new IEmitter(m_effect);
    clone->m_isCopy = true;
    if (m_effect)
        ++m_effect->m_copies;
    // The suffix adds up: a copy of smoke is smoke_clone, and a copy of that is smoke_clone_clone.
    clone->setName((std::string(getName()) + "_clone").c_str());
    clone->m_bbox = m_bbox;
    for (IAffector* affector : m_affectors)
        clone->AddAffector(affector->clone());
    *clone->m_particleDesc = *m_particleDesc;
    // Settings and tracks are copied one by one. A new one has to be added to this list, or copies
    // keep the value their constructor gave them.
    clone->m_type = m_type;
    clone->m_startFrame = m_startFrame;
    clone->m_faceCamera = m_faceCamera;
    clone->m_followParent = m_followParent;
    clone->m_duration = m_duration;
    clone->m_emitInterval = m_emitInterval;
    clone->m_killAtEnd = m_killAtEnd;
    clone->m_randomSpeedVariation = m_randomSpeedVariation;
    clone->m_directedSpeedVariation = m_directedSpeedVariation;
    clone->m_forceUpdate = m_forceUpdate;
    clone->m_radiusX = m_radiusX;
    clone->m_radiusY = m_radiusY;
    clone->m_radiusZ = m_radiusZ;
    clone->m_radiusVariation = m_radiusVariation;
    clone->m_rotationX = m_rotationX;
    clone->m_rotationY = m_rotationY;
    clone->m_rotationZ = m_rotationZ;
    clone->m_positionX = m_positionX;
    clone->m_positionY = m_positionY;
    clone->m_positionZ = m_positionZ;
    clone->m_emitCount = m_emitCount;
    clone->m_randomSpeed = m_randomSpeed;
    clone->m_directedSpeed = m_directedSpeed;
    clone->m_spreadAngle = m_spreadAngle;
    clone->m_direction = m_direction;
    return clone;
}

// Lengths, speeds and gravity take the same factor, so a path keeps its shape and timing and only
// its size changes. Angles, directions and counts are left alone. For type 2 a scaled Y radius
// would change the pattern: a first key of 8 times 0.5 would leave emit_disc with 4 spokes.
void IEmitter::Scale(float factor)
{
    for (CKeyData<float>* track : {&m_radiusX, &m_radiusZ, &m_randomSpeed, &m_directedSpeed, &m_positionX,
                                   &m_positionY, &m_positionZ, &m_particleDesc->m_width, &m_particleDesc->m_height})
        track->ScaleValues(factor);
    // A camera-facing disc keeps its spoke count in the first key of its Y radius.
    if (m_type != 2)
        m_radiusY.ScaleValues(factor);
    for (IAffector* affector : m_affectors)
        if (affector->m_affectorType == IAffector::k_gravity)
            affector->m_strength.ScaleValues(factor);
}

// Sets up the emitter as a trail behind node and, as its last step, makes it a child of that node.
// A null node leaves the emitter where it is and m_alphaNode unchanged.
void IEmitter::InitForStripeEffect(eng::scene::ISceneNode* node, const char* texture)
{
    if (node)
        m_alphaNode = node;
    for (CKeyData<float>* track : {&m_randomSpeed, &m_rotationX, &m_rotationY, &m_rotationZ, &m_positionX,
                                   &m_positionY, &m_positionZ, &m_directedSpeed})
        track->SetConstant(0.0f);
    m_emitCount.SetConstant(1.0f);
    m_direction.SetConstant(eng::core::vector3d<float>(0, 1, 0));
    m_followParent = true;
    m_moveNode = true;
    m_duration = TrailDurationFrames;
    ParticleDesc& desc = *m_particleDesc;
    // With both flags off, particles are stored in world space and stay where they were born while
    // the emitter follows the blade, and this is what draws out the trail.
    desc.m_moveWithEmitter = false;
    desc.m_rotateWithEmitter = false;
    desc.SetParticleType(6);
    desc.m_life = TrailLifeFrames;
    desc.m_colorR.SetConstant(255);
    desc.m_colorG.SetConstant(255);
    desc.m_colorB.SetConstant(255);
    // 200 is below OpaqueAlpha, so at a fade level of 1 or less, down to 0, updateAlphaAnimation
    // puts the node on its alpha technique.
    desc.m_colorA.SetConstant(200);
    desc.m_width.SetConstant(1.0f);
    desc.m_height.SetConstant(1.0f);
    desc.SetBlendType(1);
    desc.SetTextureName(texture ? texture : DefaultTrailTexture, true);
    if (node)
        node->addChild(this);
}

// Carries the emitter's current alpha, times the fade level, over to m_alphaNode. The technique is
// switched only when the value crosses the opaque limit, with m_alphaTechnique remembering the
// side, while the fade colour is set on each call below the limit.
void IEmitter::updateAlphaAnimation()
{
    if (!m_alphaNode)
        return;
    // A key value from the file can be huge: saturate rather than overflow.
    const int a = ClampToInt((double)m_particleDesc->m_colorA.getDataAtTime(m_time) * GetFadeLevel());
    // The cast also sends negative values this way, since -1 becomes the largest unsigned number.
    if ((unsigned)a >= OpaqueAlpha) {
        if (m_alphaTechnique) {
            SwitchTechnique(m_alphaNode, false);
            m_alphaTechnique = false;
        }
        return;
    }
    if (!m_alphaTechnique) {
        SwitchTechnique(m_alphaNode, true);
        m_alphaTechnique = true;
    }
    // The multiplication copies one byte into all four channels: alpha 200 at fade level 0.5 gives
    // 100, or 0x64, and the colour 0x64646464.
    SetFadeColor(eng::video::SColor((eng::u32)(a & 0xFF) * 0x01010101u), m_alphaNode);
}

// Switching back selects the technique named lighting, not the one the material had before. A
// renderer that lacks the wanted name answers 0xFF, and the material then keeps its technique.
void SwitchTechnique(eng::scene::ISceneNode* root, bool alpha)
{
    forEachMaterial(root, [alpha](eng::video::CMaterial& material) {
        const eng::u8 technique = material.getMaterialRenderer()->getTechniqueID(alpha ? "tech_alpha" : "lighting");
        if (technique != 0xFF)
            material.setTechnique(technique);
    });
}

void SetFadeColor(eng::video::SColor colour, eng::scene::ISceneNode* root)
{
    forEachMaterial(root, [colour](eng::video::CMaterial& material) {
        const eng::u16 parameter = material.getMaterialRenderer()->getParameterID(eng::video::ESPT_TEXTURE_ENV_COLOR, 0);
        if (parameter == 0xFFFF)
            return;
        // The driver type decides the form of the parameter: types with one of these bits take
        // four floats from 0 to 1, so a channel of 100 becomes about 0.39, and the others, or a
        // renderer without a driver, take the packed colour.
        const eng::video::IVideoDriver* driver = material.getMaterialRenderer()->getDriver();
        if (driver && (driver->getDriverType() & 0x18) != 0)
            material.setParameter(parameter, 0,
                                  eng::core::vector4d<float>(colour.getRed() / 255.0f, colour.getGreen() / 255.0f,
                                                             colour.getBlue() / 255.0f, colour.getAlpha() / 255.0f));
        else
            material.setParameter(parameter, 0, colour);
    });
}
