// The team flags' pictures (in "tex.bin"): the flag a team's carrier shows, blue to its own side
// and red to the other, a plain cloth with a pale stripe.
#include "KitFiles.h"

#include "authoring/TgaWriter.h"

#include <cstdint>
#include <vector>

namespace kit {

namespace {

constexpr uint32_t kFlagSide = 16;

std::string FlagPicture(uint32_t cloth)
{
    std::vector<uint32_t> pixels(kFlagSide * kFlagSide, cloth);
    for (uint32_t x = 0; x < kFlagSide; ++x)
        for (uint32_t y = 6; y < 10; ++y)
            pixels[y * kFlagSide + x] = 0xF0F0F0;
    return authoring::TgaRgb(kFlagSide, kFlagSide, pixels);
}

} // namespace

DataFiles FlagTextures()
{
    return {{"texture/item_flag_blue.tga", FlagPicture(0x2050E0)}, {"texture/item_flag_red.tga", FlagPicture(0xE03030)}};
}

} // namespace kit
