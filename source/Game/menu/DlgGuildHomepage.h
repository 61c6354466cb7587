/*
 * Declares the guild page together with the structs that hold the clips of its panels. Each panel
 * struct finds its clips in its own init, and a Book scrolls the matching list through slots that
 * the page fills and clears, with m_members, m_msgs and m_logos as the data behind them. Most clip
 * pointers start as null and are set by Init, so Init has to come before the first showing. After
 * that, one of the two opening methods chooses between own and visited guild, and the touch
 * handlers and Update carry on from there.
 */
#pragma once
// The guild home page of the overlay: the player's own guild or a visited one, with four panels
// switched by tabs (the information page with the announcement, the applications, the members
// and the guild skills) and the logo panel. The session marks the page for update; the page
// acts on the marks in its Update while it shows the own guild.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgGuildList.h"
#include "Game/menu/RechargeRecords.h"
#include "Game/menu/TrophyDisplay.h"
#include "base/proto/UserId.h"
#include "base/utils/kqvString.h"
#include "vkrn_client/GuildRecords.h"
#include "vkrn_client/User.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// A forward declaration is enough here because the header just holds a pointer; a source file that
// calls the edit box must include its full header.
class CCustomEditSwfBox;

// Two kinds of state live side by side: clip pointers, found once in Init, and guild data,
// replaced on each opening or refresh. Code that touches a clip has to cope with null, since a
// lookup may find nothing.
class DlgGuildHomepage : public DlgBase {
public:
    // Sizes the array of member rows. With two cards in a row, 8 rows hold 16 cards.
    static constexpr int kMemberRows = 8;
    // Sizes the array of application items, which stand one to a slot, unlike the member cards.
    static constexpr int kMsgItems = 10;
    static constexpr int kSkillItems = 8;
    // Init looks up this many line clips by number, bgheraldryline01 to bgheraldryline05, so a
    // larger value needs matching clips in the movie.
    static constexpr int kLogoLines = 5;
    // Together with the rule that a started line counts, this gives the length of the logo list:
    // 34 logos make 8 full lines and one with 2, so 9 lines.
    static constexpr int kLogoCells = 4;
    static constexpr int kLogoIds = 34;
    static constexpr int kInfoLogoId = 100;
    static constexpr int kInfoTrophyId = 101;
    static constexpr int kThumbMin = 42;

    // The information page (tab 0).
    struct _st_guild_info {
        ~_st_guild_info();
        void init(BaseMenu* menu, fplayer::character* root);
        void initText();
        void update(int ms);
        void onPressed(const fplayer::character* ch, const RoradeVO::Cursor& cursor);
        void onReleased(const fplayer::character* ch, const RoradeVO::Cursor& cursor);
        void onDragged(const fplayer::character* ch, const RoradeVO::Cursor& cursor);
        void onClicked(const fplayer::character* ch, const RoradeVO::Cursor& cursor);
        void initAnnounceTextPos();
        void setScrollBar();
        void setAnnounceDragPos(const RoradeVO::Cursor& cursor);
        void updateScrollBar();
        void initEdit();
        // Takes in a finished edit; true when the announcement was the text edited.
        bool commit();
        // The page asks this before passing on a press, release or click. A root that was not
        // found counts as hidden, so those handlers then stay out of play.
        bool visible() const { return root && root->m_visible; }

