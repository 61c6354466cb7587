// Floating texts: up to 32 at once, each living a few seconds and moving, growing and fading by
// its mode; addressed by serial | slot << 16.
#include "Game/engine/FontMgr.h"

#include "Common/screen/ScreenMetrics.h"
#include "base/thread/System.h"
#include "base/utils/StringUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Serials run from 1 to 65534, so they fit the low 16 bits of a handle, and 0 stays free to mark
// an empty slot.
const int kLastAutoTextSerial = 65534;

// Alpha steps lost in h milliseconds when 255 steps are spread over span; the fraction is cut, so
// 16 ms of 2000 gives 2.04, that is 2.
int Fade(int h, int span)
{
    return int(float(h) * 255.0f / float(span));
}

// Cut to the slot's room, never inside a UTF-8 sequence.
void CopyText(char* out, const char* text)
{
    const size_t n = Utf8FitLength(text, FontMgr::kAutoTextChars);
    std::memcpy(out, text, n);
    out[n] = 0;
}

void SetAlpha(eng::video::SColor& c, int alpha)
{
    // Clamped before the shift, or a negative alpha would wrap round to a nearly opaque one: -5
    // would be stored as 251.
    c.color = (c.color & 0x00FFFFFFu) | (uint32_t(std::clamp(alpha, 0, 255)) << 24);
}

int Alpha(const eng::video::SColor& c)
{
    return int(c.getAlpha());
}

} // namespace

// Takes the first free slot and returns its handle, or 0 when all slots are taken or text is null.
// A serial is never 0, so neither is a real handle: serial 5 in slot 3 gives 5 + 3 * 65536 =
// 196613.
int FontMgr::autoDraw2dText(const char* text, const eng::core::vector3d<float>& pos, eng::video::SColor colour,
                            int size, float scale, int mode, FONT font, FONT_STYLE style,
                            eng::video::SColor outlineColour, bool screenCoords, int delayMs)
{
    auto free = std::find_if(autoTexts.begin(), autoTexts.end(), [](const AutoTextSlot& s) { return s.serial == 0; });
    if (free == autoTexts.end() || !text)
        return 0;
    const int index = int(free - autoTexts.begin());
    autoTextSerial = autoTextSerial > kLastAutoTextSerial - 1 ? 1 : autoTextSerial + 1;
    AutoTextSlot& slot = *free;
    // Wipes what the slot's former text left behind, since removal clears nothing but the serial.
    slot = AutoTextSlot{};
    slot.serial = autoTextSerial;
    CopyText(slot.text, text);
    slot.mode = mode;
    slot.font = font;
    // The second set keeps the origin: mode 12 shakes around it, and mode 11 tells from y against
    // y0 whether a line has been pushed up.
    slot.x = slot.x0 = pos.X;
    slot.y = slot.y0 = pos.Y;
    slot.z = slot.z0 = pos.Z;
    slot.colour = colour;
    slot.size = slot.size2 = size;
    slot.baseScale = slot.scale = scale;
    slot.screenCoords = screenCoords ? 1 : 0;
    slot.style = style;
    slot.outline = outlineColour;
    slot.delay = delayMs;
    // Comes last because it reads mode, position and scale from the slot and then changes some of
    // them.
    SetUp(slot, index);
    return slot.serial | index << 16;
}

// Sets the life in milliseconds and the starting state for the mode. Modes 2, 6, 7 and 11 also
// look at the other live slots, and the last three change them.
void FontMgr::SetUp(AutoTextSlot& slot, int index)
{
    const float S = float(TTF_TEX_SCALE);
    switch (slot.mode) {
    case 2:
        slot.life = 2000;
        Stack(slot, index);
        break;
    case 3:
    case 5:
    case 10:
        slot.life = 2000;
        break;
    case 4:
        slot.life = 6000;
        break;
    case 8:
    case 12:
        slot.life = 2000;
        // Starts at double size; Step brings it back to baseScale in about 300 ms.
        slot.scale = 2 * slot.scale;
        break;
    case 9:
        slot.life = 3600;
        break;
    case 11:
        slot.life = 2000;
        // Earlier information lines move up; one far enough up has a second left.
        for (int i = 0; i < kAutoTexts; ++i) {
            AutoTextSlot& other = autoTexts[size_t(i)];
            if (i == index || other.serial == 0 || other.mode != 11)
                continue;
            // Only y moves, so y0 - y is the distance pushed so far: the third newer line brings
            // it to 60 * S, past the limit of 59 * S.
            other.y -= 20 * S;
            if (other.y0 - other.y >= 59 * S)
                other.life = 1000;
        }
        break;
    case 6:
    case 7:
        slot.life = 5000;
        // A z of 100 marks the text shown at the fixed place. The loop frees the first other live
        // slot with that mark, so a new text takes over from the old one.
        slot.z = 100;
        for (int i = 0; i < kAutoTexts; ++i)
            if (i != index && autoTexts[size_t(i)].serial != 0 && autoTexts[size_t(i)].z == 100) {
                autoTexts[size_t(i)].serial = 0;
                break;
            }
        break;
    default:
        slot.life = 5000;
        break;
    }
}

