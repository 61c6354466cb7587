/*
 * Runs a tutorial as a step counter, with records telling which characters answer a touch in each
 * step. start sets the counter before the first step, next advances it and calls finish at
 * m_stepCount, and finish can store the flag that hasConfig reads back. The touch queries use the
 * current step's record and need its dialog to be shown. Records keep raw pointers to dialogs and
 * characters, so clearResponseCh must run before a dialog is destroyed.
 */
#include "Game/menu/BaseTuition.h"

#include "Game/menu/ClipBounds.h"
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/Network/GameRoom.h"
#include "Game/data/TuitionRows.h"
#include "Game/game/Game.h"
#include "Game/game/Game.h"
#include "Game/game/TuitionParser.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgTuition.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/TuitionMgr.h"
#include "Game/menu/TuitionOverlay.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

std::string CurrentUserIdText()
{
    Game* game = Game::s_instance.get();
    const GameRoomUser* user = game ? game->GetCurUser() : nullptr;
    return user ? user->m_userId.c_str() : "";
}

bool SendsStepLog(int type) { return type == 701 || type == 708 || type == 717 || (type >= 801 && type <= 809); }

bool DialogShown(DlgBase* dlg) { return dlg && dlg->IsShow(); }

} // namespace

bool IsResponseHit(const tuition_data& record, fplayer::character* ch, const RoradeVO::Cursor& cursor)
{
    for (fplayer::character* response : record.focus.responseChs) {
        if (!response)
            continue;
        if (response == ch)
            return true;
        // The bounds and the cursor are both in stage pixels, and the edges count as inside: with
        // bounds of 100 to 200, 200 hits and 201 misses. This lets a touch count even when another
        // character lying over the response received it.
        const fplayer::rect r = StagePixelBound(response);
        if (r.m_x_min <= cursor.x && cursor.x <= r.m_x_max && r.m_y_min <= cursor.y && cursor.y <= r.m_y_max)
            return true;
    }
    return false;
}

BaseTuition::BaseTuition(int type, const char* name, bool saveFlag)
    : m_type(uint32_t(type)), m_name(name ? name : ""), m_bSaveConfig(saveFlag)
{
}

void BaseTuition::ShowOverlay(bool show)
{
    if (!show)
        tuition::HideOverlay();
    else if (DlgTuition* overlay = tuition::Overlay())
        overlay->Show(true);
}

void BaseTuition::reset()
{
    m_step = -1;
    ShowOverlay(false);
}

void BaseTuition::start()
{
    // One before the first step, so that the increment in next lands on 0.
    m_step = -1;
    next();
}

// With three steps, -1 to 2 can trigger and 3 cannot. reset makes a finished tutorial available
// again unless m_bDone is set.
int BaseTuition::isCanTrigger() { return m_step < m_stepCount && !m_bDone ? 1 : 0; }

void BaseTuition::StepChanged()
{
    m_bStepChanged = true;
    m_bTiming = true;
    m_stepTime = 0;
}

void BaseTuition::next()
{
    ShowOverlay(true);
    TuitionParser* parser = TuitionParser::s_instance.get();
    // Edited tutorials take their step from the parser; the others count up and stop at
    // m_stepCount, so calling next again after the end only repeats finish.
    if (TuitionMgr::IsEditedByTE(getType()))
        m_step = parser ? parser->GetCurTuitionStep() : m_step;
    else if (m_step < m_stepCount)
        ++m_step;
    if (SendsStepLog(getType()))
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendActionLog(uint32_t(getType() * 100 + m_step + 101));
    // Must come before finish, which turns the timer and the changed flag off again; in the other
    // order an ended tutorial would keep timing.
    StepChanged();
    if (parser)
        parser->ResetDataValue();
    if (m_step >= m_stepCount)
        finish();
}

void BaseTuition::setStep(int n)
{
    ShowOverlay(true);
    StepChanged();
    // Clamped from above only: 9 with four steps becomes 4. Unlike next, reaching the end here
    // does not call finish.
    m_step = std::min(n, m_stepCount);
}

void BaseTuition::finish()
{
    m_step = m_stepCount;
    m_bTiming = false;
    m_stepTime = 0;
    m_bStepChanged = false;
    if (m_bSaveConfig)
        saveConfig(CurrentUserIdText(), 1);
    ObjectServer* server = ObjectServer::s_instance.get();
    PlayGround* ground = server ? server->GetPlayGround() : nullptr;
    if (ground && ground->m_pauseWithSafeRing)
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendPauseGame(0);
}

// Types 30 to 39 map to 3 to 12, so 30 gives 3 and 39 gives 12; other types are their own id.
int BaseTuition::getTEId() const { return m_type >= 30 && m_type <= 39 ? int(m_type) - 27 : int(m_type); }

void BaseTuition::saveConfig(const std::string& userId, int value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    // The key joins the user's id and the tutorial's name, so users sharing a device keep separate
    // flags.
    LGM::SetLocalConfig((userId + m_name).c_str(), text);
    LGM::_SaveLocalConfig();
    m_bDone = value != 0;
}

