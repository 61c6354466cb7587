#pragma once
// The game's upper-body layer: child 0 animates the whole body, child 1 the spine, neck,
// head and arms over it; the upper body turns to follow the whole body's root rotation.
#include "eng/collada/CSceneNodeAnimatorBlender.h"

#include <cstdint>
#include <vector>

class CMySceneNodeAnimatorCombine : public eng::collada::CSceneNodeAnimatorBlender {
public:
    static constexpr int k_boneCount = 12;
    // The upper-body bones, then the root ("Bip01-node") outside the 12.
    static const char s_boneUpper[k_boneCount + 1][32];

    int getTargetCount() const override;
    int getTargetSize(int i) const override;
    int getTargetsSize() const override;
    const eng::collada::SChannel* getAnimationTrack(int i) const override;
    eng::collada::IAnimationTrackEx* getAnimationTrackEx(int i) const override;
    const char* getBindURI(int i) const override;
    const eng::scene::ITimelineController* getTimelineCtrl() const override;
    eng::scene::ITimelineController* getTimelineCtrl() override;

    void compile(eng::u8* buffer = nullptr) override;
    void computeAnimationValues(eng::u32 timeMs) override;
    void applyAnimationValues(eng::u32 timeMs) override;

    // Where combined target i takes its value: {target in the child, child}.
    struct SSource {
        uint16_t target;
        uint16_t child;
    };
    const std::vector<SSource>& getSources() const { return m_sources; }
    int getFullRootRotation() const { return m_fullRootRotation; }
    int getUpperRootRotation() const { return m_upperRootRotation; }
    int getSpineTranslation() const { return m_spineTranslation; }
    int getSpineRotation() const { return m_spineRotation; }
    const eng::u8* getCombinedValue(int i) const;

private:
    // Appends combined target for (k, child) with its size; returns its index.
    int append(int k, int child, int size);
    void correctUpperBody();
    void writeTargets(eng::u32 timeMs, bool apply);

    int m_combinedCount = 0;
    int m_fullRootRotation = -1;
    int m_upperRootRotation = -1;
    int m_spineTranslation = -1;
    int m_spineRotation = -1;
    std::vector<int> m_offsets;
    std::vector<SSource> m_sources;
    eng::u8* m_buffer = nullptr;
};
