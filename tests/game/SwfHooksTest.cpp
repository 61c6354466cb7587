/*
 * Checks the rules that turn names used by menu movies into paths, comparing strings without
 * opening a file. Each function writes into a caller's buffer of given size, and the tests also
 * pin down results that are too long: texture and icon paths are refused, while the font path is
 * cut.
 */
#include "Game/menu/SwfHooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(SwfHooks, TexturePathsByKind)
{
    struct Case {
        const char* name;
        SwfTextureKind kind;
        const char* path;
        const char* half; // null: no half-size variant
    };
    // "_half" goes before the file name's extension; the dot in "a.b/" does not count. The half
    // path depends on the path alone, so even full-only kinds have one.
    const std::vector<Case> cases = {
        {"texture/fx/glow.png", SWF_TEXTURE_FULL_ONLY, "texture/fx/glow.png", "texture/fx/glow_half.png"},
        {"chat_smile.png", SWF_TEXTURE_FULL_ONLY, "ui/icons/chat_smile.png", "ui/icons/chat_smile_half.png"},
        {"bg.png", SWF_TEXTURE_MOVIE, "ui/IGM/bg.png", "ui/IGM/bg_half.png"},
        {"a.b/c.png", SWF_TEXTURE_MOVIE, "ui/IGM/a.b/c.png", "ui/IGM/a.b/c_half.png"},
        {"noext", SWF_TEXTURE_MOVIE, "ui/IGM/noext", nullptr},
    };
    for (const Case& c : cases) {
        char path[128] = {};
        EXPECT_EQ(c.kind, SwfTexturePath(c.name, "IGM", path, sizeof(path))) << c.name;
        EXPECT_STREQ(c.path, path) << c.name;
        char half[128] = "untouched";
        EXPECT_EQ(c.half != nullptr, SwfHalfTexturePath(path, half, sizeof(half))) << c.name;
        EXPECT_STREQ(c.half ? c.half : "untouched", half) << c.name;
    }
}

TEST(SwfHooks, PathsThatWouldNotFitAreRefused)
{
    // "ui/LGM/" plus 130 characters makes 137, which the 256-byte buffer could hold, so the
    // refusal comes from a limit inside the function.
    const std::string longName(130, 'x');
    char path[256];
    EXPECT_EQ(SWF_TEXTURE_BAD, SwfTexturePath(longName.c_str(), "LGM", path, sizeof(path)));
    // 7 + 116 + 4 = 127 characters just fit in 128 bytes with the terminator; "_half" would make
    // 132.
    const std::string fits = "ui/LGM/" + std::string(116, 'y') + ".png"; // 127 characters
    char half[128];
    EXPECT_FALSE(SwfHalfTexturePath(fits.c_str(), half, sizeof(half)));
}

TEST(SwfHooks, EveryFontIsTheOneFontFile)
{
    for (bool bold : {false, true})
        for (bool italic : {false, true}) {
            char out[64] = {};
            EXPECT_TRUE(get_fontfile("Arial", bold, italic, out, sizeof(out)));
            EXPECT_STREQ("ui/fontin.ttf", out);
        }
    // Room for three characters and the terminator: the path is cut, yet the call still reports
    // success.
    char tiny[4] = {};
    EXPECT_TRUE(get_fontfile("x", false, false, tiny, sizeof(tiny)));
    EXPECT_STREQ("ui/", tiny);
}

TEST(SwfHooks, IconPathsByPrefix)
{
    struct Case {
        const char* name;
        const char* path; // null: refused
    };
    // Prefixed names have a tighter limit than whole ones: "ui/texture/" plus 120 characters is
    // refused despite the 600-byte buffer, while a 503-character name that already starts with
    // "ui/" passes unchanged.
    const std::string longName(120, 'z');
    const std::string longWhole = "ui/" + std::string(500, 'w');
    const std::vector<Case> cases = {
        {"texture/a.png", "texture/a.png"}, {"ui/x.png", "ui/x.png"},   {"guild/g.png", "guild/g.png"},
        {"http://h/i.png", "http://h/i.png"}, {"chat/s.png", "ui/icons/chat/s.png"},
        {"gem.png", "ui/texture/gem.png"},    {longName.c_str(), nullptr}, {longWhole.c_str(), longWhole.c_str()},
    };
    for (const Case& c : cases) {
        char out[600] = {};
        EXPECT_EQ(c.path != nullptr, SwfIconPath(c.name, out, sizeof(out))) << c.name;
        if (c.path) {
            EXPECT_STREQ(c.path, out);
        }
    }
}
