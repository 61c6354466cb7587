#include "Game/platform/linux/MenuKeys.h"

#include <gtest/gtest.h>

namespace {
namespace test_MenuKeys {

// Escape looks for the controls that leave a screen by their names, as the movies give them; page
// turns and backdrops that share a word with them are no way back.
TEST(MenuKeysTest, BackAndCloseControlsAreKnownByTheirNames)
{
    const struct {
        const char* name;
        bool back;
    } cases[] = {
        {"btnback", true},          {"btnclose", true},        {"btnWindowClose", true}, {"btnClose", true},
        {"btnshopback", true},      {"btnprepaidback", true},  {"btnbackhall", true},    {"btnback_ringshop", true},
        {"btnmatchresultback", true},
        {"btnbackground", false},   {"btnPageBack", false},    {"btnok", false},         {"btnNo", false},
        {"bgback", false},          {"", false},               {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::IsBackOrCloseName(c.name), c.back) << (c.name ? c.name : "(null)");
}

// Without a running game the keys find nothing to tap, and a key's repeats and its release are
// taken without a tap.
TEST(MenuKeysTest, EscapeAndEnterAreTakenOtherKeysPass)
{
    platform::MenuKeyTaps keys;
    const auto key = [](Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat;
        return e;
    };
    EXPECT_TRUE(keys.FromSdlEvent(key(SDL_KEYDOWN, SDLK_ESCAPE)));
    EXPECT_TRUE(keys.FromSdlEvent(key(SDL_KEYDOWN, SDLK_ESCAPE, 1)));
    EXPECT_TRUE(keys.FromSdlEvent(key(SDL_KEYUP, SDLK_ESCAPE)));
    EXPECT_TRUE(keys.FromSdlEvent(key(SDL_KEYDOWN, SDLK_RETURN)));
    EXPECT_TRUE(keys.FromSdlEvent(key(SDL_KEYUP, SDLK_KP_ENTER)));
    EXPECT_FALSE(keys.FromSdlEvent(key(SDL_KEYDOWN, SDLK_BACKSPACE)));
    EXPECT_FALSE(keys.FromSdlEvent(key(SDL_KEYDOWN, SDLK_a)));
    EXPECT_EQ(platform::FrontBackControl(), nullptr);
    EXPECT_EQ(platform::MessageBoxConfirmControl(), nullptr);
}

} // namespace test_MenuKeys
} // namespace
