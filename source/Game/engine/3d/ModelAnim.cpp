// The model's animations: the main animation from its own files, the switch between
// animations, end callbacks, speed and looping, and the per-frame update.
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/ModelAnimators.h"
#include "Game/engine/3d/ModelSupport.h"
#include "Game/engine/3d/SceneMgr.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/collada/CTimelineController.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ISceneNodeAnimator.h"
#include "eng/scene/ITimelineController.h"

using eng::scene::ISceneNode;
using eng::scene::ISceneNodeAnimator;
using eng::scene::ITimelineController;
using namespace modelsupport;

// While this is set, StartAnim still records names and pending bits, so the latest request is kept
// and can be carried out by UpdateBlendAnim once the switch is cleared.
bool g_disable_anim_swtich = false;

namespace {
ITimelineController* ControllerOf(ISceneNodeAnimator* animator)
{
    return animator ? animator->getTimelineCtrl() : nullptr;
}
} // namespace

void Model::LoadModelAnimator(const char* name, bool, ANIM_BLEND_FLAG flags)
{
    if (IsPlaceholder())
        return;
    // Forgetting the animator makes the next switch build a container that fits the new blend
    // flags. The cleared name makes any non-empty request count as a change.
    m_animator = nullptr;
    m_animName.clear();
    m_upperAnimName.clear();
    m_blendFlags = flags;
    StartAnim(name, true, 0, false);
}

void Model::StartAnim(const char* name, bool loop, int blendTime, bool deleteWhenDone)
{
    if (!m_root)
        return;
    const std::string wanted = name ? name : "";
    // The same name is left running unless it has ended. Asking for "walk" twice within its first
    // pass changes nothing the second time, but after its end was reported, even as a loop, it is
    // pending again and restarts.
    if (wanted != m_animName || (m_flags & MF_MAIN_ENDED)) {
        m_animName = wanted;
        m_flags |= MF_MAIN_PENDING;
    }
    SetFlag(MF_MAIN_LOOP, loop);
    SetFlag(MF_DELETE_AT_END, deleteWhenDone);
    SwitchToNextAnim(blendTime);
    m_mainLoopCount = loop ? 0 : -1;
    // Still marked as ended after the switch means that no new animation started, for example
    // because neither the file nor idle was built. No end callback would then come, so the
    // deletion is queued here.
    if ((m_flags & MF_MAIN_ENDED) && (m_flags & MF_DELETE_AT_END))
        QueueForDeletion();
}

// Only records the request; the animator is built by the next switch, normally from
// UpdateBlendAnim. If the same name is still running, its offset and speed are left alone and just
// the loop bit is updated.
void Model::SetNextUpperAnim(const char* name, bool loop, float timeScale, int startOffset)
{
    const std::string wanted = name ? name : "";
    if (wanted == m_upperAnimName && !(m_flags & MF_UPPER_ENDED)) {
        SetFlag(MF_UPPER_LOOP, loop);
        return;
    }
    m_upperAnimName = wanted;
    m_flags |= MF_UPPER_PENDING;
    m_upperStartOffset = startOffset;
    m_upperTimeScale = timeScale;
    SetFlag(MF_UPPER_LOOP, loop);
}

int Model::GetAnimCtrlTime() const
{
    const ITimelineController* controller = ControllerOf(m_animator);
    const auto* timeline = dynamic_cast<const ModelAnimators::Controller*>(controller);
    return timeline ? timeline->getCurrentTime() : 0;
}

void Model::SetCurAnimEnd()
{
    if (ITimelineController* controller = ControllerOf(m_animator))
        controller->jumpTo(controller->getCurrentClipEnd());
}

// Builds a temporary animator from the file and drops it again, so each call has the cost of a
// build. Returns -1 for a missing name or a file that does not build, and 0 when there is no
// controller. A clip from 1000 to 2500 gives 1500.
int Model::GetAnimLength(const char* name) const
{
    if (!name || !*name)
        return -1;
    ISceneNodeAnimator* animator = ModelAnimators::Build(m_dir + "anim/" + name + ".bdae");
    if (!animator)
        return -1;
    int length = 0;
    if (ITimelineController* controller = animator->getTimelineCtrl()) {
        controller->setClip(0);
        length = controller->getCurrentClipEnd() - controller->getCurrentClipStart();
    }
    animator->drop();
    return length;
}

void Model::SetAnimLoop(bool loop)
{
    ForEachController(m_root, [loop](ITimelineController& c) { c.setLoop(loop); });
}

int Model::GetCurLoopAnimLength() const
{
    const ITimelineController* first = FirstController(m_root);
    return first ? first->getCurrentClipEnd() - first->getCurrentClipStart() : 0;
}

