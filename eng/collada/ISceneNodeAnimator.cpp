/*
 * Connects animation tracks to addresses in a scene and drives the timeline and its events.
 * Binding a node makes forceBind resolve each target through lookupTarget and hand the address to
 * the derived class's setTarget; unbinding sets those addresses back to null. BindedNode remembers
 * the current tree and guards against repeated binding. The callback and its user data are stored
 * here as well as passed to the events manager, so the two can be set in either order.
 */
#include "eng/collada/ISceneNodeAnimator.h"
#include "eng/collada/CTimelineController.h"
#include "eng/collada/IColladaSceneNodeAnimatorChannelType.h"
#include "eng/os/Printer.h"
#include "eng/scene/ISceneNode.h"

#include <cstring>
#include <memory>

namespace eng {
namespace collada {

// Indexed by E_INTERPOLATION_MODE, so the order must match the enum; the null marks the end.
const char* const InterpolationModeNames[] = {"Default", "Step", "Linear", nullptr};

void FxEchoNotHandledEvents(const STriggeredEvent& event, void*)
{
    os::Printer::log("Warning - Event not handled : See collada::CSceneNodeAnimator::setEventsCallback",
                     ELL_INFORMATION);
    os::Printer::log(event.Name, ELL_INFORMATION);
}

namespace {

// A null name matches nothing, not even another null, so unnamed targets are never picked.
bool sameURI(const char* a, const char* b)
{
    return a && b && std::strcmp(a, b) == 0;
}

} // namespace

ISceneNodeAnimator::~ISceneNodeAnimator()
{
    // Gives up the reference taken over by setEventsManager.
    setEventsManager(nullptr);
}

void ISceneNodeAnimator::updateTime(u32 timeMs)
{
    auto* timeline = dynamic_cast<CTimelineController*>(getTimelineCtrl());
    if (!timeline)
        return;
    // Must be read before the update, since the manager needs both ends of the step to find the
    // events passed. Without a CTimelineController neither time nor events advance.
    const int previous = timeline->getCurrentTime();
    timeline->update(int(timeMs));
    if (EventsManager)
        EventsManager->onUpdate(previous, timeline->getCurrentTime(), timeline->getRangeStart(),
                                timeline->getRangeEnd());
}

void ISceneNodeAnimator::setEventsCallback(EventCallback callback, void* userData)
{
    EventsCallback = callback;
    EventsUserData = userData;
    if (EventsManager)
        EventsManager->setCallback(callback, userData);
}

void ISceneNodeAnimator::setEventsManager(CEventsManager* manager)
{
    if (EventsManager)
        EventsManager->drop();
    EventsManager = manager;
    if (EventsManager)
        EventsManager->setCallback(EventsCallback, EventsUserData);
}

int ISceneNodeAnimator::getTargetSize(int i) const
{
    IAnimationTrackEx* track = getAnimationTrackEx(i);
    return track ? track->getValueSize() : 0;
}

int ISceneNodeAnimator::getTargetsSize() const
{
    int size = 0;
    for (int i = 0; i < getTargetCount(); ++i)
        size += getTargetSize(i);
    return size;
}

void ISceneNodeAnimator::onBind(scene::ISceneNode* node)
{
    if (node == BindedNode)
        return;
    // Set before forceBind, which searches this tree. A null node makes every lookup return null
    // and so clears the targets.
    BindedNode = node;
    if (getTargetCount() > 0)
        forceBind();
}

void ISceneNodeAnimator::forceBind()
{
    for (int i = 0; i < getTargetCount(); ++i) {
        CApplicatorInfo* info = nullptr;
        bool keep = false;
        void* address = lookupTarget(i, BindedNode, info, keep);
        // setTarget stores its own clone, so the info made by the lookup is deleted at the end of
        // each pass.
        std::unique_ptr<CApplicatorInfo> owned(info);
        // When keep is set the target retains its previous address; a null address without keep
        // clears it.
        if (!keep)
            setTarget(i, address, owned.get());
    }
}

// BindedNode stays as it is, so calling onBind with the same tree will not restore the cleared
// targets; forceBind will.
void ISceneNodeAnimator::onUnbind(scene::ISceneNode* node)
{
    if (!node)
        return;
    for (int i = 0; i < getTargetCount(); ++i)
        if (sameURI(getBindURI(i), node->getUID()))
            setTarget(i, nullptr, nullptr);
}

void ISceneNodeAnimator::forceUnbindAll()
{
    for (int i = 0; i < getTargetCount(); ++i) {
        // Undoes the addBindedAnimator call made by lookupTarget, so the node no longer refers to
        // this animator.
        if (BindedNode)
            if (scene::ISceneNode* node = BindedNode->getSceneNodeFromUID(getBindURI(i)))
                node->removeBindedAnimator(this);
        setTarget(i, nullptr, nullptr);
    }
    // Reset only after the loop, which still searches the tree; a later onBind of the same node
    // then binds again.
    BindedNode = nullptr;
}

int ISceneNodeAnimator::hasCompatibleTarget(const SChannel& channel) const
{
    for (int i = 0; i < getTargetCount(); ++i) {
        const SChannel* track = getAnimationTrack(i);
        if (!track || !sameURI(getBindURI(i), channel.TargetId.c_str()))
            continue;
        // Type 14 channels are told apart by Component, the index of the morph weight, which the
        // type table cannot distinguish.
        const bool accepts = channel.ChannelType == 14
                                 ? track->Component == channel.Component
                                 : detail::IColladaSceneNodeAnimatorChannelType::isCompatible(track->ChannelType,
                                                                                              channel.ChannelType);
        if (accepts)
            return i;
    }
    return -1;
}

bool ISceneNodeAnimator::setCompatibleTarget(const SChannel& channel, void* address)
{
    const int i = hasCompatibleTarget(channel);
    if (i < 0)
        return false;
    setTarget(i, address, nullptr);
    return true;
}

void ISceneNodeAnimator::setTarget(const char* name, void* address)
{
    for (int i = 0; i < getTargetCount(); ++i)
        if (sameURI(getBindURI(i), name)) {
            setTarget(i, address, nullptr);
            return;
        }
}

} // namespace collada
} // namespace eng
