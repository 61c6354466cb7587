#pragma once
// The fish enhancement screen: a carousel of the player's fish whose middle fish is selected,
// that fish's four attribute totals with their enhancement bonus, and its attribute slots; a
// slot opens the roll window, a limit-stone entry offers to use or buy a stone. It also shows
// gold and pearls, opens the shop for either, makes a fish the active one and opens the
// breaking screen. Game thread only.
#include "Game/game/StrengthenInfo.h"
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/ModelInfo.h"
#include "Game/menu/StrengthenWindow.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CAvatarModel;
namespace eng::video {
class ITexture;
}

class DlgCharacterStrengthen : public DlgBase {
public:
    typedef ::st_strengthen_window st_strengthen_window;
    typedef ::st_strengthen_star st_strengthen_star;

    struct st_character_item {
        enum State { OTHER = 0, SELECTABLE = 1, JUST_CHOSEN = 2, ACTIVE = 3 };
        BaseMenu* menu = nullptr;
        fplayer::character* clip = nullptr;
        fplayer::character* displayCallback = nullptr;
        fplayer::character* frameClip = nullptr;
        fplayer::character* btnRelease = nullptr;
        fplayer::character* btnReleaseText = nullptr;
        fplayer::character* chooseState = nullptr;
        int32_t state = OTHER;
        uint32_t fishId = 0;
        std::unique_ptr<CAvatarModel> model;
    };
    struct st_attribute {
        BaseMenu* menu = nullptr;
        fplayer::character* clip = nullptr;
        fplayer::character* text = nullptr;
    };
    struct st_attribute_item {
        BaseMenu* menu = nullptr;
        fplayer::character* clip = nullptr;
        fplayer::character* text = nullptr;
        fplayer::character* text01 = nullptr;
        fplayer::character* lock = nullptr;
        fplayer::character* smallWindow = nullptr;
        fplayer::character* starGroup = nullptr;
        fplayer::character* displayCallback = nullptr;
        ModelInfo picture;
        bool hasModel = false;
    };
    // A list entry: whether it shows a slot (false for the limit-stone entry before a beyond-limit
    // slot) and the slot's index. Slots are found again in the selected record when drawn: a reply
    // may add slots or replace the records, which moves them.
    typedef std::pair<bool, int> AttributeEntry;

    static constexpr int kCarouselItems = 8;
    static constexpr int kAttributeItems = 10;
    static constexpr int kAttributeLines = 4;
    static constexpr int kCarouselPadding = 4;
    static constexpr int kGoldCap = 100000;