// The time counts from the clip's start: with a clip starting at 1000, t = 200 jumps to 1200.
// SetFixAnimationInfo instead passes its time to the controller unchanged.
void Model::SetLoopAnimCtrlTime(int t)
{
    ForEachController(m_root, [t](ITimelineController& c) { c.jumpTo(c.getCurrentClipStart() + t); });
}

void Model::SetLoopAnimCtrlTimeScale(float scale)
{
    ForEachController(m_root, [scale](ITimelineController& c) { c.setScale(scale); });
}

void Model::SetAnimCtrlTimeScale(float scale, bool onlyLooping)
{
    if (g_disable_anim_swtich || !m_animator)
        return;
    ModelAnimators::SetTimeScale(*m_animator, m_blendFlags, scale, onlyLooping);
}

// Starts the pose's animation and jumps to its time, but does not hold it there; FixAnimation does
// that by setting the time scale to 0. The jump must follow StartAnim, which may replace the
// animator.
void Model::SetFixAnimationInfo(const char* name, int time)
{
    m_fixAnimName = name ? name : "";
    m_fixAnimTime = time;
    StartAnim(name, true, 150, false);
    if (ITimelineController* controller = ControllerOf(m_animator))
        controller->jumpTo(time);
}

void Model::FixAnimation()
{
    SetAnimCtrlTimeScale(0, false);
    SetAnimCtrlTimeScaleModelEx(0, false);
}

void Model::UnFixAnimation()
{
    SetAnimCtrlTimeScale(1.0f, false);
    SetAnimCtrlTimeScaleModelEx(1.0f, false);
}

void Model::AnimEndCallback(ITimelineController*, void* data)
{
    auto* model = static_cast<Model*>(data);
    model->m_flags |= MF_MAIN_ENDED;
    if (model->m_flags & MF_MAIN_LOOP)
        ++model->m_mainLoopCount;
    if (model->m_flags & MF_DELETE_AT_END)
        model->QueueForDeletion();
}

// A finished single play clears its name and becomes pending again. The next switch then builds
// nothing from the empty name and takes the layer out of the combiner, which leaves the removal
// until after this callback.
void Model::AnimUpperEndCallback(ITimelineController*, void* data)
{
    auto* model = static_cast<Model*>(data);
    model->m_flags |= MF_UPPER_ENDED;
    if (model->m_flags & MF_UPPER_LOOP)
        return;
    model->m_upperAnimName.clear();
    model->m_upperStartOffset = 0;
    model->m_upperTimeScale = 1.0f;
    model->m_flags &= ~MF_UPPER_LOOP;
    model->m_flags |= MF_UPPER_PENDING;
}

void Model::SwitchToNextAnim(int blendTime)
{
    if (g_disable_anim_swtich || !m_root)
        return;
    const bool upper = (m_blendFlags & ANIM_BLEND_UPPER) != 0;
    // A pending upper animation counts only when the blend flags include the upper layer;
    // otherwise there is no combiner to put it in.
    if (!(m_flags & MF_MAIN_PENDING) && !((m_flags & MF_UPPER_PENDING) && upper))
        return;
    ModelAnimators::Switch(*this, blendTime);
}

void Model::UpdateBlendAnim(int dt, bool check)
{
    // A hidden model neither switches nor blends, so its pending changes wait until it is visible
    // again.
    if (!IsVisible())
        return;
    if (m_animator) {
        const bool upper = (m_blendFlags & ANIM_BLEND_UPPER) != 0;
        if ((m_flags & MF_MAIN_PENDING) || ((m_flags & MF_UPPER_PENDING) && upper))
            SwitchToNextAnim(150);
        if (m_blendFlags & ANIM_BLEND_CROSS)
            ModelAnimators::UpdateBlender(*m_animator, dt);
    }
    if (check)
        ApplyDistanceRules();
    // From here on, only models subject to culling matter. One outside the view has its animator's
    // clock moved by hand, so that it is at the right time when it comes back into view.
    if (!m_animator || !m_root || m_root->getAutomaticCulling() == eng::scene::CULLING_OFF)
        return;
    eng::scene::CSceneManager* engScene = EngSceneMgr();
    if (!engScene)
        return;
    if (!IsPlaceholder())
        if (auto* root = m_root->getType() == eng::collada::CRootSceneNode::Type
                             ? static_cast<eng::collada::CRootSceneNode*>(m_root)
                             : nullptr)
            if (root->getAnimateImmediately())
                return;
    if (engScene->isCulled(m_root->getTransformedBoundingBox(), eng::scene::CULLING_FRUSTUM_BOX))
        ModelAnimators::AdvanceCulled(*m_animator, engScene->getSceneTime(), dt);
}