bool BaseTuition::hasConfig()
{
    if (!m_bSaveConfig)
        return false;
    const std::string user = CurrentUserIdText();
    char text[32] = {};
    // A missing entry is written as 0 at once, so the next query finds one.
    if (!LGM::GetLocalConfig((user + m_name).c_str(), text)) {
        saveConfig(user, 0);
        return false;
    }
    m_bDone = std::atoi(text) != 0;
    return m_bDone;
}

void BaseTuition::resetEditTuition()
{
    TuitionParser* parser = TuitionParser::s_instance.get();
    if (!parser)
        return;
    // Goes through the whole list, since several rows may map to this tutorial's type.
    for (Tuition* row : *parser->GetTuitionList())
        if (row && TuitionMgr::GetTuitionTypeByTEId(row->m_tuitionType) == getType()) {
            row->m_completed = 0;
            row->m_triggered = 0;
        }
}

void BaseTuition::initResponseCh(int step, DlgBase* dlg, fplayer::character* focusCh,
                                 std::vector<fplayer::character*>* responseChs, eng::core::vector2d<float> maskScale,
                                 bool drawFocus, bool circle, bool useOffset, eng::core::vector2d<float> offset,
                                 bool clickToNext, bool useFixedPos, eng::core::vector2d<float> fixedPos)
{
    tuition_data record;
    record.step = step;
    record.drawFocus = drawFocus;
    record.focus.dlg = dlg;
    record.focus.focusCh = focusCh;
    if (responseChs)
        record.focus.responseChs = *responseChs;
    record.focus.circle = circle;
    record.focus.square = !circle;
    record.focus.useOffset = useOffset;
    record.focus.maskScale = maskScale;
    record.focus.offset = offset;
    record.focus.clickToNext = clickToNext;
    record.focus.useFixedPos = useFixedPos;
    record.focus.fixedPos = fixedPos;
    record.valid = true;
    // A step keeps one record: setting it again replaces the old one, response list included.
    for (tuition_data& known : m_tuitionData)
        if (known.step == step) {
            known = record;
            return;
        }
    m_tuitionData.push_back(record);
}

const tuition_data* BaseTuition::FindRecord(int step) const
{
    for (const tuition_data& record : m_tuitionData)
        if (record.step == step)
            return &record;
    return nullptr;
}

bool BaseTuition::onClickResponseCh(fplayer::character* ch, const RoradeVO::Cursor& cursor) const
{
    for (const tuition_data& record : m_tuitionData)
        if (record.step == m_step && IsResponseHit(record, ch, cursor) && DialogShown(record.focus.dlg))
            return true;
    return false;
}

bool BaseTuition::isResponseClick(fplayer::character* ch, const RoradeVO::Cursor& cursor) const
{
    // The default is the reverse of onClickResponseCh: without a matching record a click anywhere
    // counts, while a hit leaves the answer to the record's clickToNext.
    if (m_tuitionData.empty())
        return true;
    for (const tuition_data& record : m_tuitionData)
        if (record.step == m_step && IsResponseHit(record, ch, cursor) && DialogShown(record.focus.dlg))
            return record.focus.clickToNext;
    return true;
}

bool BaseTuition::getTuitionData(int step, tuition_data& out) const
{
    const tuition_data* record = FindRecord(step);
    if (!record)
        return false;
    out = *record;
    return true;
}

bool BaseTuition::setTuitionData(int step, const tuition_data& in)
{
    for (tuition_data& record : m_tuitionData)
        if (record.step == step) {
            // The whole record is replaced, its step included, so in.step decides which step it
            // serves from now on. An unknown step adds nothing.
            record = in;
            return true;
        }
    return false;
}

void BaseTuition::setDrawTipData(int step, bool show, std::string text)
{
    for (tuition_drawtipdata& tip : m_drawTipData)
        if (tip.step == step) {
            tip.show = show;
            tip.text = std::move(text);
            return;
        }
    m_drawTipData.push_back({step, show, std::move(text)});
}

void BaseTuition::clearResponseCh(DlgBase* dlg)
{
    // A record without a dialog holds null there, so a null argument would match and erase it.
    if (!dlg)
        return;
    auto owned = [dlg](const tuition_data& record) {
        // A record may name the dialog alone (a fixed mask point): it goes with the dialog too.
        if (record.focus.dlg == dlg)
            return true;
        if (record.focus.focusCh && dlg->IsChildOf(record.focus.focusCh))
            return true;
        // One response character inside the dialog is enough to drop the whole record, even if its
        // others lie elsewhere.
        return std::any_of(record.focus.responseChs.begin(), record.focus.responseChs.end(),
                           [dlg](fplayer::character* ch) { return ch && dlg->IsChildOf(ch); });
    };
    m_tuitionData.erase(std::remove_if(m_tuitionData.begin(), m_tuitionData.end(), owned), m_tuitionData.end());
}
