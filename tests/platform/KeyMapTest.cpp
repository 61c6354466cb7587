/*
 * Checks the way of a desktop key from an SDL event to the game's key pad. An SDL key first
 * becomes a platform code, and a keyboard provider turns that code into a game key, with -1 at
 * either stage for no match. The forwarder tests feed it SDL events and collect what it sends,
 * while the last test posts platform codes straight to an application and reads the key pad around
 * Update. The key pad's state and the application's display pointer are static, so that test puts
 * both back when it ends.
 */
#include "Game/app/Application.h"
#include "Game/app/KeyPadProvider.h"
#include "Game/engine/CKeyPad.h"
#include "Game/platform/linux/KeyInput.h"
#include "Game/platform/linux/KeyMap.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {
namespace test_KeyMap {

// The desktop keyboard's 21 keys as a person presses them, with the game key each must become.
TEST(KeyMapTest, EveryDesktopKeyReachesItsGameKey)
{
    CWin32KeyboardProvider p;
    // Each row gives the SDL key, its platform code and its game key. The two -1 cases differ:
    // SDLK_b has the code 66 but no game key, while SDLK_F1 has no code at all.
    const struct {
        SDL_Keycode sdl;
        int platform;
        int game;
    } cases[] = {
        {SDLK_a, 65, 0},      {SDLK_w, 87, 2},        {SDLK_s, 83, 3},         {SDLK_d, 68, 1},
        {SDLK_q, 81, 20},     {SDLK_e, 69, 21},       {SDLK_u, 85, 17},        {SDLK_z, 90, 22},
        {SDLK_x, 88, 23},     {SDLK_PAGEUP, 33, 6},   {SDLK_PAGEDOWN, 34, 7},  {SDLK_c, 67, 8},
        {SDLK_1, 49, 9},      {SDLK_t, 84, 18},       {SDLK_2, 50, 10},        {SDLK_LSHIFT, 16, 11},
        {SDLK_i, 73, 12},     {SDLK_h, 72, 13},       {SDLK_SPACE, 32, 14},    {SDLK_TAB, 9, 16},
        {SDLK_BACKSPACE, 8, 24},
        // Both shifts are the one Shift key; the arrows are the direction letters.
        {SDLK_RSHIFT, 16, 11}, {SDLK_LEFT, 65, 0},    {SDLK_RIGHT, 68, 1},     {SDLK_UP, 87, 2},
        {SDLK_DOWN, 83, 3},
        // Keys the table does not know reach no game key.
        {SDLK_b, 66, -1},     {SDLK_3, 51, -1},       {SDLK_F1, -1, -1},       {SDLK_RETURN, -1, -1},
        {SDLK_ESCAPE, -1, -1},
    };
    for (const auto& c : cases) {
        // The two stages are checked apart, so a failure tells whether the platform code or the
        // game key is wrong. The key's name is printed because the loop alone would not show which
        // row failed.
        EXPECT_EQ(SdlKeyToPlatformKey(c.sdl), c.platform) << SDL_GetKeyName(c.sdl);
        EXPECT_EQ(SdlKeyToGameKey(c.sdl, p), c.game) << SDL_GetKeyName(c.sdl);
    }
}

// Builds a key event with everything except type, key and repeat zeroed. A nonzero repeat marks an
// event from a key that is being held down.
SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

TEST(KeyMapTest, ForwarderSendsEachPressAndReleaseOnce)
{
    std::vector<std::pair<int, bool>> sent;
    // The callback holds a reference to sent, so sent is declared first and outlives the
    // forwarder.
    platform::KeyForwarder keys([&sent](int key, bool down) { sent.emplace_back(key, down); });
    EXPECT_TRUE(keys.FromSdlEvent(Key(SDL_KEYDOWN, SDLK_LEFT)));
    EXPECT_TRUE(keys.FromSdlEvent(Key(SDL_KEYDOWN, SDLK_LEFT, 1))) << "a repeat is a key event";
    EXPECT_TRUE(keys.FromSdlEvent(Key(SDL_KEYDOWN, SDLK_SPACE)));
    EXPECT_TRUE(keys.FromSdlEvent(Key(SDL_KEYDOWN, SDLK_F1))) << "a key without a code is still a key event";
    EXPECT_TRUE(keys.FromSdlEvent(Key(SDL_KEYUP, SDLK_LEFT)));
    EXPECT_TRUE(keys.FromSdlEvent(Key(SDL_KEYUP, SDLK_w))) << "released without a press";
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    EXPECT_FALSE(keys.FromSdlEvent(motion));
    // Six key events went in and three came out. The repeat of Left, F1 without a code, and the
    // release of W that was never pressed are taken but not sent. Space (32) has not been
    // released, so it is still held.
    EXPECT_EQ(sent, (std::vector<std::pair<int, bool>>{{65, true}, {32, true}, {65, false}}));
    EXPECT_TRUE(keys.IsHeld(32));
    // Focus lost: what is still held is let go.
    keys.ReleaseAll();
    EXPECT_EQ(sent.back(), std::make_pair(32, false));
    EXPECT_FALSE(keys.IsHeld(32));
    keys.ReleaseAll();
    // The first ReleaseAll added the release of 32 to the three earlier entries. The second finds
    // nothing held and sends nothing, so the count stays at 4.
    EXPECT_EQ(sent.size(), 4u);
}

// The least Application that can be constructed and updated. Its key handlers are empty, so the
// key pad changes seen in the test do not come from this class.
class KeyGame : public Application {
public:
    KeyGame() : Application(nullptr, nullptr) {}
    void DoInit() override {}
    void DoLoad(void*) override {}
    void DoFrame() override {}
    void DoRender() override {}
    void DoUpdateMusic() override {}
    void SetOrientation(bool) override {}
    void OnHide() override {}
    void OnShow() override {}
    void CleanCaches(bool) override {}
    void OnKeyPressed(int) override {}
    void OnKeyReleased(int) override {}
    void OnPointerDragged(int, int, int) override {}
    void OnPointerPressed(int, int, int) override {}
    void OnPointerReleased(int, int, int) override {}
    void OnPointerCancelled(int, int, int) override {}
    void OnWindowSizeChanged(int, int) override {}
    int GetLanguage() const override { return 0; }
    void OnKeyboardShow(int, int) override {}
    void OnKeyboardHide(int, int) override {}
    void OnKeyboardChange(int) override {}
};

// Zeroed static bytes whose address serves as a non-null Application::m_display. No Display is
// constructed in them.
alignas(8) char g_keyDisplay[64];

// A key reaches the key pad on the game thread's frame, through the application's desktop
// provider, and not before.
TEST(KeyMapTest, PostedKeyReachesTheKeyPadAtTheNextFrame)
{
    CKeyPad::resetKeys();
    Display* const before = Application::m_display;
    Application::m_display = reinterpret_cast<Display*>(g_keyDisplay);
    {
        // The inner scope destroys the game while m_display still holds the test's pointer; the
        // earlier pointer comes back only afterwards.
        KeyGame game;
        // 'W' is platform code 87, which the table above maps to game key 2, hence index 2 in the
        // checks.
        platform::PostKeyToGame(&game, 'W', true);
        EXPECT_EQ(CKeyPad::sKeyStateRT[2], 0) << "the key pad changed off the game thread";
        game.Update();
        EXPECT_EQ(CKeyPad::sKeyStateRT[2], 1);
        // sKeyStateRT already shows the key after Update, but the press is asked for only after
        // the key pad's own update, which the test calls once for each frame.
        CKeyPad::update(0);
        EXPECT_TRUE(CKeyPad::wasKeyPressed(2));
        platform::PostKeyToGame(&game, 'W', false);
        platform::PostKeyToGame(&game, 'B', true); // no game key: nothing changes
        game.Update();
        CKeyPad::update(0);
        // A negative value in sKeyState marks the release. The -1 from isAnyKeyDown then shows
        // that no key is down, so the posted 'B' left no trace either.
        EXPECT_LT(CKeyPad::sKeyState[2], 0) << "the release shows for one frame";
        EXPECT_EQ(CKeyPad::isAnyKeyDown(), -1);
        platform::PostKeyToGame(nullptr, 'W', true); // no application: dropped
        game.Update();
        EXPECT_EQ(CKeyPad::sKeyStateRT[2], 0);
    }
    Application::m_display = before;
    CKeyPad::resetKeys();
}

} // namespace test_KeyMap
} // namespace
