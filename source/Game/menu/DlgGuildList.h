/*
 * Declares a dialog that keeps two parallel lists, the full guild list and the search results,
 * each with its own row map, requested count, Book, shown-first index and ten row slots. The flag
 * m_searchMode selects the current set, and the Active helpers turn that flag into references, so
 * paging code can be written once for both lists. Rows arrive through the PushBack methods, and
 * the Set...Item methods put them into slots. The search panel struct holds the clips and slots of
 * both lists, while the Books and row maps belong to the dialog itself.
 */
#pragma once
// The guild list of the overlay: every guild as a ranked list loaded from the lobby page by page
// while the player scrolls, a search by name whose results fill a second list in the same
// panel, a tap on a row that asks for the guild's details (the session's answer opens its home
// page), and the application popup the home page also embeds.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/TrophyDisplay.h"
#include "base/utils/kqvString.h"
#include "vkrn_client/GuildRecords.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A forward declaration is enough here because only pointers to the edit box are held; code that
// calls or deletes one needs the full type.
class CCustomEditBox;

class DlgGuildList : public DlgBase {
public:
    // Sizes both slot arrays, so each list has ten row objects however many guilds its map holds.
    static constexpr int kSlots = 10;
    static constexpr int kFirstPage = 20;
    static constexpr int kPage = 10;
    static constexpr int kPageLines = 4;
    static constexpr int kDetailWait = 39181;

    // The application popup: a message (text 968 by default) sent with the guild's id.
    struct _st_dlg_guild_apply {
        void reset();
        void init(BaseMenu* menu);
        void initText();
        void show(bool visible, unsigned int guildId);
        void update(int ms);
        void onPressed(const fplayer::character* ch);
        void onReleased(const fplayer::character* ch);
        void onClicked(const fplayer::character* ch);
        // The null test comes first, so the question can be asked before init() has found the
        // clips; the answer is then false.
        bool visible() const { return panel && panel->m_visible; }
        void commit();
        void release();

        // The popup is handed a BaseMenu and not a DlgGuildList, which is what lets a different
        // dialog embed it.
        BaseMenu* menu = nullptr;
        fplayer::character* panel = nullptr;
        fplayer::character* closeBtn = nullptr;
        fplayer::character* text = nullptr;
        fplayer::character* text01 = nullptr;
        fplayer::character* okBtn = nullptr;
        fplayer::character* okText = nullptr;
        fplayer::character* okAnim = nullptr;
        fplayer::character* inputBtn = nullptr;
        fplayer::character* inputText = nullptr;
        // A raw pointer in a struct with no destructor of its own: destroying the struct does
        // nothing to the edit box, and copying the struct would leave two copies pointing at one
        // box.
        CCustomEditBox* editBox = nullptr;
        fplayer::character* messageClip = nullptr;
        std::string message;
        // commit() takes no argument, so the id given to show() has to be kept here until the
        // player confirms.
        unsigned int guildId = 0;
    };

    // One row slot of either list.
    struct _st_guild_search_item {
        void init(BaseMenu* menu, fplayer::character* slot);
        // members is text, so the caller formats the count before the call, whereas the ranks and
        // the activity come in as numbers.
        void setText(int previousRank, int rank, int activity, const char* name, const char* members);

        fplayer::character* slot = nullptr;
        fplayer::character* icon = nullptr;
        fplayer::character* rank = nullptr;
        fplayer::character* rankChange = nullptr;
        fplayer::character* rankChangeText = nullptr;
        fplayer::character* upDown = nullptr;
        fplayer::character* name = nullptr;
        fplayer::character* number = nullptr;
        fplayer::character* active = nullptr;
        fplayer::character* joinBtn = nullptr;
        fplayer::character* joinAnim = nullptr;
        fplayer::character* trophy = nullptr;
        // Held by value, so each of the twenty slots across both lists has its own model state, at
        // an address that stays fixed as long as the dialog lives.
        _st_model_info trophyModel;
        BaseMenu* menu = nullptr;
    };

    // The search panel: the search entry and the clips of both lists.
    struct _st_guild_search {
        void reset();
        void init(BaseMenu* menu, fplayer::character* panelClip);
        void initText();
        void initState(bool activate);
        void update();
        void commit();
        // The search field's click; true when a search request went out.
        void onClicked(const fplayer::character* ch);
        void release();

        BaseMenu* menu = nullptr;
        fplayer::character* panel = nullptr;
        fplayer::character* label = nullptr;
        fplayer::character* inputBtn = nullptr;
        fplayer::character* textDisplay = nullptr;
        fplayer::character* searchBtn = nullptr;
        fplayer::character* searchBtnText = nullptr;
        fplayer::character* hint = nullptr;
        fplayer::character* deleteBtn = nullptr;
        fplayer::character* touchArea = nullptr;
        fplayer::character* mask = nullptr;
        fplayer::character* prompt = nullptr;
        fplayer::character* searchBar = nullptr;
        fplayer::character* listBar = nullptr;
        fplayer::character* listGroup = nullptr;
        fplayer::character* searchGroup = nullptr;
        CCustomEditBox* editBox = nullptr;
        std::string searchText;
        bool searchEnabled = false;
        fplayer::character* titleRow = nullptr;
        fplayer::character* titleTexts[5] = {};
        // Both arrays live in this struct, including the slots of the unfiltered list, so
        // switching lists swaps which array is used and need not rebind any clips.
        _st_guild_search_item searchSlots[kSlots];
        _st_guild_search_item listSlots[kSlots];
    };

    DlgGuildList(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);
    ~DlgGuildList() override;

