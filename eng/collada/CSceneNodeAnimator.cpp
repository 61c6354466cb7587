#include "eng/collada/CSceneNodeAnimator.h"
#include "eng/os/Printer.h"

#include <algorithm>

namespace eng {
namespace collada {

CSceneNodeAnimator::CSceneNodeAnimator(const CColladaDatabase& database, SLibraryAnimationClips* clips)
    : Database(database), Clips(clips)
{
}

CSceneNodeAnimator::~CSceneNodeAnimator()
{
    setEventsManager(nullptr);
}

void CSceneNodeAnimator::defaultEventsCallback(const STriggeredEvent& event, void*)
{
    os::Printer::log("Warning - Event not handled : See collada::CSceneNodeAnimator::setEventsCallback", ELL_INFORMATION);
    os::Printer::log(event.Name, ELL_INFORMATION);
}

void CSceneNodeAnimator::addAnimationTrackVector(std::vector<SAnimation>& animations)
{
    for (SAnimation& animation : animations) {
        SEntry entry;
        entry.Animation = &animation;
        Entries.push_back(std::move(entry));
        for (const SAnimationKeys& keys : animation.Channels)
            if (!keys.Times.empty() && keys.Times.back() > 0)
                Length = std::max(Length, u32(keys.Times.back()));
    }
}

void CSceneNodeAnimator::setTarget(int index, void* target, const CApplicatorInfo* info)
{
    if (index < 0 || size_t(index) >= Entries.size())
        return;
    SEntry& entry = Entries[size_t(index)];
    entry.Target = target;
    entry.Info.reset(info ? info->clone() : nullptr);
}

void CSceneNodeAnimator::forceUnbindAll()
{
    for (SEntry& entry : Entries) {
        entry.Target = nullptr;
        entry.Info.reset();
    }
}

void CSceneNodeAnimator::setEventsCallback(EventCallback callback, void* userData)
{
    Callback = callback;
    UserData = userData;
}

void CSceneNodeAnimator::setEventsManager(CEventsManager* manager)
{
    if (EventsManager)
        EventsManager->drop();
    EventsManager = manager;
}

void CSceneNodeAnimator::updateTime(u32 timeMs)
{
    const u32 previous = CurrentTime;
    CurrentTime = Length ? timeMs % Length : timeMs;
    if (EventsManager)
        EventsManager->onUpdate(int(previous), int(CurrentTime), 0, int(Length));
}

void CSceneNodeAnimator::applyAnimationValues(u32 timeMs)
{
    for (SEntry& entry : Entries) {
        if (!entry.Target || !entry.Animation->Track)
            continue;
        SAnimationAccessor(entry.Animation).applyValue(int(timeMs), entry.Target, entry.Info.get(), entry.Hint, true);
    }
}

void CSceneNodeAnimator::animateNode(scene::ISceneNode*, u32 timeMs)
{
    updateTime(timeMs);
    applyAnimationValues(CurrentTime);
}

} // namespace collada
} // namespace eng