        BaseMenu* menu = nullptr;
        fplayer::character* root = nullptr;
        fplayer::character* logoArea = nullptr;
        fplayer::character* nameLabel = nullptr;
        fplayer::character* namePart1 = nullptr;
        fplayer::character* namePart2 = nullptr;
        fplayer::character* levelLabel = nullptr;
        fplayer::character* levelBadge = nullptr;
        fplayer::character* levelText = nullptr;
        fplayer::character* levelBadgeText = nullptr;
        fplayer::character* activityLabel = nullptr;
        fplayer::character* activityBar = nullptr;
        fplayer::character* activityText = nullptr;
        fplayer::character* activityText01 = nullptr;
        fplayer::character* memberLabel = nullptr;
        fplayer::character* memberCount = nullptr;
        fplayer::character* help1 = nullptr;
        fplayer::character* help2 = nullptr;
        fplayer::character* tip = nullptr;
        fplayer::character* tipTitle = nullptr;
        fplayer::character* tipInfo = nullptr;
        fplayer::character* tipOk = nullptr;
        fplayer::character* tipOkText = nullptr;
        fplayer::character* donation1 = nullptr;
        fplayer::character* input1Btn = nullptr;
        fplayer::character* input1Text = nullptr;
        fplayer::character* donation2 = nullptr;
        fplayer::character* input2Btn = nullptr;
        fplayer::character* input2Text = nullptr;
        fplayer::character* btn1 = nullptr;
        fplayer::character* btn1Anim = nullptr;
        fplayer::character* btn1Text = nullptr;
        fplayer::character* trophyArea = nullptr;
        _st_model_info trophy;
        fplayer::character* noticeTitle = nullptr;
        fplayer::character* notice = nullptr;
        fplayer::character* btn3 = nullptr;
        fplayer::character* btn3Anim = nullptr;
        fplayer::character* btn3Text = nullptr;
        fplayer::character* dragArea = nullptr;
        // Starts out as the own guild, in step with the page's m_bState.
        bool myGuild = true;
        uint32_t guildId = 0;
        fplayer::character* scrollGroup = nullptr;
        fplayer::character* thumb = nullptr;
        fplayer::character* thumbBtn = nullptr;
        float trackTop = 0;
        float trackHeight = 0;
        float thumbHeight = 0;
        RoradeVO::Cursor thumbCursor;
        bool syncThumb = false;
        bool changed = false;
        float textTop = 0;
        float boxHeight = 0;
        float textHeight = 0;
        std::string announceText;
        uint32_t lastTime = 0;
        bool inertia = false;
        float speed = 0;
        float lastX = 0, lastY = 0;
        float pressX = 0, pressY = 0;
        RoradeVO::Cursor releaseCursor;
        // May be null, so the page tests it before each use. Hiding the page switches an active
        // box off.
        CCustomEditSwfBox* editBox = nullptr;
        // Set back to null when the page hides; together with editedText and changed it describes
        // one edit, and the three must be reset together.
        fplayer::character* editTarget = nullptr;
        std::string editedText;
        std::string curAnnouncement;
        // Held by value, so it lives as long as the information page. It has an edit box of its
        // own, which the page also closes on hiding.
        DlgGuildList::_st_dlg_guild_apply apply;

        // The clock of the announcement's drags; tests put a manual one here.
        typedef uint32_t (*Clock)();
        // Static, so replacing it changes the clock for each instance at once. As a plain function
        // pointer it takes a free function or a lambda without captures.
        static Clock s_clock;
    };

    // One member card. It has no destructor and its pointers are raw, so destroying or copying a
    // card leaves the clips themselves untouched.
    struct _st_member_item {
        void init(BaseMenu* menu, fplayer::character* clip);
        void initText();

        BaseMenu* menu = nullptr;
        fplayer::character* root = nullptr;
        fplayer::character* btn = nullptr;
        fplayer::character* portrait = nullptr;
        fplayer::character* man = nullptr;
        fplayer::character* woman = nullptr;
        fplayer::character* name = nullptr;
        fplayer::character* level = nullptr;
        fplayer::character* position = nullptr;
        fplayer::character* boss = nullptr;
        fplayer::character* vice = nullptr;
        fplayer::character* official = nullptr;
        fplayer::character* online = nullptr;
        // The cursor is tested against this clip, while the pressed look is a frame of btn01Anim;
        // both are needed for the button to respond visibly.
        fplayer::character* btn01 = nullptr;
        fplayer::character* btn01Anim = nullptr;
        fplayer::character* btn01Text = nullptr;
        // Exactly four integers, because StoreRect takes a reference to an array of that size.
        int rect[4] = {};
    };

    // One scrolling row with its two cards side by side. The touch handlers walk rows first and
    // then cards, so a new card position needs no change there as long as it stays in items.
    struct _st_member_row {
        fplayer::character* row = nullptr;
        _st_member_item items[2];
    };

    struct _st_guild_member {
        void init(BaseMenu* menu, fplayer::character* root);
        void initText();

        BaseMenu* menu = nullptr;
        fplayer::character* root = nullptr;
        fplayer::character* group = nullptr;
        fplayer::character* mask = nullptr;
        fplayer::character* touchArea = nullptr;
        fplayer::character* barBtn = nullptr;
        _st_member_row rows[kMemberRows];
    };

