// The gift form: its clips and texts, and the title and message the player edits through the one
// native edit box laid over whichever of the two fields is being edited.
#include "Game/menu/DlgShopBuyList.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/CustomControl.h"
#include "Game/strings/StringManager.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/geometry.h"

#include <string>

namespace {

// Binds the gift form's clips, fills its captions and runs the editing of the title and the
// message. A click on an input button commits the edit open in the other field, moves the box over
// the new one and loads its stored text. editTarget remembers which field the box stands for and
// so decides where committed text goes. init has to run first, since it creates the box;
// updateInput then has to be called repeatedly to show typing and to take over an ended edit.
constexpr int kGiftFormTitleCaption = 1168;
constexpr int kGiftFormTitleDefault = 1169;
constexpr int kGiftFormNameCaption = 1156;
constexpr int kGiftFormMessageCaption = 1039;
constexpr int kGiftFormSendText = 496;
constexpr int kGiftFormCloseText = 40;
constexpr int kGiftFormTitleLimit = 18;
constexpr int kGiftFormMessageLimit = 60;
constexpr int kGiftFormMaxBoxHeight = 50;

fplayer::character* GiftFormFind(const char* name, fplayer::character* group)
{
    return group ? RoradeVO::Find(name, group) : nullptr;
}

} // namespace

DlgShopBuyList::_st_send_info::_st_send_info() = default;

DlgShopBuyList::_st_send_info::~_st_send_info() = default;

// A missing clip or an unbound menu makes this a no-op, and null text is written as empty, so
// callers pass optional clips unchecked.
void DlgShopBuyList::_st_send_info::Write(fplayer::character* clip, const char* text)
{
    if (clip && menu)
        menu->SetSWFText(clip, text ? text : "", eng::video::SColor(0));
}

void DlgShopBuyList::_st_send_info::init(BaseMenu* owner, fplayer::character* groupClip)
{
    menu = owner;
    group = groupClip;
    if (!group)
        return;
    titleCaption = GiftFormFind("txttitle", group);
    titleLine = GiftFormFind("txttitle01", group);
    titleInput = GiftFormFind("btninput01", group);
    item = GiftFormFind("txtitem", group);
    itemDetail = GiftFormFind("txtitem01", group);
    nameCaption = GiftFormFind("txtname", group);
    name = GiftFormFind("txtname01", group);
    messageCaption = GiftFormFind("txtmessage", group);
    displayCallback = GiftFormFind("displaycallback", group);
    info = GiftFormFind("txtinfo", group);
    send = GiftFormFind("btneditor", group);
    sendText = GiftFormFind("btneditor.txtSure", group);
    sendAnim = GiftFormFind("btneditor.animSure", group);
    StopClipOnFrame(sendAnim, 0);
    close = GiftFormFind("btnok", group);
    closeText = GiftFormFind("btnok.txtSure", group);
    closeAnim = GiftFormFind("btnok.animSure", group);
    StopClipOnFrame(closeAnim, 0);
    messageInput = GiftFormFind("btninput", group);
    // The box gets its real place from relocateEditBox when a field is clicked.
    editBox = std::make_unique<CCustomEditBox>(1, 1, 1, 1, false, false, false);
    input.clear();
    SetClipVisible(group, false);
}

void DlgShopBuyList::_st_send_info::initText()
{
    Write(titleCaption, CStringManager::GetString(kGiftFormTitleCaption));
    Write(titleLine, CStringManager::GetString(kGiftFormTitleDefault));
    Write(nameCaption, CStringManager::GetString(kGiftFormNameCaption));
    Write(messageCaption, CStringManager::GetString(kGiftFormMessageCaption));
    Write(sendText, CStringManager::GetString(kGiftFormSendText));
    Write(closeText, CStringManager::GetString(kGiftFormCloseText));
    for (fplayer::character* blank : {item, itemDetail, name, info})
        Write(blank, "");
    input.clear();
    // The stored title matches the text shown in titleLine, so a form sent without editing carries
    // the default title.
    title = CStringManager::GetString(kGiftFormTitleDefault);
    message.clear();
}

