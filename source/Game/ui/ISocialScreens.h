#pragma once
// What the session tells the friend, guild, chat, marriage and system-message screens.
// Each call is named for what changed or what to show; the default bodies show nothing, and the
// queries answer as if no screen and no marriage manager existed.
#include "Game/data/MarriageInfo.h"
#include "vkrn_client/VkrnTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ISocialScreens {
public:
    virtual ~ISocialScreens() = default;

    // ---- shared by the social handlers ----
    // Whether the overlay (chat, top banner, boxes) exists.
    virtual bool OverlayExists() { return false; }
    // Every open wait ends.
    virtual void EndAllWaits() {}
    // A local setting that reads as the number 1.
    virtual bool LocalSettingOn(const char* /*key*/) { return false; }
    // A newcomer task neither completed nor finished.
    virtual bool NewcomerTaskOpen(int /*task*/) { return false; }

    // ---- friends and invitations ----
    virtual void RecommendedFriendsArrived(const std::vector<UserInfo_V2>& /*users*/) {}
    // The waiting room shows and takes no invitation now.
    virtual bool InvitationsRefused() { return false; }
    // The invitation box's texts: inviter id, name, mode, room number, button.
    virtual void ShowInvitation(const std::vector<std::string>& /*texts*/, const RoomAttributes& /*attrs*/) {}

    // ---- guilds ----
    virtual void GuildListArrived(uint32_t /*first*/, uint32_t /*total*/,
                                  const std::vector<GUILD_BRIEF_INFO>& /*guilds*/, const char* /*filter*/) {}
    virtual void GuildDetailArrived(const GUILD& /*guild*/, const std::map<_UserId, vkrn::User>& /*members*/) {}
    virtual void GuildApplicationCountArrived(int /*count*/) {}
    virtual void GuildApplicationsArrived(const std::vector<GUILD_APPLICATION_INFO>& /*applications*/) {}
    // An application answered while the home page shows; false when it does not show.
    virtual bool GuildApplicationAnswered(const _UserId& /*applicant*/) { return false; }
    // The guild list's apply button goes away.
    virtual void GuildApplyClosed() {}
    // The own application to that guild was refused.
    virtual void GuildApplicationRefused(unsigned /*guildId*/) {}
    // The home page reloads when next shown.
    virtual void GuildHomepageChanged() {}
    // The home page reloads; while the home aquarium shows the applications are asked for again.
    virtual void GuildApplicationsChanged(bool /*force*/, bool /*markTab*/) {}
    // The same after a new member joined.
    virtual void GuildMemberJoined() {}
    virtual void GuildAnnouncementChanged(const std::string& /*text*/) {}
    virtual void GuildUpgraded() {}
    // The current user is no longer a member: the own guild's home page closes.
    virtual void LeftGuild() {}
    // The forms that led to joining close and the own guild's home page opens.
    virtual void OwnGuildJoined() {}
    // The chat panel checks its guild channel again.
    virtual void GuildChatChannelChanged() {}
    // The store id of the guild stone, which guild creation consumes; 0 when unknown.
    virtual int GuildStoneStoreId() { return 0; }

    // ---- chat ----
    // The text the current user sent last; failed puts it back into the input.
    virtual void ChatLineSent(const std::string& /*text*/, bool /*failed*/) {}
    virtual void ChatChannelChanged(int /*channel*/, bool /*open*/) {}
    // An effect over the chat panel while it shows.
    virtual void ShowChatEffect(const std::string& /*file*/, int /*sound*/) {}
    // An enhancement announcement's texts.
    virtual std::string AttributeText(unsigned /*kind*/, unsigned /*value*/) { return {}; }
    virtual std::string EnhanceQualityText(int /*quality*/) { return {}; }

    // ---- marriage ----
    // The server's marriage record (married) or its absence.
    virtual void MarriageInfoArrived(bool /*married*/, const MarriageInfo& /*info*/) {}
    virtual void MarriageRequestsArrived(bool /*replace*/, const std::vector<MarriageRequest>& /*requests*/) {}
    virtual void MarriageRequestRemoved(unsigned /*id*/) {}
    // A wedding of the current user; false without a marriage manager.
    virtual bool MarriageCreated(const MarriageInfo& /*info*/) { return false; }
    // The divorce of that marriage; false when it is not the current one.
    virtual bool MarriageDivorced(unsigned /*id*/) { return false; }
    virtual void OwnFlirtEnded() {}
    // The user's own proposal; the open form only while unmarried and proposing.
    virtual bool OwnProposal(const _UserId& /*me*/, MarriageRequest& /*out*/) { return false; }
    virtual bool OwnOpenProposal(const _UserId& /*me*/, MarriageRequest& /*out*/) { return false; }
    virtual bool OwnDivorceRequest(MarriageRequest& /*out*/) { return false; }
};
