/*
 * Merges the targets of several child animators into one combined list and drives the real targets
 * from it. compile builds the list: child 0 supplies all its targets, later children take over or
 * append upper-bone targets, and the connected child targets are pointed at slices of one shared
 * buffer. On a compute or apply call the children fill their slices, correctUpperBody turns the
 * spine slices in place, and the tracks carry the slices on to the real targets. Counts and sizes
 * read 0 until compile has run.
 */
#include "Game/engine/3d/animation/CMySceneNodeAnimatorCombine.h"

#include "eng/collada/IColladaSceneNodeAnimatorChannelType.h"
#include "eng/core/quaternion.h"
#include "eng/core/vector3d.h"

#include <cstring>

using eng::u32;
using eng::u8;
using eng::collada::ISceneNodeAnimator;
using eng::core::quaternion;
using eng::core::vector3d;

// Order matters: compile looks up the spine as entry 0, and the root must stay last because kRoot
// reads index k_boneCount while IsUpperBone stops just before it.
const char CMySceneNodeAnimatorCombine::s_boneUpper[k_boneCount + 1][32] = {
    "Bip01_Spine-node",      "Bip01_Spine1-node",     "Bip01_Neck-node",       "Bip01_Head-node",
    "Bip01_R_Clavicle-node", "Bip01_R_UpperArm-node", "Bip01_R_Forearm-node",  "Bip01_R_Hand-node",
    "Bip01_L_Clavicle-node", "Bip01_L_UpperArm-node", "Bip01_L_Forearm-node",  "Bip01_L_Hand-node",
    "Bip01-node"};

