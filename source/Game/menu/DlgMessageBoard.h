/*
 * Runs one sliding panel that holds two paged lists, one of tips and one of messages, with m_tab
 * deciding which of them is active. The data behind the lists lies in m_tips and m_entries, apart
 * from the row structs that hold the clips, so storing new data and redrawing rows are separate
 * steps. Input arrives through the DlgBase overrides, and the getters let other code read the
 * state without changing it.
 */
#pragma once
// The aquarium's message board: a panel sliding over the home screen or a visited aquarium. On
// the own aquarium it has the day's to-do tips and the visits and messages others left (select,
// player card, delete); on a visited one only that board's messages, with a text line to write
// one and the new-year greeting.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/VisitInfoModel/WebServiceRecords.h"
#include "base/proto/UserId.h"
#include "base/utils/kqvString.h"

#include <ctime>
#include <memory>
#include <string>
#include <vector>

class CCustomEditBox;

class DlgMessageBoard : public DlgBase {
public:
    static constexpr int kRows = 8;
    static constexpr int kTipLines = 8;
    static constexpr int kFullTips = 10;
    static constexpr int kInputLimit = 30;

    // GetAnimState returns these as a plain int, so renumbering them would silently break a caller
    // that compares against a number.
    enum AnimState { ANIM_CLOSED = 0, ANIM_OPEN = 1, ANIM_OPENING = 2, ANIM_CLOSING = 3 };

    // One message row (the own message system shows the same rows).
    struct msgItem {
        // A row holds plain pointers to its clips. Copying a msgItem, as a growing m_rows may do,
        // copies the pointers and not the clips, so both copies drive the same row on screen.
        msgItem(BaseMenu* menu, fplayer::character* row);
        // Name, local-day date and text of the entry; the row shows.
        void FillWithMsg(const VisitInfo& entry);
        void Clear();
        // A tap on the portrait opens the visitor's card over dialog.
        bool OnClickedIcon(int controller, const RoradeVO::Cursor& cursor, DlgBase* dialog);

        BaseMenu* menu = nullptr;
        fplayer::character* rowClip = nullptr;
        fplayer::character* nameText = nullptr;
        fplayer::character* timeText = nullptr;
        fplayer::character* infoText = nullptr;
        fplayer::character* portrait = nullptr;
        fplayer::character* selection = nullptr;
        fplayer::character* portraitButton = nullptr;
        // OnClickedIcon receives no user id, so whose card to open has to come from the row
        // itself.
        _UserId userId;
        std::string name;
    };

    struct _st_tab {
        fplayer::character* clip = nullptr;
        fplayer::character* text = nullptr;
        fplayer::character* bgtab = nullptr;
        fplayer::character* badge = nullptr;
        fplayer::character* badgeText = nullptr;
    };

    struct _st_tip_item {
        fplayer::character* line = nullptr;
        fplayer::character* btn = nullptr;
        fplayer::character* icon = nullptr;
        fplayer::character* title = nullptr;
        fplayer::character* progress = nullptr;
    };

    struct _st_tip_data {
        int32_t kind = 1;
        kqv::string_t<64> icon;
        // Both counts start at 0, so a share worked out as done / total needs a test for a zero
        // total first.
        int32_t done = 0;
        int32_t total = 0;
        kqv::string_t<128> text;
        // Assigns a freshly built value, so each field returns to its initialiser: kind goes back
        // to 1, not 0. A field added later is reset too, with no change here.
        void reset() { *this = _st_tip_data(); }
    };