// Keeps a new text clear of those already in its column. In the lower half of the screen it goes
// above the highest of them, in the upper half below the lowest. With S = 1 and lower texts at 300
// and 280, a new one at 300 lands at 260.
void FontMgr::Stack(AutoTextSlot& slot, int index)
{
    const float S = float(TTF_TEX_SCALE);
    const AutoTextSlot* pick = nullptr;
    const bool lower = slot.y > float(SCREEN_HEIGHT) / 2;
    for (int i = 0; i < kAutoTexts; ++i) {
        const AutoTextSlot& other = autoTexts[size_t(i)];
        // Texts less than 40 * S apart in x share a column, whatever their mode.
        if (i == index || other.serial == 0 || std::fabs(other.x - slot.x) >= 40 * S)
            continue;
        if (!pick || (lower ? other.y < pick->y : other.y > pick->y))
            pick = &other;
    }
    if (!pick)
        return;
    // A text that is already more than 20 * S beyond the picked one stays where it was asked for.
    if (lower && !(slot.y < pick->y - 20 * S))
        slot.y = pick->y - 20 * S;
    else if (!lower && slot.y < pick->y + 20 * S)
        slot.y = pick->y + 20 * S;
}

// Mode 11 grows the line from 0.6 to full scale in about 200 ms and pushes earlier information
// lines up.
int FontMgr::StartSysInfoText(const char* text, eng::video::SColor colour, int delayMs)
{
    return autoDraw2dText(text, eng::core::vector3d<float>(float(SCREEN_WIDTH) * 0.5f, float(SCREEN_HEIGHT) * 0.3f, 0),
                          colour, 16, 0.6f, 11, FONT_TTF, FONT_STYLE_SHADOW, eng::video::SColor(0xFF000000u), false,
                          delayMs);
}

void FontMgr::ForceRemoveAutoText(int handle)
{
    const int index = handle >> 16;
    if (index < 0 || index >= kAutoTexts)
        return;
    AutoTextSlot& slot = autoTexts[size_t(index)];
    // The serial must match as well as the slot, so an old handle cannot remove a later text that
    // took the same slot. Handle 0 matches nothing.
    if (slot.serial != 0 && slot.serial == (handle & 0xFFFF))
        slot.serial = 0;
}

// The serial counter is left running, so handles given out before do not match the next texts.
void FontMgr::ClearAllAutoText()
{
    for (AutoTextSlot& slot : autoTexts)
        slot.serial = 0;
}

