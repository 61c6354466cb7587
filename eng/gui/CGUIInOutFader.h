/*
 * Declares the fading cover, which keeps the caller's colour pair apart from the two ends of the
 * running blend so that the direction can change without losing the pair.
 */
#pragma once
#include "eng/gui/IGUIInOutFader.h"

namespace eng {
namespace gui {

class CGUIInOutFader : public IGUIInOutFader {
public:
    CGUIInOutFader(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle);
    ~CGUIInOutFader() override;

    // Gives the destination colour, whose alpha is 0 after the one-colour setColor().
    video::SColor getColor() const override { return Color[1]; }
    void setColor(video::SColor color) override;
    void setColor(video::SColor source, video::SColor dest) override;
    void fadeIn(u32 time) override { startFade(EFA_FADE_IN, time); }
    void fadeOut(u32 time) override { startFade(EFA_FADE_OUT, time); }
    bool isReady() const override;

    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    enum EFaderAction { EFA_NOTHING = 0, EFA_FADE_IN, EFA_FADE_OUT };

    void startFade(EFaderAction action, u32 time);
    // The colour at time now of a running fade.
    video::SColor colorAt(u32 now) const;

    // Both times are readings of os::Timer::getTime(); EndTime is StartTime plus the duration.
    u32 StartTime;
    u32 EndTime;
    EFaderAction Action;
    video::SColor Color[2];
    // The blend's start and end colours, derived from Color by setColor() according to Action.
    video::SColor FullColor;
    video::SColor TransColor;
};

} // namespace gui
} // namespace eng
