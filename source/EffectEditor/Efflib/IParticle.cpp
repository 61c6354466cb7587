/*
 * Carries one particle from emission to death. init draws its random life, angles and size from
 * the definition and makes copies of the emitter's child emitters; update then ages it, moves it,
 * recolours its four vertices and pulls the copies along. The vertices lie in a block reached
 * through m_firstVertex, and the quad work is skipped while that is null. Size, rotation and
 * corner helpers serve the derived kinds, which place the vertices. The particle reads its emitter
 * throughout, so the emitter must outlive it.
 */
#include "EffectEditor/Efflib/IParticle.h"
#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/EffRandom.h"
#include "EffectEditor/Efflib/EffectImpl.h"
#include "EffectEditor/Efflib/IEmitter.h"
#include "EffectEditor/Efflib/ParticleDesc.h"
#include "eng/scene/CDummyTransformationSceneNode.h"
#include "eng/video/CMaterialRenderer.h"

#include <algorithm>
#include <utility>

using eng::core::vector3d;

namespace {

// Serial numbers run from 0 up to this value and then start again at 0.
constexpr int SerialWrap = 0x0FFFFFFF;

// Texture coordinates of vertices 0..3 per uv rotation (the last row serves every other value).
constexpr float UvTable[4][4][2] = {
    {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
    {{0, 1}, {0, 0}, {1, 1}, {1, 0}},
    {{1, 1}, {0, 1}, {1, 0}, {0, 0}},
    {{1, 0}, {1, 1}, {0, 0}, {0, 1}},
};

void swapUv(EffVertex& a, EffVertex& b)
{
    std::swap(a.U, b.U);
    std::swap(a.V, b.V);
}

// Colour keys outside 0..255 are clamped rather than wrapped into another colour.
int firstColorKey(const CKeyData<int>& track, int fallback)
{
    return std::clamp(track.FirstValue(fallback), 0, 255);
}

} // namespace

IParticle::IParticle(IEmitter* emitter) : m_emitter(emitter) {}

IParticle::~IParticle()
{
    DestroyEmitters();
}

EffVertex* IParticle::getVertex(int id)
{
    // A particle without a vertex block ends here as well, even for a valid id.
    if (id < 0 || id >= 4 || !m_firstVertex) {
        eng::os::Printer::logf(eng::ELL_ERROR, "particle vertex %d outside 0..3", id);
        return nullptr;
    }
    return &m_firstVertex[id];
}

// Serves new and reused particles alike. The vertex block must be assigned before the call, or
// texture coordinates and first colours are not written; m_speed is left alone and comes from
// setSpeed.
void IParticle::init(const ParticleDesc& desc)
{
    m_age = 0;
    m_position.set(0, 0, 0);
    m_dead = false;
    m_lifespan = ClampToInt((float)desc.m_life * k_frameMs * effrand::RuleAFactor(desc.m_lifeVariation));
    m_serial = m_emitter->m_particleSerial;
    m_emitter->m_particleSerial = m_serial >= SerialWrap ? 0 : m_serial + 1;
    if (!desc.m_isLineStripe && m_firstVertex)
        InitQuadVertices(desc);
    // Separate locals fix the order of the random draws as X, Y, Z; as arguments of one call their
    // order would be unspecified.
    const float ax = desc.m_angleX * effrand::RuleBFactor(desc.m_angleXVariation);
    const float ay = desc.m_angleY * effrand::RuleBFactor(desc.m_angleYVariation);
    const float az = desc.m_angleZ * effrand::RuleBFactor(desc.m_angleZVariation);
    m_angle.set(ax, ay, az);
    const float sx = effrand::RuleBFactor(desc.m_spinXVariation);
    const float sy = effrand::RuleBFactor(desc.m_spinYVariation);
    const float sz = effrand::RuleBFactor(desc.m_spinZVariation);
    m_spinFactor.set(sx, sy, sz);
    // The variation is a percentage taken off the size: a draw of 20 turns a width of 50 into 40.
    // With m_sameSizeVariation both sides share one draw, which keeps their proportion.
    const int k = effrand::RuleA(desc.m_sizeVariation);
    const int k2 = desc.m_sameSizeVariation ? k : effrand::RuleA(desc.m_sizeVariation);
    // The size tracks are read at the emitter's time, once; changes over the particle's own life
    // come from the scale tracks.
    m_baseWidth = (float)(desc.m_width.getDataAtTime(m_emitter->m_time) * (1.0 - k * 0.01));
    m_baseHeight = (float)(desc.m_height.getDataAtTime(m_emitter->m_time) * (1.0 - k2 * 0.01));
    if (desc.m_blendType == 2)
        InitMaterialColor(desc);
    InitChildEmitters();
}

void IParticle::InitQuadVertices(const ParticleDesc& desc)
{
    const int row = desc.m_uvRotation >= 0 && desc.m_uvRotation <= 2 ? desc.m_uvRotation : 3;
    for (int i = 0; i < 4; ++i) {
        m_firstVertex[i].U = UvTable[row][i][0];
        m_firstVertex[i].V = UvTable[row][i][1];
    }
    // The flips swap corners after the rotation, so they mirror the quad as it stands: in row 1,
    // m_flipU gives vertex 0 (0, 0) instead of (0, 1).
    if (desc.m_flipU) {
        swapUv(m_firstVertex[0], m_firstVertex[1]);
        swapUv(m_firstVertex[2], m_firstVertex[3]);
    }
    if (desc.m_flipV) {
        swapUv(m_firstVertex[0], m_firstVertex[2]);
        swapUv(m_firstVertex[1], m_firstVertex[3]);
    }
    // UpdateColors writes only for tracks with two or more keys, so a constant colour gets its
    // value here and keeps it.
    const int a = firstColorKey(desc.m_colorA, 0);
    SetVertexColor(firstColorKey(desc.m_colorR, 0), firstColorKey(desc.m_colorG, 0), firstColorKey(desc.m_colorB, 0),
                   (int)((float)a * m_emitter->GetFadeLevel()));
}

void IParticle::InitMaterialColor(const ParticleDesc& desc)
{
    // Without a colour parameter there is nothing to set.
    if (!desc.m_material || !desc.m_material->getMaterialRenderer())
        return;
    const eng::u16 parameter = desc.m_material->getMaterialRenderer()->getParameterID(eng::video::ESPT_TEXTURE_ENV_COLOR, 0);
    if (parameter == 0xFFFF)
        return;
    // Definitions from files have no material colour: white then.
    const eng::video::SColor colour(firstColorKey(desc.m_materialColorR, 255),
                                    firstColorKey(desc.m_materialColorG, 255), firstColorKey(desc.m_materialColorB, 255), 255);
    // The material belongs to the definition, so this colour holds for whatever else is drawn with
    // it, not for this particle alone.
    desc.m_material->setParameter(parameter, 0, colour);
}

void IParticle::InitChildEmitters()
{
    const eng::scene::SSceneNodeList& children = m_emitter->getChildren();
    if (!children.front())
        return;
    for (eng::scene::ISceneNode* node = children.front(); node; node = node->SiblingLink.Next) {
        IEmitter* child = dynamic_cast<IEmitter*>(node);
        if (!child)
            continue;
        // Made only once a child emitter is found. It hangs under the effect and not under the
        // emitter, so the list being walked does not grow.
        if (!m_dummyNode) {
            m_dummyNode = new eng::scene::CDummyTransformationSceneNode();
            m_dummyNode->setName("dummyTransformation");
            if (eng::scene::ISceneNode* parent = m_emitter->m_effect)
                parent->addChild(m_dummyNode);
        }
        IEmitter* clone = child->Clone();
        // The child serves only as a pattern from now on: hidden, it does not update unless
        // forced. It is hidden even when the copy limit left no clone.
        child->setVisible(false);
        if (!clone)
            continue;
        // From the second particle on the pattern is already hidden, so the copy is switched on
        // explicitly.
        clone->setVisible(true);
        m_dummyNode->addChild(clone);
        m_childEmitters.push_back(clone);
    }
}

void IParticle::update(eng::u32 dtMs)
{
    if (!UpdateLife(dtMs))
        return;
    // Speed is in units per second: a speed of 10 over 33 ms moves the particle by 0.33.
    m_position += m_speed * (0.001f * (float)dtMs);
    const ParticleDesc& desc = *m_emitter->m_particleDesc;
    if (!desc.m_isLineStripe && m_firstVertex)
        UpdateColors(desc);
    if (m_dummyNode)
        UpdateChildEmitters(desc);
}

// False when the particle died and stops here.
bool IParticle::UpdateLife(eng::u32 dtMs)
{
    if (!m_emitter->m_seekTarget) {
        // The age is tested before it grows: with a lifespan of 100 and steps of 40 the particle
        // reaches 120 and dies in the fourth step.
        if (m_lifespan <= m_age) {
            m_dead = true;
            return false;
        }
        m_age += (int)dtMs;
        return true;
    }
    // A homing particle ignores its lifespan; without a target it just ages on.
    if (!m_emitter->m_target) {
        m_age += (int)dtMs;
        return true;
    }
    const vector3d<float> e = m_emitter->getAbsolutePosition();
    const vector3d<float> target = m_emitter->m_target->getAbsolutePosition();
    const vector3d<float> d = m_position - e;
    const vector3d<float> t = target - e;
    if (d.getLength() * d.dotProduct(t) > t.getLength()) {
        m_dead = true;
        return false;
    }
    m_age += (int)dtMs;
    // Aimed afresh in each step, so a moving target is followed; only the direction changes, the
    // speed keeps its length.
    vector3d<float> towards = target - m_position;
    m_speed = towards.normalize() * m_speed.getLength();
    return true;
}

void IParticle::UpdateColors(const ParticleDesc& desc)
{
    const float fade = m_emitter->GetFadeLevel();
    // The red track decides for all three colours. Alpha is written along with them from its first
    // key, under the current fade.
    if (desc.m_colorR.KeyAdded >= 2) {
        const int r = desc.m_colorR.getDataAtTime(m_age);
        const int g = desc.m_colorG.getDataAtTime(m_age);
        const int b = desc.m_colorB.getDataAtTime(m_age);
        SetVertexColor(r, g, b, (int)((float)firstColorKey(desc.m_colorA, 0) * fade));
    }
    // Must follow the colour write, which would otherwise put the first alpha key back.
    if (desc.m_colorA.KeyAdded >= 2)
        SetVertexAlpha((int)((float)(desc.m_colorA.getDataAtTime(m_age) & 0xFF) * fade));
}

// The dummy node is a child of the effect, so its position is made relative to it. With the
// emitter at 10, the effect at 4 and a particle at 1 that moves with the emitter, the node goes to
// 7.
void IParticle::UpdateChildEmitters(const ParticleDesc& desc)
{
    vector3d<float> p = m_position;
    if (desc.m_moveWithEmitter)
        p += m_emitter->getAbsolutePosition();
    if (m_emitter->m_effect)
        p -= m_emitter->m_effect->getAbsolutePosition();
    m_dummyNode->setPosition(p);
    // The index stays after an erase, because the next clone has moved into that place.
    for (std::size_t i = 0; i < m_childEmitters.size();) {
        IEmitter* clone = m_childEmitters[i];
        if (!clone->IsFinished()) {
            ++i;
            continue;
        }
        m_childEmitters.erase(m_childEmitters.begin() + (std::ptrdiff_t)i);
        clone->remove();
        clone->drop();
    }
}

// Copies leave the dummy node before it goes itself. A second call finds an empty list and a null
// node, so the destructor may follow EndEmission.
void IParticle::DestroyEmitters()
{
    for (IEmitter* clone : m_childEmitters) {
        clone->remove();
        clone->drop();
    }
    m_childEmitters.clear();
    if (m_dummyNode) {
        m_dummyNode->remove();
        m_dummyNode->drop();
        m_dummyNode = nullptr;
    }
}

// Needs a vertex block, which callers check. The casts keep only the low byte, so values belong in
// 0..255.
void IParticle::SetVertexColor(int r, int g, int b, int a)
{
    for (int i = 0; i < 4; ++i) {
        eng::u8* c = m_firstVertex[i].Color;
        c[0] = (eng::u8)r;
        c[1] = (eng::u8)g;
        c[2] = (eng::u8)b;
        c[3] = (eng::u8)a;
    }
}

void IParticle::SetVertexAlpha(int a)
{
    for (int i = 0; i < 4; ++i)
        m_firstVertex[i].Color[3] = (eng::u8)a;
}

void IParticle::UpdateEmitterBBox(eng::core::aabbox3d<float>& box)
{
    if (!m_firstVertex)
        return;
    const bool relative = m_emitter->m_particleDesc->m_moveWithEmitter;
    // The box is kept relative to the emitter. Vertices that move with it are so already; the
    // others lose its absolute position first.
    const vector3d<float> offset = relative ? vector3d<float>(0, 0, 0) : m_emitter->getAbsolutePosition();
    // Vertices 0 and 3 are the ends of a diagonal of the quad.
    box.addInternalPoint(m_firstVertex[0].Pos - offset);
    box.addInternalPoint(m_firstVertex[3].Pos - offset);
}

float IParticle::CurrentWidth() const
{
    return m_baseWidth * m_emitter->m_particleDesc->m_scaleX.getDataAtTime(m_age);
}

float IParticle::CurrentHeight() const
{
    return m_baseHeight * m_emitter->m_particleDesc->m_scaleY.getDataAtTime(m_age);
}

// The spin track holds an angle, not a rate, so nothing adds up from step to step: start 10, track
// 90 and factor 0.5 give 55.
void IParticle::UpdateRotation(const ParticleDesc& desc)
{
    m_rotation.X = m_angle.X + desc.m_spinX.getDataAtTime(m_age) * m_spinFactor.X;
    m_rotation.Y = m_angle.Y + desc.m_spinY.getDataAtTime(m_age) * m_spinFactor.Y;
    m_rotation.Z = m_angle.Z + desc.m_spinZ.getDataAtTime(m_age) * m_spinFactor.Z;
}

void IParticle::WriteCorners(const vector3d<float>& r, const vector3d<float>& u)
{
    const ParticleDesc& desc = *m_emitter->m_particleDesc;
    const vector3d<float>& p = m_position;
    vector3d<float> left, right, down, up;
    // The anchor says which part of the quad sits on the position. With p at 5 and r at 2 along X,
    // 0 spans 3 to 7, 1 spans 5 to 9 and other values 1 to 5.
    switch (desc.m_anchorX) {
    case 0:
        left = p - r;
        right = p + r;
        break;
    case 1:
        left = p;
        right = p + r * 2.0f;
        break;
    default:
        left = p - r * 2.0f;
        right = p;
        break;
    }
    // The vertical parts are offsets only, as left and right already hold the position. For an
    // edge anchor one of them keeps its default value, which has to be zero.
    switch (desc.m_anchorY) {
    case 0:
        down = -u;
        up = u;
        break;
    case 1:
        up = u * 2.0f;
        break;
    default:
        down = -u * 2.0f;
        break;
    }
    m_firstVertex[0].Pos = left + down;
    m_firstVertex[1].Pos = right + down;
    m_firstVertex[2].Pos = left + up;
    m_firstVertex[3].Pos = right + up;
}
