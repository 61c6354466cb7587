#pragma once
#include "eng/core/IReferenceCounted.h"
#include "eng/core/SAllocator.h"
#include "eng/core/dimension2d.h"

#include <vector>

namespace eng {
namespace video {

// The device's list of video modes; nothing on this platform adds any.
class CVideoModeList : public IReferenceCounted {
public:
    CVideoModeList();
    ~CVideoModeList() override;

    virtual int getVideoModeCount() const;
    // (0, 0) and 0 for an index outside the list.
    virtual core::dimension2d<int> getVideoModeResolution(int modeNumber) const;
    virtual int getVideoModeDepth(int modeNumber) const;
    virtual const core::dimension2d<int>& getDesktopResolution() const;
    virtual int getDesktopDepth() const;

private:
    struct SVideoMode {
        core::dimension2d<int> size;
        s32 depth;
    };
    std::vector<SVideoMode, core::SAllocator<SVideoMode>> VideoModes;
    core::dimension2d<int> Desktop;
    s32 DesktopDepth;
};

} // namespace video
} // namespace eng
