#pragma once
// The animator of a database: one entry per animation, each bound to a target
// that its track writes; an optional events manager follows its timeline.
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CEventsManager.h"
#include "eng/collada/IAnimationTrackEx.h"
#include "eng/collada/ISceneNodeAnimator.h"

#include <memory>
#include <vector>

namespace eng {
namespace collada {

class CSceneNodeAnimator : public ISceneNodeAnimator {
public:
    CSceneNodeAnimator(const CColladaDatabase& database, SLibraryAnimationClips* clips);
    ~CSceneNodeAnimator() override;

    void addAnimationTrackVector(std::vector<SAnimation>& animations);
    // Binds entry index; keeps a clone of info (none when null).
    void setTarget(int index, void* target, const CApplicatorInfo* info);
    void forceUnbindAll() override;

    void animateNode(scene::ISceneNode* node, u32 timeMs) override;
    scene::ISceneNodeAnimator* createClone() override { return nullptr; }
    // Advances the timeline (looping over the animations' length), then the events.
    void updateTime(u32 timeMs) override;
    void applyAnimationValues(u32 timeMs) override;
    u32 getLength() const override { return Length; }

    void setEventsCallback(EventCallback callback, void* userData);
    EventCallback getEventsCallback() const { return Callback; }
    void* getEventsUserData() const { return UserData; }
    // Takes over one reference; the previous manager is dropped.
    void setEventsManager(CEventsManager* manager);
    CEventsManager* getEventsManager() const { return EventsManager; }

    int getEntryCount() const { return int(Entries.size()); }
    const SAnimation* getAnimation(int index) const { return Entries[size_t(index)].Animation; }
    const CColladaDatabase& getDatabase() const { return Database; }
    u32 getCurrentTime() const { return CurrentTime; }

    static void defaultEventsCallback(const STriggeredEvent& event, void* userData);

private:
    struct SEntry {
        const SAnimation* Animation = nullptr;
        void* Target = nullptr;
        std::unique_ptr<CApplicatorInfo> Info;
        int Hint = 0;
    };

    CColladaDatabase Database;
    SLibraryAnimationClips* Clips;
    std::vector<SEntry> Entries;
    CEventsManager* EventsManager = nullptr;
    EventCallback Callback = &defaultEventsCallback;
    void* UserData = nullptr;
    u32 Length = 0;
    u32 CurrentTime = 0;
};

} // namespace collada
} // namespace eng
