#pragma once
// The skill bar: three slots that trail behind the focused fish on the screen like a tail and
// show the icons of the hero's items, the first one marked. It takes no touches. Every clip may
// be missing; each step skips what it cannot find.
#include "Game/menu/DlgBase.h"
#include "eng/core/vector2d.h"

#include <array>
#include <string>

class ButtonSwitch : public DlgBase {
public:
    using vec2 = eng::core::vector2d<float>;
    static constexpr int kSlots = 3;
    static constexpr float kSlotFactor = 0.75f;

    ButtonSwitch(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    ~ButtonSwitch() override;

    bool Init() override;
    void Release() override;
    bool onPressed(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onReleased(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onClicked(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override;
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void PlayClickSfx(fplayer::character*, int, const RoradeVO::Cursor*) override {}
    void PlayWindowOpenClose(bool) override {}
    void Update(int dt) override;
    void Show(bool show) override;
    bool IsShow() override { return true; }
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override {}

    // The hero's items changed: the slots' icons follow.
    void RefreshSpell() { SetItemIconName(); }
    void SetItemIconName();
    // Spell packets tell the bar; it shows nothing of them.
    void AfterAttack(unsigned) {}
    // False while a chat input, the chat panel or a covering match screen is up.
    bool CanDisplay();
    // Lines the slots up behind the focused fish at once.
    void SetSkillButtonPos(int);
    void UpdateSkillPos(int dt);

    // The share of its angle to the leader's direction a slot turns in dt ms (0 below 1 ms).
    static float TurnShare(int slot, int dt);
    // dir turned towards ref by share of the angle between them (a difference under one degree
    // is taken whole); both unit vectors.
    static vec2 TurnTowards(const vec2& dir, const vec2& ref, float share);

    // One of the slots' buttons: a touch that lands on it belongs to the sea under it.
    bool IsSlotButton(const fplayer::character* clip) const;

    const std::string& IconName(int slot) const { return m_iconNames[size_t(slot)]; }
    const vec2& SlotPos(int slot) const { return m_slotPos[size_t(slot)]; }
    float SlotScale() const { return m_slotScale; }
    float SlotSpacing() const { return m_slotSpacing; }

private:
    struct Slot {
        fplayer::character* clip = nullptr;
        fplayer::character* btn = nullptr;
        fplayer::character* bgImg = nullptr;
        fplayer::character* highlight = nullptr;
        fplayer::character* callback = nullptr;
    };
    // Places a slot at a movie point (twips) with its scale.
    void PlaceSlot(int slot, float xTwips, float yTwips);
    bool AnySlotVisible() const;

    std::array<Slot, kSlots> m_slots{};
    std::array<std::string, kSlots> m_iconNames{};
    fplayer::character* m_root = nullptr;
    vec2 m_firstSlot;
    float m_slotSpacing = 0;
    float m_slotScale = 1;
    std::array<float, kSlots> m_factors{1, 1, 1};
    uint8_t m_opacity = 255;
    std::array<vec2, kSlots> m_slotPos{};
};

extern float skillSize;
extern float skillGap;
// The first slot holds an item.
extern bool isHandIndicatorVisible;
