/*
 * Plays database animations by writing their values at the current time into bound targets. Tracks
 * are added first, then setTarget gives each binding an address and, if needed, an applicator
 * info. On every pass evaluateBindings advances the timeline, fetches the animation data for that
 * time once and visits the bindings that have both a target and a track. Animations and targets
 * are held as plain pointers, so their owners must keep them alive while they are bound.
 */
#include "eng/collada/CSceneNodeAnimator.h"
#include "eng/collada/CAnimationStreamingManager.h"
#include "eng/collada/CTimelineController.h"
#include "eng/io/IAttributes.h"
#include "eng/scene/ISceneNode.h"

#include <algorithm>

namespace eng {
namespace collada {

CSceneNodeAnimator::CSceneNodeAnimator(const CColladaDatabase& database, SLibraryAnimationClips* clips)
    : Database(database), Clips(clips)
{
    if (const SCollada* data = Database.getData()) {
        Start = data->DefaultClip->Begin;
        End = data->DefaultClip->End;
        SharedKeys = data->SharedKeys;
    }
    const bool hasClips = Clips && !Clips->Clips.empty();
    auto* timeline = new CTimelineController(hasClips ? Clips : nullptr);
    // A clip library starts at its first clip; otherwise the timeline runs over the default clip's
    // range, which is 0 to 0 without a database.
    if (hasClips)
        timeline->setClip(0);
    else
        timeline->setRange(Start, End, true);
    setTimelineCtrl(timeline);
    // Gives up the reference from creation; the timeline lives on through the one setTimelineCtrl
    // took.
    timeline->drop();
    setLength(End - Start);
}

CSceneNodeAnimator::~CSceneNodeAnimator() = default;

void CSceneNodeAnimator::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    out->addFloat("BlendOutWeight", BlendOutWeight);
    // Times are kept in milliseconds and written in seconds, so 2500 becomes 2.5.
    out->addFloat("Start", float(Start) / 1000.f);
    out->addFloat("End", float(End) / 1000.f);
    out->addFloat("Length", float(getLength()) / 1000.f);
    out->addEnum("Interpolation Type", s32(getInterpolationMode()), InterpolationModeNames);
    out->addString("Binded to", getBindedNode() ? getBindedNode()->getUID() : "");
    out->addString("Source", Database.getFileName() ? Database.getFileName() : "");
}

void CSceneNodeAnimator::addAnimationTrack(SAnimation* animation)
{
    if (!animation)
        return;
    SBinding binding;
    binding.Animation = animation;
    Bindings.push_back(std::move(binding));
}

void CSceneNodeAnimator::addAnimationTrackVector(std::vector<SAnimation>& animations)
{
    Bindings.reserve(Bindings.size() + animations.size());
    // The bindings store the addresses of the vector's elements, so the vector must not reallocate
    // or go away while they are in use.
    for (SAnimation& animation : animations)
        if (animation.Track)
            addAnimationTrack(&animation);
}

void CSceneNodeAnimator::removeAnimationTrack(SAnimation* animation)
{
    auto at = std::find_if(Bindings.begin(), Bindings.end(),
                           [animation](const SBinding& b) { return b.Animation == animation; });
    // Later bindings move down by one, so indexes held by callers change. Only the first binding
    // of the animation is removed.
    if (at != Bindings.end())
        Bindings.erase(at);
}

void CSceneNodeAnimator::removeAnimationTracks()
{
    // Targets stay set, so applyAnimationValues still visits these bindings and passes a null
    // info.
    for (SBinding& binding : Bindings)
        binding.Info.reset();
}

const SChannel* CSceneNodeAnimator::getAnimationTrack(int i) const
{
    // The sign is tested before the conversion to size_t, which would turn a negative index into a
    // huge one.
    return i >= 0 && size_t(i) < Bindings.size() ? &Bindings[size_t(i)].Animation->Channel : nullptr;
}

IAnimationTrackEx* CSceneNodeAnimator::getAnimationTrackEx(int i) const
{
    return i >= 0 && size_t(i) < Bindings.size() ? Bindings[size_t(i)].Animation->Track : nullptr;
}

const char* CSceneNodeAnimator::getBindURI(int i) const
{
    return i >= 0 && size_t(i) < Bindings.size() ? Bindings[size_t(i)].Animation->Channel.TargetId.c_str() : nullptr;
}

const SAnimation* CSceneNodeAnimator::getAnimation(int i) const
{
    return i >= 0 && size_t(i) < Bindings.size() ? Bindings[size_t(i)].Animation : nullptr;
}

const CApplicatorInfo* CSceneNodeAnimator::getApplicatorInfo(int i) const
{
    return i >= 0 && size_t(i) < Bindings.size() ? Bindings[size_t(i)].Info.get() : nullptr;
}

void* CSceneNodeAnimator::getTarget(int i) const
{
    return i >= 0 && size_t(i) < Bindings.size() ? Bindings[size_t(i)].Target : nullptr;
}

void CSceneNodeAnimator::setTarget(int i, void* address, const CApplicatorInfo* info)
{
    if (i < 0 || size_t(i) >= Bindings.size())
        return;
    SBinding& binding = Bindings[size_t(i)];
    binding.Target = address;
    // The binding owns a clone, so the caller keeps its own info; a null info clears the earlier
    // one.
    binding.Info.reset(info ? info->clone() : nullptr);
}

int CSceneNodeAnimator::animationTime(u32 timeMs) const
{
    if (auto* timeline = dynamic_cast<const CTimelineController*>(getTimelineCtrl()))
        return timeline->getCurrentTime();
    // Used when the controller is not a CTimelineController: the time loops over the range. With
    // Start 1000, End 3000 and timeMs 4500, 4500 % 2000 is 500 and the result is 1500. An empty or
    // reversed range stays at Start, which also avoids a modulo by zero.
    const int length = End - Start;
    return length > 0 ? Start + int(timeMs % u32(length)) : Start;
}

const SAnimationData* CSceneNodeAnimator::getAnimationData(int timeMs)
{
    const SCollada* data = Database.getData();
    CAnimationStreamingManager* streaming = CAnimationStreamingManager::Instance;
    if (!data || data->AnimationSegments.empty() || !streaming) {
        // Lets go of the last streamed block, since the null result sends the accessors to the
        // animations' own data.
        CurrentBlock.reset();
        return nullptr;
    }
    const SAnimationClip* clip = data->DefaultClip.get();
    const scene::ITimelineController* timeline = getTimelineCtrl();
    if (Clips && !Clips->Clips.empty() && timeline) {
        const int index = timeline->getCurrentClipIndex();
        // An index outside the library leaves the default clip in use.
        if (index >= 0 && size_t(index) < Clips->Clips.size())
            clip = &Clips->Clips[size_t(index)];
    }
    // std::clamp needs its lower bound first, and a clip may run backwards: with Begin 900 and End
    // 300, a time of 1000 becomes 900.
    const int time = std::clamp(timeMs, std::min(clip->Begin, clip->End), std::max(clip->Begin, clip->End));
    streaming->getAnimationBlock(SAnimationBlockSearchKey{&Database, clip, time}, CurrentBlock);
    // The data belongs to CurrentBlock, so it should not be kept past the next call, which may
    // replace the block.
    return CurrentBlock ? CurrentBlock->getData() : nullptr;
}

template <class Evaluate>
void CSceneNodeAnimator::evaluateBindings(u32 timeMs, Evaluate evaluate)
{
    // The timeline must advance first, because animationTime reads its current time.
    updateTime(timeMs);
    CurrentTime = animationTime(timeMs);
    if (Bindings.empty())
        return;
    const SAnimationData* data = getAnimationData(CurrentTime);
    // The cache lives for one pass, as its contents fit a single time.
    SKeyCache cache;
    cache.Enabled = SharedKeys;
    for (SBinding& binding : Bindings) {
        if (!binding.Target || !binding.Animation->Track)
            continue;
        // With shared keys all bindings use the first one's hint, so a key position found for one
        // serves the next. The reference lets the hint carry over to the next frame.
        int& hint = SharedKeys ? Bindings.front().Hint : binding.Hint;
        evaluate(SAnimationAccessor(binding.Animation, data, &cache), binding, hint);
    }
}

void CSceneNodeAnimator::computeAnimationValues(u32 timeMs)
{
    evaluateBindings(timeMs, [this](const SAnimationAccessor& acc, SBinding& binding, int& hint) {
        // The value goes straight to the target address; applyAnimationValues goes through the
        // applicator info instead.
        acc.getValue(CurrentTime, binding.Target, hint, interpolates());
    });
}

void CSceneNodeAnimator::applyAnimationValues(u32 timeMs)
{
    evaluateBindings(timeMs, [this](const SAnimationAccessor& acc, SBinding& binding, int& hint) {
        acc.applyValue(CurrentTime, binding.Target, binding.Info.get(), hint, interpolates());
    });
}

void CSceneNodeAnimator::animateNode(scene::ISceneNode*, u32 timeMs)
{
    // The node argument is not needed, as the values go to the addresses given to setTarget.
    applyAnimationValues(timeMs);
}

void CSceneNodeAnimator::getAnimationValue(int i, int timeMs, void* out)
{
    if (i < 0 || size_t(i) >= Bindings.size() || !out)
        return;
    SBinding& binding = Bindings[size_t(i)];
    // Working on a copy keeps a query at some other time from moving the hint used for playback.
    // CurrentTime is left alone too, though the streamed block may change.
    int hint = binding.Hint;
    SAnimationAccessor(binding.Animation, getAnimationData(timeMs)).getValue(timeMs, out, hint, interpolates());
}

} // namespace collada
} // namespace eng
