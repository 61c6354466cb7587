/*
 * Blends the output of several child animators that drive the same targets. compile gives each
 * child its own room in one buffer, the children's values for one target side by side; blend has
 * the children of non-zero weight fill that room, then the first child's tracks mix it into the
 * real targets. That first child answers the track, target and length queries for the whole set.
 * Changing the children sets NeedsCompile, and weights are to be set after compile, since it
 * zeroes them.
 */
#include "eng/collada/CSceneNodeAnimatorBlender.h"

#include <algorithm>
#include <cstring>

namespace eng {
namespace collada {

CSceneNodeAnimatorBlender::~CSceneNodeAnimatorBlender()
{
    removeAnimators();
}

void CSceneNodeAnimatorBlender::addAnimator(ISceneNodeAnimator* child)
{
    if (!child)
        return;
    child->grab();
    Children.push_back(child);
    Weights.push_back(0.f);
    NeedsCompile = true;
}

void CSceneNodeAnimatorBlender::insertAnimator(int index, ISceneNodeAnimator* child)
{
    if (!child)
        return;
    // A negative index or one past the last child means the end: with 2 children, both -1 and 5
    // give at = 2.
    const size_t at = index >= 0 && size_t(index) < Children.size() ? size_t(index) : Children.size();
    child->grab();
    Children.insert(Children.begin() + long(at), child);
    // Weights stays parallel to Children, so a later child keeps its weight when its index moves.
    Weights.insert(Weights.begin() + long(at), 0.f);
    NeedsCompile = true;
}

void CSceneNodeAnimatorBlender::removeAnimator(int index)
{
    if (index < 0 || size_t(index) >= Children.size())
        return;
    ISceneNodeAnimator* child = Children[size_t(index)];
    Children.erase(Children.begin() + index);
    Weights.erase(Weights.begin() + index);
    // Dropped only after the erase, as this may be the last reference and Children must not hold a
    // dead pointer.
    child->drop();
    NeedsCompile = true;
}

// With a null child this amounts to removeAnimator, because insertAnimator ignores null. Setting
// the child that is already there returns early and so asks for no new compile.
void CSceneNodeAnimatorBlender::setAnimator(int index, ISceneNodeAnimator* child)
{
    if (child && index >= 0 && size_t(index) < Children.size() && Children[size_t(index)] == child)
        return;
    // The extra reference keeps the new child alive through removeAnimator, whose drop could
    // otherwise release the last one, for instance when the old child owns the new.
    if (child)
        child->grab();
    removeAnimator(index);
    insertAnimator(index, child);
    if (child)
        child->drop();
}

void CSceneNodeAnimatorBlender::removeAnimators()
{
    for (ISceneNodeAnimator* child : Children)
        child->drop();
    Children.clear();
    Weights.clear();
    NeedsCompile = true;
}

ISceneNodeAnimator* CSceneNodeAnimatorBlender::getAnimator(int i) const
{
    return i >= 0 && size_t(i) < Children.size() ? Children[size_t(i)] : nullptr;
}

void CSceneNodeAnimatorBlender::setWeight(int i, float weight)
{
    if (i >= 0 && size_t(i) < Weights.size())
        Weights[size_t(i)] = weight;
}

float CSceneNodeAnimatorBlender::getWeight(int i) const
{
    return i >= 0 && size_t(i) < Weights.size() ? Weights[size_t(i)] : 0.f;
}

void* CSceneNodeAnimatorBlender::getRealTarget(int i) const
{
    return i >= 0 && size_t(i) < RealTargets.size() ? RealTargets[size_t(i)] : nullptr;
}

const u8* CSceneNodeAnimatorBlender::getSlice(int i) const
{
    return i >= 0 && size_t(i) < Slices.size() ? Slices[size_t(i)] : nullptr;
}

const CApplicatorInfo* CSceneNodeAnimatorBlender::getApplicatorInfo(int i) const
{
    return i >= 0 && size_t(i) < Infos.size() ? Infos[size_t(i)].get() : nullptr;
}

u32 CSceneNodeAnimatorBlender::getLength() const
{
    return first() ? first()->getLength() : 0;
}

const SChannel* CSceneNodeAnimatorBlender::getAnimationTrack(int i) const
{
    return first() ? first()->getAnimationTrack(i) : nullptr;
}

IAnimationTrackEx* CSceneNodeAnimatorBlender::getAnimationTrackEx(int i) const
{
    return first() ? first()->getAnimationTrackEx(i) : nullptr;
}

const char* CSceneNodeAnimatorBlender::getBindURI(int i) const
{
    return first() ? first()->getBindURI(i) : nullptr;
}

int CSceneNodeAnimatorBlender::getTargetCount() const
{
    return first() ? first()->getTargetCount() : 0;
}

int CSceneNodeAnimatorBlender::getTargetSize(int i) const
{
    return first() ? first()->getTargetSize(i) : 0;
}

int CSceneNodeAnimatorBlender::getTargetsSize() const
{
    return first() ? first()->getTargetsSize() : 0;
}

// Does nothing before the first compile, since RealTargets is still empty then. The info is
// cloned, so the caller keeps ownership of its own.
void CSceneNodeAnimatorBlender::setTarget(int i, void* address, const CApplicatorInfo* info)
{
    if (i < 0 || size_t(i) >= RealTargets.size())
        return;
    RealTargets[size_t(i)] = address;
    Infos[size_t(i)].reset(info ? info->clone() : nullptr);
}

// Each target gets a block of n values, one per child, and the blocks follow one another. With 2
// children and targets of 12 and 16 bytes, target 0 starts at 0 with child 1 at 12, target 1
// starts at 24 with child 1 at 40, and the total is 56. A buffer passed in must hold that total
// and outlive its use here, as Slices and the children keep pointing into it.
void CSceneNodeAnimatorBlender::compile(u8* buffer)
{
    NeedsCompile = false;
    const size_t n = Children.size();
    const size_t total = size_t(getTargetsSize()) * n;
    const int m = getTargetCount();
    if (!buffer) {
        OwnBuffer.assign(total, 0);
        buffer = OwnBuffer.data();
    } else {
        std::memset(buffer, 0, total);
    }
    Weights.assign(n, 0.f);
    Slices.assign(size_t(m), nullptr);
    size_t offset = 0;
    for (int i = 0; i < m; ++i) {
        const size_t size = size_t(getTargetSize(i));
        u8* slice = buffer + offset;
        Slices[size_t(i)] = slice;
        // Child 0 defines the target order and is bound by index; the others are matched by
        // channel, so their own order may differ. Without children m is 0 and this is not reached.
        Children[0]->setTarget(i, slice, nullptr);
        if (const SChannel* channel = getAnimationTrack(i))
            for (size_t j = 1; j < n; ++j)
                Children[j]->setCompatibleTarget(*channel, slice + j * size);
        offset += n * size;
    }
    // Old targets and infos are forgotten here, so forceBind must come after the resize: setTarget
    // rejects indices beyond RealTargets.
    RealTargets.assign(size_t(m), nullptr);
    Infos.clear();
    Infos.resize(size_t(m));
    if (n > 0)
        forceBind();
}

void CSceneNodeAnimatorBlender::blend(u32 timeMs, bool apply)
{
    // The buffer is laid out for the children of the last compile.
    const int n = int(Children.size());
    if (n == 0 || NeedsCompile)
        return;
    // Children of weight zero are not evaluated; their room in the buffer keeps what it held
    // before.
    for (int j = 0; j < n; ++j)
        if (Weights[size_t(j)] != 0.f)
            Children[size_t(j)]->computeAnimationValues(timeMs);
    // The weights are normalised in place, so getWeight afterwards returns the scaled value: 1 and
    // 3 become 0.25 and 0.75.
    float sum = 0.f;
    for (float w : Weights)
        sum += w;
    if (sum == 0.f)
        Weights[0] = 1.f;
    else
        for (float& w : Weights)
            w /= sum;
    const int m = std::min(getTargetCount(), int(Slices.size()));
    for (int i = 0; i < m; ++i) {
        IAnimationTrackEx* track = getAnimationTrackEx(i);
        void* target = RealTargets[size_t(i)];
        // A target stays null until setTarget supplies an address, and such tracks are skipped.
        if (!track || !target || !isTrackEnabled(i))
            continue;
        if (apply)
            track->applyBlendedValue(Slices[size_t(i)], Weights.data(), n, target, Infos[size_t(i)].get());
        else
            track->getBlendedValue(Slices[size_t(i)], Weights.data(), n, target);
    }
}

void CSceneNodeAnimatorBlender::computeAnimationValues(u32 timeMs)
{
    blend(timeMs, false);
}

void CSceneNodeAnimatorBlender::applyAnimationValues(u32 timeMs)
{
    blend(timeMs, true);
}

// The node is not used; results go to the addresses bound through setTarget.
void CSceneNodeAnimatorBlender::animateNode(scene::ISceneNode*, u32 timeMs)
{
    applyAnimationValues(timeMs);
}

} // namespace collada
} // namespace eng