    // One application with two buttons. A press tries btn01 before btn02 and stops at the first
    // hit, so at most one of them shows as pressed.
    struct _st_guild_msg_item {
        void init(BaseMenu* menu, fplayer::character* clip);
        void initText();

        BaseMenu* menu = nullptr;
        fplayer::character* root = nullptr;
        fplayer::character* btn = nullptr;
        fplayer::character* portrait = nullptr;
        fplayer::character* man = nullptr;
        fplayer::character* woman = nullptr;
        fplayer::character* name = nullptr;
        fplayer::character* level = nullptr;
        fplayer::character* state = nullptr;
        fplayer::character* btn01 = nullptr;
        fplayer::character* btn01Anim = nullptr;
        fplayer::character* btn01Text = nullptr;
        fplayer::character* btn02 = nullptr;
        fplayer::character* btn02Anim = nullptr;
        fplayer::character* btn02Text = nullptr;
        int rect[4] = {};
    };

    // Has no bar button, unlike the member and skill panels, so its book is given just the touch
    // area and scrolls by dragging the list.
    struct _st_guild_msg {
        void init(BaseMenu* menu, fplayer::character* root);

        BaseMenu* menu = nullptr;
        fplayer::character* root = nullptr;
        fplayer::character* group = nullptr;
        fplayer::character* mask = nullptr;
        fplayer::character* touchArea = nullptr;
        _st_guild_msg_item items[kMsgItems];
    };

    struct _st_guild_skill_item {
        void init(BaseMenu* menu, fplayer::character* clip);

        BaseMenu* menu = nullptr;
        fplayer::character* root = nullptr;
        fplayer::character* icon = nullptr;
        fplayer::character* lock = nullptr;
        fplayer::character* on = nullptr;
        fplayer::character* off = nullptr;
        fplayer::character* name = nullptr;
        fplayer::character* info = nullptr;
        fplayer::character* unlock = nullptr;
    };

    // Init hands both touchArea and barBtn to the skill book, so they must be found by this init
    // before that happens.
    struct _st_guild_skill {
        void init(BaseMenu* menu, fplayer::character* root);

        BaseMenu* menu = nullptr;
        fplayer::character* root = nullptr;
        fplayer::character* group = nullptr;
        fplayer::character* touchArea = nullptr;
        fplayer::character* barBtn = nullptr;
        fplayer::character* mask = nullptr;
        _st_guild_skill_item items[kSkillItems];
    };

    // One line of the logo panel. Init fills a local line and pushes a copy into m_logoLines; the
    // copy carries its own vector of cells but points to the same clips.
    struct _st_guild_logo_list {
        struct _st_logo_item {
            BaseMenu* menu = nullptr;
            fplayer::character* cell = nullptr;
            fplayer::character* frameClip = nullptr;
            fplayer::character* btn = nullptr;
            fplayer::character* icon = nullptr;
        };
        void init(BaseMenu* menu, fplayer::character* line);

        BaseMenu* menu = nullptr;
        fplayer::character* line = nullptr;
        std::vector<_st_logo_item> cells;
    };

