/*
 * Collects 2D texts during a frame and draws them together, and passes 3D texts and icons on to
 * their managers. drawText2d copies each string into a shared pool and queues an entry pointing at
 * it; render steps the floating texts, draws both queues and then empties queues and pool
 * together. Init has to find the built-in font before texts in that font can appear. The 3D calls
 * bypass the queues and work on billboards through handles.
 */
#include "Game/engine/FontMgr.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/game/Game.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/IconBillboard.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/3d/TTFBillboard.h"
#include "base/thread/Logger.h"
#include "eng/IDevice.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/gui/IGUIFont.h"
#include "eng/video/IVideoDriver.h"

#include <cstring>

namespace {

eng::video::IVideoDriver* Driver()
{
    return s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
}

// The handle is the billboard's address with no type mark, so a text handle must not be passed to
// an icon call or the reverse.
template <class T>
T* FromHandle(intptr_t handle)
{
    return reinterpret_cast<T*>(handle);
}

} // namespace

FontMgr::FontMgr() : textPool(size_t(kPoolSize))
{
    Singleton<TTFMgr>::newInstance();
}

FontMgr::~FontMgr()
{
    if (TTFMgr* text = TTFMgr::s_instance.get()) {
        // The instance pointer is cleared first, so that anything looking it up during the
        // deletion finds null.
        TTFMgr::s_instance = nullptr;
        delete text;
    }
}

void FontMgr::Init()
{
    eng::gui::IGUIEnvironment* gui = s_engDevice ? s_engDevice->getGUIEnvironment() : nullptr;
    builtInFont = gui ? gui->getBuiltInFont() : nullptr;
}

void FontMgr::drawText2d(const char* text, const eng::core::position2d<int>& pos, eng::video::SColor colour, int size,
                         float scale, FONT font, FONT_STYLE style, eng::video::SColor outlineColour, bool hAlign,
                         bool vAlign, const eng::core::rect<int>*, bool screenCoords)
{
    if (!text || font < 0 || font >= FONT_COUNT)
        return;
    int x = pos.X, y = pos.Y;
    const Game* game = Game::getInstance();
    const SceneMgr* scene = game ? game->GetSceneMgr() : nullptr;
    if (!screenCoords && scene && SCREEN_WIDTH > 0 && SCREEN_HEIGHT > 0) {
        // From full-screen coordinates into the 3D viewport.
        const eng::core::rect<int>& v = scene->GetViewPort();
        // Multiplying before dividing keeps the integer precision. With a viewport from 100 to 900
        // on a screen 1000 wide, x = 250 becomes 100 + 800 * 250 / 1000 = 300.
        x = v.UpperLeftCorner.X + (v.LowerRightCorner.X - v.UpperLeftCorner.X) * x / SCREEN_WIDTH;
        y = v.UpperLeftCorner.Y + (v.LowerRightCorner.Y - v.UpperLeftCorner.Y) * y / SCREEN_HEIGHT;
    }
    const size_t length = std::strlen(text) + 1;
    // The length includes the terminating zero. With 12280 bytes used, 7 characters still fit into
    // the 12288, while 8 need one byte too many and the text is dropped whole.
    if (size_t(poolUsed) + length > textPool.size()) {
        LOG_W("text pool full: a %zu-byte text is dropped this frame", length - 1);
        return;
    }
    char* stored = textPool.data() + poolUsed;
    std::memcpy(stored, text, length);
    poolUsed += int(length);
    // The entry keeps a pointer into the pool, which stays valid because the pool is not resized
    // and its space is reused only after render has cleared the queues.
    queues[font].push_back(drawFontInfo{stored, float(x), float(y), colour, size, scale, hAlign ? 1 : 0,
                                        vAlign ? 1 : 0, {0, 0, 0, 0}, style, outlineColour});
}

// The font is enlarged through the projection, which would also move the text, so the position is
// divided by the scale beforehand: x = 300 at scale 2 is drawn at 150 and lands on 300 again. The
// scale must not be zero.
void FontMgr::DrawBuiltIn(const drawFontInfo& entry)
{
    eng::video::IVideoDriver* driver = Driver();
    if (!builtInFont || !driver)
        return;
    const int x = int(entry.x / entry.scale), y = int(entry.y / entry.scale);
    const eng::core::rect<int> where(x, y, x, y);
    if (entry.scale == 1.0f) {
        builtInFont->draw(entry.text, where, entry.colour, entry.hAlign != 0, false, nullptr);
        return;
    }
    const eng::core::CMatrix4<float> saved = driver->getTransform(eng::video::ETS_PROJECTION);
    eng::core::CMatrix4<float> scaled = saved;
    // Only elements 0 to 2 and 4 to 6 are scaled; the matrix's translation in its last row stays
    // as it was.
    for (eng::u32 row = 0; row < 2; ++row)
        for (eng::u32 column = 0; column < 3; ++column)
            scaled[row * 4 + column] *= entry.scale;
    driver->setTransform(eng::video::ETS_PROJECTION, scaled);
    builtInFont->draw(entry.text, where, entry.colour, entry.hAlign != 0, false, nullptr);
    // The saved projection has to be put back, or the texts drawn after this one would be scaled
    // as well.
    driver->setTransform(eng::video::ETS_PROJECTION, saved);
}

