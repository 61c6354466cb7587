#pragma once
// The base of the database animators: animation tracks bound by name to their
// targets in a scene built from a database, a timeline that keeps the animation
// time, and the database's timed events fired as the timeline passes them.
#include "eng/collada/CEventsManager.h"
#include "eng/collada/IAnimationTrackEx.h"
#include "eng/scene/ISceneNodeAnimator.h"

namespace eng {
namespace collada {

enum E_INTERPOLATION_MODE { EIM_DEFAULT = 0, EIM_STEP = 1, EIM_LINEAR = 2 };

extern const char* const InterpolationModeNames[];

// The default events callback: logs that the event was not handled.
void FxEchoNotHandledEvents(const STriggeredEvent& event, void* userData);

class ISceneNodeAnimator : public scene::ISceneNodeAnimator {
public:
    ISceneNodeAnimator() = default;
    ~ISceneNodeAnimator() override;
    ISceneNodeAnimator(const ISceneNodeAnimator&) = delete;
    ISceneNodeAnimator& operator=(const ISceneNodeAnimator&) = delete;

    void serializeAttributes(io::IAttributes*, io::SAttributeReadWriteOptions* = nullptr) const override {}
    void deserializeAttributes(io::IAttributes*, io::SAttributeReadWriteOptions* = nullptr) override {}
    scene::ISceneNodeAnimator* createClone() override { return nullptr; }

    // Advances the timeline to timeMs and fires the events passed on the way.
    void updateTime(u32 timeMs) override;
    // Binds every target in the tree under `node` (once per node).
    void onBind(scene::ISceneNode* node) override;
    // Targets named by that node's UID become null.
    void onUnbind(scene::ISceneNode* node) override;
    u32 getLength() const override { return u32(Length); }

    // Target i: the channel its track drives, the track, the target's name (UID).
    virtual const SChannel* getAnimationTrack(int i) const = 0;
    virtual IAnimationTrackEx* getAnimationTrackEx(int i) const = 0;
    virtual const char* getBindURI(int i) const = 0;
    virtual int getTargetCount() const = 0;
    virtual int getTargetSize(int i) const;
    virtual int getTargetsSize() const;
    // The first target with the channel's URI whose track accepts the channel; -1 when none.
    virtual int hasCompatibleTarget(const SChannel& channel) const;
    virtual bool setCompatibleTarget(const SChannel& channel, void* address);
    // Binds the first target named `name`.
    virtual void setTarget(const char* name, void* address);
    // Stores the address and a clone of the info (none when null).
    virtual void setTarget(int i, void* address, const CApplicatorInfo* info) = 0;
    virtual void getAnimationValue(int i, int timeMs, void* out) = 0;
    virtual bool isTrackEnabled(int) const { return true; }
    virtual void onUnbindAll() { forceUnbindAll(); }

    // Looks every target up in the bound tree by its track's target type.
    void forceBind();
    void forceUnbindAll();
    scene::ISceneNode* getBindedNode() const { return BindedNode; }

    void setInterpolationMode(E_INTERPOLATION_MODE mode) { InterpolationMode = mode; }
    E_INTERPOLATION_MODE getInterpolationMode() const { return InterpolationMode; }
    bool interpolates() const { return InterpolationMode != EIM_STEP; }

    void setEventsCallback(EventCallback callback, void* userData);
    EventCallback getEventsCallback() const { return EventsCallback; }
    void* getEventsUserData() const { return EventsUserData; }
    // Takes over one reference (null allowed); the manager calls this animator's callback.
    void setEventsManager(CEventsManager* manager);
    CEventsManager* getEventsManager() const { return EventsManager; }

protected:
    void setLength(int lengthMs) { Length = lengthMs; }
    // The address target i is bound to in `root`, with the info its track needs (null when none).
    void* lookupTarget(int i, scene::ISceneNode* root, CApplicatorInfo*& info, bool& keep);

private:
    E_INTERPOLATION_MODE InterpolationMode = EIM_DEFAULT;
    scene::ISceneNode* BindedNode = nullptr;
    int Length = 0;
    CEventsManager* EventsManager = nullptr;
    EventCallback EventsCallback = &FxEchoNotHandledEvents;
    void* EventsUserData = nullptr;
};

} // namespace collada
} // namespace eng
