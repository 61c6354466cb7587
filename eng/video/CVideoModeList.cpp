/*
 * Answers queries about video modes from a list that starts empty and a desktop size and depth
 * that start at zero; no method here changes them.
 */
#include "eng/video/CVideoModeList.h"

namespace eng {
namespace video {

CVideoModeList::CVideoModeList() : Desktop(0, 0), DesktopDepth(0) {}

CVideoModeList::~CVideoModeList() {}

int CVideoModeList::getVideoModeCount() const { return (int)VideoModes.size(); }

core::dimension2d<int> CVideoModeList::getVideoModeResolution(int modeNumber) const
{
    // While the list is empty, index 0 is refused as well.
    if (modeNumber < 0 || modeNumber >= (int)VideoModes.size())
        return core::dimension2d<int>(0, 0);
    return VideoModes[modeNumber].size;
}

int CVideoModeList::getVideoModeDepth(int modeNumber) const
{
    if (modeNumber < 0 || modeNumber >= (int)VideoModes.size())
        return 0;
    return VideoModes[modeNumber].depth;
}

// The reference points into this object and must not outlive it.
const core::dimension2d<int>& CVideoModeList::getDesktopResolution() const { return Desktop; }

int CVideoModeList::getDesktopDepth() const { return DesktopDepth; }

} // namespace video
} // namespace eng
