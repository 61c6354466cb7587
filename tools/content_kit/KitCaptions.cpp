// The captions the kit's panels and buttons show where no text of their screen covers them: what
// the clip is for, in English, as a real movie's art would say it.
#include "ScreenMovie.h"

#include <map>

namespace kit {

// Looks a clip up by its bare name, without the path of its parents: "btnjian" gives "-", while
// "bgxingbie.bgxitou.btnjian" matches nothing. The match is exact and case-sensitive, which is why
// btnsend and btnSend both have entries. The screen plays no part in the lookup, so clips of the
// same name on different screens get the same caption, and changing an entry changes it for all of
// them. A name that needs a different caption on one screen cannot be told apart here.
std::string ScreenCaption(const std::string& clipName)
{
    // Built once, on the first call, and kept for the rest of the run; the language makes that
    // first construction thread-safe, and later calls only read the map. The order of the entries
    // has no effect on the result, so they can be grouped freely. Keys must be unique: a repeated
    // name still compiles, but only one of its captions is kept, so search the list before adding
    // to it.
    static const std::map<std::string, std::string> captions = {
        {"btnpaihang", "Week board"},
        {"btnWindowClose", "X"},  {"btnback", "Back"},        {"btnCancel", "Cancel"},
        {"btnok", "OK"},          {"btnSure", "OK"},          {"btnjump01", "Tap to go on"},          {"btnYes", "Yes"},
        {"btnconfirm", "OK"},     {"btnclose", "X"},          {"btnexit", "Exit"},
        {"btngift", "Gift"},      {"btnchongzhi", "Top up"},  {"btnrecharge", "Top up"},
        {"btnvip", "VIP"},        {"btnset", "Settings"},     {"btnshezhi", "Settings"},
        {"btnzhu", "Board"},      {"btnChat", "Chat"},
        {"btnshop", "Shop"},      {"btnshopchest", "Shop"},   {"btnpage01", "<"},
        {"btnpage03", "<"},       {"btnpage04", ">"},         {"newtubiao", "New"},
        {"btnpage02", ">"},       {"btnleft", "<"},           {"btnright", ">"},
        {"btnpull", "More"},      {"btnon", "^"},             {"btnunder", "v"},
        {"btnplay", "Play"},      {"btnenter", "Enter"},      {"btnJoin", "Join"},
        {"btnsend", "Send"},      {"btnSend", "Send"},        {"btnrefresh", "Refresh"},
        {"btnnext", "Next"},      {"btnbuy", "Buy"},          {"btnprice", "Buy"},
        {"btnadd01", "+"},        {"btnjian", "-"},           {"btnready01", "Ready"},
        {"btngamemode", "Mode"},  {"btnchange", "Change"},    {"btnwaitopenroom", "Open"},
        {"btnaddplayer", "Invite"}, {"btnwatch", "Watch"},    {"btnstop", "Pause"},
        {"btnspeedup", "Speed"},  {"btnhp", "Heal"},          {"btnskill01", "Skill"},
        {"btnskill02", "Skill"},  {"btnskills", "Skills"},    {"btnstick", ""},
        {"btnmessage", "Mail"},   {"btnnews", "News"},        {"btnphoto", "Photo"},
        {"btnfriend", "Friends"}, {"btnmatchresultback", "Back"}, {"btnmatchresultshop", "Shop"},
        {"btnbackhall", "Hall"}, {"btnhall", "Hall"},  {"btnmmhall", "Hall"},      {"btnshopback", "Back"},
        {"btnprepaidback", "Back"}, {"btnPageBack", "Back"},  {"btnserver01", "Server 1"},
        {"btnserver02", "Server 2"}, {"btnserver03", "Server 3"}, {"btnserver04", "Server 4"},
        {"btnAgreement", ""},     {"btntask", "Tasks"},       {"btnreward", "Rewards"},
        {"btnrank", "Rank"},      {"btnplayerrank", "Rank"},  {"btnteamrank", "Teams"},
        {"btnreefgem", "Gems"},   {"btngold", "Gold"},        {"btnharvest", "Harvest"},
        {"btnfood", "Feed"},      {"btnchoosefish", "Fish"},  {"btnRotateFish", "Turn"},
        {"btncamera", "Camera"},  {"btnedit", "Edit"},        {"btnclear", "Clear"},
        {"btnintroduce", "Info"}, {"btnxiangxixinxi", "Info"}, {"btnrelease", "Release"},
        {"btnexecution", "Go"},   {"btnnextgame", "Next"},    {"btnshows", "Show"},
        {"btnfans", "Fans"},      {"btnfankui", "Feedback"},  {"btnjinhua", "Evolve"},
        {"btnBreakfish", "Break"}, {"btnfelicitate", "Cheer"}, {"btnshouchong", "1st top-up"},
        {"btnrank01", "Rank"},    {"btnrank02", "Rank"},      {"btnrewardtime01", "Reward"},
        {"btnrewardtime02", "Reward"}, {"animlvup", "Level up!"},
        {"btntian", "<<"},
        // The update's extra screen: a ribbon saying the update is in force, not an empty strip.
        {"kitpatched", "Updated"},
        // The controls teaching screen's arrows and its gesture pictures.
        {"bgarrowleft", "<"}, {"bgarrowright", ">"},
        {"bgteachanim01", "Pull from your fish"}, {"bgteachanim02", "Drag the pad"},
        {"bgteachanim03", "Speed button: dash"}, {"bgteachanim04", "Bump to eat"},
        {"bgteachanim05", "Swim"}, {"bgteachanim06", "Swim"}, {"bgteachanim07", "Swim"},
        {"bgteachanim08", "Pad under your finger"}, {"bgteachanim09", "Tap to move"},
        {"bgteachanim10", "Tap a fish to eat"}, {"bgteachanim11", "Tilt to steer"},
        {"bgteachanim12", "Tap where to swim"},
        {"btnrefuse", "Refuse"},  {"btndelete", "Del"},       {"btndone", "Done"},
        {"btntip01", "?"},        {"btnhelp", "?"},           {"btnadd", "+"},
        {"btnplaygame01", "Play"},  {"btnExpression", "Face"},
        {"btnup", "^"},           {"btnbottom", "v"},
        // A room seat's marks: its player is ready, or already in the room's game; a place that
        // waits for a player.
        {"bgwaitok", "Ready"},    {"bggameing", "In game"},   {"bgwait", "Waiting"},
    };
    // Uses find because the map is const, and so that asking for an unlisted name leaves the table
    // as it was; operator[] would need a mutable map and would insert an entry.
    const auto it = captions.find(clipName);
    // An unlisted name is an ordinary case and yields an empty string, not an error. Numbered
    // names get no fallback to their stem: "btnrank02" gives "Rank", but "btnrank03" gives nothing
    // until it has an entry of its own. The end check must come before the iterator is read. The
    // caller receives its own copy, so changing it cannot alter the shared table.
    return it == captions.end() ? std::string() : it->second;
}

} // namespace kit
