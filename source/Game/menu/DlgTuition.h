/*
 * Declares a dialog page built from clip pointers, with small helper structs that each look after
 * one group of clips. The dialog holds the helpers by value, and their pointers start as null, so
 * init has to run before a helper is used. Two of them, the tip bubble and the tip hand, also need
 * their root assigned before init. Showing a bubble is split in two: the const GetPosAndDir
 * methods work out a position and a direction, and SetPosAndDir takes such a pair. Directions and
 * modes travel as plain ints, so the enums here are the key to those arguments.
 */
#pragma once
// The teaching overlay of the common menu: arrows, hands and hints, the tip and speaker bubbles,
// the tip box, the next and skip buttons, the catch button and the focus-mask hook.
#include "Game/menu/DlgBase.h"
#include "eng/core/vector2d.h"

#include <string>

class BaseMenu;

// One stretching bubble background.
struct _st_bubble {
    BaseMenu* menu = nullptr;
    fplayer::character* root = nullptr;
    fplayer::character* top = nullptr;
    fplayer::character* mid = nullptr;
    fplayer::character* bot = nullptr;
    float botBaseY = 0;
    float midBaseHeight = 0;

    void init(BaseMenu* owner);
    // Assigns a default-built object over this one, so all clip pointers and the menu become null
    // and both base measures 0. The bubble needs init again before its next use.
    void reset() { *this = _st_bubble(); }
    void setBubbleSize(fplayer::character* text, float line, float baseY, int lines);
};

// These numbers do not match ARROW_DIR: left is 3 here but 0 there, and up is 1 here but 2 there.
// Both are passed as int, so the compiler will not notice when one is used for the other.
enum TIP_BUBBLE_DIR { TIP_BUBBLE_RIGHT = 0, TIP_BUBBLE_UP = 1, TIP_BUBBLE_DOWN = 2, TIP_BUBBLE_LEFT = 3 };

// A bubble pointing at a button or a point; the home screen uses one for its own hints.
struct _st_tip_bubble {
    fplayer::character* root = nullptr; // set by the owner before init
    fplayer::character* text = nullptr;
    // Four entries, as many as TIP_BUBBLE_DIR has values, so a direction from 0 to 3 stays inside
    // the array.
    _st_bubble bubbles[4];
    BaseMenu* menu = nullptr;
    float lineHeight = 0;
    float textBaseY = 0;
    // Starts as down (2), a valid direction even before SetPosAndDir has been called.
    int dir = TIP_BUBBLE_DOWN;

    void init(BaseMenu* owner);
    void show(bool visible);
    void ShowBasedOnButton(bool visible, const std::string& text, fplayer::character* button,
                           eng::core::vector2d<float> factor, int lines);
    void ShowBasedOnPos(bool visible, const std::string& text, eng::core::vector2d<float> pos,
                        eng::core::vector2d<float> offset, bool animate, int lines, int direction);
    // Const: the result comes back through pos and direction and the bubble itself keeps its
    // state, so a caller can work out a placement without moving anything.
    void GetPosAndDirBasedOnButton(eng::core::vector2d<float>& pos, int& direction, fplayer::character* button,
                                   eng::core::vector2d<float> factor) const;
    // Takes a requested direction but returns the one to use through a separate reference, so
    // callers should go on with direction and not with requested.
    void GetPosAndDirBasedOnPos(eng::core::vector2d<float>& pos, int& direction, eng::core::vector2d<float> target,
                                eng::core::vector2d<float> offset, int requested) const;
    void SetPosAndDir(eng::core::vector2d<float> pos, int direction);
};

// The four pointing fingers of a hint.
struct _st_tip_hand {
    BaseMenu* menu = nullptr;
    fplayer::character* root = nullptr; // set by the owner before init
    fplayer::character* fingers[4] = {};

    void init(BaseMenu* owner);
    void show(bool visible);
};

// Has its own numbering, separate from TIP_BUBBLE_DIR. The values 0 to 3 fit the four entries of
// m_arrows.
enum ARROW_DIR { ARROW_LEFT = 0, ARROW_RIGHT = 1, ARROW_UP = 2, ARROW_BOTTOM = 3 };
enum BUTTON_POS { BUTTON_LEFT_ONLY = 0, BUTTON_RIGHT_ONLY = 1, BUTTON_BOTH = 2 };

class DlgTuition : public DlgBase {
public:
    enum TXT_ALIGN_MODE { ALIGN_LEFT = 0, ALIGN_RIGHT = 1, ALIGN_CENTRE = 2 };
    // Sizes m_anims, so an index into that array runs from 0 to 27. Raising it adds null entries
    // at the end.
    static constexpr int kAnims = 28;

    struct _st_mermaid_bubble {
        struct Side {
            fplayer::character* root = nullptr;
            fplayer::character* name = nullptr;
            fplayer::character* text = nullptr;
            fplayer::character* portrait = nullptr;
            fplayer::character* marker = nullptr;
        };
        BaseMenu* menu = nullptr;
        fplayer::character* root = nullptr;
        Side sides[2];
        int delay = 0;
        int elapsed = 0;

        // The second parameter has no name in this declaration, yet callers still have to pass it.
        void init(BaseMenu* owner, bool);
        // The bubble has two sides, and the left flag is a bool while speaker is an int. An int
        // converts to bool without an error, so swapped arguments would still compile.
        void setInfo(const std::string& text, int speaker, bool left, int delayMs);
    };

    using DlgBase::DlgBase;

