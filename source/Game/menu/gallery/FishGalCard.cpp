// The fish gallery's cards: their clips, model, name and date, stars, and how they are drawn.
#include "Game/menu/gallery/DlgFishGallery.h"

#include "Game/app/UIColors.h"
#include "Game/data/AchievementRecord.h"
#include "Game/data/WorldRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/Gallery/Gallery.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/ModelOperation.h"
#include "Game/game/ModelPool.h"
#include "Game/menu/gallery/DlgGallery.h"
#include "Game/menu/gallery/GalleryTexts.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "eng/core/quaternion.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <cstdio>
#include <string>

// The lowest half-star count of each icon grade. The grades start five apart to match the
// kFishCardStars icons, so a change to one needs a change to the other.
const int fish_star_icon_grade[4] = {0, 5, 10, 15};

namespace {

constexpr int kFishCardAlternateMs = 2000;
constexpr int kFishCardDateFormat = 622;
constexpr int kFishCardStars = 5;

fplayer::character* CardFind(fplayer::character* parent, const char* name)
{
    return parent ? RoradeVO::Find(name, parent) : nullptr;
}

// The colour comes from m_colourIdx, which SetGalCardAndModel sets. That call has to come before a
// name is written, or the text takes the colour of the card's previous fish.
void CardText(BaseMenu* menu, const _st_fish_gal_item& card, const char* text)
{
    if (menu && card.m_pName)
        menu->SetSWFText(card.m_pName, text, g_card_font_color[card.m_colourIdx]);
}

} // namespace

// m_pClip must be set beforehand, because the other clips are looked up beneath it. Without it,
// the menu pointer is all that gets stored.
void _st_fish_gal_item::init(BaseMenu* menu)
{
    m_pMenu = menu;
    if (!m_pClip)
        return;
    m_pBtn = CardFind(m_pClip, "btn");
    m_pDC = CardFind(m_pClip, "displaycallback");
    m_pName = CardFind(m_pClip, "txt");
    m_pState = m_pClip;
    m_pColour = CardFind(m_pClip, "hechengka2");
    m_pTag = CardFind(m_pClip, "biaoqian");
    m_pTagText = CardFind(m_pClip, "biaoqian.txt");
    StopClipOnFrame(m_pState, 0);
    StopClipOnFrame(m_pColour, 0);
    SetClipVisible(CardFind(m_pClip, "xingnew"), false);
}

// Drops the menu and the clip pointers; the model, the texts and the alternation state stay as
// they were.
void _st_fish_gal_item::reset()
{
    m_pMenu = nullptr;
    m_pClip = m_pBtn = m_pDC = m_pName = m_pState = m_pColour = m_pTag = m_pTagText = nullptr;
}

void DlgFishGallery::SetGalCardAndModel(BaseMenu*, _st_fish_gal_item& card, int race, bool dark,
                                        const char* iconName)
{
    if (!card.m_pClip)
        return;
    SetClipVisible(card.m_pClip, true);
    ModelRendering& render = card.m_model.m_render;
    if (render.InitCharacterAndAvatarModel(0, race))
        render.InitRenderInfo({0, -1.5707964f, 0}, false, 0.65f, {0, 2.4f, 4.0f}, {0, 0, 0},
                              dark ? g_dark_model_color : g_normal_model_color);
    else
        render.Reset();
    card.m_model.m_picture = iconName ? iconName : "";
    CharacterRace row;
    CTableCache<CharacterRace>* races = DatabaseMgr::GetTable<CharacterRace>();
    // A race without a row counts as 0 half stars, which GetColorIdx turns into index 1.
    const int halfStars = races && races->GetEntry(race, &row) ? int(row.gradeHalves) : 0;
    card.m_colourIdx = DlgGalleryList::GetColorIdx(halfStars);
    StopClipOnFrame(card.m_pColour, card.m_colourIdx);
}

void DlgFishGallery::SetGalName(_st_fish_gal_item& card, const Achievement* achievement)
{
    if (!achievement) {
        CardText(m_pMenu, card, "");
        return;
    }
    if (!card.m_pName)
        return;
    card.m_name = GalleryEntryName(*achievement);
    CardText(m_pMenu, card, card.m_name.c_str());
    const auto& record = static_cast<const AchievementRecord&>(*achievement);
    if (record.Completed()) {
        card.m_completion = DlgGallery::GetCompletedTime(GalleryRecordTime(record), kFishCardDateFormat);
        // The name has just been written, so the flags give the date the next turn in
        // UpdateGalName.
        card.m_bShowName = false;
        card.m_bShowCompletion = true;
        card.m_phaseTime = 0;
    } else {
        // With both flags off, UpdateGalName passes the card over and the name written above
        // stays.
        card.m_bShowName = false;
        card.m_bShowCompletion = false;
    }
}

