/*
 * Joins a row type, which finds its own clips and keeps copies of two contacts, with a page that
 * owns the rows and drives them through a Book. The book calls back into FillSlot and ClearSlots,
 * the page hands a row its contactLineData, and a tapped row calls PickContact on its owner. Init
 * comes first, then Show; Update has to keep running for a portal reply to become visible.
 */
#pragma once
// The write page's contacts picker: recent mail contacts (fetched once per login) and friends,
// two to a row in a touch-scrolled list; a tap on a contact hands it to the composer.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/ListDataBase.h"
#include "Game/menu/ListSlotBase.h"
#include "vkrn_client/mail/MailList.h"

#include <vector>

class MailContactItemSlot : public ListSlotBase {
public:
    // The two contacts of a row: CMailContact on the recent tab, vkrn::User on the friends tab.
    struct contactLineData : public ListDataBase {
        // Borrowed pointers, read only during Fill; null leaves that half of the row empty.
        const void* entry[2] = {nullptr, nullptr};
        int tab = 0;
    };
    struct Entry {
        fplayer::character* group = nullptr;
        fplayer::character* background = nullptr;
        fplayer::character* lineButton = nullptr;
        fplayer::character* nameField = nullptr;
        // Held by value, because drawing and taps come long after the fill.
        CMailContact contact;
        fplayer::character* headButton = nullptr;
        fplayer::character* portrait = nullptr;
    };

    MailContactItemSlot(BaseMenu* menu, DlgBase* owner, fplayer::character* clip) : ListSlotBase(menu, owner, clip) {}

    void Init() override;
    void Clear() override;
    bool onPressed(int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(int, const RoradeVO::Cursor&) override { return true; }
    bool onClicked(int controller, const RoradeVO::Cursor& cursor) override;
    using ListSlotBase::Fill;
    // An overload, not an override: the using line above keeps the base's Fill reachable, which
    // this name would otherwise hide.
    void Fill(const contactLineData& data);

    Entry m_entries[2];
};

class MailContacts : public DlgBase {
public:
    // Twice the number of rows on a page, so there are spare rows to rebind while the list moves.
    static constexpr int kRows = 6;
    static constexpr int kPageRows = 3;
    // Sent with the request and applied again to the reply, so a longer answer is cut to this
    // length.
    static constexpr int kRecentLimit = 20;
    enum { TAB_RECENT = 0, TAB_FRIENDS = 1 };

    MailContacts(BaseMenu* menu, const char* clipName, DlgBase* parent);
    ~MailContacts() override = default;

    bool Init() override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    // A finger lifted elsewhere must still end the press, or the touched half would stay
    // highlighted.
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void Update(int ms) override;
    void Show(bool show) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override { _InitTabText(m_tab); }
    void _InitTabText(int tab);

    void InitBook();
    void SelectTab(int tab);
    // Static, with the page passed as a plain pointer that must still be valid when the reply
    // comes.
    static void GetMailRecentContactsCallback(bool ok, const std::vector<CMailContact>& contacts, void* picker);
    void FillContactWithNewData();
    int FillSlot(int row, int item, int perStep);
    void ClearSlots();
    // A contact was tapped: the composer gets it as receiver.
    void PickContact(const CMailContact& contact);

    int GetTab() const { return m_tab; }
    bool IsLoading() const { return m_loading; }
    const std::vector<MailContactItemSlot>& GetRows() const { return m_rows; }
    Book<MailContacts>& GetBook() { return m_book; }

private:
    int ContactCount() const;
    void RefillSlots();
    void InitScrollBar();

    fplayer::character* m_pHint = nullptr;
    fplayer::character* m_pTabs[2] = {};
    std::vector<MailContactItemSlot> m_rows;
    Book<MailContacts> m_book;
    bool m_refillPending = false;
    // Survives hiding, so the picker reopens on the tab last used.
    int m_tab = TAB_RECENT;
    // True from an accepted request until its reply; it decides which hint an empty recent tab
    // shows.
    bool m_loading = false;
};
