#include "Game/app/KeyPadProvider.h"
#include "Game/platform/linux/KeyMap.h"

#include <gtest/gtest.h>

TEST(KeyMapTest, SdlKeysReachGameKeys)
{
    CWin32KeyboardProvider p;
    const struct {
        SDL_Keycode sdl;
        int platform;
        int game;
    } cases[] = {
        {SDLK_w, 87, 2},          {SDLK_a, 65, 0},      {SDLK_d, 68, 1},         {SDLK_LSHIFT, 16, 11},
        {SDLK_RSHIFT, 16, 11},    {SDLK_SPACE, 32, 14}, {SDLK_TAB, 9, 16},       {SDLK_BACKSPACE, 8, 24},
        {SDLK_PAGEUP, 33, 6},     {SDLK_PAGEDOWN, 34, 7}, {SDLK_1, 49, 9},       {SDLK_2, 50, 10},
        {SDLK_b, 66, -1},         {SDLK_F1, -1, -1},    {SDLK_RETURN, -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SdlKeyToPlatformKey(c.sdl), c.platform) << c.sdl;
        EXPECT_EQ(SdlKeyToGameKey(c.sdl, p), c.game) << c.sdl;
    }
}