// Alternates name and date on cards where one of the two flags is set; flipping both keeps it at
// one. The text is written before the time is added, so a swap becomes visible on the next call.
// The limit is strict: at 500 ms per call, four calls reach 2000 and the fifth swaps.
void DlgFishGallery::UpdateGalName(int ms)
{
    for (_st_fish_gal_group& row : m_groups)
        for (_st_fish_gal_item& card : row.m_items) {
            if (!card.m_bShowName && !card.m_bShowCompletion)
                continue;
            const std::string& text = card.m_bShowName ? card.m_name : card.m_completion;
            if (card.m_pName && !text.empty())
                CardText(m_pMenu, card, text.c_str());
            card.m_phaseTime += ms;
            if (card.m_phaseTime > kFishCardAlternateMs) {
                card.m_bShowName = !card.m_bShowName;
                card.m_bShowCompletion = !card.m_bShowCompletion;
                card.m_phaseTime = 0;
            }
        }
}

// The highest grade whose threshold is reached picks the icon frame, and the distance above that
// threshold picks how many icons show. 12 half stars give grade 2, which starts at 10, so d is 2
// and icons 1 to 3 show. From 19 up all five show on grade 3, and a negative count shows none.
void DlgFishGallery::SetGalStarLevel(_st_fish_gal_item& card, int halfStars)
{
    int grade = 0;
    for (int g = 3; g >= 0; --g)
        if (halfStars >= fish_star_icon_grade[g]) {
            grade = g;
            break;
        }
    const int d = halfStars - fish_star_icon_grade[grade];
    for (int k = 1; k <= kFishCardStars; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "bgicon%02d", k);
        fplayer::character* icon = CardFind(card.m_pClip, name);
        StopClipOnFrame(icon, grade);
        SetClipVisible(icon, d >= k - 1);
    }
}

// Key type 0 is drawn with the turn passed in, while other types use the view already stored in
// the preview. The picture is used only when the pool has no model for the key.
void DrawFishCardPreview(ModelInfo& preview, const eng::core::quaternion& turn, bool dark, eng::core::rect<int> rect)
{
    ModelPool* pool = ModelPool::s_instance.get();
    Model* model = pool ? pool->GetModel(preview.m_render.m_key) : nullptr;
    const eng::video::SColor colour = dark ? g_dark_model_color : g_normal_model_color;
    if (model) {
        if (preview.m_render.m_key.type != 0) {
            preview.m_render.Render(rect, nullptr);
            return;
        }
        // The pool hands out the model by its key, so technique and fade colour may still be those
        // of an earlier draw. Both are set again each time.
        model->SwitchTechnique(dark ? TECH_ALPHA : TECH_0);
        model->SetFadeColor(colour);
        eng::core::vector3d<float> at(0, 0, 0);
        ModelOperation::Display(model, turn, 3.0f, rect, false, false, &at);
        return;
    }
    // No model and no icon: nothing to draw.
    if (preview.m_picture.empty())
        return;
    // An inset of 35 percent on each side leaves an icon 30 wide in an area 100 wide.
    const int dx = int(rect.getWidth() * 0.35f), dy = int(rect.getHeight() * 0.35f);
    DrawItemPicture(preview.m_picture,
                    eng::core::rect<int>(rect.UpperLeftCorner.X + dx, rect.UpperLeftCorner.Y + dy,
                                         rect.LowerRightCorner.X - dx, rect.LowerRightCorner.Y - dy),
                    &colour);
}

void DlgFishGallery::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    if (id < 0 || id >= kRows * kPerRow)
        return;
    _st_fish_gal_item& card = m_groups[id / kPerRow].m_items[id % kPerRow];
    // The id counts cards row by row. The quaternion is the same quarter turn about Y, -1.5707964
    // radians, that SetGalCardAndModel passes to InitRenderInfo.
    DrawFishCardPreview(card.m_model, eng::core::quaternion(0, -0.70710677f, 0, 0.70710677f), card.m_bDark,
                        eng::core::rect<int>(x, y, x + w, y + h));
}