    DlgGuildHomepage(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);
    ~DlgGuildHomepage() override;

    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    // A release off the button is handled like one on it. Otherwise a finger that slid away would
    // leave the pressed frame standing and the book without the end of its gesture.
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor) override
    {
        DlgBase::PlayClickSfx(ch, controller, cursor);
    }
    void Update(int ms) override;
    void Show(bool show) override;
    bool IsShow() override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    bool OnClickCommonBack() override;
    void _InitText() override;

    // Opening.
    void ShowMyGuildHomepage();
    // The caller supplies the data because the client's current guild is the player's own. The
    // information page, the member list and the skills are filled here and not refreshed by
    // ShowTab, which skips loading for a visited guild.
    void ShowVisitGuildHomepage(const GUILD& guild, const std::map<_UserId, vkrn::User>& members);
    // Merely raises a mark, so it is cheap to call repeatedly: several calls before the next
    // Update lead to one refresh.
    void SetUpdateGuildHomepage(bool update) { m_updateHome = update; }
    // Leads to ShowTab in a later Update and keeps the tab that is open. While a guild is being
    // visited the mark waits.
    void SetUpdateGuildTab(bool update) { m_updateTab = update; }
    void ShowTab();
    // Expects 0 to 3. Another number would match none of the panels and leave the page without
    // content.
    void ShowGuildItem(int tab);
    // Called on opening and around text editing, which can leave the page shifted.
    void ResetDlgPosY();

    // Information page.
    void SetGuildInfoPageInfo(const GUILD& guild);
    void ShowGuildUpgradeActivityFrame(const GUILD& guild);
    void RefreshGuildAnnouncement(const char* text);
    void GetGuildNameAndLogoForUser(const vkrn::User* user, kqv::string_t<256>& name, kqv::string_t<256>& logo);
    // The two parts of a guild name: before the markup (the character just before it dropped) and
    // the markup on.
    static void SplitGuildName(const std::string& name, std::string& part1, std::string& part2);

    // Members.
    static void InitGuildMemberVec(std::vector<vkrn::User>& out, const std::set<_UserId>& ids);
    // Serves the visited guild, whose members arrive as complete records keyed by id.
    static void InitGuildMemberVec(std::vector<vkrn::User>& out, const std::map<_UserId, vkrn::User>& users);
    static bool SequenceGuildMember(const vkrn::User& a, const vkrn::User& b);
    void RefreshGuildMemberList();
    void InitGuildMemberBook();
    int SetGuildMemberItem(int slot, int first, int perSlot);
    void ClearMemberItemList();
    void ShowMemberInfo(int row, int index);
    uint32_t GetGuildMemberAuthority(const _UserId& id);
    int GetTitle(const _UserId& id);

    // Applications.
    void SendGetGuildMsgInfo(bool force);
    void RefreshGetGuildMsgList();
    void RefreshGuildMsgNum(int count);
    void PushBackVecGuildMsg(const std::vector<GUILD_APPLICATION_INFO>& list);
    void EraseCurMsgFromVecGuildMsg(const _UserId& applicant);
    void RefreshGuildMsgList();
    void InitGuildMsgBook();
    int SetGuildMsgItem(int slot, int index, int perSlot);
    void ClearMsgItemList();
    void ShowMsgInfo(int slot, int index);

    // Skills and logos.
    void InitGuildSkillsBook();
    int SetGuildSkillsItem(int slot, int index, int perSlot);
    void ClearGuildSkillsItemList();
    void SetGuildSkillsInfo(int slot, int index);
    void ShowGuildLogoList();
    void InitGuildLogoList();
    int SetGuildLogoItem(int slot, int firstIndex, int perSlot);
    void ClearGuildLogoList();
    void CallbackModifiyGuildLogo(void* buttonId);
    void ClearGuildLogoData();
    // Lines of the logo list: a started line counts.
    int LogoLineCount() const;

    // Set while the page shows the player's own guild.
    bool m_bState = true;

    // Read by the tests.
    int GetCurTab() const { return m_curTab; }
    bool IsUpdatePending() const { return m_updateHome; }
    bool IsTabUpdatePending() const { return m_updateTab; }
    const std::vector<vkrn::User>& GetMembers() const { return m_members; }
    const std::vector<GUILD_APPLICATION_INFO>& GetApplications() const { return m_msgs; }
    int GetApplicationCount() const { return m_msgCount; }
    bool IsCountedOnly() const { return m_countedOnly; }
    bool IsMsgRefreshPending() const { return m_msgRefreshPending; }
    int GetGuildLevel() const { return m_guildLevel; }
    const kqv::string_t<256>& GetGuildName() const { return m_guildName; }
    _st_guild_info& GetInfo() { return m_info; }
    _st_guild_member& GetMemberPanel() { return m_memberPanel; }
    _st_guild_msg& GetMsgPanel() { return m_msgPanel; }
    _st_guild_skill& GetSkillPanel() { return m_skillPanel; }
    // Valid numbers are 1 to 3; anything else yields null instead of reading outside the array or
    // returning the unused slot 0.
    fplayer::character* GetTabButton(int i) const { return i >= 1 && i <= 3 ? m_tabBtns[i] : nullptr; }
    fplayer::character* GetTabArea(int i) const { return i >= 1 && i <= 3 ? m_tabAreas[i] : nullptr; }
    fplayer::character* GetListButton() const { return m_listBtn; }
    std::vector<GuildLogo>& GetLogos() { return m_logos; }
    int GetSelectedLogo() const { return m_selectedLogo; }
    // Both values are stored in one call, as a price means nothing without its currency.
    void SetLogoPrice(int currency, int price)
    {
        m_logoCurrency = currency;
        m_logoPrice = price;
    }
    fplayer::character* GetLogoPanel() const { return m_logoPanel; }
    std::vector<_st_guild_logo_list>& GetLogoLines() { return m_logoLines; }
    Book<DlgGuildHomepage>& GetLogoBook() { return m_logoBook; }
    Book<DlgGuildHomepage>& GetMemberBook() { return m_memberBook; }
    Book<DlgGuildHomepage>& GetMsgBook() { return m_msgBook; }

