/*
 * Runs one effect as a unit by passing each request on to its lists of parts: given nodes,
 * emitters, and the alpha controllers made per scene. The loader fills the lists through
 * AddNode(), AddEmitter() and AttachAlphaAnimationController(); Clear() empties them on
 * destruction or after a failed load. The node list may hold nulls. Emitters are rescaled by the
 * ratio to the previous scale, so m_scale is the base for the next change.
 */
#include "EffectEditor/Efflib/EffectImpl.h"
#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/IEmitter.h"
#include "EffectEditor/Efflib/ParticleDesc.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/core/line3d.h"
#include "eng/scene/CSceneManager.h"

#include <algorithm>
#include <strings.h>

namespace {

// Takes a node the effect owns out of the scene and lets it go.
void release(eng::scene::ISceneNode* node)
{
    // The order matters: the drop may delete the node, so it has to leave the scene first.
    node->remove();
    node->drop();
}

bool isColladaRoot(const eng::scene::ISceneNode* node)
{
    return node && node->getType() == eng::collada::CRootSceneNode::Type;
}

} // namespace

EffectImpl::EffectImpl() : m_bbox(-1, -1, -1, 1, 1, 1)
{
    EffInstance* lib = EffInstance::Get();
    eng::scene::CSceneManager* scene = lib ? lib->GetSceneManager() : nullptr;
    if (scene && scene->getRootSceneNode())
        scene->getRootSceneNode()->addChild(this);
}

EffectImpl::~EffectImpl()
{
    Clear();
}

void EffectImpl::Clear()
{
    // Controllers go first because they point at scenes in m_nodes. The lists and the loop flag
    // are reset, while the name, scale, fade level and visibility stay as they were.
    for (IEmitter* controller : m_alphaControllers)
        release(controller);
    // The effect holds a reference on every node it was given; collada roots also leave the scene.
    for (eng::scene::ISceneNode* node : m_nodes) {
        if (isColladaRoot(node))
            node->remove();
        if (node)
            node->drop();
    }
    for (IEmitter* emitter : m_emitters)
        release(emitter);
    m_alphaControllers.clear();
    m_nodes.clear();
    m_emitters.clear();
    m_loop = false;
}

void EffectImpl::AddNode(eng::scene::ISceneNode* node)
{
    if (node)
        node->grab();
    // A null is stored as well, which is why loops over m_nodes have to allow for it.
    m_nodes.push_back(node);
    if (!node || strcasecmp(node->getName(), "unnamed_scene") == 0)
        return;
    const eng::core::vector3d<float> e = node->getTransformedBoundingBox().getExtent();
    // The last named node added decides both sizes, which GetHideDist2() uses. Extents of 3, 1 and
    // 8 give height 2, the minimum, and radius 4.
    m_height = std::max(2.0f, e.Y);
    m_radius = std::max(2.0f, std::max({e.X, e.Y, e.Z}) * 0.5f);
}

void EffectImpl::AddEmitter(IEmitter* emitter)
{
    m_emitters.push_back(emitter);
}

void EffectImpl::SetName(const char* name)
{
    if (name)
        m_name = name;
    else
        m_name.reset();
}

void EffectImpl::SetPosition(const eng::core::vector3d<float>& position)
{
    setPosition(position);
    updateAbsolutePosition();
}

void EffectImpl::SetRotate(const eng::core::quaternion& rotation)
{
    setRotation(rotation);
}

void EffectImpl::SetScale(const eng::core::vector3d<float>& s)
{
    for (eng::scene::ISceneNode* node : m_nodes)
        if (isColladaRoot(node))
            node->setScale(s);
    const float u = (s.X + s.Y + s.Z) * 0.3333333f;
    // Emitters are changed relative to their present size: going from scale 2 to a mean of 3
    // passes 1.5. A mean of zero is ignored for them, since it would become the divisor of the
    // next change.
    if (u != 0 && u != m_scale) {
        ProcessScale(u / m_scale);
        m_scale = u;
    }
}

void EffectImpl::ProcessScale(float factor)
{
    for (IEmitter* emitter : m_emitters) {
        emitter->Scale(factor);
        // Scale() has already taken the factor, so the node's own scale is put back to one.
        emitter->setScale(eng::core::vector3d<float>(1, 1, 1));
    }
}

