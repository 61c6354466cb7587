#pragma once
// The animator of a database: one binding per animation, evaluated through
// accessors over the animation data of the current time (the animations' own
// vectors, or the streamed segment that holds that time).
#include "eng/collada/CAnimationBlock.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/ISceneNodeAnimator.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <vector>

namespace eng {
namespace collada {

class CSceneNodeAnimator : public ISceneNodeAnimator {
public:
    // Plays clip 0 of a non-empty clip library, else the database's default clip.
    CSceneNodeAnimator(const CColladaDatabase& database, SLibraryAnimationClips* clips);
    ~CSceneNodeAnimator() override;

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void animateNode(scene::ISceneNode* node, u32 timeMs) override;
    void computeAnimationValues(u32 timeMs) override;
    void applyAnimationValues(u32 timeMs) override;

    const SChannel* getAnimationTrack(int i) const override;
    IAnimationTrackEx* getAnimationTrackEx(int i) const override;
    const char* getBindURI(int i) const override;
    int getTargetCount() const override { return int(Bindings.size()); }
    using ISceneNodeAnimator::setTarget;
    void setTarget(int i, void* address, const CApplicatorInfo* info) override;
    void getAnimationValue(int i, int timeMs, void* out) override;

    virtual void addAnimationTrack(SAnimation* animation);
    // Skips animations without a track object.
    void addAnimationTrackVector(std::vector<SAnimation>& animations);
    virtual void removeAnimationTrack(SAnimation* animation);
    // Drops every binding's applicator info; the bindings stay.
    virtual void removeAnimationTracks();

    const CColladaDatabase& getDatabase() const { return Database; }
    const SAnimation* getAnimation(int i) const;
    void* getTarget(int i) const;
    const CApplicatorInfo* getApplicatorInfo(int i) const;
    float getBlendOutWeight() const { return BlendOutWeight; }
    void setBlendOutWeight(float weight) { BlendOutWeight = weight; }
    bool hasSharedKeys() const { return SharedKeys; }
    int getStart() const { return Start; }
    int getEnd() const { return End; }
    // The animation time the last evaluation used.
    int getCurrentTime() const { return CurrentTime; }
    // The data of the clip being played at that time; null when the animations hold their own.
    const SAnimationData* getAnimationData(int timeMs);
    CAnimationBlock* getCurrentBlock() const { return CurrentBlock.get(); }

protected:
    struct SBinding {
        SAnimation* Animation = nullptr;
        void* Target = nullptr;
        std::unique_ptr<CApplicatorInfo> Info;
        int Hint = 0;
    };
    int animationTime(u32 timeMs) const;
    // One pass over the bound targets at the current time; `evaluate` gets the accessor.
    template <class Evaluate>
    void evaluateBindings(u32 timeMs, Evaluate evaluate);

    CColladaDatabase Database;
    float BlendOutWeight = 1.0f;
    bool SharedKeys = false;
    int Start = 0;
    int End = 0;
    SLibraryAnimationClips* Clips;
    std::vector<SBinding> Bindings;
    boost::intrusive_ptr<CAnimationBlock> CurrentBlock;
    int CurrentTime = 0;
};

} // namespace collada
} // namespace eng
