#pragma once
// A treasure chest of the lottery: a box model that plays its states (falling in, idling with a
// glow, stopped, shaking while a draw waits, opening chosen or not, open), each with its
// animation, sound and effect, moving on by itself where a state leads to another; an opened
// chest's prize floats up out of it. Game thread only.
#include "Game/menu/TrophyDisplay.h"
#include "eng/core/rect.h"
#include "eng/core/vector3d.h"

#include <memory>
#include <string>

class Model;

// Hangs a coupon's goods model in its bubble's "subModel" node and brings the bubble's nodes up
// to date, so the goods show from the next drawing on.
void AttachCouponGoods(Model& bubble, Model& goods);

class LotteryChest {
public:
    static constexpr int kStates = 9;
    // The pause before the automatic move to the top level's idle.
    static constexpr int kIntervalMs = 300;
    // The prize rises by its float height within this time.
    static constexpr int kFloatUpMs = 1000;
    static constexpr int kFloatDurationMs = 2000;
    static constexpr const char* kBoxModel = "model/item/box/box.bdae";

    enum State {
        FALL = 0,
        FALL_TOP = 1,
        IDLE_TOP = 2,
        IDLE = 3,
        STOPPED = 4,
        SHAKING = 5,
        OPEN_NORMAL = 6,
        OPEN_SELECT = 7,
        OPENED = 8,
    };

    struct StateEntry {
        std::string anim;
        bool loop = false;
        int next = -1;
    };

    LotteryChest();
    ~LotteryChest();
    LotteryChest(const LotteryChest&) = delete;
    LotteryChest& operator=(const LotteryChest&) = delete;

    // A new box of chest entry `entry` (0 to 3) in `state`; without the box file the chest has
    // none and stays still.
    void InitChestModel(int entry, int state, bool randomPhase);
    // Enters a state: its animation (at its end when skipping), its sound and its effect.
    // Jumps the current animation to its end and keeps skipping from then on.
    void Skip();
    void SetChestStatus(int state);
    // One time step: a finished animation leads to its next state (the top-level idle after a
    // pause), and an opened chest's prize floats up.
    void Update(int ms);
    // Releases the box and the prize, back to the state after construction.
    void Reset();
    // How high the prize stands above the box, 0 to the float height.
    float PrizeRise() const;
    // Draws the box (and an opened chest's prize) alone into rect, seen from cameraPos towards
    // cameraTarget; the 2D pass and the frame's viewport come back afterwards. The last argument
    // is not read.
    void RenderChest(eng::core::rect<int>& rect, eng::core::vector3d<float> cameraPos,
                     eng::core::vector3d<float> cameraTarget, eng::core::vector3d<float>& extra);
    // As RenderChest with the box, the prize's height and an opened chest's prize enlarged by
    // factor for this drawing only.
    void RenderScaled(const eng::core::rect<int>& rect, const eng::core::vector3d<float>& cameraPos,
                      const eng::core::vector3d<float>& cameraTarget, float factor);
    // Where the prize stands relative to the box, its height multiplied by heightFactor.
    eng::core::vector3d<float> PrizePosition(float heightFactor) const;

    StateEntry m_entries[kStates];
    _st_model_info m_prize;
    std::unique_ptr<Model> m_box;
    int m_state = IDLE;
    int m_floatTimer = 0;
    int m_floatDuration = kFloatDurationMs;
    float m_floatHeight = 1.0f;
    int m_sound = -1;
    int m_intervalTimer = 0;
    bool m_skip = false;
};