    DlgCharacterStrengthen(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    ~DlgCharacterStrengthen() override;

    bool Init() override;
    void Release() override {}
    void _InitText() override;
    void Show(bool show) override;
    void Update(int ms) override;
    bool IsShow() override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void displayCallback(int x, int y, int w, int h, int index, eng::video::SColor* colour) override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;

    void RefreshThisPage();
    void RefreshCharacterAttribute();
    void RefreshItemCount(bool animate);
    void SetIfShowTarFish(bool show, uint64_t fish);
    void RefreshAttributeBook();
    // For the breaking screen: whether the fish was ever trained and how many leading open slots were.
    static void getStrengthenLvl(uint32_t fish, bool& trained, int& level);
    void RefreshStrengthenWindow(bool notice, bool ok);
    void SetCurLevelInfo(uint32_t kind, uint32_t value, uint32_t quality);
    void RefreshStrengthenWindowAttri(uint32_t fishId, uint32_t slotId);
    // The slot last tapped; the enhancement reply hands its new result to the window.
    int GetCurAttrIndex() const { return m_curSlot; }

    int GetSelected() const { return m_selected; }
    st_strengthen_window& Window() { return m_window; }
    const std::vector<AttributeEntry>& Entries() const { return m_entries; }
    const st_character_item& CarouselItem(int i) const { return m_items[i]; }
    Book<DlgCharacterStrengthen>& Carousel() { return m_carousel; }
    Book<DlgCharacterStrengthen>& AttributeList() { return m_attributeList; }
    // The attribute item clip showing a list index (the tutorial points at it).
    fplayer::character* AttributeClip(uint32_t index) const;
    bool HasBackground() const { return m_background != nullptr; }
    const eng::video::ITexture* Background() const { return m_background.get(); }
    const ModelInfo& AttributePicture(int slot) const { return m_attributeItems[slot].picture; }
    // The pearls the screen showed last.
    int PearlCount() const { return m_previousPearls; }

protected:
    int32_t m_curSlot = -1;

private:
    void MoveSelectedFishToBegin();
    void RefreshCharacterBook();
    void InitAttributeData();
    void SetCharacterAttribute(int selected);
    void RefreshCharacterStatus(int selected);
    void UpdateSelectedCharacter();
    void UpdateChooseAnimation();
    void ShowGold();
    int SetCharacterItem(int slot, int index, int perRow);
    void SetCharacterData(int slot, int fish);
    void ClearCharacterBook();
    int SetAttributeItem(int slot, int index, int perRow);
    void SetAttributeData(int slot, int index);
    void ClearAttributeBook();
    void SetupLists();
    void onClickedAttributeScroll(int controller, const RoradeVO::Cursor& cursor);
    void onClickedCarousel(int controller, const RoradeVO::Cursor& cursor);
    void ClickBreak();
    void OpenShop(bool gold);
    void SetLimitStoneTip();
    void CallbackUseLimitStone(void* result);
    void CallbackBuyLimitStone(void* result);
    bool InputRefused() const;
    const st_strengthen_info* SelectedRecord() const;
    st_strengthen_info* SelectedRecord();
    // The selected record's slot an entry names; null for a stone entry or a slot gone.
    const st_strengthen_attri* EntrySlot(const AttributeEntry& entry) const;
    void LoadBackground();
    void ReleaseBackground();

    Book<DlgCharacterStrengthen> m_carousel;
    Book<DlgCharacterStrengthen> m_attributeList;
    st_character_item m_items[kCarouselItems];
    st_strengthen_window m_window;
    fplayer::character* m_carouselGroup = nullptr;
    fplayer::character* m_carouselMask = nullptr;
    fplayer::character* m_carouselTouch = nullptr;
    fplayer::character* m_listMask = nullptr;
    fplayer::character* m_listGroup = nullptr;
    fplayer::character* m_listTouch = nullptr;
    fplayer::character* m_btnLeft = nullptr;
    fplayer::character* m_btnRight = nullptr;
    fplayer::character* m_callbackBg1 = nullptr;
    fplayer::character* m_callbackBg2 = nullptr;
    st_attribute m_lines[kAttributeLines];
    std::vector<AttributeEntry> m_entries;
    int32_t m_previousPearls = 0;
    int32_t m_selected = 0;
    fplayer::character* m_gold = nullptr;
    fplayer::character* m_goldButton = nullptr;
    fplayer::character* m_goldText = nullptr;
    fplayer::character* m_goldAdd = nullptr;
    fplayer::character* m_pearl = nullptr;
    fplayer::character* m_pearlButton = nullptr;
    fplayer::character* m_pearlText = nullptr;
    fplayer::character* m_pearlAdd = nullptr;
    fplayer::character* m_btnBreak = nullptr;
    st_attribute_item m_attributeItems[kAttributeItems];
    ModelInfo m_modelInfo;
    boost::intrusive_ptr<eng::video::ITexture> m_background;
    bool m_showTarFish = false;
    uint64_t m_tarFish = 0;
    bool m_chooseAnimating = false;
    fplayer::character* m_chooseClip = nullptr;
    int32_t m_statusFirstVisible = -1;
    std::map<uint32_t, fplayer::character*> m_clipMap;
};
