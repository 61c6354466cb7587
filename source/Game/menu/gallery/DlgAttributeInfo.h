#pragma once
// The pop-up that describes one collectible or exchange product: name, preview, the fish's
// attributes and stars or the item's attribute texts, and where it can be obtained. Its second
// face announces a finished exchange.
#include "Game/menu/DlgBase.h"
#include "Game/menu/ModelInfo.h"

#include <cstdint>

struct Achievement;
class Gallery;

class DlgAttributeInfo : public DlgBase {
public:
    // Where a collectible can be obtained, in button order.
    enum { SOURCE_SHOP = 0, SOURCE_LOTTERY = 1, SOURCE_ACHIEVEMENT = 2, SOURCE_OTHER = 3, SOURCE_COUNT = 4 };
    // Display callback ids: the fish slot and the avatar slot.
    enum { DC_FISH = 0, DC_AVATAR = 1 };

    struct _st_attri_group {
        void init(BaseMenu* menu, fplayer::character* group);
        void setInfo(unsigned a, unsigned b, unsigned c, unsigned d);

        BaseMenu* m_pMenu = nullptr;
        fplayer::character* m_pClip = nullptr;
        fplayer::character* m_pNumber[4] = {};
    };

    using DlgBase::DlgBase;

    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller,
                    const RoradeVO::Cursor& cursor) override;
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor) override;
    void Show(bool show) override;
    bool IsShow() override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override;

    // A collectible (item alone), or a series' reward (item = series, with its gallery and the
    // entry the reward stands for, when known).
    void setInfo(const Achievement* item, const Gallery* gallery, const Achievement* target);
    // The collectible face ("bg01") or the exchange-done face ("bg02").
    void ShowGalSourceGroup(bool show);
    // An exchange's goods: id of its kind (bag item, fish or shop row).
    void setInfoForExchange(int id, int kind);
    void setInfoForExchangeSuc(int id, int kind);
    // The exchange reply: a made product is shown on the done face; a failure is a notice.
    void ShowCompletedGalEx(bool ok, unsigned id);
    // The race's four attribute values from its creation record.
    void SetFishAttribute(int race);
    void OnClickedSourceBtn(int source);

    fplayer::character* m_pBtnBg = nullptr;
    fplayer::character* m_pBtnClose = nullptr;
    fplayer::character* m_pTxtName = nullptr;
    fplayer::character* m_pTxtState = nullptr;
    fplayer::character* m_pSourceBtn[SOURCE_COUNT] = {};
    fplayer::character* m_pSourceTxt[SOURCE_COUNT] = {};
    fplayer::character* m_pFishDC = nullptr;
    fplayer::character* m_pAvatarDC = nullptr;
    bool m_bNoAttrText = false;
    fplayer::character* m_pTxtHp = nullptr;
    fplayer::character* m_pTxtHp01 = nullptr;
    ModelInfo m_model;
    uint32_t m_achId = 0;
    // The record the shop source locates, by id (a collectible's or a series'); 0 for none.
    uint32_t m_sourceId = 0;
    fplayer::character* m_pDoneState = nullptr;
    fplayer::character* m_pDoneText = nullptr;
    fplayer::character* m_pDoneBtn = nullptr;
    _st_attri_group m_attri;

private:
    void SetSource(int source, bool available);
    void ResetSources();
    void ShowStars(bool show, int race);
    void SetPreview(int kind, int id, const Achievement* iconOf);
    DlgBase* Opener();
};

// The empty pop-up of the lobby menu on "xintanchu".
class DlgAttributeNew : public DlgBase {
public:
    using DlgBase::DlgBase;
    bool Init() override;
    void _InitText() override {}
};
