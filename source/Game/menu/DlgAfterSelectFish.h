#pragma once
// The panel beside a fish picked in the tank: its race name, stars and attribute totals with
// their bars, and the ways on from it (make it the active fish, turn it, previous and next fish,
// back to the tank, photo, shop, enhancement, breaking). Its static helpers compute a fish's
// totals and the tank's capacity line for screens that never open the panel.
#include "Game/menu/DlgBase.h"
#include "eng/core/vector3d.h"

#include <cstdint>
#include <memory>
#include <string>

class BaseMenu;
class CallbackFuncBase;
class ExpressionStateManagerForDLG;
class GameUnit;

// The enhancement kind of an attribute: the index into a fish's enhancement bonuses.
enum TRAIN_ATTR : int {
    TRAIN_ATTR_NONE = -1,
    TRAIN_ATTR_SPEED = 0,
    TRAIN_ATTR_ENDURANCE = 1,
    TRAIN_ATTR_ANGER = 2,
    TRAIN_ATTR_HP = 3,
};

// The fish's enhancement bonus of that kind; 0 without a game, a record or a bonus of the kind.
int GetStrengthenAddAttribute(unsigned fish, TRAIN_ATTR kind);

// Written by the panel; the tank and the home screen read them.
extern bool g_bShowFishDance;

class DlgAfterSelectFish : public DlgBase {
public:
    // hp, speed, endurance, anger, defense.
    static constexpr int kAttributes = 5;
    // Per attribute: skill property, enhancement kind, avatar state kind, a visited fish's
    // update value.
    static const int propertyType[4][kAttributes];
    static const int s_labelIds[kAttributes];
    static constexpr int kStars = 9;
    static constexpr int kChosenFrame = 14;
    static constexpr int kFoldOpenFrame = 7;
    static constexpr int kQueryWait = 197;

    DlgAfterSelectFish(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    ~DlgAfterSelectFish() override;

    bool Init() override;
    void Release() override {}
    void FreeTexture() override {}
    void RegisterDisplayCallback(SwfDisplayCallback) override {}
    void displayCallback(int, int, int, int, int, eng::video::SColor*) override {}
    void ShowEffectFinish(bool, void*) override {}
    void _InitText() override;
    void Show(bool show) override;
    void Update(int ms) override;
    bool BackToLastDlg() override;
    void SetLastDlg(DlgBase* dlg) override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;

    // The enhancement reply redraws the totals while the panel shows.
    void RefreshFishAttribute() { ShowFishAttribute(true); }
    void ShowFishAttribute(bool show);

    // A fish (the low 32 bits of its object id): its five totals, 0 when it is unknown.
    static void GetFishTotalAttribute(unsigned fish, int (&total)[kAttributes]);
    // The local player's bonuses that every fish gets; none while visiting.
    static void GetSkillExtended(int (&flat)[kAttributes], int (&second)[kAttributes]);
    // Only the enhancement bonuses, in attribute order.
    static void GetFishStrengthAttribute(unsigned fish, int (&bonus)[kAttributes]);
    // The tank's fish count over its capacity into the clip's "bgnumber.txtnumber" (the count
    // in red once the tank is full).
    static void SetCapacityNumber(BaseMenu* menu, fplayer::character* clip);
    // Asks to buy more tank room; the confirmation runs onConfirm (owned from here on).
    static void ExtendCapacity(CallbackFuncBase* onConfirm);
    // An attribute line: its value and its bar of five clips.
    static void SetFishAttri(BaseMenu* menu, fplayer::character* line, int value, int index);
    // The bar's level, 0 to 10: how many of the attribute's thresholds the value reaches.
    static int AttributeLevel(int index, int value);
    // The nine stars under root for a rating in half stars.
    static void ShowStar(BaseMenu* menu, fplayer::character* root, int halves);

    // The fish's lock state; an unknown fish counts as locked.
    static bool IsFishLocked(uint32_t fish);

    bool IsFromVisit() const { return m_fromVisit; }
    const eng::core::vector3d<float>& GetRotation() const { return m_rotation; }
    int GetFoldTarget() const { return m_foldTarget; }

private:
    GameUnit* PickedUnit() const;
    uint64_t PickedFish() const;
    void ClickBreak();
    void ClickPhoto();
    void ClickShop();
    void ClickBackToTank();
    void ClickEnhance();
    void ToggleFold();
    void UpdateFold();
    void SetFoldMarks(bool open);
    void TurnFish(const RoradeVO::Cursor& cursor);

    fplayer::character* m_btnEmpty = nullptr;
    fplayer::character* m_btnBreak = nullptr;
    fplayer::character* m_btnPhoto = nullptr;
    fplayer::character* m_btnShop = nullptr;
    fplayer::character* m_btnRotate = nullptr;
    fplayer::character* m_txtName = nullptr;
    fplayer::character* m_btnPrev = nullptr;
    fplayer::character* m_btnNext = nullptr;
    fplayer::character* m_btnLineUp = nullptr;
    fplayer::character* m_btnEnhance = nullptr;
    fplayer::character* m_chosenMark = nullptr;
    fplayer::character* m_btnChoose = nullptr;
    fplayer::character* m_explain = nullptr;
    fplayer::character* m_explainClose = nullptr;
    fplayer::character* m_explainTip = nullptr;
    fplayer::character* m_explainCancel = nullptr;
    fplayer::character* m_attrTip = nullptr;
    fplayer::character* m_btnFold = nullptr;
    fplayer::character* m_foldAnim = nullptr;
    std::unique_ptr<ExpressionStateManagerForDLG> m_expression;
    eng::core::vector3d<float> m_rotation{0, 90, 0};
    eng::core::vector3d<float> m_pressRotation{0, 90, 0};
    RoradeVO::Cursor m_pressCursor{};
    std::string m_raceName;
    bool m_fromVisit = false;
    int m_foldTarget = 0;
};
