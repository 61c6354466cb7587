/*
 * Runs animators in a fixed array of slots, with time kept per slot rather than by a scene.
 * StartAnimTrace fills a free slot and packs its index and a serial into a handle; Update advances
 * the elapsed times; GetAnimValue turns the elapsed time into a sample time and reads the
 * animator's targets there. Handles passed back in go through Find, and the flags word of a slot
 * holds its serial, its state and its options together.
 */
#include "Game/engine/3d/animation/AnimTraceMgr.h"

#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/3d/animation/AnimatorFiles.h"
#include "eng/collada/CSceneNodeAnimator.h"
#include "eng/scene/ITimelineController.h"

using eng::core::quaternion;
using eng::core::vector3d;

namespace {
// p turned by q: p + 2w(p x v) + 2((p x v) x v), v the vector part of q.
vector3d<float> Turn(const vector3d<float>& p, const quaternion& q)
{
    // Needs a unit quaternion. With q = (0, 0, 0.707, 0.707) and p = (1, 0, 0), c is (0, -0.707,
    // 0) and the result (0, -1, 0).
    const vector3d<float> v(q.X, q.Y, q.Z);
    const vector3d<float> c = p.crossProduct(v);
    return p + c * (2.0f * q.W) + c.crossProduct(v) * 2.0f;
}

// a (x) q, a applied first.
quaternion Compose(const quaternion& a, const quaternion& q)
{
    // The product has a on the left because Turn works as conjugate(q) p q: turning by the result
    // equals turning by a, then by q.
    return quaternion(a.W * q.X + a.X * q.W + a.Y * q.Z - a.Z * q.Y, a.W * q.Y + a.Y * q.W + a.Z * q.X - a.X * q.Z,
                      a.W * q.Z + a.Z * q.W + a.X * q.Y - a.Y * q.X, a.W * q.W - a.X * q.X - a.Y * q.Y - a.Z * q.Z);
}
} // namespace

AnimTraceMgr::~AnimTraceMgr()
{
    for (Slot& slot : m_slots)
        Reset(slot);
}

void AnimTraceMgr::Reset(Slot& slot)
{
    if (slot.animator)
        slot.animator->drop();
    // The default slot has zero flags, which is what makes it free for StartAnimTrace and idle for
    // Update.
    slot = Slot();
}

AnimTraceMgr::Slot* AnimTraceMgr::Find(int handle)
{
    // The limit is k_slots << 16, so the shift below yields 0 to 15; the -1 of a cleared handle
    // fails here too.
    if (handle < 0 || handle >= 0x100000)
        return nullptr;
    Slot& slot = m_slots[handle >> 16];
    if (!(slot.flags & TAKEN) || (slot.flags & SERIAL_MASK) != (uint32_t(handle) & SERIAL_MASK))
        return nullptr;
    return &slot;
}

int AnimTraceMgr::StartAnimTrace(const char* file, int loops, bool reverse, const vector3d<float>* offset,
                                 const quaternion* rotation)
{
    int index = 0;
    while (index < k_slots && (m_slots[index].flags & TAKEN))
        ++index;
    if (index == k_slots)
        return -1;
    // Built before the slot is touched, so a file that fails to load leaves the slot free.
    eng::collada::CSceneNodeAnimator* animator = animfiles::BuildAnimator(file);
    if (!animator)
        return -1;
    Slot& slot = m_slots[index];
    Reset(slot);
    slot.animator = animator;
    uint32_t flags = 0;
    // An identity rotation, like a zero offset below, sets no flag, and Sample then skips that
    // step.
    if (rotation && !(rotation->X == 0 && rotation->Y == 0 && rotation->Z == 0 && rotation->W == 1)) {
        slot.rotation = *rotation;
        flags |= HAS_ROTATION;
    }
    if (offset && !(offset->X == 0 && offset->Y == 0 && offset->Z == 0)) {
        slot.offset = *offset;
        flags |= HAS_OFFSET;
    }
    slot.loops = loops;
    // Serials run from 1 to k_maxSerial and start again at 1, staying within SERIAL_MASK. Slot 2
    // with serial 5 gives the handle 0x20005.
    m_serial = m_serial >= k_maxSerial ? 1 : m_serial + 1;
    // STATE_PLAYING includes the TAKEN bit, so this one assignment both claims the slot and starts
    // it.
    slot.flags = flags | (reverse ? uint32_t(REVERSED) : 0u) | uint32_t(m_serial) | STATE_PLAYING;
    return index << 16 | m_serial;
}

void AnimTraceMgr::StopAnimTrace(int& handle)
{
    if (Slot* slot = Find(handle))
        Reset(*slot);
    handle = -1;
}

int AnimTraceMgr::Length(const Slot& slot)
{
    const eng::scene::ITimelineController* controller = slot.animator->getTimelineCtrl();
    return controller ? controller->getCurrentClipEnd() - controller->getCurrentClipStart() : 0;
}

void AnimTraceMgr::Update(int dtMs)
{
    if (!SceneMgr::s_renderEnable)
        return;
    for (Slot& slot : m_slots) {
        if ((slot.flags & STATE_MASK) != STATE_PLAYING)
            continue;
        const int length = Length(slot);
        slot.elapsed += dtMs;
        if (slot.elapsed <= length)
            continue;
        if (slot.loops > 0)
            --slot.loops;
        // With length 1000 and elapsed 1023, two loops become one and the time goes on from 23;
        // the last loop instead holds at 1000. A negative count is never lowered and repeats until
        // stopped. A finished trace keeps its slot until StopAnimTrace.
        slot.elapsed = slot.loops != 0 ? slot.elapsed - length : length;
    }
}

int AnimTraceMgr::GetLeftTime(int& handle)
{
    Slot* slot = Find(handle);
    if (!slot) {
        handle = -1;
        return 0;
    }
    return Length(*slot) - slot->elapsed;
}

bool AnimTraceMgr::GetAnimValue(int& handle, vector3d<float>* position, quaternion* rotation, vector3d<float>* scale)
{
    Slot* slot = Find(handle);
    if (!slot) {
        handle = -1;
        return false;
    }
    // A reversed trace still counts elapsed upwards; only the sample time is mirrored, from the
    // length down to 0.
    const int t = (slot->flags & REVERSED) ? Length(*slot) - slot->elapsed : slot->elapsed;
    Sample(*slot, t, position, rotation, scale);
    return true;
}

void AnimTraceMgr::Sample(Slot& slot, int t, vector3d<float>* position, quaternion* rotation, vector3d<float>* scale)
{
    eng::collada::CSceneNodeAnimator& animator = *slot.animator;
    // An output whose kind of channel the animation lacks is not written, so the caller's own
    // value stays in it.
    const int count = animfiles::TargetCount(animator);
    for (int i = 0; i < count; ++i) {
        const int type = animfiles::TargetType(animator, i);
        if (type >= 1 && type <= 4 && position) {
            animfiles::TargetValue(animator, i, t, position);
            // Turned first and moved second, so the offset itself is not rotated.
            if (slot.flags & HAS_ROTATION)
                *position = Turn(*position, slot.rotation);
            if (slot.flags & HAS_OFFSET)
                *position += slot.offset;
        } else if (type >= 5 && type <= 9 && rotation) {
            animfiles::TargetValue(animator, i, t, rotation);
            if (slot.flags & HAS_ROTATION)
                *rotation = Compose(*rotation, slot.rotation);
        } else if (type >= 10 && type <= 13 && scale) {
            animfiles::TargetValue(animator, i, t, scale);
        }
    }
}
