#pragma once
// Pictures the kit paints from code: a player's portrait with its honour frame and star, and
// strips of sea for banners.
#include <cstdint>
#include <string>

namespace kit {

// A 64-pixel portrait: a fish of `rgba` (0xRRGGBBAA) seen from the side in a round window of
// water.
std::string FishPortrait(uint32_t rgba);
// A 64-pixel honour frame: a ring of `rgba` around the round window of a portrait, clear inside.
std::string HonourFrame(uint32_t rgba);
// A 64-pixel picture laid over a portrait: a star of `rgba` in its top right corner, clear elsewhere.
std::string WeekStar(uint32_t rgba);
// A strip of sea `width` x `height` pixels with a swell along it, bubbles and a fish of `fish`
// (0xRRGGBBAA).
std::string SeaStrip(int width, int height, uint32_t fish);
// The home screen's default notice: a strip of sea with an orange fish.
std::string NoticeBanner();

} // namespace kit
