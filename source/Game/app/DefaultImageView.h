#pragma once
#include "eng/video/ITexture.h"

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <mutex>
#include <string>

namespace eng {
namespace video {
class IVideoDriver;
}
} // namespace eng

// The launch picture's file: "Default-Landscape.png" on an iPad, else by the screen's width
// "Default-568h@2x.png" (1136), "Default@2x.png" (960) or "Default.png".
const char* DefaultImageFileFor(bool iPad, int screenWidth);

// The launch picture over the GL view, from the start until the game runs. It is drawn over
// each frame the display presents, through the engine's 2D path, while it is shown.
class DefaultImageView {
public:
    // Loads the picture at path with the driver (the GL context current); a portrait picture is
    // turned a quarter turn anticlockwise onto the landscape screen. False (logged) when it
    // cannot be read: the view stays, empty.
    bool Load(eng::video::IVideoDriver* driver, const std::string& path, bool portrait);
    // Nothing once cleared.
    void SetVisible(bool visible);
    bool IsVisible() const { return m_visible.load(); }
    // Hidden for good; the picture is let go at the next draw.
    void Clear();
    bool IsCleared() const { return m_cleared.load(); }
    bool HasImage();
    // Before a frame is presented (the GL context current): the picture over the whole screen
    // while it is shown.
    void Draw(eng::video::IVideoDriver* driver);
    // Lets go of the picture (before its driver goes).
    void Release();
    // Back to the state at process start (tests).
    void Reset();

private:
    std::mutex m_mutex;
    boost::intrusive_ptr<eng::video::ITexture> m_image;
    std::atomic<bool> m_visible{false};
    std::atomic<bool> m_cleared{false};
};

extern DefaultImageView g_defualtImageView;

// Loads the launch picture of this device and shows it at once, in a frame of its own
// (UI thread, the GL context current, the display open).
void initDisplay();
