#pragma once
// Pictures the kit paints from code: a player's portrait and strips of sea for banners.
#include <cstdint>
#include <string>

namespace kit {

// A 64-pixel portrait: a fish of `rgba` (0xRRGGBBAA) seen from the side in a round window of
// water.
std::string FishPortrait(uint32_t rgba);
// A strip of sea `width` x `height` pixels with a swell along it, bubbles and a fish of `fish`
// (0xRRGGBBAA).
std::string SeaStrip(int width, int height, uint32_t fish);
// The home screen's default notice: a strip of sea with an orange fish.
std::string NoticeBanner();

} // namespace kit
