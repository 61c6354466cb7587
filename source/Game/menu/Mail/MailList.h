#pragma once
// The mail screen's list page: the mails of the shown tab, newest first, in eight recycled rows
// of a touch-scrolled list with an end-of-list row; read mail can be hidden. Mail is fetched
// from the portal a page of 8 at a time: on show, on a drag at the list's end, and when the
// tab's unread counter rises.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/ListSlotBase.h"
#include "base/utils/kqvString.h"

#include <cstdint>
#include <vector>

class CMail;
class MailList;

class MailItemSlot : public ListSlotBase {
public:
    MailItemSlot(BaseMenu* menu, DlgBase* owner, fplayer::character* clip);

    void Init() override;
    bool onPressed(int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(int, const RoradeVO::Cursor&) override { return true; }
    bool onClicked(int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(int controller, const RoradeVO::Cursor& cursor) override
    {
        return onReleased(controller, cursor);
    }
    using ListSlotBase::Clear;
    using ListSlotBase::Fill;
    void Fill(const CMail& mail);
    void Clear(bool hideRead);
    void Show(bool show);

    fplayer::character* m_pBtnMail = nullptr;
    fplayer::character* m_pTitle = nullptr;
    fplayer::character* m_pPreview = nullptr;
    fplayer::character* m_pSender = nullptr;
    fplayer::character* m_pDate = nullptr;
    fplayer::character* m_pReadMark = nullptr;
    fplayer::character* m_pAttachMark = nullptr;
    kqv::string_t<32> m_senderName;
    uint32_t m_mailId = 0;

private:
    void FindClips();
    void SetText(fplayer::character* field, const char* text);
};

class MailList : public DlgBase {
public:
    static constexpr int kRows = 8;
    static constexpr int kPageSize = 8;
    static constexpr int kVisibleRows = 3;

    MailList(BaseMenu* menu, const char* clipName, DlgBase* parent);
    ~MailList() override = default;

    void ShowEffectFinish(bool, void*) override {}
    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override;
    void displayCallback(int, int, int, int, int, eng::video::SColor*) override {}
    void Update(int ms) override;
    void Show(bool show) override;
    void FreeTexture() override {}
    void RegisterDisplayCallback(SwfDisplayCallback) override {}
    void _InitText() override;

    void InitBook();
    int FillSlot(int row, int item, int itemsPerRow);
    void ClearSlots();
    void FillMailWithNewData();
    static void GetMailCallback(const std::vector<CMail>& mails, int type, int offset, bool more, void* list);

    void MarkRefill() { m_needsRefill = true; }
    void MarkRebuild() { m_needsRebuild = true; }
    bool IsHideRead() const { return m_hideRead; }
    const std::vector<MailItemSlot>& GetRows() const { return m_rows; }
    Book<MailList>& GetBook() { return m_book; }

private:
    // The count rule: the screen's mails of the tab (uncompleted ones when hiding read) + the end row.
    int CountItems() const;
    // Asks for the page after the mails held when the portal holds more of the tab.
    void RequestNextPage();
    void InitScrollBar();
    float ItemPitch() const;

    fplayer::character* m_pScrollKnob = nullptr;
    fplayer::character* m_pTouchArea = nullptr;
    std::vector<MailItemSlot> m_rows;
    Book<MailList> m_book;
    bool m_needsRefill = true;
    bool m_needsRebuild = true;
    fplayer::character* m_pBtnHide = nullptr;
    fplayer::character* m_pHideMark = nullptr;
    bool m_hideRead = false;
    int m_lastSystemUnread = 0;
    int m_lastPrivateUnread = 0;
};
