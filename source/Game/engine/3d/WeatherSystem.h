#pragma once
// The weather of the hero's zone: up to three effects from the weather table that travel
// with the hero; a change lets the old effects play out while the new ones start.
#include <cstdint>

class EffectImpl;

class WeatherSystem {
public:
    typedef uint32_t WEATHER_TYPE;

    WeatherSystem() = default;
    ~WeatherSystem();
    WeatherSystem(const WeatherSystem&) = delete;
    WeatherSystem& operator=(const WeatherSystem&) = delete;

    void SetWeather(WEATHER_TYPE id);
    void Update();

    WEATHER_TYPE m_weather = 1;
    EffectImpl* m_effects[3] = {nullptr, nullptr, nullptr};
    // The previous weather's effects, deleted once they have finished.
    EffectImpl* m_fading[3] = {nullptr, nullptr, nullptr};
};