    bool Init() override;
    // The body is empty, so a call through DlgBase does nothing here; the popup and the search
    // panel each have a release() of their own.
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    // A finger that slides off a button before lifting gets the same handling as one that lifts on
    // it, so whatever onReleased puts back after a press is put back here too.
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor) override;
    void Update(int ms) override;
    void Show(bool show) override;
    bool IsShow() override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    bool OnClickCommonBack() override { return BackToLastDlg(); }
    bool BackToLastDlg() override;
    void _InitText() override;

    // Opens the list afresh over caller (hidden), unless it is shown already.
    static void ShowGuildList(DlgBase* caller);
    void ShowInitGuildList();
    // start and total come with the rows because the size of one page tells neither where it
    // belongs in the list nor whether more follows.
    void PushBackGuildList(unsigned int start, unsigned int total, const std::vector<GUILD_BRIEF_INFO>& rows,
                           const kqv::string_t<32>& filter);
    void PushBackGuild(unsigned int start, unsigned int total, const std::vector<GUILD_BRIEF_INFO>& rows,
                       const kqv::string_t<32>& filter);
    // The id is forwarded even when visible is false, so a caller that hides the popup still has
    // to supply one.
    void SetGuildApplyVisible(bool visible, unsigned int guildId) { m_apply.show(visible, guildId); }
    void EraseVecAlreadySendApply(unsigned int guildId);
    bool HasApplied(unsigned int guildId) const;
    void AddApplied(unsigned int guildId);

    void InitGuildListBook(int count);
    void InitGuildSearchBook(int count);
    void RefreshGuildListBook(int first, int count);
    void RefreshGuildSearchBook(int first, int count);
    void SendGetGuildItem();
    // Shares its signature with SetGuildSearchItem, as ClearListItem does with ClearSearchItem, so
    // either pair can serve as the fill and clear callbacks of SetUpBook. Change both of a pair
    // together.
    int SetGuildListItem(int slot, int index, int perSlot);
    int SetGuildSearchItem(int slot, int index, int perSlot);
    void ClearListItem();
    void ClearSearchItem();

    // Read by the session's handlers and the tests.
    const std::map<int, GUILD_BRIEF_INFO>& GetGuildRows() const { return m_guildRows; }
    const std::map<int, GUILD_BRIEF_INFO>& GetSearchRows() const { return m_searchRows; }
    const std::vector<unsigned int>& GetAppliedGuilds() const { return m_applied; }
    bool IsSearchMode() const { return m_searchMode; }
    int GetRequestedCount() const { return m_requested; }
    int GetSearchRequestedCount() const { return m_searchRequested; }
    // Unlike the const getters above, these four give out state the caller can modify.
    _st_guild_search& GetSearch() { return m_search; }
    _st_dlg_guild_apply& GetApply() { return m_apply; }
    Book<DlgGuildList>& GetGuildBook() { return m_guildBook; }
    Book<DlgGuildList>& GetSearchBook() { return m_searchBook; }

private:
    // One routine serves both lists, so everything that differs between them is a parameter. slots
    // carries no length and must point at an array of kSlots entries.
    void SetUpBook(Book<DlgGuildList>& book, fplayer::character* group, _st_guild_search_item* slots,
                   fplayer::character* bar, Book<DlgGuildList>::BindSlotFunc fill,
                   Book<DlgGuildList>::ClearSlotsFunc clear, int count);
    void RefreshBook(Book<DlgGuildList>& book, fplayer::character* bar, int first, int count);
    // All three Active helpers test the same flag on each call. Changing m_searchMode between two
    // calls would pair one list's rows with the other's book or count, so don't keep their
    // references across a switch.
    Book<DlgGuildList>& ActiveBook() { return m_searchMode ? m_searchBook : m_guildBook; }
    std::map<int, GUILD_BRIEF_INFO>& ActiveRows() { return m_searchMode ? m_searchRows : m_guildRows; }
    // Each list pages on its own count: a search that pages must not stop the guild list's pages.
    int& ActiveRequested() { return m_searchMode ? m_searchRequested : m_requested; }
    // Takes the rows as a parameter, so a slot can be filled from either list whatever the current
    // mode. The map is const, which rules out operator[] and its habit of inserting a blank guild
    // for a missing index.
    int FillSlot(_st_guild_search_item& slot, const std::map<int, GUILD_BRIEF_INFO>& rows, int index, int count);
    void ShowGuildRows();
    void ShowSearchRows();
    void OpenTappedGuild(int controller, const RoradeVO::Cursor& cursor);
    // The result is a bare pointer without a length, so a loop over it must stop at kSlots, using
    // indexes 0 to 9.
    _st_guild_search_item* SlotsShown();
    bool InputRefused();

    fplayer::character* m_dlgSearchBtn = nullptr;
    _st_dlg_guild_apply m_apply;
    // A plain vector does not reject duplicates, so keeping each id once is up to the code that
    // adds to it.
    std::vector<unsigned int> m_applied;
    int m_requested = 0;
    fplayer::character* m_intro = nullptr;
    fplayer::character* m_title01 = nullptr;
    // A map can have gaps that a vector could not. With keys 0 to 19 and 30 to 39 its size is 30,
    // yet key 25 is absent, so look an index up before using it.
    std::map<int, GUILD_BRIEF_INFO> m_guildRows;
    Book<DlgGuildList> m_guildBook;
    _st_guild_search m_search;
    std::map<int, GUILD_BRIEF_INFO> m_searchRows;
    bool m_searchMode = false;
    // Kept apart from m_requested: with 30 there and 20 here, ActiveRequested() gives 20 in search
    // mode and 30 again after leaving it.
    int m_searchRequested = 0;
    Book<DlgGuildList> m_searchBook;
    // Starts at -1, which no row index takes, so the initial state can be told from a list whose
    // first shown row is 0.
    int m_guildShownFirst = -1;
    int m_searchShownFirst = -1;
};
