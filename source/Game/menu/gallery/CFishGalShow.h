#pragma once
// The synthesis panel of the fish card gallery: a big card with the fish's turnable model, its
// four attributes, and the recipe that makes it, with owned and needed counts, the price and the
// synthesis button, enabled only when every material is owned.
#include "Game/menu/DlgBase.h"
#include "Game/menu/ModelInfo.h"
#include "Game/menu/gallery/DlgFishGallery.h"
#include "eng/core/vector3d.h"

#include <cstdint>
#include <string>
#include <vector>

class CFishGalShow : public DlgBase {
public:
    static constexpr int kSlots = 7;
    enum { BTN_ENABLED = 0, BTN_PRESSED = 1, BTN_DISABLED = 2 };
    static constexpr int kTipMs = 2999;

    struct _st_material {
        void init(BaseMenu* menu);
        BaseMenu* m_pMenu = nullptr;
        fplayer::character* m_pClip = nullptr;
        fplayer::character* m_pCount = nullptr;
        fplayer::character* m_pName = nullptr;
        fplayer::character* m_pDC = nullptr;
        fplayer::character* m_pPlus = nullptr;
        fplayer::character* m_pBtn = nullptr;
        fplayer::character* m_pTipBtn = nullptr;
        fplayer::character* m_pTip = nullptr;
        fplayer::character* m_pTipText = nullptr;
        bool m_bTipShown = false;
        int m_tipTime = 0;
        ModelInfo m_model;
        bool m_bEnough = false;
    };
    struct st_cost {
        uint32_t id = 0;
        int32_t needed = 0;
        int32_t kind = 0;
        bool isFish = false;
        bool enough = false;
        int32_t raceId = 0;
        std::string name;
    };

    using DlgBase::DlgBase;

    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller,
                    const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void Update(int ms) override;
    void Show(bool show) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override;

    // The first slot of a recipe of n materials, so that they sit in the middle of one row.
    static int FirstSlotFor(int n);
    void SetShowData(int race, int entryId);
    void SetFishInfo(int race);
    void SetMaterialInfo(int race);
    void CallbackShowMaterialGal(void* result);

    const std::vector<st_cost>& GetCosts() const { return m_costs; }

    _st_fish_gal_item m_card;
    fplayer::character* m_pBtnSyn = nullptr;
    _st_material m_slots[kSlots];
    int m_entryId = 0;
    int m_race = -1;
    eng::core::vector3d<float> m_pressRotation{0, 0, 0};
    eng::core::vector3d<float> m_rotation{0, 0, 0};
    RoradeVO::Cursor m_pressCursor;
    std::vector<st_cost> m_costs;
    int m_msgMaterial = -1;

private:
    bool Blocked() const;
    bool ButtonLive() const;
    // The index among the visible slots of the slot whose clip is k; -1 when hidden.
    int MaterialIndexOf(int slot) const;
    void ClickMaterial(int material);
};
