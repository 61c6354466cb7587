// The language packs: every language the client knows gets a pack file; English is written
// from the table below, the other languages repeat it. A screen that shows a text adds its id
// and English text to the table; an id without one reads "Text <id>", so that a screen with a
// text still to be written shows something readable.
#include "KitFiles.h"

#include "authoring/StringPackWriter.h"

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kit {

namespace {

struct KitText {
    int id; // (pack << 12) | index
    const char* text;
};

// Pack 1 holds the mode names, at this id plus the mode id.
constexpr int kModeNameTexts = 1 << 12;
// The hall's tab labels, reached by their keys through the name map.
constexpr int kHallTabTexts = kModeNameTexts + 100;
const char* const kHallTabKeys[3] = {"UI_HALL_RECOMMEND", "UI_ROOM_CONTEST", "UI_ROOM_CUSTOM"};
// The shop's tabs, reached by their keys through the name map.
constexpr int kShopTabTexts = kModeNameTexts + 300;
// The chat's quick phrases, reached by their keys ("UI_QM_FISH_01", ...) through the name map.
constexpr int kQuickPhraseTexts = kModeNameTexts + 400;
struct QuickPhraseSet {
    const char* kind;
    int count;
};
const QuickPhraseSet kQuickPhraseSets[] = {{"FISH", 8}, {"GHOST", 6}, {"GOLD", 8}, {"EGG", 8},
                                           {"PVE", 6},  {"BOMB", 6},  {"ALL", 6}};
const char* const kQuickPhrases[8] = {"Follow me!", "Help!", "Nice one!", "Go go go!",
                                      "Watch out!", "Thanks!", "Well played!", "Again?"};

// Id, key and text of every quick phrase.
struct QuickPhrase {
    int id;
    std::string key;
    const char* text;
};
std::vector<QuickPhrase> QuickPhrases()
{
    std::vector<QuickPhrase> phrases;
    int id = kQuickPhraseTexts;
    for (const QuickPhraseSet& set : kQuickPhraseSets)
        for (int n = 1; n <= set.count; ++n) {
            char key[32];
            std::snprintf(key, sizeof key, "UI_QM_%s_%02d", set.kind, n);
            phrases.push_back({id++, key, kQuickPhrases[n - 1]});
        }
    return phrases;
}
const char* const kShopTabKeys[9] = {"UI_CHEST_TABALL",  "UI_CHEST_TABHOT",  "UI_CHEST_ITEMS",
                                     "UI_CHEST_TABFISH", "UI_CHEST_TABHEAD", "UI_CHESR_TABBODY",
                                     "UI_CHEST_TABTAIL", "UI_CHEST_TABSUIT", "UI_CHEST_TABCHINA_MOBILE"};
// Pack 2 holds the about screen's lines.
constexpr int kAboutLines = 2 << 12;
// Pack 3 holds the loading screen's tips, at this id plus the tip's number.
constexpr int kLoadingTips = 3 << 12;

// Texts used as formats keep the values they are filled with ("%s", "%d").
const KitText kEnglishTexts[] = {
    // The guild screens.
    {36, "Accept"}, {39, "Reject"}, {902, "A guild needs a member of level %d holding a %s."},
    {903, "Join a guild and play with its members."}, {904, "Apply"}, {905, "Found a guild of your own."},
    {906, "Found"}, {907, "Founding needs level %d and a %s."}, {909, "Members"}, {910, "Applications"},
    {911, "Name"}, {912, "Level"}, {913, "Activity"}, {914, "Members"}, {917, "Donate"}, {921, "Edit"},
    {929, "Apply to join"}, {930, "Your message to the guild:"}, {931, "Send"}, {964, "All guilds"},
    {968, "I would like to join your guild."}, {973, "Type a name"}, {974, "That name is too long."},
    {1074, "Skills"}, {1079, "Logo"}, {1083, "Newcomer"}, {1122, "Guild activity"},
    {1124, "A guild rises a level with its activity."}, {1132, "12 letters at most"},
    {1137, "Change the logo for %s?"}, {1582, "Search"}, {1583, "Guild name"}, {1584, "Search"},
    {1585, "No guild of that name."}, {2008, "%d/%d"},
    {3, "Yes"},
    {4, "No"},
    {5, "OK"},
    {6, "January"},
    {7, "February"},
    {8, "March"},
    {9, "April"},
    {10, "May"},
    {11, "June"},
    {12, "July"},
    {13, "August"},
    {14, "September"},
    {15, "October"},
    {16, "November"},
    {17, "December"},
    {20, "OK"},
    // The achievement banner and the obtained-avatar pop-up.
    {128, "Achievement unlocked"},
    {129, "News"},
    {176, "Level up!"},
    {345, "Classic"},
    {351, "Events"},
    {598, "Task completed"},
    {607, "You obtained %s"},
    {618, "New title: %s"},
    {1815, "%s: %s is open"},
    {1816, "New game mode"},
    {25, "You were disconnected from the server."},
    {26, "Your account was signed in on another device."},
    {40, "Close"},
    {63, "Pay %s for %d more places in the tank?"},
    {66, "Your tank has reached its largest size."},
    {135, "Yes"},
    {147, "Guild contest"},
    {148, "Scores"},
    {155, "Next game"},
    {161, "Score"},
    {166, "Hall"},
    {183, "Gold"},
    {209, "Buy"},
    {237, "Permanent"},
    {259, "%s off"},
    {267, "Notices"},
    {272, "Game over"},
    {496, "Send"},
    {517, "Friends"},
    {650, "Not ranked"},
    // The home's trophy tip.
    {1779, "Unranked"},
    {2183, "Next contest in %s"},
    {2184, "Next special contest in %s"},
    {2185, "A contest is on"},
    {2186, "A special contest is on"},
    {2187, "Your rank: %s"},
    {2188, "Your guild's rank: %s"},
    {136, "No"},
    {137, "Leave the match?"},
    {138, "Stop watching the match?"},
    {160, "Leave the match for the shop?"},
    {168, "Leave the match for the game hall?"},
    {185, "The match starts in %d"},
    {186, "Waiting for %d more players"},
    {188, "connecting..."},
    {189, "No network is available."},
    {191, "The lobby cannot be reached."},
    {200, "The login timed out."},
    {202, "OK"},
    {206, "The connection to the server was lost."},
    // The other interruptions' messages.
    {190, "The server cannot be reached."},
    {192, "The game server cannot be reached."},
    {193, "The server is being maintained. Please try again later."},
    {194, "The server is full. Please try again later."},
    {195, "Your account has logged in on another device."},
    {196, "This version is too old. Please download the new one."},
    {198, "This account does not exist."},
    {199, "The login has expired. Please log in again."},
    {201, "The login was refused. Please log in again."},
    {314, "The room could not be joined."},
    {321, "The room is full."},
    {327, "The server did not take the request."},
    {328, "The room no longer exists."},
    {370, "The player's room was not found."},
    {889, "The game has already started."},
    {934, "This game cannot be joined."},
    {945, "The game is full."},
    {1020, "A new version is ready. Download it now?"},
    {1446, "Your level is too high for this room."},
    {1463, "Your level is too low for this room."},
    {2053, "This game is not open now."},
    {2073, "This game is for guild members."},
    {213, "Level %d"},
    {252, "Take"},
    {113, "Open the room to everybody"},
    {322, "Open the room so that other players can join."},
    {323, "Open room"},
    {324, "Get ready when you are"},
    {329, "Invite players"},
    {333, "Get ready! %d"},
    {371, "Get ready or leave the room in %d"},
    {372, "Ready"},
    {373, "That seat cannot be taken."},
    {374, "Move here"},
    {375, "Room %d"},
    {919, "Guild members"},
    {1039, "Message:"},
    {1111, "Back to the tank"},
    {1154, "Give"},
    {1156, "To:"},
    {1157, "%d days left"},
    {1168, "Title:"},
    {1169, "A gift for you"},
    {1170, "I am sending you %s."},
    {1226, "Start matching"},
    {1229, "Matching %d s (%d)"},
    {1230, "Matching %d s"},
    {1231, "Teams found"},
    {1360, "Anger"},
    {1464, "Make active"},
    {1484, "HP"},
    {1495, "Speed"},
    {1496, "Endurance"},
    {1589, "At least %d players"},
    {1926, "HP: the damage the fish can take."},
    {1927, "Speed: how fast the fish swims."},
    {1928, "Endurance: how long the fish can dash."},
    {1929, "Anger: how soon the fish's skill is ready."},
    {1937, "Attributes"},
    {2067, "This fish is locked and cannot be broken."},
    // Enhancement: the screen, its slots and limit stones, and the roll window.
    {1614, "Enhancement"},
    {1615, "Slot %d"},
    {1618, "Quality %s"},
    {1620, "Your fish reached a new star."},
    {1622, "Possible results"},
    {1776, "Keep"},
    {1782, "Current"},
    {1793, "%d rolls at the base price"},
    {1794, "Enhance"},
    {1795, "Price x%d"},
    {1799, "Use a limit stone to open this slot?"},
    {1800, "You have no limit stone. Buy one?"},
    {1835, "Break"},
    {1858, "per roll"},
    {1866, "You need more %s."},
    {1867, "Roll"},
    {1951, "HP"},
    {1952, "Speed"},
    {1953, "Endurance"},
    {1954, "Anger"},
    {2195, "Roll for a new result; keep it if you like it."},
    {2146, "Rating "},
    {1149, "Entry fee"},
    {1349, "Winner's reward"},
    {1350, "Loser's reward"},
    {1394, "No reward"},
    {1478, "%d guild gold"},
    {459, "You have been away too long and were signed out."},
    {513, " invites you to play %s."},
    {515, "Guild"},
    {519, "declined the team invitation."},
    {520, "accepted the team invitation."},
    {529, "Invite"},
    {535, "%s the invitation."},
    // Friends: an added friend (the notice fills the name; the chat line keeps the "%s"), a
    // friend online, and the players an expression announcement names.
    {521, "%s is now your friend."},
    {536, "%s is online."},
    {1191, "everyone"},
    {1192, "you"},
    // Guilds: member lines keep the "%s" the chat panel fills with the member's name; titles.
    {959, "Master"},
    {960, "Elder"},
    {961, "Member"},
    {962, "Novice"},
    {963, "You joined the guild %s."},
    {965, "The application is no longer open."},
    {966, "Your application was sent."},
    {967, "You have already applied to this guild."},
    {969, "A player applied to join the guild."},
    {970, "The guild is full."},
    {971, "Your guild was founded."},
    // The stone's offer (its name and price); the lobby's refusal for want of a stone shows it as
    // it stands.
    {972, "Founding a guild takes a %s for %s. Buy it?"},
    {975, "That guild name is not allowed."},
    {976, "You are already in a guild."},
    {977, "The guild could not be founded."},
    {978, "A guild needs %d guild stones."},
    {979, "Your title does not allow that."},
    {980, "%s joined the guild."},
    {981, "%s was removed from the guild."},
    {982, "%s left the guild."},
    {983, "That player is not in the guild."},
    {984, "%s changed the guild's announcement."},
    {989, "%s is now %s."},
    {990, "%s is now %s."},
    {992, "The guild answered your application: %s"},
    {996, "%s is online."},
    {997, "%s went offline."},
    {998, "The guild could not be changed."},
    {999, "invites you to the guild %s."},
    {1138, "%s changed the guild's emblem."},
    // Flowers (receiver, sender, flowers) and rank changes (English puts the rank before the board).
    {1031, "%s got flowers from %s: %s"},
    {648, "Your rank went from %d to %d"},
    {649, "Your rank is now %d"},
    {652, "%s in %s"},
    // Marriage.
    {1669, "You are married!"},
    {1675, "Your proposal to %s was withdrawn."},
    {1676, "Your marriage has ended."},
    {1677, "The proposal could not be sent."},
    {1678, "The request could not be sent."},
    {1679, "Your divorce request to %s was withdrawn."},
    // Newcomer packages refused.
    {1902, "This package is not available yet."},
    {1903, "You have already taken this package."},
    {553, "welcome back"},
    {557, "Old user"},
    {558, "Quick login"},
    {559, "Facebook"},
    {560, "Twitter"},
    {561, "Facebook"},
    {566, "Choose how to log in"},
    {571, "Log in to receive %s"},
    {656, "Your invitation was sent."},
    {657, "Your invitation could not be sent."},
    {753, "The settings could not be saved."},
    {810, "Servers"},
    {816, "Details"},
    // The item shop's price captions (plain and on sale).
    {1450, "Price"},
    {1451, "Sale price"},
    // The shop's attribute labels (1483 + attribute type), fish values, name suffixes and signed steps.
    {1484, "Health"},
    {1485, "Speed"},
    {1486, "Bite"},
    {1495, "Speed"},
    {1496, "Endurance"},
    {1360, "Anger"},
    {1361, "%s family"},
    {1362, "%s only"},
    {1472, " [%s]"},
    {1545, "+%d"},
    {1546, "-%d"},
    // Buying in the shop: the buy button, the sale label, the confirmations, the success panel and
    // the coupon notes.
    {209, "Buy"},
    {258, "-%s"},
    {261, "It is in your bag.%s"},
    {1183, "Buy for %s: %s?"},
    {1348, "Below its level this costs %s: buy %s?"},
    {1187, "Bought!"},
    {768, "The coupon %s was used."},
    {769, "The coupon %s could not be used."},
    // The bag: what an item is to the viewed fish, its actions and their confirmations, its expiry;
    // the notice of a full bag.
    {228, "Take off"},
    {229, "Equip"},
    {230, "Worn"},
    {231, "On another fish"},
    {232, "Another fish wears it. Take it off that fish first?"},
    {237, "Permanent"},
    {240, "Until %d:%d %d/%d/%d"},
    {246, "Delete"},
    {247, "Delete this item?"},
    {248, "This item is worn. Delete it anyway?"},
    {250, "Price"},
    {251, "With the coupon"},
    {673, "Your bag is full: delete an item to make room."},
    {1154, "Give"},
    // The fish tab: breaking fish for pearls, and the lock that keeps a fish from it.
    {2019, "Break %d fish for %s?"},
    {2020, "Broken fish are gone for good."},
    {2021, "%d fish gave other than offered: %d pearls in all."},
    {2059, "Keep one fish at least: not every fish can be broken."},
    {2072, "The fish gave %d pearls."},
    {2077, "Lock"},
    {2078, "Unlock"},
    {822, "Choose a server"},
    {878, "Your fish miss you! Come back to the reef."},
    {893, "accepted"},
    {894, "declined"},
    {1009, "joined the room."},
    {1010, "is watching the room."},
    {1044, "Special items"},
    {1081, "This fish cannot be chosen now."},
    {1158, "Your gift is on its way."},
    // The 20:00 reminders: the lottery types 3 to 5 by name, a free draw, the monthly card.
    {1240, "No item"},
    {1434, "Players waiting for %s"},
    {1435, "%d players waiting, %d in the next round"},
    {1241, "Play without a special item."},
    {1398, "No special items"},
    {1461, "This item cannot be used in this mode."},
    {1556, "None"},
    {1846, "Coral chest"},
    {1847, "Kelp chest"},
    {1848, "Pearl chest"},
    {1956, "A free draw of the %s waits."},
    {1957, "Take your card's pearls."},
    {1159, "The gift could not be sent."},
    {1321, "Join the room and play together."},
    {1322, "Team up for a team match."},
    {1323, "Team up for a guild match."},
    {1324, "Team up for stage %d."},
    {1325, "Team up against the boss."},
    {1326, "Team up for the arena."},
    {1339, "Your fish has grown up!"},
    {1341, "was removed from the team."},
    {1410, "The player is already in a team."},
    {1411, "The team is full."},
    {1414, "The player is not online."},
    {1415, "The player is busy in a match."},
    {1416, "The invitation has expired."},
    {1417, "The room is full."},
    {1418, "The room is already playing."},
    {1419, "The room does not exist any more."},
    {1420, "The room cannot be joined now."},
    {1423, "The team was dissolved."},
    {1471, "Connecting to the server..."},
    {1475, "The player's version differs from yours."},
    {1476, "The invitation could not be sent."},
    {1477, "The invitation could not be answered."},
    {1479, "You cannot join this room."},
    {1480, "Members must have been in the guild for %d days."},
    {1577, "The player does not take invitations now."},
    {1578, "The player's level does not fit this mode."},
    {1579, "Your level does not fit this mode."},
    {2016, "Taken"},
    {2058, "Not in this mode"},
    {2066, "Terms of service"},
    {233, "Not enough pearls. Recharge now?"},
    {234, "Not enough gold."},
    {293, "Not enough pearls."},
    {538, "The room is full."},
    {552, "Wait a little before inviting this player again."},
    {754, "Your friend plays an older version."},
    {755, "Your friend plays a newer version."},
    {873, "%d pearls"},
    {874, "%d gold"},
    {875, "Pay %s for %s%d power?"},
    {876, "Not enough power. "},
    {1332, "Not enough gold. Buy some?"},
    {2040, "No %s challenges left today. One more for %s (%d)?"},
    {2041, "No %s challenges left today."},
    {2042, "Left: %d, with VIP %d"},
    // The settings, language and about screens.
    {41, "Controls"},
    {44, "Options"},
    {45, "Screen"},
    {69, "About"},
    {70, "Music"},
    {71, "Sound"},
    {72, "Language"},
    {73, "Chinese"},
    {74, "English"},
    {75, "Chinese (trad.)"},
    {76, "Vietnamese"},
    {77, "Movement"},
    {78, "Tap"},
    {79, "Pull"},
    {80, "Pad"},
    {81, "Pad 2"},
    {82, "Tilt"},
    {83, "Tap move"},
    {84, "Back"},
    {85, "Match tips"},
    {86, "On"},
    {87, "Off"},
    {134, "Leave"},
    {139, "Resume"},
    {140, "Controls"},
    {685, "Auto move"},
    {686, "Settings"},
    {938, "Auto speed"},
    {1007, "Friends online"},
    {1008, "Guild online"},
    {1060, "Anyone visits"},
    {1061, "Friends visit"},
    {1062, "Nobody visits"},
    {1075, "General"},
    {1076, "Controls"},
    {1077, "Tips"},
    {1078, "Visits"},
    {1128, "Choose one"},
    {1591, "Left hand"},
    {1595, "Hold the device level and confirm."},
    {1389, "Next level"},
    {1395, "Podium"},
    {1396, "Results"},
    {1397, "Ranking"},
    {43, "Likes"},
    {67, "Rank"},
    {152, "Name"},
    {153, "Kills"},
    {159, "Bonus"},
    {167, "Open the room"},
    {180, "Back"},
    {54, "Photo"},
    {752, "Take a photo of the podium"},
    {871, "You won! Share a photo of the podium?"},
    {163, "New record!"},
    {162, "Share your result"},
    {211, "Reefgems"},
    {1390, "Keys"},
    {1483, "Medals"},
    {1894, "Found %s"},
    {171, "The watched team won"},
    {173, "The watched team lost"},
    {175, "Place %d"},
    {181, "Score"},
    {1082, "Watch again"},
    // The VIP box: its VIP lines and a channel reward's top-up titles.
    {177, "VIP privileges"},
    {1200, "Top up to raise your VIP level"},
    {750, "Top-up reward"},
    {751, "Your reward is in the mail"},
    {1600, "Your score: %d"},
    {1601, "Victory!"},
    {1602, "Defeat"},
    {1603, "Your points: %d"},
    {1606, "The match is over"},
    {1607, "Your team wins!"},
    {1608, "Your team loses"},
    {1609, "The ghosts are gone"},
    {1611, "The match ended without a contest"},
    {1768, "You lead the race to %d"},
    {1769, "%s leads the race to %d"},
    {1783, "Your team is ahead in the race to %d"},
    {1784, "Your team is behind in the race to %d"},
    {1805, "Tutorial complete!"},
    {1885, "Rank"},
    {1908, "Best"},
    {2014, "Links"},
    {2015, "About"},
    // The own profile: its title, name and level captions, boxes and buttons.
    {2017, "My information"},
    {2023, "Name: "},
    {2024, "Lv "},
    {1623, "Partner"},
    {501, "Guild"},
    {624, "Trophy score"},
    {1780, "Flowers"},
    {2075, "Home page"},
    {2074, "Settings"},
    {2018, "Suggestions"},
    {2130, "Fans"},
    // The account setup: its steps' titles, labels, tips and results.
    {105, "OK"},
    {2091, "Who is your fish?"},
    {2118, "Male"},
    {2119, "Female"},
    {2095, "Tap to name it"},
    {2093, "Give your fish a name first."},
    {2092, "Your fish has its name."},
    {2125, "Choose a portrait"},
    {2128, "Tap the face you like."},
    {2126, "Choose a portrait first."},
    {2124, "Your portrait is set."},
    {2097, "Keep your account"},
    {2122, "Name your account and set its password."},
    {2106, "Password"},
    {2105, "Password again"},
    {2107, "Tap to enter a user name"},
    {2108, "Tap to enter a password"},
    {2109, "Tap to repeat the password"},
    {2099, "Enter a user name."},
    {2100, "Enter the password twice."},
    {2127, "The two passwords differ."},
    {2098, "Your account is saved."},
    {2111, "Your e-mail"},
    {2121, "An address to reach you by."},
    {2120, "Tap to enter an address"},
    {2113, "Enter an e-mail address."},
    {2114, "That is not an e-mail address."},
    {2112, "Your address is saved."},
    {2123, "The setup could not be saved."},
    // The account: VIP texts (filled with the days left and the discount in tenths), purchase,
    // capacity and gift notices.
    {28, "%d days left"},
    {64, "Your aquarium has grown."},
    {65, "Your aquarium could not grow."},
    {242, "You do not have enough pearls."},
    {467, "VIP for %d more days: everything at %s tenths of its price."},
    {468, "Become a VIP for better prices."},
    {469, "Your VIP ends tomorrow."},
    {881, "The purchase failed."},
    {995, "This goods is sold out."},
    {1012, "You cannot buy this yet."},
    {1013, "Your bag is full."},
    {1014, "The shop is closed for now."},
    {1015, "You already own this."},
    {1158, "Your gift is on its way."},
    {1159, "Your gift could not be sent."},
    // The about lines (the region "tw" has its own from 8208): a line "skip" is left out, a
    // line marked 0x16 is coloured, the version line is filled.
    {kAboutLines + 1, "Reef"},
    {kAboutLines + 2, "An underwater action game"},
    {kAboutLines + 3, "skip"},
    {kAboutLines + 4, "\x16Made by the reef team\x0E"},
    {kAboutLines + 5, ""},
    {kAboutLines + 6, "Version %s"},
    {kAboutLines + 7, "Thanks for playing"},
    // The loading screen: its loading texts, the plain layout's tip, the mode-information lines
    // and the chapter titles.
    {18, "Loading..."},
    {19, "Waiting for the other players..."},
    {212, "Dive in when the reef is ready"},
    {486, "Stab shell"},
    {487, "Mask"},
    {488, "Ink"},
    {489, "Bells"},
    {490, "Ice ball"},
    {491, "Bubble"},
    {492, "Level up"},
    {493, "Cake"},
    {760, "Win %s to open the next stage"},
    {1217, "Stage %d"},
    {1218, "All stages done"},
    {2071, "Side stage"},
    // The story level card: its headings, the star and goal lines, the best score and the lock.
    {1983, "To win"},
    {1984, "Rewards"},
    {1211, "Score %d"},
    {1988, "Survive %d s"},
    {1989, "Eat %d %s"},
    {1990, "Eat %d creatures"},
    {1991, "Earn %s"},
    {1992, "Score %d"},
    {2009, "Collect %d"},
    {2061, "Best: %s"},
    {2062, "This stage is closed"},
    {2063, "Reach level %s"},
    // The tip after a lost story level.
    {2080, "That level got away. A stronger fish or a few items may help: try it again!"},
    {2064, "Collect %s"},
    {2065, "Win stage %s"},
    // The in-match panels: the pause between rounds, the rebirth count-down and the item slots.
    {285, "Ready"},
    {1085, "Round %d is coming"},
    {1086, "Round %d is over"},
    {1087, "Three stars!"},
    {1088, "Two stars"},
    {1089, "One star"},
    {1090, "No star this time"},
    {289, "Frozen! Wait for a rescue"},
    {1405, "You are reborn when the count-down ends"},
    {1406, "A teammate can still save you"},
    {290, "Be reborn now for %s"},
    {292, "Free rebirths left: %d"},
    {294, "No paid rebirth in this match"},
    {891, "Watching %s"},
    {1409, "Free rebirths left: %d (up to level %d)"},
    {1426, "Be reborn at the top level now for %s"},
    {1427, "Free rebirths at the top level: %d"},
    {1428, "Free rebirths at the top level: %d (up to level %d)"},
    {2037, "Rebirths left: %d"},
    {2010, "Rewards"},
    {2069, "Game score"},
    {2070, "Time bonus"},
    {922, "%d item slots"},
    {923, "Free:"},
    {141, "Free"},
    {924, "For %d gems"},
    {925, "Take more items into the round"},
    {1018, "Reward: "},
    {1019, "Choose within %d s"},
    {1114, "The round starts soon"},
    {470, "Help!"},
    // Loading tips, reached by their keys through the name map.
    {kLoadingTips + 1, "Tip: eat smaller fish to grow."},
    {kLoadingTips + 2, "Tip: bigger fish are faster to bite but slower to turn."},
    {kLoadingTips + 3, "Tip: the ink item hides you from the others."},
    {kLoadingTips + 4, "Tip: a bubble carries you away from danger."},
    {kLoadingTips + 5, "Tip: the ice ball freezes a fish for a moment."},
    {kLoadingTips + 6, "Tip: a frozen teammate can be rescued."},
    {kLoadingTips + 7, "Tip: pearls buy new fish in the shop."},
    {kLoadingTips + 8, "Tip: the stab shell hurts a bigger fish."},
    {kLoadingTips + 9, "Tip: keep to your side's fish in a team match."},
    {kLoadingTips + 10, "Tip: the mask keeps you safe for a while."},
    {kLoadingTips + 11, "Tip: bells call the small fish to you."},
    {kLoadingTips + 12, "Tip: cake makes your fish grow at once."},
    {kLoadingTips + 13, "Tip: daily tasks give gold and pearls."},
    {kLoadingTips + 14, "Tip: your aquarium keeps the fish you own."},
    {kLoadingTips + 15, "Tip: a VIP is reborn more often."},
    {kLoadingTips + 16, "Tip: a guild plays guild matches together."},
    {kLoadingTips + 17, "Tip: the tower needs guarding between the rounds."},
    {kLoadingTips + 18, "Tip: a paid rebirth brings you back at once."},
    {kLoadingTips + 19, "Tip: stars at the end of a round show how well you guarded."},
    {kLoadingTips + 20, "Tip: more item slots carry more items into a round."},
    {kLoadingTips + 21, "Tip: friends can join your room from the hall."},
    {kLoadingTips + 22, "Tip: the stage levels tell a story of the reef."},
    // The match HUD: the count-down's start, the goal tip by mode, the tips and the chat lines.
    {285, "Go!"},
    {394, "Goal"},
    {395, "Catch the most fish before the time runs out."},
    {396, "Keep your team's flag and take theirs."},
    {397, "Eat the most fish before the time runs out."},
    {398, "Collect the most gold."},
    {399, "Keep the most gold."},
    {400, "Be the first to eat %d fish."},
    {401, "Stay in the game to the end."},
    {403, "Beat the boss."},
    {404, "Guard the tower."},
    {790, "Follow the lessons."},
    {888, "Overtime: the next catch wins."},
    {892, "Watching"},
    {940, "Move here"},
    {886, "Targets of this mode"},
    {939, "Weapon level %d"},
    {955, "Round %d/%d"},
    {956, "Score: %d"},
    {1581, "HP"},
    {1819, "Hits"},
    {1820, "Time left"},
    {1821, "Survivors"},
    {1188, "Round %d"},
    {1580, "Move for %d s"},
    {157, "Your team took the lead."},
    {158, "The other team took the lead."},
    {278, "reached the top level."},
    {282, "gained the achievement %s."},
    {454, "is number one now."},
    {455, "Keep going!"},
    {927, "The blue team took the lead."},
    {928, "The red team took the lead."},
    // The recharge screen and its purchase results.
    {145, "Recharge"},
    {1239, "Free reefgems"},
    {1319, "Pick a pack to buy"},
    {1408, "Top-up rewards"},
    // The top-up reward screens: the claim and top-up buttons, the first top-up and the tiers.
    {1320, "Claimed"},
    {1370, "Top up %s more to reach %s"},
    {1371, "%s reached: claim it"},
    {1372, "Claim"},
    {1373, "Top up"},
    {2049, "Top up %s for the first time"},
    {2060, "First top-up gift"},
    {693, " Buy"},
    // The free-reefgem list: button labels and descriptions by entry type.
    {687, "Buy reefgems in the shop"},
    {688, "Invite a friend: %d reefgems"},
    {689, "Rate the game"},
    {690, "Share the game with friends"},
    {691, "Log in every day for reefgems"},
    {694, "Invite"},
    {695, "Rate"},
    {696, "Share"},
    {756, "Offers: %d reefgems"},
    {757, "Open"},
    {825, "More offers: %d reefgems"},
    {1548, "Play offers: %d reefgems"},
    {1549, "Play"},
    {2190, "+%s bonus"},
    {1431, "%d reefgems"},
    {1432, "%d reefgems + %d bonus = %d"},
    {1904, ", then %d a day for %d days"},
    {21, "The store cannot take payments now."},
    {24, "The purchase could not be confirmed (%d). It will be sent again."},
    {256, "The purchase was refused: "},
    {257, "The purchase was already used."},
    {115, "Your earlier purchase arrived: %d %s."},
    {117, "You got %d %s."},
    {143, "Reefgems"},
    {144, "reefgems"},
    {4098, "The purchase took too long. It will be checked again."},
    {4099, "The store did not answer."},
    // Mode names, reached by their keys through the name map.
    {kModeNameTexts + 3, "Melee"},
    {kModeNameTexts + 5, "Hunt"},
    {kModeNameTexts + 6, "Pair battle"},
    {kModeNameTexts + 9, "Solo dive"},
    {kModeNameTexts + 12, "Story dive"},
    {kModeNameTexts + 16, "Reef race"},
    {kModeNameTexts + 39, "Boss hunt"},
    // The hall.
    {kHallTabTexts, "Open rooms"},
    {kHallTabTexts + 1, "Friends"},
    {kHallTabTexts + 2, "Contests"},
    {626, "Hall"},
    // The hall's play panel and a mode card's OK button, which enters the mode.
    {57, "Play"},
    {1328, "Contests"},
    {318, "New room"},
    {880, "Refresh"},
    {320, "Join"},
    {1342, "Open rooms"},
    {633, "Friends' rooms"},
    {1344, "Contest rooms"},
    {933, "This room is for beginners."},
    {890, "This room cannot be joined."},
    {632, "This room is hard. Join it anyway?"},
    {474, "This room is closed."},
    {1447, "This room is closed."},
    // The message boards and their to-do tips.
    {246, "Delete"},
    {496, "Send"},
    // The board's tab of visits and the player card's button to the player's board.
    {941, "Visits"},
    {1038, "Write"},
    {1040, "Dropped by"},
    {1041, "Today"},
    {1042, "Yesterday"},
    {1043, "%d days ago"},
    {1131, "%d characters at most"},
    {1136, "Write a message first."},
    {1235, "Daily login reward"},
    {1436, "Greet"},
    {1437, "New-year greetings left: %d"},
    {1438, "You greeted this aquarium."},
    {1439, "Happy new year!"},
    {1823, "Green card draw"},
    {1824, "Blue card draw"},
    {1825, "Purple card draw"},
    {1826, "Flirting"},
    {1836, "Assistant"},
    {1838, "Done %d/%d"},
    {1839, "%d/%d"},
    {1850, "Sign in"},
    {1886, "Today's to-do"},
    {1981, "My messages"},
    // The mail screen: its tabs, list, mail page, composer and contacts.
    {1976, "Mail"},
    {1977, "To:"},
    {1978, "Reply"},
    {1979, "Recent"},
    {1980, "Write"},
    {1995, "No recent contacts yet"},
    {1996, "No friends yet"},
    {1997, "Re: "},
    {1998, "From %s"},
    {1999, "Attachments"},
    {2000, "Not claimed"},
    {2001, "Your mail was sent."},
    {2002, "The mail could not be sent."},
    {2076, "Choose who the mail goes to."},
    {2085, "Hide read"},
    {2086, "No more mail"},
    {2087, "No more unread mail"},
    {2088, "Star"},
    {2089, "Starred"},
    {2090, "Discard this mail?"},
    {2181, "Report"},
    {2182, "Reported"},
    {2193, "Thank you, the mail was reported."},
    {2194, "The report could not be sent."},
    // The overlay over a visited aquarium.
    {895, "%s's aquarium"},
    {1190, "Board"},
    // The menu bar's submenus: titles, entries and the lock text.
    {2055, "Tech"},
    {617, "Gifts"},
    {1135, "Collection"},
    {1130, "Gallery"},
    {615, "Exchange"},
    {216, "Dress-up"},
    {1237, "Level-up rewards"},
    {1822, "Sign-in rewards"},
    {2136, "Level %d"},
    {214, "Store"},
    {2006, "Games"},
    {2056, "Mail"},
    {2057, "Friends"},
    {950, "Rankings"},
    {661, "Lottery"},
    {1186, "Shop"},
    {1016, "Mail"},
    {346, "Story"},
    {347, "Solo"},
    {349, "Team"},
    {352, "Battle"},
    {1994, "Boss"},
    {1334, "Contests"},
    {494, "Friends"},
    {510, "New guild"},
    {920, "Guild list"},
    // The home screen: its feature menu, more-menu, pull button and tips.
    {2005, "Play"},
    {585, "Tasks"},
    {215, "Bag"},
    {887, "More"},
    {42, "Functions"},
    {584, "More"},
    {1550, "User centre"},
    {761, "Suggestions"},
    {625, "Reefgem Plus"},
    {951, "Guild"},
    {613, "Beginner"},
    {1399, "Change name"},
    {1270, "New task"},
    {1865, "Reward"},
    {142, "Top up"},
    {264, "Online reward"},
    {2084, "First top-up"},
    // The rank screens: quick buttons, rows, the reward panel with its countdown, the trophies.
    {1906, "Top"}, {1907, "My rank"}, {994, "No guild"}, {2165, "Weekly rewards"}, {2196, "Rewards"},
    {2189, "Rewards go out when the week ends"}, {2177, "No. %d"}, {2176, "No. %d-%d"}, {2180, "%dd"},
    {2178, "%dh"}, {2167, "%s%s: the guild's weekly trophy"}, {2142, "%s%s: this week's trophy"},
    {2144, "Play"}, {2163, "Honour trophies"}, {2162, "Weekly trophies"}, {2168, "Guild trophies"},
    {1568, "Top %d"}, {2173, "Diamond"}, {2172, "Platinum"}, {2171, "Gold"}, {2170, "Silver"},
    {2169, "Copper"}, {2175, "Coral"},
    // The contest page, the contest list and the enrolment confirmation.
    {2148, "This week's contests"}, {2149, "Guild week board"}, {2150, "Player week board"},
    {2151, "Weekly contest%s"}, {2152, "Win %s"}, {2153, "Lose %s"}, {2154, "Week rewards"},
    {2155, "My rank: %d"}, {2156, "Starts in %s"}, {2166, "Enter"}, {2174, "Not ranked yet"},
    {2197, "%s: none running"}, {2200, "Ends in %s"}, {1126, "Reach level %d first."},
    {944, "This mode needs a pass (%s). Buy one?"}, {1146, "Contest"}, {1993, "Rewards"}, {1227, "Players"},
    {1353, "Contests"}, {1382, "When"}, {1351, "Every day"}, {1383, "Until the week ends"},
    {1590, "Once only"}, {1384, "Guild members together"}, {1387, "Every player for themselves"},
    {1354, " per entry"}, {1386, "The fee is paid when the contest starts."}, {1352, "Enrol"},
    // The texts the screens ask for beyond their own sections: the camera and performance
    // settings, the room search, the mode choice's tabs, bombs and counts, the seats, the marks
    // of a match, the results, the board's tips and the about screen's lines.
    {46, "Close"}, {47, "Normal"}, {48, "Far"}, {49, "Farthest"}, {50, "Camera"}, {51, "High"}, {52, "Low"},
    {53, "Quality"}, {226, "Power"}, {269, "Looking for a room..."}, {271, "Making a room..."},
    {530, "Add friend"}, {653, "Tap a mode to read its rules"}, {1165, "Right"}, {1166, "Left"},
    {1234, "Bomb"}, {1225, "Kick"}, {174, "Rank"}, {182, "Experience"}, {460, "Move here"},
    {773, "This way"}, {353, "Solo"}, {354, "Team"}, {2052, "Challenge"}, {764, "Eat the most fish."},
    {543, "Friends"}, {539, "Invite"}, {2039, "Hold the reef."}, {2031, "Lucky draw"}, {1972, "Fish fair"},
    {1970, "Treasure hunt"}, {1967, "Happy hour"}, {518, "wants to be your friend."}, {387, "Survive."},
    {319, "Make a room"}, {281, "joined the game."}, {1586, "Unlocks at %s"},
    {1576, "Go"}, {1575, "Unlocks soon"}, {1444, "Crowded"}, {1442, "Lively"}, {1443, "Busy"},
    {1005, "Tower rank"}, {1006, "Tower lost"},
    // The teaching overlay: its speakers, its hints and the home-screen guide's tips.
    {2025, "Coral"}, {2131, "Finn"}, {2132, "Pearl"}, {1337, "Drag to swim"}, {1338, "Tap here"},
    {1610, "Speed up"}, {1612, "Level 5"}, {1613, "Stop"}, {1465, "Tap the menu"}, {2050, "Choose a mode"},
    {kAboutLines + 8, "Reef"}, {kAboutLines + 9, "An underwater action game"}, {kAboutLines + 10, "Version 1.0"},
    {kAboutLines + 11, "Made with the content kit"}, {kAboutLines + 12, "Music and sounds: the kit"},
    {kAboutLines + 13, "Pictures: the kit"}, {kAboutLines + 14, "Thanks for playing"}, {kAboutLines + 15, ""},
    // The chat panel, its bar and its button: labels, channels, filters, answers and the horn offer.
    {37, "Say"}, {38, "Close"}, {497, "Private"}, {502, "Watch"}, {503, "Room"}, {504, "Team"}, {505, "All"},
    {506, "World"}, {508, "System"}, {511, "Wedding"}, {512, "%s"}, {514, "Accept"}, {516, "From"},
    {524, "Horn"}, {525, "To"}, {528, "You have no horn. Buy some?"}, {697, "Phrases"}, {698, "Chat"},
    {700, "The %s channel is off."}, {818, "Watch"}, {1178, "Faces"}, {1179, "More faces"},
    {1180, "Pay %s for %s to %s?"},
    // The invitations box and its locked mode.
    {758, "Invitations"}, {2051, "That mode is still locked."},
    // The shop's tabs, reached by their keys.
    {kShopTabTexts + 0, "All"}, {kShopTabTexts + 1, "Hot"}, {kShopTabTexts + 2, "Items"}, {kShopTabTexts + 3, "Fish"},
    {kShopTabTexts + 4, "Heads"}, {kShopTabTexts + 5, "Bodies"}, {kShopTabTexts + 6, "Tails"},
    {kShopTabTexts + 7, "Suits"}, {kShopTabTexts + 8, "Mobile"},
    // The player card: its actions, lines, notices and the intimacy help.
    {499, "Add friend"}, {534, "Unfriend"}, {498, "Block"}, {532, "Join"},
    {1761, "Propose"}, {1760, "Mail"}, {1110, "Flowers"}, {958, "Guild invite"}, {991, "Leave guild"},
    {918, "Expel"}, {993, "Leave guild"}, {987, "Hand over"}, {985, "Promote"}, {986, "Demote"},
    {2147, "Trophy"}, {1171, "Intimacy"}, {1172, "Intimacy grows as friends play together."},
    {1173, "One heart: good friends."}, {1174, "Two hearts: close friends."}, {1175, "Three hearts: best friends."},
    {1763, "Married to"}, {1129, "Remove this friend?"}, {1452, "Block this friend?"}, {1059, "Leave the guild?"},
    {1118, "Expel %s from the guild?"}, {988, "Hand the guild over to %s?"}, {1084, "Guild invitation sent."},
    {1785, "Choose your gender first."}, {1786, "Only a man and a woman can marry."},
    {1787, "You have already proposed."}, {1788, "That player has no gender yet."},
    {1789, "Proposals open at level %d."}, {1790, "That player reaches proposals at level %d."},
    {1791, "That player is married."},
    // The friend screen.
    {495, "All friends"}, {549, "Search"}, {550, "Type a name"}, {540, "Add by name"}, {926, "Name"},
    {1975, "Recommended"}, {1974, "Invite friends"}, {562, "Twitter"}, {1982, "Mail"}, {531, "Find players"},
    {378, "Type a name first."}, {547, "That player is already your friend."},
    {330, "Not possible during a match."}, {814, "Come to the reef"},
    {815, "Join me in the reef! My name is %s."}, {1911, "%s invites you to the reef."}, {325, "Playing"},
    {541, "Offline"}, {542, "Follows you"},
    // The world introduction's pages.
    {1960, "Welcome to the reef"}, {1959, "A sea full of fish, big and small."},
    {1961, "Eat, grow and become the biggest fish of all."}, {1958, "Your journey starts here."},
    {1963, "Play together"}, {1964, "Team up with friends in many modes."},
    {1965, "Matches, contests and guilds wait for you."}, {1962, "Find a mode you like."},
    {1966, "Tap to choose your server and dive in."},
    // The mode cards: titles and tips by design, and the designs' lines.
    {827, "Eat Fish"}, {832, "Eat smaller fish to grow; the biggest fish wins."},
    {828, "Eat fish smaller than you."}, {829, "Keep away from bigger fish."}, {830, "Grow to win the round."},
    {831, "+1"}, {849, "Team Eat Fish"}, {850, "Your team's catches add up: out-eat the other team."},
    {833, "Steal Eggs"}, {836, "Bring the other side's eggs to your nest."},
    {834, "Pick up an egg at the other nest."}, {835, "Carry it home to score."},
    {837, "Catch the Ghost"}, {840, "Catch the ghost fish before time runs out."},
    {838, "Chase the ghost fish."}, {839, "Each catch scores a point."},
    {841, "Collect Gold"}, {844, "Collect more gold than anyone else."},
    {842, "Swim through gold coins to collect them."}, {843, "Bigger fish carry more gold."},
    {845, "Team Gold"}, {848, "Collect gold together with your team."},
    {846, "Gold your team collects adds up."}, {847, "The richer team wins."},
    // The solo teaching match: the overlay's buttons, the lessons' bubbles and the tips over the fish.
    {823, "Next"}, {187, "Skip"}, {783, "Press the pad and drag it to swim."}, {1388, "Tap where you want to swim."},
    {782, "Swim over the coins to collect them."}, {785, "A dash costs energy; it fills again over time."},
    {1378, "Eat the bubble to see what an item does."}, {1379, "Collect the big coins."},
    {786, "Pick up an item to throw."}, {788, "Pick up an item"}, {804, "Throw it at the fish"},
    {1380, "Tap the item button to throw it."}, {807, "These are your items and your energy."},
    {795, "This is your level: eat to grow."}, {806, "Eat the small fish"}, {797, "Well done! Now eat three fish."},
    {805, "Eat three fish"}, {798, "Great! One more thing: the menu."}, {792, "That is all you need. Have fun!"},
    {863, "Finish"}, {1393, "Well done! Your training is over."},
    // The controls teaching screen: a detail and a description per page.
    {1592, "Tap where you want your fish to swim."}, {92, "Touch your fish and pull the way you want to swim."},
    {774, "Drag the pad in the lower left corner to steer your fish."},
    {90, "Touch the left side of the screen: the pad comes under your finger. Drag it to steer."},
    {1596, "Tilt your device the way you want your fish to swim."},
    {1593, "Tap the speed button to dash for a moment."}, {1207, "Tap the speed button to dash for a moment."},
    {1208, "Pull further from your fish to swim faster."}, {1594, "Tap a smaller fish to chase and eat it."},
    {103, "Bump into smaller fish to eat them and grow."}, {1598, "Tilt towards smaller fish to eat them and grow."},
    {95, "Moving"}, {99, "Speeding up: a dash costs energy, which fills again over time."},
    {104, "Eating"},
    // The task screen: its tabs, the newcomer stages, the rows' buttons and the reward panel.
    {864, "Tutorial"}, {587, "Daily tasks"}, {609, "Challenges"}, {586, "Newbie"}, {1055, "Advanced"},
    {1056, "Expert"}, {342, "Mode tutorial"}, {1364, "Learn a mode step by step."}, {770, "Go"},
    {591, "Claim"}, {593, "Claimed"}, {596, "Finish the task before to see this one."}, {600, "Reward: %s"},
    {608, "You got %s"}, {1057, "%s stage done! Now: %s"}, {1058, "Every stage done!"}, {1063, "Got it"},
    {1064, "You finished the %s, %s, %s and %s stages."}, {1127, "Reward claimed"},
    {865, "%d tasks to go"},
};

// The Chinese pack differs from the English one in the texts of the language and settings
// screens (written in Latin letters, as the kit's font has no others), so a change of language
// shows.
const KitText kChineseTexts[] = {
    {44, "Xuanxiang"}, {69, "Guanyu"}, {70, "Yinyue"}, {71, "Yinxiao"}, {72, "Yuyan"},
    {84, "Fanhui"},    {86, "Kai"},    {87, "Guan"},   {686, "Shezhi"}, {2015, "Guanyu"},
};

// The name map's keys: the mode names (the mode list names its modes by key) and the loading
// tips.
std::vector<std::pair<int, std::string>> TextNameKeys()
{
    std::vector<std::pair<int, std::string>> pairs;
    for (const KitText& t : kEnglishTexts) {
        if (t.id >= kModeNameTexts && t.id < kModeNameTexts + 64)
            pairs.push_back({t.id, "mode_" + std::to_string(t.id - kModeNameTexts)});
        if (t.id >= kHallTabTexts && t.id < kHallTabTexts + 3)
            pairs.push_back({t.id, kHallTabKeys[t.id - kHallTabTexts]});
        if (t.id >= kShopTabTexts && t.id < kShopTabTexts + 9)
            pairs.push_back({t.id, kShopTabKeys[t.id - kShopTabTexts]});
        if (t.id > kLoadingTips && t.id <= kLoadingTips + 22)
            pairs.push_back({t.id, "UI_LOADING_TIPS_" + std::to_string(t.id - kLoadingTips)});
    }
    for (const QuickPhrase& q : QuickPhrases())
        pairs.push_back({q.id, q.key});
    return pairs;
}

// Packs per file and texts per pack: the first pack holds the menus' texts, which run past
// index 2000.
constexpr int kStringPacks = 4;
constexpr int kTextsInPack[kStringPacks] = {2201, 512, 512, 512};

const char* const kLanguageFiles[] = {"strings/EN.bar", "strings/FR.bar", "strings/DE.bar",  "strings/IT.bar",
                                      "strings/SP.bar", "strings/BR.bar", "strings/JP.bar",  "strings/KR.bar",
                                      "strings/CN.bar", "strings/CNT.bar", "strings/VIE.bar"};

template <size_t N>
std::string Packs(const KitText (&own)[N])
{
    std::map<int, std::string> known;
    for (const KitText& t : kEnglishTexts)
        known[t.id] = t.text;
    for (const QuickPhrase& q : QuickPhrases())
        known[q.id] = q.text;
    for (const KitText& t : own)
        known[t.id] = t.text;
    std::vector<std::vector<std::string>> packs(kStringPacks);
    for (int pack = 0; pack < kStringPacks; ++pack) {
        for (int index = 0; index < kTextsInPack[pack]; ++index) {
            const int id = (pack << 12) | index;
            const auto it = known.find(id);
            packs[size_t(pack)].push_back(it != known.end() ? it->second : "Text " + std::to_string(id));
        }
    }
    return authoring::BuildStringPacks(packs);
}

} // namespace

bool HasText(int id)
{
    for (const KitText& t : kEnglishTexts)
        if (t.id == id)
            return true;
    for (const QuickPhrase& q : QuickPhrases())
        if (q.id == id)
            return true;
    return false;
}

bool HasTextKey(const std::string& key)
{
    for (const auto& pair : TextNameKeys())
        if (pair.second == key)
            return true;
    return false;
}

void AddStrings(DataFiles& out)
{
    const KitText none[1] = {{0, "Text 0"}};
    const std::string english = Packs(none);
    for (const char* file : kLanguageFiles)
        out.push_back({file, std::string(file) == "strings/CN.bar" ? Packs(kChineseTexts) : english});
    out.push_back({"strings/string_mapping.dat", authoring::BuildStringMapping(TextNameKeys())});
}

} // namespace kit