    bool Init() override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    // Reports every drag as handled without looking at its arguments and without changing any
    // state.
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return true; }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    // Letting go outside the button counts as a normal release, so whatever onReleased does to end
    // a press also happens when the pointer has slid off the button first.
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void Update(int ms) override;
    void Show(bool show) override;
    // Deliberately has an empty body: calling it on this dialog releases nothing.
    void FreeTexture() override {}
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override;

    void ShowArrow(int dir, const eng::core::vector2d<float>& pos, const eng::core::vector2d<float>& offset);
    void GetArrowPos(fplayer::character* clip, int dir, eng::core::vector2d<float>& pos) const;
    void GetArrowDirectAndPos(int& dir, eng::core::vector2d<float>& pos, eng::core::vector2d<float> target) const;
    void SetArrowGroupVisible(bool visible);
    void ShowTuitionAnim(bool show, int id, const eng::core::vector2d<float>& pos);
    fplayer::character* GetTuitionAnimCh(int id) const;
    void ShowOtherRes(bool a, bool b, bool c);
    void ShowTipBubbleBasedOnButton(bool show, const std::string& text, fplayer::character* clip,
                                    eng::core::vector2d<float> factor);
    void ShowTipBubbleBasedOnPos(bool show, const std::string& text, eng::core::vector2d<float> pos,
                                 eng::core::vector2d<float> offset, bool animate);
    void ShowChatBubble(bool show, const std::string& text, bool catchButton, const char* sound, int dir, float x,
                        float y);
    void ShowFishBubble(bool show, const std::string& text, bool catchButton, const char* sound, int side,
                        int speaker, int delay);
    void ShowMermaidTip(bool portrait, bool showText, const std::string& text);
    void ShowTipBox(bool show, const std::string& t1, const std::string& t2, const std::string& t3);
    void ShowDesTxt(const std::string& text, float x, float y, int mode);
    void ShowButtonGroup(int pos, const std::string& t1, const std::string& t2);
    void AdjustLeftBtnToRight();
    void AdjustSkipBtnPosX();
    void ResetBtnPosX();
    // Copies the pointer and not the clip, so m_btn must be set first or the copy is null. If
    // m_btn is assigned again later, this has to be called again too.
    void InitBtnTotalToNext() { m_btnTotalToNext = m_btn; }
    void ShowTeachBeginSure(bool show, const char* title, const char* text);
    void ShowAnimTipBox(const std::string& text, bool show);
    void ShowRotatingLightCircle(bool show, float x, float y, float scale);
    void ShowBgMask(bool visible);
    void ShowEmptyBtn(bool visible);
    void SetAllChVisible(bool visible);
    void SetTuitionPageVisible(bool visible);
    bool ShowNewTuitionOnDlgTask(int id);
    // Static, so it can be called when no page object is at hand and cannot reach any of the
    // members below.
    static void ThrowItemSuccessAndSaveConfig();

    // The empty braces set all entries to null, so an entry that was never filled can be told from
    // a found clip.
    fplayer::character* m_anims[kAnims] = {};
    fplayer::character* m_arrowGroup = nullptr;
    fplayer::character* m_infoGroup = nullptr;
    fplayer::character* m_buttonGroup = nullptr;
    fplayer::character* m_desText = nullptr;
    fplayer::character* m_otherRes = nullptr;
    fplayer::character* m_background = nullptr;
    fplayer::character* m_teachGroup = nullptr;
    fplayer::character* m_btn = nullptr;
    fplayer::character* m_arrows[4] = {};
    fplayer::character* m_btnNext = nullptr;
    fplayer::character* m_btnSkip = nullptr;
    // Null until InitBtnTotalToNext runs; from then on it is the same clip as m_btn, so a change
    // made through one is seen through the other.
    fplayer::character* m_btnTotalToNext = nullptr;
    // Held by value, so its root must be assigned on this member before its init is called.
    _st_tip_bubble m_tipBubble;
    fplayer::character* m_tipBoxTexts[3] = {};
    fplayer::character* m_tipBox = nullptr;
    BaseMenu* m_tipBoxMenu = nullptr;
    _st_mermaid_bubble m_mermaidBubble;
    float m_btnSkipHomeX = 0;
    float m_btnNextHomeX = 0;
    struct _teach_begin_sure {
        BaseMenu* menu = nullptr;
        fplayer::character* root = nullptr;
        fplayer::character* title = nullptr;
        fplayer::character* text = nullptr;
        fplayer::character* btn1 = nullptr;
        fplayer::character* btn1Anim = nullptr;
        fplayer::character* btn1Txt = nullptr;
        fplayer::character* btn2 = nullptr;
        fplayer::character* btn2Anim = nullptr;
        fplayer::character* btn2Txt = nullptr;
        void init(BaseMenu* owner);
        void initText();
    } m_teachBeginSure;
    fplayer::character* m_displayCallback = nullptr;
    bool m_pageVisibleMemory = false;
    // A screen over the page has hidden it and not yet given it back.
    bool m_pageHidden = false;
    fplayer::character* m_smallBubbleGroup = nullptr;
    fplayer::character* m_instructionBox = nullptr;
    fplayer::character* m_instructionText = nullptr;
    fplayer::character* m_btnOk = nullptr;
    fplayer::character* m_btnOkText = nullptr;
    fplayer::character* m_light = nullptr;

private:
    // The parent may be left out, in which case it is null.
    fplayer::character* Sub(const char* path, fplayer::character* parent = nullptr);
    void ClearPointedFish();
};

// How many successful item throws are counted in the local configuration.
extern int tar_throw_item_count;
