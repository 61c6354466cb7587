#pragma once
// One goods cell of the item shop (`_st_article`) and one of its tab buttons (`_st_table`): handles
// to the cell's clips with the few operations the shop uses to light, enable, label and hit-test it.
// Every handle may be null; an operation on a missing clip does nothing.
#include "Game/menu/ModelInfo.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <string>

class BaseMenu;
namespace fplayer {
class character;
}

// Highlight states of a cell: the clip of each state is shown alone.
enum bgordercard { ORDERCARD_LIGHT = 0, ORDERCARD_SHOP = 1, ORDERCARD_SELECTED = 2, ORDERCARD_PRESSED = 3 };

struct _st_article {
    _st_article() = default;
    ~_st_article();
    _st_article(const _st_article&) = delete;
    _st_article& operator=(const _st_article&) = delete;

    // Back to the constructed state; an attached object is forgotten, not deleted.
    void reset();
    void Enable(bool enable);
    bool IsEnable() const { return m_enabled; }
    void SetDiscount(bool discount) { m_discount = discount; }
    bool IsArticleClicked(const fplayer::character* ch) const { return ch && ch == btnShop; }
    bool IsArticleClicked(int controller, const RoradeVO::Cursor& cursor) const;
    bool IsBuyClicked(const fplayer::character* ch) const { return ch && ch == btnBuy; }
    bool IsBuyClicked(int controller, const RoradeVO::Cursor& cursor) const;
    void SetBuyBtnVisible(bool visible);
    void StopBuyButtonAim(RoradeVO* player, int frame);
    void SetTxtBuyInfo(BaseMenu* menu, const char* text);
    void SetTxtAttrInfo(BaseMenu* menu, const char* text);
    // Price type 3 shows both money icons on frame 1, any other on frame 0.
    void SetPriceType(int type);
    void ShowLight(bgordercard state);
    void ClickArticle(int controller, const RoradeVO::Cursor& cursor);
    void ShowThePrintTip(bool discount, bool highlighted);
    // resetPreview drops the preview; hideBlood hides the blood group unless it is kept.
    void ResetArticle(bool resetPreview, bool hideBlood);

    // Whether the cursor lies inside the clip's bounds, edges included; hidden clips are never hit.
    static bool HitTest(fplayer::character* clip, const RoradeVO::Cursor& cursor);

    BaseMenu* menu = nullptr;
    fplayer::character* cell = nullptr;
    fplayer::character* txtName = nullptr;
    fplayer::character* blaze = nullptr;
    fplayer::character* btnShop = nullptr;
    fplayer::character* animeBuy = nullptr;
    fplayer::character* displayCallback = nullptr;
    fplayer::character* bgShop = nullptr;
    fplayer::character* unused = nullptr;
    fplayer::character* btnBuy = nullptr;
    fplayer::character* bgBuy = nullptr;
    fplayer::character* txtPrepaidBuy = nullptr;
    fplayer::character* txtCostPrice = nullptr;
    fplayer::character* txtPrice = nullptr;
    fplayer::character* bgV = nullptr;
    fplayer::character* bgMoney01 = nullptr;
    fplayer::character* txtPriceVip = nullptr;
    fplayer::character* bgOttom02 = nullptr;
    fplayer::character* bgMoney02 = nullptr;
    fplayer::character* txtPrice2 = nullptr;
    fplayer::character* bgOttom01 = nullptr;
    fplayer::character* btnPrice = nullptr;
    fplayer::character* txtLabel = nullptr;
    fplayer::character* bgLabel = nullptr;
    fplayer::character* bgLvLimit = nullptr;
    fplayer::character* txtLvLimit = nullptr;
    fplayer::character* txtAttribute = nullptr;
    fplayer::character* txtAttribute2 = nullptr;
    fplayer::character* lights[4] = {};
    fplayer::character* displayCallbackModel = nullptr;
    fplayer::character* btn01 = nullptr;
    fplayer::character* btnDuigou = nullptr;
    fplayer::character* textDate = nullptr;
    fplayer::character* bgSuo = nullptr;
    std::string text;
    int value1 = 0;
    int value2 = 0;
    fplayer::character* bgBloodGroup = nullptr;
    fplayer::character* bloodText = nullptr;
    bool keepBlood = false;
    bool m_enabled = false;
    ModelInfo preview;
    bool m_discount = false;
    // Attached by the shop, deleted with the cell.
    struct Attachment {
        virtual ~Attachment() = default;
    };
    Attachment* attached = nullptr;
    bool flag = false;
};

struct _st_table {
    void reset();
    void ResetTable();
    void ClickTable();
    bool IsTableClicked(const fplayer::character* ch) const { return ch && ch == click; }

    fplayer::character* tab = nullptr;
    fplayer::character* click = nullptr;
    fplayer::character* text = nullptr;
    fplayer::character* label = nullptr;
    int value = 0;
    BaseMenu* menu = nullptr;
    bool flag = false;
};
