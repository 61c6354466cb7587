/*
 * Turns a model's pending animation names into animators and hangs them on its root node. Switch
 * detaches the current animator, Prepare gets the blender and combiner that the blend flags call
 * for, PlaceMain or KeepMain fills the main slot, PlaceUpper fills the upper one, and Attach
 * compiles and reconnects the result. The steps share the model's flags and names and an SSwitch
 * with the containers of this one switch. Animators are reference counted: a built one arrives
 * with one reference for the caller, which is dropped once a container or the root holds its own.
 */
#include "Game/engine/3d/ModelAnimators.h"

#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/animation/AnimatorFiles.h"
#include "Game/engine_ext/CResFileCache.h"
#include "Game/engine/3d/animation/CMySceneNodeAnimatorBlender.h"
#include "Game/engine/3d/animation/CMySceneNodeAnimatorCombine.h"
#include "eng/collada/CSceneNodeAnimator.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/collada/CTimelineController.h"
#include "eng/scene/ISceneNode.h"

#include <cmath>
#include <cstdint>

using eng::collada::CSceneNodeAnimatorBlender;
using eng::scene::ISceneNode;
using eng::scene::ISceneNodeAnimator;
using eng::scene::ITimelineController;
using CollAnimator = eng::collada::ISceneNodeAnimator;