namespace {
constexpr int kTranslation = 1;
constexpr int kRotation = 5;
const char* const kRoot = CMySceneNodeAnimatorCombine::s_boneUpper[CMySceneNodeAnimatorCombine::k_boneCount];

// A null name matches nothing, not even another null, so targets without a URI are never merged.
bool Same(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

bool IsUpperBone(const char* uri)
{
    for (int i = 0; i < CMySceneNodeAnimatorCombine::k_boneCount; ++i)
        if (Same(uri, CMySceneNodeAnimatorCombine::s_boneUpper[i]))
            return true;
    return false;
}

// A target without a channel gives -1, which equals neither kTranslation nor kRotation.
int TypeOf(const ISceneNodeAnimator& animator, int k)
{
    const eng::collada::SChannel* channel = animator.getAnimationTrack(k);
    return channel ? channel->ChannelType : -1;
}

// Slices are packed back to back without padding, so the bytes may not be aligned for float;
// memcpy does not need them to be.
quaternion ReadQ(const u8* p)
{
    float f[4];
    std::memcpy(f, p, sizeof f);
    return quaternion(f[0], f[1], f[2], f[3]);
}

void WriteQ(u8* p, const quaternion& q)
{
    const float f[4] = {q.X, q.Y, q.Z, q.W};
    std::memcpy(p, f, sizeof f);
}
} // namespace

int CMySceneNodeAnimatorCombine::getTargetCount() const { return NeedsCompile ? 0 : m_combinedCount; }

// One more offset than targets is kept, so a size is the gap between neighbours. The hidden
// upper-root slot, when present, answers at index getTargetCount().
int CMySceneNodeAnimatorCombine::getTargetSize(int i) const
{
    if (NeedsCompile || i < 0 || size_t(i) + 1 >= m_offsets.size())
        return 0;
    return m_offsets[size_t(i) + 1] - m_offsets[size_t(i)];
}

// Counts the hidden upper-root slot too, so this can exceed the sum of the visible target sizes.
int CMySceneNodeAnimatorCombine::getTargetsSize() const
{
    return NeedsCompile || m_offsets.empty() ? 0 : m_offsets.back();
}

// NeedsCompile is deliberately not tested: compile calls this through TypeOf, and getBindURI
// likewise, while the list is still growing.
const eng::collada::SChannel* CMySceneNodeAnimatorCombine::getAnimationTrack(int i) const
{
    if (i < 0 || size_t(i) >= m_sources.size() || m_sources[size_t(i)].child >= Children.size())
        return nullptr;
    const SSource s = m_sources[size_t(i)];
    return Children[s.child]->getAnimationTrack(s.target);
}

eng::collada::IAnimationTrackEx* CMySceneNodeAnimatorCombine::getAnimationTrackEx(int i) const
{
    if (i < 0 || size_t(i) >= m_sources.size() || m_sources[size_t(i)].child >= Children.size())
        return nullptr;
    const SSource s = m_sources[size_t(i)];
    return Children[s.child]->getAnimationTrackEx(s.target);
}

const char* CMySceneNodeAnimatorCombine::getBindURI(int i) const
{
    if (i < 0 || size_t(i) >= m_sources.size() || m_sources[size_t(i)].child >= Children.size())
        return nullptr;
    const SSource s = m_sources[size_t(i)];
    return Children[s.child]->getBindURI(s.target);
}

const eng::scene::ITimelineController* CMySceneNodeAnimatorCombine::getTimelineCtrl() const
{
    return Children.empty() ? nullptr : Children.front()->getTimelineCtrl();
}

eng::scene::ITimelineController* CMySceneNodeAnimatorCombine::getTimelineCtrl()
{
    return Children.empty() ? nullptr : Children.front()->getTimelineCtrl();
}

// Keeps sources, offsets and the count in step: sizes 12 and then 16 give offsets 0, 12, 28. The
// returned index stays valid because entries are only replaced later, not removed.
int CMySceneNodeAnimatorCombine::append(int k, int child, int size)
{
    if (m_offsets.empty())
        m_offsets.push_back(0);
    m_sources.push_back(SSource{uint16_t(k), uint16_t(child)});
    m_offsets.push_back(m_offsets.back() + size);
    return m_combinedCount++;
}

// Suppose child 0's target 7 and child 1's target 3 both rotate the spine. Source 7 becomes {3,
// 1}, links[0][7] becomes -1 and links[1][3] becomes 7, so only child 1 writes that slice. The
// slice keeps the size child 0 gave it.
void CMySceneNodeAnimatorCombine::compile(u8* buffer)
{
    m_combinedCount = 0;
    m_fullRootRotation = m_upperRootRotation = m_spineTranslation = m_spineRotation = -1;
    m_offsets.assign(1, 0);
    m_sources.clear();
    const size_t n = Children.size();
    // Per child, per target: its combined target, or -1 when disconnected.
    std::vector<std::vector<int>> links(n);
    if (n > 0) {
        ISceneNodeAnimator& full = *Children[0];
        for (int k = 0; k < full.getTargetCount(); ++k) {
            links[0].push_back(append(k, 0, full.getTargetSize(k)));
            // Child 0 is appended first, so k is also the combined index. The root is not among
            // the twelve upper bones, so no later child takes this slot over.
            if (m_fullRootRotation < 0 && TypeOf(full, k) == kRotation && Same(full.getBindURI(k), kRoot))
                m_fullRootRotation = k;
        }
    }
    for (size_t h = 1; h < n; ++h) {
        ISceneNodeAnimator& child = *Children[h];
        for (int k = 0; k < child.getTargetCount(); ++k) {
            const char* uri = child.getBindURI(k);
            if (!IsUpperBone(uri)) {
                links[h].push_back(-1);
                continue;
            }
            const int type = TypeOf(child, k);
            int found = -1;
            for (int i = 0; i < m_combinedCount && found < 0; ++i)
                if (Same(getBindURI(i), uri) &&
                    eng::collada::detail::IColladaSceneNodeAnimatorChannelType::isCompatible(type, TypeOf(*this, i)))
                    found = i;
            if (found >= 0) {
                const SSource was = m_sources[size_t(found)];
                m_sources[size_t(found)] = SSource{uint16_t(k), uint16_t(h)};
                // The whole body no longer writes the value the upper body now gives.
                if (was.child == 0 && was.target < links[0].size())
                    links[0][was.target] = -1;
            } else {
                found = append(k, int(h), child.getTargetSize(k));
            }
            links[h].push_back(found);
            if (Same(uri, s_boneUpper[0])) {
                if (m_spineRotation < 0 && type == kRotation)
                    m_spineRotation = found;
                if (m_spineTranslation < 0 && type == kTranslation)
                    m_spineTranslation = found;
            }
        }
    }
    // Only a pair of children gets the root correction. The upper child's root rotation goes into
    // an extra slot at the end, where it can be compared with child 0's root without replacing it.
    const bool layered = n == 2;
    if (layered) {
        ISceneNodeAnimator& upper = *Children[1];
        for (int k = 0; k < upper.getTargetCount(); ++k) {
            if (TypeOf(upper, k) == kRotation && Same(upper.getBindURI(k), kRoot)) {
                m_upperRootRotation = append(k, 1, upper.getTargetSize(k));
                links[1][size_t(k)] = m_upperRootRotation;
                break;
            }
        }
    }
    // The extra slot is part of this total, so a buffer passed in by the caller must have room for
    // it and must outlive the slices.
    const size_t total = size_t(m_offsets.back());
    if (!buffer) {
        OwnBuffer.assign(total, 0);
        buffer = OwnBuffer.data();
    } else {
        std::memset(buffer, 0, total);
    }
    m_buffer = buffer;
    Slices.assign(size_t(m_combinedCount), nullptr);
    for (int j = 0; j < m_combinedCount; ++j)
        Slices[size_t(j)] = buffer + m_offsets[size_t(j)];
    // Targets are connected only now, once all slices have their final addresses; a -1 link passes
    // null, so that child target has no slice to write.
    for (size_t h = 0; h < n; ++h)
        for (size_t k = 0; k < links[h].size(); ++k)
            Children[h]->setTarget(int(k), links[h][k] >= 0 ? Slices[size_t(links[h][k])] : nullptr, nullptr);
    // The extra slot is computed, never written to a real target.
    if (m_upperRootRotation >= 0)
        --m_combinedCount;
    Weights.assign(n, 1.0f);
    RealTargets.assign(size_t(m_combinedCount), nullptr);
    Infos.clear();
    Infos.resize(size_t(m_combinedCount));
    // The target getters answer 0 while this flag is set, so it is cleared before forceBind runs.
    NeedsCompile = false;
    if (n > 0)
        forceBind();
}

// Also reaches the hidden upper-root slot, since Slices is sized before the count is lowered.
const u8* CMySceneNodeAnimatorCombine::getCombinedValue(int i) const
{
    return i >= 0 && size_t(i) < Slices.size() ? Slices[size_t(i)] : nullptr;
}

// Works in place on freshly computed slices; a second call without new child values would turn the
// spine twice. Both roots must be unit quaternions, as the conjugate is the inverse only then.
// Equal roots give D = (0, 0, 0, 1), which leaves the spine as it was.
void CMySceneNodeAnimatorCombine::correctUpperBody()
{
    if (Children.size() != 2 || m_fullRootRotation < 0 || m_upperRootRotation < 0)
        return;
    const quaternion r = ReadQ(Slices[size_t(m_fullRootRotation)]);
    const quaternion u = ReadQ(Slices[size_t(m_upperRootRotation)]);
    // D = U (x) R*: how far the upper body's root is turned from the whole body's.
    const quaternion d(r.W * u.X - u.W * r.X - u.Y * r.Z + u.Z * r.Y, r.W * u.Y - u.W * r.Y - u.Z * r.X + u.X * r.Z,
                       r.W * u.Z - u.W * r.Z - u.X * r.Y + u.Y * r.X, r.W * u.W + r.X * u.X + r.Y * u.Y + r.Z * u.Z);
    if (m_spineTranslation >= 0) {
        u8* at = Slices[size_t(m_spineTranslation)];
        vector3d<float> p;
        std::memcpy(&p.X, at, sizeof(float) * 3);
        const vector3d<float> v(d.X, d.Y, d.Z);
        const vector3d<float> c = p.crossProduct(v);
        // This turns p by the conjugate of D without building a matrix. For D = (0, 0, 0.7071,
        // 0.7071) and p = (1, 0, 0), c is (0, -0.7071, 0) and the result is (0, -1, 0).
        p = p + c * (2.0f * d.W) + c.crossProduct(v) * 2.0f;
        std::memcpy(at, &p.X, sizeof(float) * 3);
    }
    if (m_spineRotation >= 0) {
        u8* at = Slices[size_t(m_spineRotation)];
        const quaternion s = ReadQ(at);
        // The Hamilton product S (x) D, with D on the right; swapping the operands would give a
        // different turn.
        WriteQ(at, quaternion(s.W * d.X + s.X * d.W + s.Y * d.Z - s.Z * d.Y, s.W * d.Y + s.Y * d.W + s.Z * d.X - s.X * d.Z,
                              s.W * d.Z + s.Z * d.W + s.X * d.Y - s.Y * d.X, s.W * d.W - s.X * d.X - s.Y * d.Y - s.Z * d.Z));
    }
}

// The order is fixed: children fill the slices, the spine is corrected, then values go out. Each
// slice already holds one final value, so it is passed as a blend of a single entry with weight 1.
void CMySceneNodeAnimatorCombine::writeTargets(u32 timeMs, bool apply)
{
    if (NeedsCompile)
        return;
    for (ISceneNodeAnimator* child : Children)
        child->computeAnimationValues(timeMs);
    correctUpperBody();
    static const float one = 1.0f;
    for (int i = 0; i < m_combinedCount && size_t(i) < RealTargets.size(); ++i) {
        void* target = RealTargets[size_t(i)];
        eng::collada::IAnimationTrackEx* track = getAnimationTrackEx(i);
        if (!target || !track)
            continue;
        if (apply)
            track->applyBlendedValue(Slices[size_t(i)], &one, 1, target, Infos[size_t(i)].get());
        else
            track->getBlendedValue(Slices[size_t(i)], &one, 1, target);
    }
}

void CMySceneNodeAnimatorCombine::computeAnimationValues(u32 timeMs) { writeTargets(timeMs, false); }

void CMySceneNodeAnimatorCombine::applyAnimationValues(u32 timeMs) { writeTargets(timeMs, true); }