private:
    bool InputRefused();
    bool Approver();
    // Takes the functions that fill and clear slots as arguments, so one setup can serve lists
    // with different items.
    void SetUpBook(Book<DlgGuildHomepage>& book, fplayer::character* group, fplayer::character* slot0,
                   fplayer::character* slot1, fplayer::character* bar, int perRow, int slots, int window, int page,
                   int count, Book<DlgGuildHomepage>::BindSlotFunc fill, Book<DlgGuildHomepage>::ClearSlotsFunc clear);
    // The parameter is a reference to an array of four, so the compiler rejects an array of
    // another size.
    void StoreRect(int (&rect)[4], int x, int y, int w, int h);
    void PressMemberButton(int controller, const RoradeVO::Cursor& cursor);
    void OnMemberClicked(int controller, const RoradeVO::Cursor& cursor);
    void OnMsgClicked(int controller, const RoradeVO::Cursor& cursor);
    void OnLogoClicked(int controller, const RoradeVO::Cursor& cursor);
    void BuyLogo();
    void DrawSkillIcon(int x, int y, int w, int h, int item);
    void HidePlayerCard();

    fplayer::character* m_listBtn = nullptr;
    // Kept in step with the visible panel by ShowGuildItem; assigning it alone switches nothing
    // until ShowTab runs.
    int m_curTab = 0;
    // Four elements for three tabs, so that the tab number is the index; element 0 stays null.
    fplayer::character* m_tabAreas[4] = {};
    fplayer::character* m_tabBtns[4] = {};
    // Starts raised, so the first Update already asks for the applications without waiting for the
    // tab to be opened.
    bool m_msgRefreshPending = true;
    _UserId m_lastRefreshUser;
    // Starts raised, so the first Update with m_bState set loads the guild's data.
    bool m_updateHome = true;
    // Starts lowered, because Show runs ShowTab itself and a first opening needs no mark.
    bool m_updateTab = false;
    // While true, opening the applications tab requests the list; ShowGuildItem lowers it just
    // before sending.
    bool m_countedOnly = true;
    // The user for whom the applications tab last requested its list. A different current user
    // makes the held list stale and causes a new request.
    std::string m_lastListUser;
    // The page's height as found in Init. It is 0 before that, so ResetDlgPosY must not run
    // earlier.
    float m_rootY = 0;
    _st_guild_info m_info;
    _st_guild_member m_memberPanel;
    // Holds pointers to clips of m_memberPanel, so it is usable once that panel has been
    // initialised.
    Book<DlgGuildHomepage> m_memberBook;
    std::vector<vkrn::User> m_members;
    _st_guild_msg m_msgPanel;
    Book<DlgGuildHomepage> m_msgBook;
    std::vector<GUILD_APPLICATION_INFO> m_msgs;
    _st_guild_skill m_skillPanel;
    Book<DlgGuildHomepage> m_skillBook;
    fplayer::character* m_logoPanel = nullptr;
    fplayer::character* m_logoMask = nullptr;
    fplayer::character* m_logoBar = nullptr;
    std::vector<GuildLogo> m_logos;
    // -1 means that no logo is chosen. It is no valid index, so test it before reading m_logos.
    int m_selectedLogo = -1;
    int m_logoPrice = 0;
    CURRENCY_TYPE m_logoCurrency = 1;
    Book<DlgGuildHomepage> m_logoBook;
    // Filled in Init with kLogoLines entries and emptied first, so its size does not follow the
    // number of logos.
    std::vector<_st_guild_logo_list> m_logoLines;
    int m_guildLevel = 0;
    kqv::string_t<256> m_logoName;
    kqv::string_t<256> m_guildName;
    // Separate from the size of m_msgs, so the tab button can react to a number even when the list
    // itself has not been fetched. A value above 0 makes the tab usable for an approver.
    int m_msgCount = 0;
};