void FontMgr::render()
{
    // Without a game no frame time passes.
    const Game* game = Game::getInstance();
    // The floating texts are stepped before the queues are walked, so that whatever this step
    // queues is still drawn in the same frame.
    update(game ? game->m_frameTime : 0);
    eng::video::IVideoDriver* driver = Driver();
    if (driver) {
        driver->setTransform(eng::video::ETS_WORLD, eng::core::CMatrix4<float>());
        driver->beginScene2D();
    }
    TTFMgr* text = TTFMgr::s_instance.get();
    // Within a font the text queued last is drawn first, under the earlier ones.
    for (auto entry = queues[FONT_BUILTIN].rbegin(); entry != queues[FONT_BUILTIN].rend(); ++entry)
        DrawBuiltIn(*entry);
    // The TTF texts come after the built-in ones and so lie on top of them. Without a TTFMgr they
    // are skipped, but their queue is still emptied below.
    for (auto entry = queues[FONT_TTF].rbegin(); entry != queues[FONT_TTF].rend() && text; ++entry)
        text->draw(entry->text, entry->size, eng::core::position2d<float>(entry->x, entry->y), entry->colour,
                   entry->style, entry->outline, FONT_ALIGN_MENT(entry->hAlign), FONT_ALIGN_CENTER, entry->scale);
    if (driver)
        driver->endScene2D();
    for (auto& queue : queues)
        queue.clear();
    // The pool may start over only together with the clearing of the queues, since their entries
    // point into it.
    poolUsed = 0;
}

// Returns 0 when there is no text manager or it creates no billboard. The update calls ignore 0,
// so a caller may keep using a failed handle with them.
intptr_t FontMgr::drawText3dBegin(const char* text, const eng::core::vector3d<float>& pos,
                                  eng::video::SColor topColour, eng::video::SColor bottomColour, float hAnchor, FONT,
                                  int size)
{
    TTFMgr* mgr = TTFMgr::s_instance.get();
    TTFBillboard* billboard = mgr ? mgr->createTTFBillboard(text, topColour, bottomColour, hAnchor, size) : nullptr;
    if (billboard)
        billboard->setPosition(pos);
    return reinterpret_cast<intptr_t>(billboard);
}

void FontMgr::updateText3dPositon(intptr_t handle, const eng::core::vector3d<float>& pos)
{
    if (TTFBillboard* billboard = FromHandle<TTFBillboard>(handle))
        billboard->setPosition(pos);
}

void FontMgr::updateText3dColor(intptr_t handle, eng::video::SColor top, eng::video::SColor bottom)
{
    if (TTFBillboard* billboard = FromHandle<TTFBillboard>(handle))
        billboard->setColor(top, bottom);
}

// The handle is a plain address and later updates do not check whether it is still in use, so the
// caller should drop it here.
void FontMgr::drawText3dEnd(intptr_t handle)
{
    if (TTFMgr* mgr = TTFMgr::s_instance.get())
        mgr->removeTTFBillboard(FromHandle<TTFBillboard>(handle));
}

// Follows the same handle rules as the 3D texts, but the billboard comes from IconMgr, which this
// class does not create.
intptr_t FontMgr::drawIcon3dBegin(const char* iconName, const eng::core::vector3d<float>& pos)
{
    IconMgr* icons = IconMgr::s_instance.get();
    IconBillboard* billboard = icons ? icons->Create3dBillBoardIcon(iconName) : nullptr;
    if (billboard)
        billboard->setPosition(pos);
    return reinterpret_cast<intptr_t>(billboard);
}

void FontMgr::updateIcon3dPositon(intptr_t handle, const eng::core::vector3d<float>& pos)
{
    if (IconBillboard* billboard = FromHandle<IconBillboard>(handle))
        billboard->setPosition(pos);
}

void FontMgr::updateIcon3dScale(intptr_t handle, const eng::core::vector3d<float>& scale)
{
    if (IconBillboard* billboard = FromHandle<IconBillboard>(handle))
        billboard->setScale(scale);
}

void FontMgr::drawIcon3dEnd(intptr_t handle)
{
    if (IconMgr* icons = IconMgr::s_instance.get())
        icons->Remove3dBillBoardIcon(FromHandle<IconBillboard>(handle));
}