void EffectImpl::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    setVisible(visible);
    for (eng::scene::ISceneNode* node : m_nodes)
        if (node)
            node->setVisible(visible);
}

void EffectImpl::Pause()
{
    m_paused = true;
    PauseParts(true);
}

void EffectImpl::Resume()
{
    m_paused = false;
    PauseParts(false);
}

void EffectImpl::PauseParts(bool paused)
{
    // An emitter may also have been handed over through AddNode(), so the node list is searched
    // for them too.
    for (eng::scene::ISceneNode* node : m_nodes)
        if (IEmitter* emitter = dynamic_cast<IEmitter*>(node))
            emitter->SetPaused(paused);
    for (IEmitter* emitter : m_emitters)
        emitter->SetPaused(paused);
}

void EffectImpl::PauseEmitter(bool paused)
{
    for (IEmitter* emitter : m_emitters)
        emitter->PauseEmitter(paused);
}

void EffectImpl::Stop()
{
    for (IEmitter* emitter : m_emitters)
        emitter->Stop();
    // Without this IsFinished() would keep returning false after a stop.
    m_loop = false;
}

bool EffectImpl::IsLoop() const
{
    // A negative duration counts as looping here, whereas IsFinished() tests m_loop alone and
    // leaves the rest to the emitters.
    return m_loop || std::any_of(m_emitters.begin(), m_emitters.end(),
                                 [](const IEmitter* e) { return e->m_duration < 0; });
}

bool EffectImpl::IsFinished() const
{
    if (m_loop)
        return false;
    // With no emitters this is true, so a non-looping effect made of scenes alone counts as
    // finished at once.
    return std::all_of(m_emitters.begin(), m_emitters.end(), [](const IEmitter* e) { return e->IsFinished(); });
}

int EffectImpl::GetSoundID() const
{
    for (const IEmitter* emitter : m_emitters)
        if (emitter->m_soundId != 0)
            return emitter->m_soundId;
    return 0;
}

void EffectImpl::AttachToNode(eng::scene::ISceneNode* parent)
{
    if (parent)
        parent->addChild(this);
}

void EffectImpl::SetEmitterForceUpdate(bool on)
{
    m_forceUpdate = on;
    for (IEmitter* emitter : m_emitters)
        emitter->m_forceUpdate = on;
}

void EffectImpl::SetFadeLevel(float level)
{
    // NaN goes to 0 with the rest of what lies outside 0..1.
    m_fadeLevel = level >= 0.0f ? std::min(level, 1.0f) : 0.0f;
    // The level is copied into all four colour bytes: 0.5 gives 127 after truncation, hence
    // 0x7F7F7F7F.
    const eng::u32 a = (eng::u32)(int)(m_fadeLevel * 255.0f);
    for (eng::scene::ISceneNode* node : m_nodes)
        SetFadeColor(eng::video::SColor(a * 0x01010101u), node);
}

void EffectImpl::SwitchNodesTech(bool alpha)
{
    for (eng::scene::ISceneNode* node : m_nodes)
        SwitchTechnique(node, alpha);
}

IEmitter* EffectImpl::AttachAlphaAnimationController(eng::scene::ISceneNode* scene)
{
    // A scene has one controller at most; asking again returns the same one. Controllers stay out
    // of m_emitters, so pausing, stopping and the finished test pass them by.
    for (IEmitter* controller : m_alphaControllers)
        if (controller->m_alphaNode == scene)
            return controller;
    IEmitter* controller = new IEmitter(this);
    controller->m_alphaNode = scene;
    controller->m_type = 5;
    controller->m_forceUpdate = true;
    m_alphaControllers.push_back(controller);
    return controller;
}

bool EffectImpl::GetIntersectionWithLine(const eng::core::vector3d<float>& start,
                                         const eng::core::vector3d<float>& dir, eng::core::vector3d<float>& out) const
{
    const eng::core::line3d<float> segment(start, start + dir * 10000.0f);
    float tNear = 0, tFar = 0;
    if (!GetBBox().intersectsWithSegment(segment, tNear, tFar))
        return false;
    // The result is the effect's position, not the point where the line enters the box; out is
    // untouched on a miss.
    out = getPosition();
    return true;
}
