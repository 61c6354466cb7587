#pragma once
// The game's cross-fade: the previous animation fades out over a blend time while the new
// one fades in, with per-target weights that leave out children not animating a target.
#include "eng/collada/CSceneNodeAnimatorBlender.h"

#include <vector>

class CMySceneNodeAnimatorBlender : public eng::collada::CSceneNodeAnimatorBlender {
public:
    void compile(eng::u8* buffer = nullptr) override;
    // Starts a cross-fade from child 1 to child 0 over ms.
    void setBlendTimeTotal(int ms);
    void update(int dtMs);
    void computeAnimationValues(eng::u32 timeMs) override;
    void applyAnimationValues(eng::u32 timeMs) override;
    // The first child's.
    const eng::scene::ITimelineController* getTimelineCtrl() const override;
    eng::scene::ITimelineController* getTimelineCtrl() override;

    int getBlendTimeLeft() const { return m_blendTimeLeft; }
    int getBlendTimeTotal() const { return m_blendTimeTotal; }
    // Row of target i: one weight per child.
    const float* getWeightRow(int target) const;
    bool animates(int target, int child) const;

private:
    // Rebuilds the weight matrix from the weights and the animated bits.
    void updateWeightExchange();
    void blendRows(eng::u32 timeMs, bool apply);

    std::vector<bool> m_animates;
    std::vector<float> m_weightMatrix;
    int m_blendTimeTotal = 0;
    int m_blendTimeLeft = 0;
};
