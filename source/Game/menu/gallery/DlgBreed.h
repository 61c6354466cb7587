/*
 * Groups the panel's clip pointers into small structs, each filled by its own init from names
 * below the clip it is given, and keeps a stage number that picks the layout. The pointers are
 * borrowed: they start out null and nothing here frees them. Init has to run before the panel is
 * shown, since the later stage changes work on what it bound. A click or Show sets the stage, and
 * Update carries it to the clips.
 */
#pragma once
// The breeding panel: two breeding balls, a feeding pop-up, a progress pop-up and a material
// list. It plays its opening layout and answers a tap on the first ball; it sends nothing.
#include "Game/menu/DlgBase.h"
#include "Game/menu/ModelInfo.h"

class DlgBreed : public DlgBase {
public:
    // Sets both the array size and the number of clips Init looks up, bgelement01 to bgelement09
    // under animliebiao, so a larger value needs further clips named in that pattern.
    static constexpr int kMaterials = 9;

    struct st_tip {
        void init(DlgBase& owner, fplayer::character* clip);
        fplayer::character* m_pClip = nullptr;
        fplayer::character* m_pCallback = nullptr;
        fplayer::character* m_pText = nullptr;
        // The three arrays run in parallel: index 0 is btnanniu01, 1 is btnanniu02 and 2 is
        // btnquxiao.
        fplayer::character* m_pBtn[3] = {};
        fplayer::character* m_pBtnAnim[3] = {};
        fplayer::character* m_pBtnText[3] = {};
    };
    struct st_ball {
        void init(DlgBase& owner, fplayer::character* clip);
        // 1 to 5 set the ball's parts; 0 and 6 only move the ball's own clip to frame 19 or 0.
        void setStatus(int status);
        fplayer::character* m_pClip = nullptr;
        fplayer::character* m_pLight = nullptr;
        fplayer::character* m_pArrow = nullptr;
        fplayer::character* m_pIntimacy = nullptr;
        fplayer::character* m_pDC = nullptr;
        fplayer::character* m_pBall = nullptr;
        // Last value passed to setStatus, even one out of range; init replaces the 0 with 1.
        int m_status = 0;
        ModelInfo m_model;
    };
    struct st_progress {
        void init(DlgBase& owner, fplayer::character* clip);
        fplayer::character* m_pClip = nullptr;
        fplayer::character* m_pText = nullptr;
        fplayer::character* m_pTimeAnim = nullptr;
        // Parent of the button, its text and the inner animation, which are looked up by paths
        // through it.
        fplayer::character* m_pBtnAnim = nullptr;
        fplayer::character* m_pBtn = nullptr;
        fplayer::character* m_pBtnText = nullptr;
        fplayer::character* m_pBtnInnerAnim = nullptr;
    };
    struct st_feed {
        struct st_btn {
            fplayer::character* m_pFood = nullptr;
            fplayer::character* m_pBag = nullptr;
            fplayer::character* m_pBagText = nullptr;
            fplayer::character* m_pText = nullptr;
        };
        void init(DlgBase& owner, fplayer::character* clip);
        fplayer::character* m_pClip = nullptr;
        st_btn m_btns[3];
    };
    struct st_material {
        void init(DlgBase& owner, fplayer::character* clip);
        fplayer::character* m_pClip = nullptr;
        fplayer::character* m_pBtn = nullptr;
        fplayer::character* m_pDC = nullptr;
        fplayer::character* m_pIntimacy = nullptr;
        fplayer::character* m_pText = nullptr;
    };

    DlgBreed(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);

    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller,
                    const RoradeVO::Cursor& cursor) override;
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    // Takes the same path as a release on the button, including the refusal while an effect runs.
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int, int, int, int, int, eng::video::SColor*) override {}
    void Update(int ms) override;
    void Show(bool show) override;
    void RegisterDisplayCallback(SwfDisplayCallback) override {}
    void _InitText() override {}

    void UpdateStage();

    st_tip m_tip;
    st_ball m_balls[2];
    st_progress m_progress;
    st_feed m_feed;
    fplayer::character* m_pList = nullptr;
    st_material m_materials[kMaterials];
    bool m_stageChanged = false;
    // Stays -1 until the first Show(true), then holds 0, or 3 after a tap on the first ball;
    // hiding the panel leaves it as it was.
    int m_stage = -1;
};