    DlgMessageBoard(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    // CCustomEditBox is only forward-declared here, and the unique_ptr needs the complete type to
    // delete it. The destructor therefore has to be defined where that class is fully known;
    // defaulting it in this header would not compile for files that lack the definition.
    ~DlgMessageBoard() override;

    void ShowEffectFinish(bool, void*) override {}
    bool Init() override;
    // Frees nothing. The edit box belongs to a unique_ptr and goes when the dialog is destroyed.
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    // A press that ends off its button finishes exactly like one that ends on it. Without this
    // forward, the work in onReleased would be skipped for such a release.
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void Update(int ms) override;
    void Show(bool show) override;
    void FreeTexture() override {}
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    bool OnClickCommonBack() override;
    bool BackToLastDlg() override;
    void _InitText() override;

    // ---- the hand-off of the portal's visit lists ----
    void SetVisitInfos(const std::vector<VisitInfo>& list) { m_entries = list; }
    // SetVisitInfos only stores its copy and touches no row, so the refresh has to follow it for
    // the list to show the new entries.
    void RefreshMsgBook();
    void SetNewYearGreetingInfo(const NewYearGreetingInfo& greeting);
    void SetNewVisitInfoCountSWFText(int count);

    // ---- to-do tips ----
    void SetTipData();
    void UpdateTipData();
    int SetTipListItem(int slot, int index, int perLine);
    void ClearTipList();
    void RefreshTipListBook();
    bool onClickedTipList(int controller, const RoradeVO::Cursor& cursor);

    void PushInMsgBoardWithoutAnim();
    void OnKeyboardHeightChange(int height);

    int SetMsgItem(int slot, int index, int perLine);
    void ClearMsgList();
    // The choice is a bool here but a number in m_tab, where 1 stands for the messages.
    void ShowGroup(bool messages);

    // ---- reads (the home screen, the submenu badge and the tests) ----
    int GetNewVisitCount() const { return m_newVisitCount; }
    int GetToDoCount() const { return m_toDoCount; }
    // Refers to the live vector. The next SetVisitInfos replaces its contents, so references to
    // single entries must not be kept across that call.
    const std::vector<VisitInfo>& GetEntries() const { return m_entries; }
    const std::vector<_st_tip_data>& GetTips() const { return m_tips; }
    bool IsTipRebuildPending() const { return m_tipRebuildPending; }
    bool IsOwnBoard() const { return m_ownBoard; }
    bool IsGreetingAvailable() const { return m_greetingAvailable; }
    // Points into m_headline, so copy the text if it must outlast the next change of the headline.
    const char* GetHeadline() const { return m_headline.c_str(); }
    const _UserId& GetBoardOwner() const { return m_boardOwner; }
    int GetSelectedRow() const { return m_selectedRow; }
    int GetTab() const { return m_tab; }
    int GetAnimState() const { return m_animState; }
    // The shown tab's list is neither held nor moving by itself.
    bool ListAtRest() const { return (m_tab == 1 ? m_msgList : m_tipList).AtRest(); }
    // Lends the box without giving up ownership: callers must not delete it, and they get null
    // while no box exists.
    CCustomEditBox* GetEditBox() const { return m_editBox.get(); }

    // The local midnight of t's day minus today's, in whole days.
    static int LocalDayDistance(time_t t, time_t now);
    // The clock the dates are measured against (null: the system's); tests put a fixed one here.
    static time_t (*s_now)();

private:
    void FindPanelClips();
    void BuildRowsAndTabs();
    void SetUpLists();
    // Both lists pass through the same parameter types. SetTipListItem and SetMsgItem share one
    // signature, as do ClearTipList and ClearMsgList, and changing one of a pair alone would break
    // that symmetry.
    void SetUpList(Book<DlgMessageBoard>& list, fplayer::character* listClip, fplayer::character* first,
                   fplayer::character* second, Book<DlgMessageBoard>::BindSlotFunc fill,
                   Book<DlgMessageBoard>::ClearSlotsFunc clear);
    // Repeats the test in ListAtRest, which is const and so cannot call this function. A change to
    // the tab numbering has to be made in both places.
    Book<DlgMessageBoard>& ActiveList() { return m_tab == 1 ? m_msgList : m_tipList; }
    void ShowTabs(bool visible);
    void SetHeadlineClip();
    void ShowEditing(bool on);
    void CancelSelection();
    void OnListTapped(int controller, const RoradeVO::Cursor& cursor);
    void SendMessage();
    void SendGreeting();
    void ClickPanelButton();
    void CarryOutDelete();
    void FinishEditing();
    void StepAnimation();
    void PlaceEditBox();
    void HomeVisitBadge();
    void AppendCardTips();
    void CompleteTipRebuild();
    // Takes the tip's kind, not its position, so reordering m_tips does not alter what a given
    // kind runs.
    void RunTip(int kind);

    Book<DlgMessageBoard> m_tipList;
    _UserId m_boardOwner;
    // The clip pointers in this class start null and must not be used before the clips have been
    // looked up.
    fplayer::character* m_panel = nullptr;
    fplayer::character* m_openBtn = nullptr;
    fplayer::character* m_panelCountText = nullptr;
    fplayer::character* m_barHandle = nullptr;
    int m_animState = ANIM_CLOSED;
    // A copy of the list handed over, so the caller may change or drop its own afterwards.
    std::vector<VisitInfo> m_entries;
    Book<DlgMessageBoard> m_msgList;
    std::vector<msgItem> m_rows;
    fplayer::character* m_editBtn = nullptr;
    fplayer::character* m_editBtnState = nullptr;
    fplayer::character* m_greetBtn = nullptr;
    fplayer::character* m_greetBtnState = nullptr;
    std::unique_ptr<CCustomEditBox> m_editBox;
    fplayer::character* m_headlineClip = nullptr;
    fplayer::character* m_editBtnLabel = nullptr;
    fplayer::character* m_greetBtnLabel = nullptr;
    std::string m_inputText;
    fplayer::character* m_sendBtn = nullptr;
    fplayer::character* m_editCover = nullptr;
    fplayer::character* m_editBackground = nullptr;
    fplayer::character* m_inputBtn = nullptr;
    fplayer::character* m_inputBar = nullptr;
    fplayer::character* m_mask = nullptr;
    // Starts at -1 because 0 is a valid row; test for a negative value before using it as an
    // index.
    int m_selectedRow = -1;
    fplayer::character* m_bottomBtn = nullptr;
    fplayer::character* m_inputLineText = nullptr;
    bool m_deletePending = false;
    fplayer::character* m_listTouch = nullptr;
    fplayer::character* m_panelBadge = nullptr;
    bool m_ownBoard = true;
    fplayer::character* m_msgListClip = nullptr;
    fplayer::character* m_tipListClip = nullptr;
    // Only the value 1 selects the message list. Any other value, including the initial 0, falls
    // through to the tips.
    int m_tab = 0;
    std::vector<_st_tab> m_tabs;
    std::vector<_st_tip_item> m_tipLines;
    std::vector<_st_tip_data> m_tips;
    // Starts true, so a new board reports its tips as still to be built.
    bool m_tipRebuildPending = true;
    kqv::string_t<256> m_headline;
    bool m_greetingAvailable = false;
    int m_toDoCount = 0;
    int m_newVisitCount = 0;
    int m_lastMsgCount = 0;
};