namespace ModelAnimators {

namespace {
Controller* TimelineOf(ISceneNodeAnimator* animator)
{
    // Both a missing animator and a controller of another type give null, so callers need a single
    // test. An animator without such a controller gets no end callback, and its ended bit is not
    // set that way.
    return animator ? dynamic_cast<Controller*>(animator->getTimelineCtrl()) : nullptr;
}

void SetEndCallback(ISceneNodeAnimator* animator, ITimelineController::EndCallback callback, void* model)
{
    if (Controller* controller = TimelineOf(animator))
        controller->setEndCallback(callback, model);
}

// Clip 0, looping as asked, reporting its end to the model.
void StartClip(ISceneNodeAnimator* animator, bool loop, ITimelineController::EndCallback callback, void* model)
{
    if (ITimelineController* controller = animator ? animator->getTimelineCtrl() : nullptr) {
        controller->setClip(0);
        controller->setLoop(loop);
    }
    SetEndCallback(animator, callback, model);
}

// The animator of "<dir>anim/<name>.bdae"; a file that builds stays in the game's cache.
CollAnimator* BuildNamed(const Model& model, const std::string& name)
{
    // An empty name stands for no animation. AnimUpperEndCallback relies on this to have a
    // finished upper layer removed.
    if (name.empty())
        return nullptr;
    const std::string path = model.m_dir + "anim/" + name + ".bdae";
    CollAnimator* animator = animfiles::BuildAnimator(path.c_str());
    if (animator)
        CResFileCache::instance()->AddCacheFile(path.c_str());
    return animator;
}

// The main animation's animator, falling back to idle; null when neither builds.
CollAnimator* BuildMain(Model& model)
{
    if (CollAnimator* animator = BuildNamed(model, model.m_animName))
        return animator;
    // The name is overwritten, so the model now counts as playing idle. Asking again for the
    // animation that failed therefore differs from m_animName and tries its file once more.
    model.m_animName = "idle";
    return BuildNamed(model, "idle");
}

// Slot i of a blender or combiner, or null.
CollAnimator* Slot(CSceneNodeAnimatorBlender* container, int i)
{
    return container ? container->getAnimator(i) : nullptr;
}

// The animators of one switch: the blender (blend mode), the new or reused combiner N and
// the previous combiner Q whose layers may carry on.
struct SSwitch {
    CMySceneNodeAnimatorBlender* blender = nullptr;
    CMySceneNodeAnimatorCombine* combiner = nullptr;
    CMySceneNodeAnimatorCombine* previous = nullptr;
};

// Example with both flags, a blend time of 150 and a combiner running in slot 0: that combiner
// becomes previous, an older one in slot 1 is removed, and a new combiner goes in at slot 0. With
// a blend time of 0 previous stays null, and no layers are carried over from it.
SSwitch Prepare(Model& model, int blendUsed)
{
    const bool blend = (model.m_blendFlags & ANIM_BLEND_CROSS) != 0;
    const bool upper = (model.m_blendFlags & ANIM_BLEND_UPPER) != 0;
    SSwitch s;
    // Without blending or layers there is no container to reuse. Clearing the pointer lets
    // PlaceMain install the new animator directly, while Switch still holds the old one.
    if (model.m_blendFlags == ANIM_BLEND_NONE)
        model.m_animator = nullptr;
    if (blend && model.m_animator) {
        // The old combiner must be fetched before the insertion below, which puts the new one in
        // slot 0.
        s.blender = dynamic_cast<CMySceneNodeAnimatorBlender*>(model.m_animator);
        if (blendUsed >= 1 && upper)
            s.previous = dynamic_cast<CMySceneNodeAnimatorCombine*>(Slot(s.blender, 0));
        // Slot 1 is the outgoing side of an earlier fade. Removing it keeps the blender to two
        // animators even when changes come faster than fades finish.
        if (s.blender && s.blender->getAnimatorCount() == 2)
            s.blender->removeAnimator(1);
        if (upper && s.blender) {
            s.combiner = new CMySceneNodeAnimatorCombine();
            s.blender->insertAnimator(0, s.combiner);
            // The blender holds its own reference after the insertion, so the one from new is
            // given back.
            s.combiner->drop();
        }
    } else if (upper && model.m_animator) {
        s.combiner = dynamic_cast<CMySceneNodeAnimatorCombine*>(model.m_animator);
    }
    // First use, or a model whose animator was cleared. The outermost container keeps the
    // reference from new, which Switch drops after attaching it.
    if (!model.m_animator) {
        if (upper)
            s.combiner = new CMySceneNodeAnimatorCombine();
        if (blend) {
            s.blender = new CMySceneNodeAnimatorBlender();
            model.m_animator = s.blender;
            if (s.combiner) {
                s.blender->insertAnimator(0, s.combiner);
                s.combiner->drop();
            }
        } else if (s.combiner) {
            model.m_animator = s.combiner;
        }
    }
    return s;
}

// Puts the new main animation in its place; false when nothing builds.
bool PlaceMain(Model& model, SSwitch& s)
{
    // An empty main name does not fall back to idle; only a name whose file fails to build does.
    CollAnimator* main = model.m_animName.empty() ? nullptr : BuildMain(model);
    if (!main)
        return false;
    if (model.m_blendFlags == ANIM_BLEND_NONE) {
        model.m_animator = main;
        main->grab(); // held by the model until it is attached
    } else if (s.combiner) {
        s.combiner->setAnimator(0, main);
    } else if (s.blender) {
        s.blender->insertAnimator(0, main);
    }
    StartClip(main, (model.m_flags & Model::MF_MAIN_LOOP) != 0, &Model::AnimEndCallback, &model);
    // Only the new animation reports its end.
    SetEndCallback(s.previous ? Slot(s.previous, 0) : (s.combiner ? nullptr : Slot(s.blender, 1)), nullptr, nullptr);
    // Gives back the reference from the build. The container keeps the animator alive, or, without
    // a container, the extra grab above does.
    main->drop();
    model.m_flags &= ~Model::MF_MAIN_ENDED;
    return true;
}

// Used when just the upper body changes. The new combiner takes over the running main animator
// from the previous one, so a walk goes on while the arms change. Without a previous combiner,
// idle fills the main slot if it is empty.
void KeepMain(Model& model, SSwitch& s)
{
    if (!s.combiner)
        return;
    if (s.previous) {
        s.combiner->setAnimator(0, Slot(s.previous, 0));
    } else if (!Slot(s.combiner, 0)) {
        if (CollAnimator* idle = BuildNamed(model, "idle")) {
            s.combiner->setAnimator(0, idle);
            idle->drop();
        }
    }
}

void PlaceUpper(Model& model, SSwitch& s)
{
    if (!s.combiner)
        return;
    uint32_t& flags = model.m_flags;
    if (!(flags & Model::MF_UPPER_PENDING)) {
        // The upper layer was not asked to change, so the running animator moves to the new
        // combiner and keeps its time instead of restarting.
        if (CollAnimator* running = Slot(s.previous, 1))
            s.combiner->setAnimator(1, running);
        return;
    }
    CollAnimator* upper = BuildNamed(model, model.m_upperAnimName);
    if (!upper) {
        // Nothing was built, whether from an empty name or a failed file. Marking the layer as
        // ended lets the same name be tried again by SetNextUpperAnim.
        s.combiner->removeAnimator(1);
        flags |= Model::MF_UPPER_ENDED;
        return;
    }
    s.combiner->setAnimator(1, upper);
    StartClip(upper, (flags & Model::MF_UPPER_LOOP) != 0, &Model::AnimUpperEndCallback, &model);
    ITimelineController* controller = upper->getTimelineCtrl();
    if (controller && model.m_upperStartOffset >= 1) {
        // The offset is relative to the clip: a start of 1000 and an offset of 200 begin at 1200.
        controller->jumpTo(controller->getClipStart(0) + model.m_upperStartOffset);
        model.m_upperStartOffset = 0;
    }
    if (controller && std::fabs(model.m_upperTimeScale - 1.0f) >= 1e-6f)
        controller->setScale(model.m_upperTimeScale);
    // The outgoing upper animation may still run in the blender during the fade. If it kept its
    // callback, its end would mark the new animation as ended.
    SetEndCallback(Slot(s.previous, 1), nullptr, nullptr);
    upper->drop();
    flags &= ~Model::MF_UPPER_ENDED;
}

void Attach(Model& model, const SSwitch& s, int blendUsed)
{
    // Compiling comes after the slots are filled, and the inner combiner goes before the blender
    // that contains it.
    if (s.combiner)
        s.combiner->compile();
    if (s.blender) {
        s.blender->compile();
        s.blender->setBlendTimeTotal(blendUsed);
    }
    ISceneNode* root = model.m_root;
    root->resetTransform(true);
    root->addAnimator(model.m_animator);
    root->setFlag(ISceneNode::NODE_ANIMATED, true);
    if (root->getType() == eng::collada::CRootSceneNode::Type)
        static_cast<eng::collada::CRootSceneNode*>(root)->setAnimateImmediately(0);
}
} // namespace

ISceneNodeAnimator* Build(const std::string& path) { return animfiles::BuildAnimator(path.c_str()); }

// Carries out the pending changes in one pass. The blend time counts only with ANIM_BLEND_CROSS:
// 150 stays 150 with that flag and becomes 0 without it, as do zero and negative times.
void Switch(Model& model, int blendTime)
{
    uint32_t& flags = model.m_flags;
    const bool blend = (model.m_blendFlags & ANIM_BLEND_CROSS) != 0;
    const int blendUsed = blendTime >= 1 && blend ? blendTime : 0;
    ISceneNode* root = model.m_root;
    ISceneNodeAnimator* held = model.m_animator;
    if (held) {
        // The extra reference keeps the old animator alive while it is off the root, since it may
        // be reused, unbound or still read as a container below.
        held->grab();
        root->removeAnimator(held);
        root->removeBindedAnimator(held);
    }
    SSwitch s = Prepare(model, blendUsed);
    // The model has no animator at this point only without blend flags, when the old one is about
    // to be replaced. Its bindings are released before the new one is built.
    if (held && !model.m_animator && (flags & Model::MF_MAIN_PENDING))
        if (auto* bound = dynamic_cast<CollAnimator*>(held))
            bound->forceUnbindAll();
    // Whatever the model holds now is kept alive until it is attached.
    ISceneNodeAnimator* created = model.m_animator != held ? model.m_animator : nullptr;
    if ((flags & Model::MF_MAIN_PENDING) && !PlaceMain(model, s)) {
        // Nothing to play: the model stops animating and forgets its animators.
        flags &= ~(Model::MF_MAIN_PENDING | Model::MF_UPPER_PENDING);
        flags |= Model::MF_MAIN_ENDED;
        model.m_animator = nullptr;
        if (created)
            created->drop();
        if (held)
            held->drop();
        return;
    }
    if (!(flags & Model::MF_MAIN_PENDING))
        KeepMain(model, s);
    PlaceUpper(model, s);
    if (model.m_animator)
        Attach(model, s, blendUsed);
    // Attach has given the animator to the root, so the reference from PlaceMain's grab or from
    // new is dropped. A reused container has no such reference, only the one in held, which is
    // dropped next.
    if (model.m_animator && (model.m_blendFlags == ANIM_BLEND_NONE || created))
        model.m_animator->drop();
    if (held)
        held->drop();
    flags &= ~(Model::MF_MAIN_PENDING | Model::MF_UPPER_PENDING);
}

// With a blender, both the incoming and the outgoing animations are changed, so a scale of 0 stops
// a fade's two sides. The looping filter applies to the layers of combiners inside a blender; the
// other paths set the scale regardless.
void SetTimeScale(ISceneNodeAnimator& animator, int blendFlags, float scale, bool onlyLooping)
{
    auto* blender = (blendFlags & ANIM_BLEND_CROSS) ? dynamic_cast<CMySceneNodeAnimatorBlender*>(&animator) : nullptr;
    if (!blender) {
        if (ITimelineController* controller = animator.getTimelineCtrl())
            controller->setScale(scale);
        return;
    }
    for (int i = 0; i < blender->getAnimatorCount(); ++i) {
        CollAnimator* child = blender->getAnimator(i);
        auto* combiner = (blendFlags & ANIM_BLEND_UPPER) ? dynamic_cast<CMySceneNodeAnimatorCombine*>(child) : nullptr;
        if (!combiner) {
            if (ITimelineController* controller = child->getTimelineCtrl())
                controller->setScale(scale);
            continue;
        }
        for (int j = 0; j < combiner->getAnimatorCount(); ++j) {
            ITimelineController* controller = combiner->getAnimator(j)->getTimelineCtrl();
            if (controller && (!onlyLooping || controller->getLoop()))
                controller->setScale(scale);
        }
    }
}

void UpdateBlender(ISceneNodeAnimator& animator, int dt)
{
    if (auto* blender = dynamic_cast<CMySceneNodeAnimatorBlender*>(&animator))
        blender->update(dt);
}

// Going through 64 bits before 32 makes long times wrap instead of overflowing the conversion:
// 4294968296 becomes 1000. Negative times count as 0. The controller takes an absolute time, so
// the frame's delta is not needed.
void AdvanceCulled(ISceneNodeAnimator& animator, double sceneTimeMs, int)
{
    // The scene's 32-bit milliseconds, as its nodes take them.
    if (ITimelineController* controller = animator.getTimelineCtrl())
        controller->update(int(uint32_t(uint64_t(sceneTimeMs > 0 ? sceneTimeMs : 0))));
}

} // namespace ModelAnimators
