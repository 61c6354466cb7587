#pragma once
// A scrolling list of chat-style messages in one Flash text field, with touchable links
// (user names, items, ...), portraits in front of senders, a time column and a filter by
// message category. Messages live in a fixed ring with a quota per category; the visible part
// is composed into text-field markup, and link rectangles are measured with the same field.
// Its owner hands it the clip group to use. Game thread only.
#include "Game/menu/DlgBase.h"
#include "base/proto/UserId.h"
#include "eng/core/SColor.h"
#include "eng/core/rect.h"

#include <memory>
#include <string>
#include <vector>

class CallbackFuncBase;
class ScrollFade;

// The category of messages the lists show.
extern int g_iMsgFilterType;
// Set while the user holds a list's view away from its newest messages.
extern bool g_bMsgLockDisplay;

class HyperlinkImpl : public DlgBase {
public:
    static constexpr int kSlots = 241;
    static constexpr int kCategories = 3;
    static constexpr int kQuota = 80;
    enum {
        FLAG_CATEGORIES = 0x7,
        FLAG_HEADER_LINKS_SHIFT = 8,
        FLAG_HEADER_LINKS = 0xF00,
        FLAG_NO_COLOR = 0x1000,
        FLAG_CONTINUATION = 0x2000,
        FLAG_LAID_OUT = 0x10000,
    };
    enum { LINK_USER_ID = 0, LINK_PLAIN = 1, LINK_USER = 11, LINK_FLOWER = 15 };

    struct tag_LinkItem;
    typedef void (*LinkHandler)(tag_LinkItem& link, HyperlinkImpl* list);

    struct tag_LinkItem {
        std::string text;
        eng::video::SColor color{255, 255, 255, 255};
        LinkHandler handler = nullptr;
        bool noColor = false;
        int type = LINK_PLAIN;
        _UserId userId;
        std::string userName;
        bool used = false;
        // Per kind: the inviting guild, the invitation's value, the room to watch; a parsed
        // link's extra number and script list.
        uint32_t guildId = 0;
        uint32_t inviteValue = 0;
        uint32_t roomId = 0;
        int extra = 0;
        std::vector<int> extraList;
        // Touch rectangle in the message's own text coordinates: left, top, right, bottom.
        int rect[4] = {};
        float localRect[4] = {};

        // Answers (types 9, 10, 12, 13, 16, 17) and the watch link (18) work once per message.
        bool IsOneShot() const { return (type >= 9 && type <= 13 && type != 11) || (type >= 16 && type <= 18); }
    };

    struct tag_TextItem {
        std::string guildName;
        int flowerCount = 0;
        int honorValue = 0;
        int ringValue = 0;
        // The text with one 0x12 "link" 0x13 per link, in link order.
        std::string rawText;
        eng::video::SColor color{255, 255, 255, 255};
        std::vector<tag_LinkItem> links;
        int portraitOffset[2] = {};
        // Screen pixels: left, top, right, bottom.
        int portraitRect[4] = {};
        const char* separator = "";
        std::string timeText;
        std::string portraitName;
        int kind = 0;
        int subKind = 0;
        int flags = 0;
        std::string headerHtml;
        std::string bodyHtml;
        float headerHeight = 0;
        float bodyHeight = 0;
        int bodyLines = 0;
        int headerLines = 0;
        std::string fullHtml;

        bool IsContinuation() const { return (flags & FLAG_CONTINUATION) != 0; }
        int HeaderLinks() const { return (flags & FLAG_HEADER_LINKS) >> FLAG_HEADER_LINKS_SHIFT; }
        float Height() const { return bodyHeight + (IsContinuation() ? 0 : headerHeight); }
        // The link whose rectangle holds the point (message coordinates, inclusive); it runs
        // its handler and one-shot links of the message are used up. Null when none.
        tag_LinkItem* OnClick(float x, float y, HyperlinkImpl* list);
    };

    explicit HyperlinkImpl(bool = false);
    ~HyperlinkImpl() override;

    using DlgBase::Init;
    using DlgBase::UpdateUI;
    void Init(fplayer::character* group, BaseMenu* menu);
    void _Init();
    void SetMaskHeight(float height);
    void AddItem(tag_TextItem& item);
    void ClearInfo();
    void UpdateUI(bool relayoutAll);
    void UpdateDisplayItems();
    void _LinkParse(tag_TextItem& item);
    void SetLockDisplay(bool lock);
    // The full markup of the newest message of the current category that is not of kind 7.
    const char* GetNewestHtmlText();
    // From the newest message back, the first user link of a private message whose user is
    // not the local player.
    tag_LinkItem* GetFirstPrivateUserLink();
    void SetStaticRegionTouched(CallbackFuncBase* callback);

    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    void Update(int ms) override;
    void Show(bool show) override;
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;