// Moves, scales and fades one text by h milliseconds; false tells update to free the slot. The
// faded alpha is written back to slot.colour, so each frame continues from the last.
bool FontMgr::Step(AutoTextSlot& slot, int h)
{
    const float S = float(TTF_TEX_SCALE), t = float(h);
    int alpha = Alpha(slot.colour);
    bool tail = false, lastSecond = false;
    int linear = 0; // fade per frame that drops to 0 below 11
    switch (slot.mode) {
    case 1:
    case 4:
    case 5:
    case 6:
        tail = true;
        break;
    case 2:
        slot.scale = std::min(1.0f, slot.scale + t / 1000);
        slot.y -= t * 30 * S / 2000;
        linear = Fade(h, 2000);
        break;
    case 3:
        slot.scale = std::min(1.0f, slot.scale + t / 300);
        lastSecond = true;
        break;
    case 7:
        // Half of baseScale is gained over 2000 ms, after which the text holds its size.
        if (slot.scale < 1.5f * slot.baseScale)
            slot.scale += t * slot.baseScale * 0.5f / 2000;
        tail = true;
        break;
    case 8:
    case 12:
        if (slot.scale > slot.baseScale)
            slot.scale = std::max(slot.baseScale, slot.scale - t * slot.baseScale / 300);
        // The exact comparison works because std::max returns baseScale itself at the end. The
        // shaking stops for the last second, while the text fades.
        if (slot.mode == 12 && slot.scale == slot.baseScale && slot.life > 1000) {
            // Shakes around its origin once it has shrunk back.
            const float reach = slot.baseScale * float(slot.size) / 8;
            slot.x = slot.x0 + System::Randf(-reach, reach);
            slot.y = slot.y0 + System::Randf(-reach, reach);
        }
        lastSecond = true;
        break;
    case 9:
        slot.scale = std::min(1.0f, slot.scale + t / 1000);
        slot.y -= t * 60 * S / 3600;
        linear = Fade(h, 3600);
        break;
    case 10:
        if (slot.scale < 1.2f * slot.baseScale)
            slot.scale += t * slot.baseScale * 0.5f / 1000;
        slot.y -= t * 60 * S / 2000;
        linear = Fade(h, 2000);
        break;
    case 11:
        // y equals y0 until a newer line pushes this one. From then on it shrinks, and jumps to
        // 0.6 once below 0.8: from 1.0 in 16 ms frames, that is the seventh frame.
        if (slot.y == slot.y0) {
            slot.scale = std::min(1.0f, slot.scale + t / 500);
        } else if (slot.scale > 0.8f) {
            slot.scale -= t / 500;
            if (slot.scale < 0.8f)
                slot.scale = 0.6f;
        }
        lastSecond = true;
        break;
    default:
        break;
    }
    if (linear) {
        alpha -= linear;
        if (alpha < 11)
            alpha = 0;
    }
    // The cut is a share of the alpha left, and the share grows as life runs out: at life 3900,
    // 255 loses 6. Mode 5 lives only 2000 ms, so its first frame already takes about half.
    if (tail && slot.life <= 4000) {
        alpha -= alpha * (4000 - slot.life) / 4000;
        if (alpha <= 6)
            return false;
    }
    if (lastSecond) {
        if (slot.life <= 1000)
            alpha -= Fade(h, 1000);
        // Tested on every frame, not just in the last second, so a colour that starts with alpha
        // 10 or less ends at once.
        if (alpha <= 10)
            return false;
    }
    SetAlpha(slot.colour, std::max(alpha, 0));
    return true;
}

// Runs each live text through delay, life, Step and drawing, in that order; a text that ends in
// this frame is not drawn again.
void FontMgr::update(int h)
{
    for (AutoTextSlot& slot : autoTexts) {
        if (slot.serial <= 0)
            continue;
        // Life does not run during the delay. With delay 20 and frames of 16 ms, the first leaves
        // 4 and the second starts the text with its full 16 ms.
        if (slot.delay > h) {
            slot.delay -= h;
            continue;
        }
        slot.delay = 0;
        if (slot.life > 0) {
            slot.life -= h;
            if (slot.life <= 0) {
                slot.serial = 0;
                continue;
            }
        }
        if (!Step(slot, h)) {
            slot.serial = 0;
            continue;
        }
        // Hidden texts still age, move and expire; only the drawing is skipped.
        if (!autoTextVisible)
            continue;
        eng::video::SColor outline = slot.outline;
        // The outline follows the text's current alpha, so both fade together; the slot keeps its
        // own outline colour unchanged.
        SetAlpha(outline, Alpha(slot.colour));
        eng::core::position2d<int> at(int(slot.x), int(slot.y));
        // These modes ignore the slot's position. The scale is cut to a whole number first: 2.5
        // gives x = 54.
        if (slot.mode == 6 || slot.mode == 7)
            at = eng::core::position2d<int>(int(scaling_X) * 27, int(scaling_Y) * 36);
        drawText2d(slot.text, at, slot.colour, slot.size, slot.scale, slot.font, slot.style, outline, true, true,
                   nullptr, slot.screenCoords != 0);
    }
}
