#pragma once
// Mixes animators of one skeleton: each child writes its values into its part of
// the blender's buffer and the blender writes the weighted blend into the real targets.
#include "eng/collada/ISceneNodeAnimator.h"

#include <memory>
#include <vector>

namespace eng {
namespace collada {

class CSceneNodeAnimatorBlender : public ISceneNodeAnimator {
public:
    CSceneNodeAnimatorBlender() = default;
    ~CSceneNodeAnimatorBlender() override;

    void animateNode(scene::ISceneNode* node, u32 timeMs) override;
    void computeAnimationValues(u32 timeMs) override;
    void applyAnimationValues(u32 timeMs) override;
    u32 getLength() const override;

    // The target queries are those of the first child.
    const SChannel* getAnimationTrack(int i) const override;
    IAnimationTrackEx* getAnimationTrackEx(int i) const override;
    const char* getBindURI(int i) const override;
    int getTargetCount() const override;
    int getTargetSize(int i) const override;
    int getTargetsSize() const override;
    using ISceneNodeAnimator::setTarget;
    // Stores the real target and a clone of the info.
    void setTarget(int i, void* address, const CApplicatorInfo* info) override;
    void getAnimationValue(int, int, void*) override {}

    // Lays the children's values out in the buffer (the own one when null: getTargetsSize()
    // times the child count bytes), zeroes the weights and binds the real targets.
    virtual void compile(u8* buffer = nullptr);

    // Children hold one reference each; changing them asks for a new compile, and until then
    // the blender evaluates nothing.
    void addAnimator(ISceneNodeAnimator* child);
    // Inserted at index (appended from the end on); a null child is ignored.
    void insertAnimator(int index, ISceneNodeAnimator* child);
    // Child `index` is let go (nothing outside the children).
    void removeAnimator(int index);
    // Child `index` replaced (appended past the end).
    void setAnimator(int index, ISceneNodeAnimator* child);
    void removeAnimators();
    int getAnimatorCount() const { return int(Children.size()); }
    ISceneNodeAnimator* getAnimator(int i) const;
    void setWeight(int i, float weight);
    float getWeight(int i) const;
    const std::vector<float>& getWeights() const { return Weights; }
    bool needsCompile() const { return NeedsCompile; }
    void setNeedsCompile() { NeedsCompile = true; }
    void* getRealTarget(int i) const;
    const u8* getSlice(int i) const;
    const CApplicatorInfo* getApplicatorInfo(int i) const;

protected:
    ISceneNodeAnimator* first() const { return Children.empty() ? nullptr : Children.front(); }

    bool NeedsCompile = true;
    std::vector<ISceneNodeAnimator*> Children;
    std::vector<float> Weights;
    std::vector<u8> OwnBuffer;
    std::vector<u8*> Slices;
    std::vector<void*> RealTargets;
    std::vector<std::unique_ptr<CApplicatorInfo>> Infos;

private:
    void blend(u32 timeMs, bool apply);
};

} // namespace collada
} // namespace eng
