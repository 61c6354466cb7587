// The logged-in user's attributes, currencies, portraits, configuration and notifications.
#include "Game/Network/CGameSession.h"

#include "Game/Network/GameSessionGlobals.h"
#include "Game/Network/GameSessionUi.h"
#include "Game/game/Game.h"
#include "Game/strings/MenuText.h"
#include "Game/ui/IAccountScreens.h"
#include "Game/ui/Screens.h"
#include "base/config/Config.h"
#include "base/io/ExternalFile.h"
#include "base/proto/ObjAttr.h"
#include "vkrn_client/User.h"

#include <cstring>

// Recomputed by OnUserInfoUpdate from the logged-in user's record, so each update can set it or
// clear it.
bool _need_commit_change_name_quest = false;
bool _need_commit_bindSns = false;

namespace {

// Truncated towards zero; a value an int cannot hold (NaN included) gives 0.
int RealAttrInt(double d)
{
    // The range is tested before the cast because converting a double that int cannot hold is
    // undefined. The open bounds sit one past the int limits, so 2147483647.5 passes and truncates
    // to 2147483647, while 2147483648.0 gives 0; NaN fails both comparisons.
    return d > -2147483649.0 && d < 2147483648.0 ? static_cast<int>(d) : 0;
}

} // namespace

// Switches on the value's type tag and widens what it reads to int.
int SessionAttrInt(const ObjAttrValue& v)
{
    switch (v.m_type) {
    case 0: case 8: return v.As<int8_t>();
    case 1: return v.As<int16_t>();
    case 4: case 9: return v.As<uint8_t>();
    case 5: return v.As<uint16_t>();
    case 10: return RealAttrInt(v.As<float>());
    case 11: return RealAttrInt(v.As<double>());
    // A tag without a case is read as a 32-bit integer, so a narrower or floating type needs a
    // case of its own.
    default: return v.As<int32_t>();
    }
}

namespace {

// The newbie quest a notification completes (0: none).
unsigned QuestOfNotification(uint32_t type)
{
    static const unsigned kQuests[] = {869, 870, 867, 872};
    // Types count from 1, hence the shift: type 3 gives kQuests[2], which is 867. The range test
    // comes first, so 0 and 5 never index the table.
    return type >= 1 && type <= 4 ? kQuests[type - 1] : 0;
}

} // namespace

void CGameSession::OnUserPortraitLoaded(const char* fileName, const std::string& data)
{
    if (data.empty() || !fileName)
        return;
    if (!WriteExFile(fileName, data, EX_FILE_TYPE(1), Game::GetExIoFilePackName(0), &Game::m_fileItemMap[0]))
        sessionui::ShowNotice(MenuText(753));
}

void CGameSession::OnConfigUpdate(const char* text)
{
    // A null text becomes an empty string before the string_t is built from it.
    Config::instance()->UpdateConfig(kqv::string_t<32>(text ? text : ""));
}

void CGameSession::OnUserInfoUpdate(const _UserId& id)
{
    // For the logged-in user the client's own record is enough to refresh the two flags; any other
    // id is passed to GetUser.
    if (id == m_client.GetCurUser().m_userId) {
        _need_commit_change_name_quest = !m_client.GetCurUser().IsDefaultName();
        _need_commit_bindSns = (m_client.GetCurUser().m_state & UserInfo_V2::STATE_SNS_BOUND) != 0;
        return;
    }
    m_client.GetUser(id, true);
}

void CGameSession::OnUserAttrUpdate(const _UserId& id, const uint32_t& key, const ObjAttrValue& oldValue,
                                    const ObjAttrValue& newValue)
{
    // Only a real change of attribute 34 on the logged-in user goes further.
    if (id != m_client.GetCurUser().m_userId || oldValue == newValue || key != 34)
        return;
    // The first argument tells whether the value rose: from 5 to 8 passes true and 8, from 8 to 5
    // passes false and 5.
    ui::Account().TrophyChanged(SessionAttrInt(oldValue) < SessionAttrInt(newValue), SessionAttrInt(newValue));
}

void CGameSession::OnUpdateUserCurrency(const _UserId& id, uint32_t c1, uint32_t c2, uint32_t, uint32_t)
{
    Game* game = Game::getInstance();
    const _UserId& me = m_client.GetCurUser().m_userId;
    // The loaded account data must belong to the logged-in user as well.
    if (!game || game->m_accountDataUserId.empty() || id != me || game->m_accountDataUserId != me)
        return;
    const uint32_t p1 = m_client.GetCurUser().m_currency1;
    const uint32_t p2 = m_client.GetCurUser().m_currency2;
    // The unsigned difference wraps and the cast turns it into a signed change: 90 against 100
    // gives -10.
    ui::Account().ShowMoneyChange(1, static_cast<int>(c1 - p1), 10);
    // The last argument is 1500 instead of 10 when the first currency differs too.
    ui::Account().ShowMoneyChange(0, static_cast<int>(c2 - p2), c1 == p1 ? 10 : 1500);
}

void CGameSession::OnUserFriendsInfoUpdate()
{
    ui::Account().FriendsChanged();
}

void CGameSession::OnNotification(uint32_t type, const ObjAttrs& attrs)
{
    if (unsigned quest = QuestOfNotification(type)) {
        Game* game = Game::getInstance();
        const GameRoomUser* cur = game ? game->GetCurUser() : nullptr;
        // Without a game or a current user the quest is sent with a default-built id. The
        // notification itself reaches the account screens whatever its type.
        SendCompleteNewbieQuest(cur ? cur->m_userId : _UserId(), quest);
    }
    ui::Account().NotificationArrived(type, attrs);
}
