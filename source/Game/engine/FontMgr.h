/*
 * Holds two kinds of text with different lifetimes. The 2D entries live for one frame: their
 * strings sit in textPool, and render discards queues and pool together. The floating texts live
 * in a fixed array of slots that carry their own strings and are advanced by update. The 3D text
 * and icon calls store nothing here and give the caller a handle to keep, which the matching end
 * call takes back.
 */
#pragma once
// The one front through which the game puts text on the screen: 2D texts queued for the frame,
// up to 32 floating texts that move, grow and fade by mode, and 3D text and icon billboards by handle.
#include "Game/engine/TTFMgr.h"
#include "base/thread/Singleton.h"
#include "eng/core/SColor.h"
#include "eng/core/position2d.h"
#include "eng/core/rect.h"
#include "eng/core/vector3d.h"

#include <array>
#include <vector>

namespace eng {
namespace gui {
class IGUIFont;
}
} // namespace eng

class FontMgr : public Singleton<FontMgr> {
public:
    // The values index the queues, so FONT_COUNT has to stay last and equal to the number of
    // fonts.
    enum FONT { FONT_BUILTIN = 0, FONT_TTF = 1, FONT_COUNT = 2 };
    enum MODE2D { MODE2D_NONE = 0, MODE2D_SYSINFO = 11 };

    // Bytes shared by the 2D texts queued between two renders, terminating zeros included.
    static constexpr int kPoolSize = 12288;
    static constexpr int kAutoTexts = 32;
    static constexpr int kAutoTextChars = 383;

    struct drawFontInfo {
        // Points into textPool and is good only until render resets the pool.
        const char* text;
        float x, y;
        eng::video::SColor colour;
        int size;
        float scale;
        int hAlign;
        int vAlign;
        int clip[4];
        FONT_STYLE style;
        eng::video::SColor outline;
    };

    struct AutoTextSlot {
        // Kept in the slot itself, because the space in the shared pool is reused after each
        // render.
        char text[kAutoTextChars + 1];
        int mode;
        FONT font;
        int life;
        float x, y, z;
        float x0, y0, z0;
        eng::video::SColor colour;
        int size, size2;
        float baseScale;
        float scale;
        uint8_t screenCoords;
        FONT_STYLE style;
        eng::video::SColor outline;
        int delay;
        int serial;
    };

    FontMgr();
    virtual ~FontMgr();
    // A copy's queue entries would still point into the first object's pool, and both destructors
    // would tear down the one TTFMgr.
    FontMgr(const FontMgr&) = delete;
    FontMgr& operator=(const FontMgr&) = delete;

    void Init();
    void drawText2d(const char* text, const eng::core::position2d<int>& pos, eng::video::SColor colour, int size,
                    float scale, FONT font, FONT_STYLE style, eng::video::SColor outlineColour, bool hAlign,
                    bool vAlign, const eng::core::rect<int>* clip, bool screenCoords);
    void render();
    int autoDraw2dText(const char* text, const eng::core::vector3d<float>& pos, eng::video::SColor colour, int size,
                       float scale, int mode, FONT font, FONT_STYLE style, eng::video::SColor outlineColour,
                       bool screenCoords, int delayMs);
    int StartSysInfoText(const char* text, eng::video::SColor colour, int delayMs);
    void ForceRemoveAutoText(int handle);
    void ClearAllAutoText();
    // One step of the floating texts over a frame of `frameMs` (render uses the game's frame time).
    void update(int frameMs);

    intptr_t drawText3dBegin(const char* text, const eng::core::vector3d<float>& pos, eng::video::SColor topColour,
                             eng::video::SColor bottomColour, float hAnchor, FONT font, int size);
    void updateText3dPositon(intptr_t handle, const eng::core::vector3d<float>& pos);
    void updateText3dColor(intptr_t handle, eng::video::SColor top, eng::video::SColor bottom);
    void drawText3dEnd(intptr_t handle);
    intptr_t drawIcon3dBegin(const char* iconName, const eng::core::vector3d<float>& pos);
    void updateIcon3dPositon(intptr_t handle, const eng::core::vector3d<float>& pos);
    void updateIcon3dScale(intptr_t handle, const eng::core::vector3d<float>& scale);
    void drawIcon3dEnd(intptr_t handle);

    // This refers to the live queue, which the next render empties.
    const std::vector<drawFontInfo>& Queue(FONT font) const { return queues[font]; }
    // The index is not checked: it must be from 0 to kAutoTexts - 1.
    const AutoTextSlot& Slot(int i) const { return autoTexts[size_t(i)]; }
    int PoolUsed() const { return poolUsed; }

    uint8_t autoTextVisible = 1;

private:
    void SetUp(AutoTextSlot& slot, int index);
    void Stack(AutoTextSlot& slot, int index);
    bool Step(AutoTextSlot& slot, int h);
    void DrawBuiltIn(const drawFontInfo& entry);

    // Null until Init finds a font; texts queued for it before then are discarded by render
    // without being drawn.
    eng::gui::IGUIFont* builtInFont = nullptr;
    [[maybe_unused]] eng::gui::IGUIFont* secondFont = nullptr;
    std::array<std::vector<drawFontInfo>, FONT_COUNT> queues;
    // Sized once in the constructor; growing it while texts are queued could move the buffer and
    // leave their pointers dangling.
    std::vector<char> textPool;
    int poolUsed = 0;
    int autoTextSerial = 0;
    std::array<AutoTextSlot, kAutoTexts> autoTexts{};
};