    // Messages held, oldest first (age 0).
    int GetItemCount() const { return m_count; }
    tag_TextItem* GetItem(int age) const;
    int GetCategoryCount(int c) const { return m_categories[c].count; }
    // The displayed window of the current category: ages [first, end).
    int GetWindowFirst() const { return m_categories[Filter()].first; }
    int GetWindowEnd() const { return m_categories[Filter()].end; }
    bool IsFollowingNewest() const { return m_bFollowNewest != 0; }
    float GetLineHeight() const { return m_lineHeight; }
    float GetLineGap() const { return m_lineGap; }
    ScrollFade* GetScroll() const { return m_scroll.get(); }
    // The link's rectangle on the screen (stage units times the screen scale).
    void _GetTouchRegion(const tag_TextItem& item, const tag_LinkItem& link, eng::core::rect<int>& out);

private:
    struct Category {
        int quota = kQuota;
        int count = 0;
        int first = 0;
        int end = 0;
        bool newer = false;
        bool scrollable = false;
    };

    static int Filter();
    int SlotOf(int age) const { return (m_oldest + age) % kSlots; }
    bool InCategory(int age, int c) const { return (GetItem(age)->flags & (1 << c)) != 0; }
    void _PopBackListItem();
    int FindVictim() const;
    void LayoutPlain(tag_TextItem& item);
    void LayoutOne(tag_TextItem& item);
    void ComposeView();
    void ComposeWindow(int c, std::string& text, std::string& times) const;
    void ShowComposed(int c);
    void ClearView(int c);
    void GetHtmlTimeText(const tag_TextItem& item, std::string& out) const;
    // Height of the markup in "txtchat" (stage units), and the line count for a height.
    float MeasureHeight(const std::string& html);
    int LinesOf(float height) const;
    void SetFieldText(fplayer::character* field, const std::string& html);
    void WriteLink(const tag_TextItem& item, size_t index, std::string& out) const;
    void WriteUserLink(const tag_TextItem& item, const tag_LinkItem& link, std::string& out) const;
    void UpdateDragPos(const RoradeVO::Cursor& cursor);
    bool ExtendOlder(int c, float y);
    bool ExtendNewer(int c, float y);
    void UpdateAutoScroll();
    // Keeps the time column beside the lines it stamps while the text scrolls.
    void FollowTextWithTimes();
    bool ClickLinks(const RoradeVO::Cursor& cursor);
    bool ClickPortraits(const RoradeVO::Cursor& cursor);
    // The y offset of a displayed message inside the composed text.
    float OffsetOf(int age) const;

    std::vector<std::unique_ptr<tag_TextItem>> m_ring;
    int m_oldest = 0;
    int m_count = 0;
    Category m_categories[kCategories];

    fplayer::character* m_pMask = nullptr;
    fplayer::character* m_pBtnScroll = nullptr;
    fplayer::character* m_pTxtChat = nullptr;
    fplayer::character* m_pTxtTime = nullptr;
    fplayer::character* m_pBgChat = nullptr;
    fplayer::character* m_pScrollBar = nullptr;
    fplayer::character* m_pLineTop = nullptr;
    fplayer::character* m_pLineBottom = nullptr;
    fplayer::character* m_pLockedLine = nullptr;

    float m_textWidth = 0;
    float m_textHeight = 0;
    float m_maskHeight = 0;
    float m_top = 0;
    float m_timeOffset = 0; // the time column's "_y" less the text's
    float m_bottom = 0;
    float m_lineHeight = 0;
    float m_lineGap = 0;

    uint8_t m_bFollowNewest = 1;
    uint8_t m_bDragging = 0;
    RoradeVO::Cursor m_pressCursor;
    RoradeVO::Cursor m_lastCursor;
    RoradeVO::Cursor m_releaseCursor;
    uint32_t m_lastTime = 0;
    float m_speed = 0;
    bool m_bCoasting = false;
    float m_lastY = 0;
    std::unique_ptr<CallbackFuncBase> m_staticRegionTouched;
    std::unique_ptr<ScrollFade> m_scroll;
};
