/*
 * Declares a bar that keeps two lists, buttons bound to clips and items added by the owner, paired
 * by position when UpdateItem runs. The owner supplies the clip, items and listeners, then
 * forwards touches, time and icon drawing. Results come back in two ways: listeners hear of picks,
 * openings and mask changes, while one state callback gets direct access to both lists. Long
 * presses work only after SetLockEnabled(true).
 */
#pragma once
// A strip of up to eight item buttons inside an owner's clip ("panelToolBar"): a click picks an
// item and tells the listeners; a press held for 1.5 s masks the item off (or on again) instead;
// a drag moves the strip, which snaps back at once. Game thread only.
#include "Game/menu/DlgBase.h"
#include "eng/core/SColor.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

class CallbackFuncBase;
class ScrollBase;

class LockerToolBarListener {
public:
    virtual ~LockerToolBarListener() = default;
    virtual void OnCloseLockerToolBar(const fplayer::character* bar, void* data) = 0;
    virtual void OnOpenLockerToolBar(const fplayer::character* bar, void* data) = 0;
    // data carries the clicked item's id.
    virtual void OnClickLockerToolBar(const fplayer::character* bar, void* data, fplayer::character* extend) = 0;
    // Comes after the mask is switched, so IsItemMaskOff already gives the new answer.
    virtual void OnMaskChanged() = 0;
};

class LockerToolBar : public DlgBase {
public:
    static constexpr int kMaxButtons = 8;
    static constexpr int kLongPressMs = 1500;

    enum eArrow { ARROW_LEFT = 0, ARROW_RIGHT = 1 };

    struct tag_ToolBar {
        fplayer::character* root = nullptr;
        fplayer::character* arrowLeft = nullptr;
        fplayer::character* arrowRight = nullptr;
        fplayer::character* mask = nullptr;
        fplayer::character* group = nullptr;
        fplayer::character* firstButton = nullptr;
        bool flag = false;
        eArrow arrow = ARROW_LEFT;
        // Measured once in Init, widths in pixels; later changes of the clips are not picked up,
        // and AdjustMoveDist alters maskWidth.
        float rootX = 0, rootWidth = 0;
        float maskX = 0, maskWidth = 0;
        float groupX = 0, groupWidth = 0;
        // The width of one hidden item on each side.
        float step = 0;
        void Init(fplayer::character* clip);
    };

    struct tag_ButtonData {
        int word0 = 0, word1 = 0;
        // A filled prefix moves the label to the postfix field.
        std::string prefix;
        std::string label;
        std::string extra[5];
        eng::video::SColor color{255, 255, 255, 255};
        // While true, color is not used; a disabled item is drawn grey either way.
        bool plain = true;
        // A filled icon replaces all the text.
        std::string icon;
        // Handed to the listeners and looked up by SetItemEnable and IsItemMaskOff; among
        // duplicates the first item answers.
        int id = -1;
        bool enabled = true;
        bool maskOff = false;
    };

    struct tag_Button {
        fplayer::character* root = nullptr;
        fplayer::character* main = nullptr;
        fplayer::character* extend = nullptr;
        fplayer::character* text = nullptr;
        fplayer::character* prefix = nullptr;
        fplayer::character* postfix = nullptr;
        fplayer::character* display = nullptr;
        fplayer::character* maskOff = nullptr;
        // The position in m_items of the item shown; -1 until UpdateItem, and past the end for a
        // button without an item.
        int index = -1;
        void Init(fplayer::character* clip);
        void SetText(BaseMenu* menu, const tag_ButtonData& item);
    };

    // What the state callback gets after clicks and mask changes.
    struct StateRecord {
        int* extra;
        std::vector<tag_Button>* buttons;
        std::vector<tag_ButtonData>* items;
    };

    LockerToolBar();
    ~LockerToolBar() override;

    using DlgBase::Init;
    void Init(fplayer::character* clip);
    void AddItem(tag_ButtonData& item);
    void UpdateItem();
    void SetItemEnable(int id, bool enable);
    bool IsItemMaskOff(int id) const;
    void SetArrow(eArrow arrow);
    void AdjustMoveDist();
    void DoLocker(void* open);
    void AddListener(LockerToolBarListener* listener);
    void SetLockEnabled(bool on) { m_bLockEnabled = on; }
    // Owned from here on.
    void SetStateCallback(CallbackFuncBase* callback);
    using DlgBase::displayCallback;
    void displayCallback(int x, int y, int index);

    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override;
    void Update(int ms) override;
    void Show(bool show) override { DlgBase::Show(show); }
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override {}

    const std::vector<tag_Button>& GetButtons() const { return m_buttons; }
    const std::vector<tag_ButtonData>& GetItems() const { return m_items; }
    int GetSelected() const { return m_selected; }
    const tag_ToolBar& GetToolBar() const { return m_toolBar; }

private:
    bool InsideBar(const fplayer::character* ch) const;
    int ButtonOf(const fplayer::character* ch) const;
    void CancelLongPress() { m_bLongPress = false; }
    void RunStateCallback();
    void ResetScroll();

    std::list<LockerToolBarListener*> m_listeners;
    tag_ToolBar m_toolBar;
    std::unique_ptr<CallbackFuncBase> m_pLockCallback;
    int m_extra[8] = {};
    // A position in m_items, not an id; a negative value becomes 0 at the next UpdateItem.
    int m_selected = -1;
    std::vector<tag_Button> m_buttons;
    std::vector<tag_ButtonData> m_items;
    // Set on release when the strip had moved; onClicked then refuses the click.
    bool m_bScrolled = false;
    // A snap resets the scroller in the middle of a drag, so this flag carries the movement on to
    // the release.
    bool m_bDragSnapped = false;
    int m_lastClicked = 0;
    // The finger's place at the press or the latest snap.
    float m_lastX = 0, m_lastY = 0;
    int m_firstCallbackIndex = 0;
    float m_iconLeft = 0, m_iconRight = 0, m_iconTop = 0, m_iconBottom = 0;
    bool m_bLockEnabled = false;
    bool m_bLongPress = false;
    // Milliseconds left; counts down only while m_bLongPress is set.
    int m_longPressMs = kLongPressMs;
    int m_longPressIndex = 0;
    // Set when a long press fires; cleared by the click it stops or by the next press with locking
    // on.
    bool m_bSwallowClick = false;
    std::unique_ptr<CallbackFuncBase> m_pStateCallback;
    std::unique_ptr<ScrollBase> m_scroll;
};