// Needs an existing box. A target other than titleLine counts as the message.
void DlgShopBuyList::_st_send_info::CommitEdit()
{
    editBox->ClearEditEnded();
    editBox->SetActive(false);
    input = editBox->GetValue();
    if (editTarget == titleLine)
        title = input;
    else
        message = input;
    editBox->SetValue(input.c_str());
    Write(editTarget, input.c_str());
}

bool DlgShopBuyList::_st_send_info::onClickedInput(const fplayer::character* ch)
{
    if (!editBox)
        return false;
    // A click on the button of the field already being edited is no change of field; a click
    // elsewhere, a null clip included, ends that edit.
    const bool otherField = (editTarget == titleLine && ch != titleInput) || (editTarget == info && ch != messageInput);
    if (group && group->m_visible && editTarget && otherField) {
        // An edit cut short by this click is marked as ended, so one test below commits both it
        // and an edit that updateInput has not yet picked up.
        if (editBox->IsActive())
            editBox->SetEditEnded();
        if (editBox->IsEditEnded())
            CommitEdit();
    }
    const std::string* source = nullptr;
    if (ch && ch == titleInput) {
        relocateEditBox(titleLine);
        editBox->SetMaxLen(kGiftFormTitleLimit);
        source = &title;
    } else if (ch && ch == messageInput) {
        relocateEditBox(info);
        editBox->SetMaxLen(kGiftFormMessageLimit);
        source = &message;
    } else {
        return false;
    }
    input = *source;
    // When the box is still active, the same field was clicked again and the typed text must stay.
    // Otherwise the field is blanked, so its text does not show along with the box's.
    if (!editBox->IsActive()) {
        Write(editTarget, "");
        editBox->SetValue(input.c_str());
        editBox->SetActive(true);
    }
    return true;
}

void DlgShopBuyList::_st_send_info::updateInput()
{
    if (!editBox || !editBox->IsActive())
        return;
    if (editBox->IsEditEnded()) {
        CommitEdit();
        return;
    }
    std::string typed;
    if (editBox->TakeTypedText(typed))
        Write(editTarget, typed.c_str());
}

// CommitEdit is not run, so title and message keep their last committed values.
void DlgShopBuyList::_st_send_info::closeEdit()
{
    if (!editBox || !editBox->IsActive())
        return;
    editBox->ClearEditEnded();
    editBox->SetActive(false);
}

void DlgShopBuyList::_st_send_info::relocateEditBox(fplayer::character* target)
{
    editTarget = target;
    if (!target || !editBox)
        return;
    const float s = scaling_Y_swf;
    const fplayer::matrix& world = target->get_world_matrix();
    fplayer::rect bound;
    target->get_bound(&bound);
    // World positions and bounds are in twips, 20 to a pixel. With a translation of 2000, a scale
    // of 1.5 and an offset of 100, x is 2000 / 20 * 1.5 + 100 = 250.
    const int x = int(world.m_[0][2] / 20.0f * s + res_2_screen_offset_X_swf + 0.5f);
    int y = int(world.m_[1][2] / 20.0f * s + res_2_screen_offset_Y_swf + 0.5f);
    const int w = int((bound.m_x_max - bound.m_x_min) / 20.0f * s + 0.5f);
    const int h = int((bound.m_y_max - bound.m_y_min) / 20.0f * s + 0.5f);
    // The box is doubled in height up to the cap and stays centred on the field: h = 20 gives 40
    // and moves y up by 10, h = 30 gives 50 and also moves it by 10, while h = 60 is left as it
    // is.
    const int tall = 2 * h < kGiftFormMaxBoxHeight ? 2 * h : kGiftFormMaxBoxHeight;
    int height = h;
    if (tall > h) {
        y -= (tall - h) / 2;
        height = tall;
    }
    editBox->Relocate(x, y, w, height, false);
}

// True means the clip was one of the form's two buttons. Null is refused first, as it would
// otherwise match a button that was not found.
bool DlgShopBuyList::ButtonFramesOnForm(const fplayer::character* ch, int frame)
{
    if (!ch)
        return false;
    if (ch == m_sendInfo.send) {
        StopClipOnFrame(m_sendInfo.sendAnim, frame);
        return true;
    }
    if (ch == m_sendInfo.close) {
        StopClipOnFrame(m_sendInfo.closeAnim, frame);
        return true;
    }
    return false;
}
