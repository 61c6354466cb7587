#pragma once
// A road through the client's screens walked as a person walks it: at each stop the road waits
// for the stop's screen, lets it settle, takes its frame and taps the clip a person taps there,
// at the centre of the clip's own bounds in the movie. Nothing calls a screen or the session.
#include "EndToEndRun.h"
#include "StartRoadSteps.h"
#include "support/ImageCompare.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace fplayer {
class character;
}

namespace testkit {

struct RoadStop {
    RoadStop(std::string stopName, std::function<bool()> stopArrived, std::function<fplayer::character*()> stopTap,
             std::string stopReference, std::function<bool(uint64_t)> stopAct = {})
        : name(std::move(stopName)), arrived(std::move(stopArrived)), tap(std::move(stopTap)),
          reference(std::move(stopReference)), act(std::move(stopAct))
    {
    }

    std::string name;
    // The stop's screen is up (and nothing is waiting on the server).
    std::function<bool()> arrived;
    // The clip a person taps there; empty: the road goes on by itself (the next screen comes
    // without a tap).
    std::function<fplayer::character*()> tap;
    // The reference frame taken there ("" none).
    std::string reference;
    // What a person does there besides a tap, e.g. keys held and let go: called on every frame
    // from the stop's frame on (given the frames since then) until it returns true; the tap, if
    // any, comes after it.
    std::function<bool(uint64_t)> act;
    // The part of the frame the reference holds (w 0: all of it), for a screen over a world
    // whose picture depends on how long a wall-clock count-down kept the player waiting.
    struct Crop {
        int x = 0, y = 0, w = 0, h = 0;
    } crop;
};

class TapRoad {
public:
    explicit TapRoad(std::vector<RoadStop> stops, uint64_t settleFrames = 12);

    void Step(EndToEndRun::Frame& now);
    bool Done() const { return m_next >= m_stops.size(); }
    // The frame at which each stop was reached (0: not reached), in stop order.
    const std::vector<uint64_t>& Reached() const { return m_reached; }
    // "stop@frame" of the stops reached, then the first stop not reached.
    std::string Walked() const;
    // The frames taken at the stops with a reference, by stop index (empty image: not taken).
    const std::vector<RgbaImage>& Frames() const { return m_frames; }
    // Compares every frame taken with its reference; the mismatches, one line each.
    std::string CompareFrames(int tolerance = 8, double share = 0.01) const;

private:
    void Next();

    std::vector<RoadStop> m_stops;
    uint64_t m_settle;
    size_t m_next = 0;
    uint64_t m_arrived = 0;
    uint64_t m_actFrom = 0;
    bool m_acted = false;
    ClipTap m_tap;
    std::vector<uint64_t> m_reached;
    std::vector<RgbaImage> m_frames;
};

// The road's first stop: quick login, tapped once the login screen offers it.
RoadStop QuickLoginStop();
// The home screen at rest, left by its player head for the player information; and that screen,
// left by its flower button for the flower page.
RoadStop HomeToInformationStop();
RoadStop InformationToFlowersStop();

// The names of the shown screens of the lobby, match and overlay menus (for failure messages).
std::string ShownScreens();

} // namespace testkit
