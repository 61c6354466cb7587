#pragma once
// What the guild screens share: the platform client, the current user's guild and member title
// with its rights, the plain notice and the guild waits, the native edit box laid over a text
// clip, and the cleaning of typed and received guild texts.
#include "base/proto/UserId.h"

#include <cstdint>
#include <string>

class BaseMenu;
class CCustomControl;
struct GUILD;
namespace fplayer {
class character;
}
namespace vkrn {
class vkrn_client;
}

namespace guildui {

// The guild rights a title can carry.
constexpr uint32_t kRightApprove = 0x2;
constexpr uint32_t kRightAnnounce = 0x20;
constexpr uint32_t kRightLogo = 0x400;
// The title of someone without a member record: the lowest, without rights.
constexpr int kNoMemberTitle = 4;

vkrn::vkrn_client* Client();
// The current user's guild record, null without a session; id 0 means no guild.
GUILD* CurGuild();
bool InGuild();
// The member title of id in the current guild; the lowest title when id has no member record.
int TitleOf(const _UserId& id);
// The rights word of a title of g; 0 for a title outside the table.
uint32_t TitleRights(const GUILD& g, int title);
// The current user's rights in the current guild.
uint32_t CurRights();
_UserId CurUserId();

// The plain notice of the overlay's message box.
void PlainMsg(const char* text);
// A server wait that ends in the login time-out; id -1 opens none.
void StartGuildWait(int id);
// Lays box over a text clip: the height is twice the text's, at most 50 pixels, centred on it.
void PlaceEditBox(CCustomControl* box, fplayer::character* text);
// Clip helpers of the guild screens' panels; a null clip reads as absent and takes nothing.
fplayer::character* Under(const char* name, fplayer::character* parent);
void Put(BaseMenu* menu, fplayer::character* clip, const char* text);
bool Visible(const fplayer::character* clip);
int Frame(const fplayer::character* clip);
int LastFrame(const fplayer::character* clip);
bool OnLastFrame(const fplayer::character* clip);

// The markup control characters (0x12, 0x13) taken out of a typed text.
std::string DropMarkupControls(std::string text);

} // namespace guildui
