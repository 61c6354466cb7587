#include "Scenario.h"

#include "base/thread/Logger.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace localserver {

namespace {

// The defaults: a local region, one lobby, and a player who is let in at once.
const std::pair<const char*, const char*> kScenarioDefaults[] = {
    {"discovery.result", "1"},
    {"discovery.message", ""},
    {"discovery.dbserver", "local"},
    {"discovery.new_version", ""},
    {"region.code", "local"},
    {"region.name", "Local reef"},
    {"region.language", "en"},
    {"region.db", "local"},
    {"region.status", "1"},
    // A second region (empty code: none); with two the client asks the player to pick one.
    {"region.second_code", ""},
    {"region.second_name", "Far reef"},
    // The web portal: the outside channel's client id and the key its login hands out.
    {"portal.vodere_client_id", "local-client"},
    {"portal.vodere_key", "local-key"},
    // The news counts the portal reports (the home screen's badges).
    {"portal.notice_count", "0"},
    // The leaderboard rewards: this week's boards ("board", comma-separated) and their rank
    // rules ("type:value:reward type:quantity", comma-separated). The rank pages lay out their
    // lists once the portal's rewards have come, so the divers' weekly board has some by default;
    // the guilds' weekly board shares them, so the trophy showcase's guild panel has its ranks.
    {"portal.lb_boards", "42,43"},
    {"portal.lb_rules", "1:1:2:5000,1:3:2:2000,1:10:1:20"},
    // Notices in the portal's list: the first two as below, the later ones with the first's
    // picture (capped at 30).
    {"portal.notices", "0"},
    // The notice (counted from 1) that carries the home screen's banner.
    {"portal.notice_banner", "1"},
    {"portal.message_count", "0"},
    // Entries on the player's own message board (3 to 50).
    {"portal.own_board_entries", "3"},
    // Top-up tiers ahead beyond the portal's usual four (0 to 8), each a step further.
    {"portal.topup_tiers_ahead", "0"},
    // The account has an e-mail address (so the account setup offers no e-mail step).
    {"portal.has_email", "1"},
    // How the portal answers a flower send: 0 sent, else the refusal code; a level refusal (20502)
    // names portal.flower_level_limit as the level that may send.
    {"portal.flower_result", "0"},
    {"portal.flower_level_limit", "10"},
    // The flower record of every player: flowers in all and this week, and the main and the recent
    // givers ("uid:nickname:count", comma-separated; the friends by default).
    {"portal.flower_count", "21"},
    {"portal.flower_week_count", "6"},
    {"portal.flower_main_givers", "21001:Marina:12,21002:Finn:9"},
    {"portal.flower_recent_givers", "21003:Shelly:3,21001:Marina:2,21002:Finn:1"},
    // Where the friend screen's mail invitation sends its reader (empty: the portal knows none).
    {"portal.download_url", "http://127.0.0.1/reef/download"},
    {"lobby.register_result", "0"},
    {"lobby.login_result", "0"},
    {"lobby.challenge", "local-challenge"},
    {"lobby.user_id", "10001"},
    {"lobby.secret", "local-secret"},
    {"lobby.account", "diver"},
    {"lobby.nickname", "Diver"},
    {"lobby.portrait", "p/10001.png"},
    {"lobby.device_sn", "LOCAL-SN-1"},
    {"lobby.login_value", "7"},
    {"lobby.logout_result", "0"},
    // Scripted users besides the scenario's own ("account:id:name", comma-separated): a login
    // with one of these accounts is let in as that user.
    {"lobby.users", "coral:10002:Coral"},
    // 1: the lobby takes connections and reads them but never answers, not even the handshake.
    {"lobby.silent", "0"},
    // Lobby requests whose replies go out late, on the run's time ("opcode:ms", the opcode in decimal,
    // comma-separated): a screen the client leaves on the reply stays up that long.
    {"lobby.late", ""},
    // The mode of the handshake the lobby and the game server answer with: 2, or 1 (the client's
    // handshake is not wanted back).
    {"stream.mode", "2"},
    // The users in a guild ("user:guild id:guild name", comma-separated): their user records carry
    // the guild, and the guild's record is answered with its name.
    {"lobby.guilds", ""},
    // The game server's answer to a guild's founding (0 founded; 513, 515, 525, 526 and 527 the
    // refusals).
    {"guild.create_result", "0"},
    // The id a founded guild gets.
    {"guild.founded_id", "201"},
    // The guild's skills the mode synchronisation lists: at place n (from 1) the spell that guild
    // level n unlocks, 0 for none (comma-separated).
    {"guild.skills", "0,5101,0,5102"},
    // The users' honour ("user:rank:honour level", comma-separated): their user records carry
    // the rank (attribute 33) and the level (34), and a listed user learns his own at login.
    {"lobby.honours", ""},
    // The users' wedding rings ("user:ring kind", comma-separated; kind k is the marriage rules'
    // proposal type k - 1): their user records carry it (attribute 38).
    {"lobby.rings", ""},
    // Every user's score and place on a leaderboard ("board:score:rank", comma-separated); the
    // profile shows board 4's.
    {"lobby.leaderboard_scores", "4:1234:14"},
    // The leaderboard list: its boards ("board:kind", comma-separated; kind 1 players, 2 guilds;
    // "board:kind:2" a weekly board with this week's and last week's tabs)
    // in display order, and the ranking classes the ranking submenu lists, by name.
    // By default one board of each ranking class, so that every card of the ranking home page
    // and the contests' week boards (42 the divers', 43 the guilds') have a board to show.
    {"lobby.leaderboard_boards", "42:1:2,4:1,5:1,43:2"},
    // A board's entries ("board:count", comma-separated): rank pages answer from them.
    {"lobby.leaderboard_entries", "42:40,4:40,5:20,43:20"},
    // The friends' scores of a board ("board:user:score:rank", comma-separated).
    {"lobby.leaderboard_friends", ""},
    // The ranking home page's cards: a board's ranking class (1 to 4) and icon
    // ("board:class:icon", comma-separated); boards of no class show on no card.
    {"lobby.leaderboard_cards", "42:1:ui/icons/rank/board1.png,4:2:ui/icons/rank/board2.png,"
                                "5:3:ui/icons/rank/board3.png,43:4:ui/icons/rank/board4.png"},
    {"lobby.leaderboard_classes", "Divers,Teams,Guilds,Honour"},
    // The games the lobby names ("id:name", comma-separated), as the friend lists show them.
    {"lobby.game_names", "1001:Reef"},
    // The two rooms: the home aquarium and one game room; the join sends the client to this
    // server's game service.
    {"rooms.aquarium_id", "70"},
    {"rooms.game_id", "80"},
    {"rooms.game_mode", "5"},
    {"rooms.capacity", "8"},
    // The game room's contest (attribute 13; 0: none) and its kind (attribute 12; 3 a guild
    // contest, 0: none).
    {"rooms.contest", "0"},
    // The game room's difficulty (attribute 7: 2 a hard room, 1 an easy one; 0: none).
    {"rooms.difficulty", "0"},
    {"rooms.contest_kind", "0"},
    {"rooms.search_result", "0"},
    // The hall's other rooms ("id/kind/mode/capacity/players/flags[/watch]", comma-separated; a
    // watch of 2 refuses watchers): a hall search of their kind (tag 100) lists them after the
    // game room; they are joined like it.
    {"rooms.hall", ""},
    // Friends in rooms ("user/room/name", comma-separated; the game room or a hall room): the
    // friends' room search locates the ones asked for.
    {"rooms.friends", ""},
    {"rooms.join_result", "0"},
    {"rooms.join_key", "local-room-key"},
    // An invitation's join key, and the result an invitation or an answer gets when the other
    // user is not connected.
    {"rooms.invite_join_key", "7"},
    {"rooms.invite_absent_result", "2"},
    // The game room's count-down (ms) once the player is ready; 0: no waiting room, a fish's
    // login and a ready go to the map at once.
    {"room.ready_ms", "0"},
    // The game service: one fish, and the map a selected fish is sent to.
    {"game.login_result", "0"},
    {"game.character_guid", "0x480A00000005"},
    {"game.character_name", "Finn"},
    {"game.character_body", "1"},
    {"game.character_level", "3"},
    {"game.character_family", "1"},
    {"game.character_display", "1"},
    {"game.difficulty_grade", "0"},
    // Fish of the list after the served one (the home aquarium's run shows three).
    {"game.extra_fish", "0"},
    // The fish a roll's answer names (0: the rolled one); another names a fish the client lacks.
    {"game.roll_answer_fish", "0"},
    // The maps a room creation offers (comma-separated ids), sent after the fish list; empty: none.
    {"game.map_list", ""},
    // The account record after the fish list, as the game service sends it after every login
    // (0: none, an account whose record has not come), and the contest list.
    {"account.record", "1"},
    // Ms the record comes after the fish list (a busy service's; 0: in the same answer).
    {"account.record_ms", "0"},
    {"account.level", "12"},
    // The experience the account holds within its level (a level asks 50 times its number before
    // the next; played matches add theirs for the run).
    {"account.exp", "0"},
    // The tutorials done on the account (its saved list 0, comma-separated): the feature tutorial of
    // level 1 by default, so that a run starts on the home screen without it.
    {"account.done_tutorials", "801"},
    // The side of the game room the player is on (0 blue, 1 red, -1 none).
    {"account.team", "-1"},
    // The seat the user takes in a game room's waiting room (0 to 7).
    {"account.seat", "0"},
    {"account.keys", "30"},
    {"account.vip", "-1"},
    {"account.capacity", "6"},
    {"account.capacity_max", "20"},
    // The number of items the account's bag holds.
    {"account.bag_capacity", "400"},
    // Who may visit the account's aquarium (0 to 2), as the record brings it.
    {"account.visit", "0"},
    {"account.contests", "1"},
    // Each contest's seventh value, its kind (0 a personal contest, 1 and 2 guild contests; 2 pays
    // honour), comma-separated in the contests' order; the last one serves the contests after it.
    {"account.contest_kind", "7"},
    // A contest list of its own in place of the ones above: "id:kind:mode:group:start:end" entries,
    // comma-separated, the times in seconds from the reply (a running contest starts at 0).
    {"account.contest_list", ""},
    // The VIP state sent after the record when the account is a VIP: discount in tenths, days left
    // and the service's text.
    {"account.vip_discount", "85"},
    {"account.vip_days", "3"},
    {"account.vip_text", ""},
    // The account's items ("item:count[:seconds left]", comma-separated; a timed bonus ends that
    // long after it is sent), its tasks ("group/id/done/taken or
    // progress": a done task says whether its reward was taken, another its progress), the daily
    // tasks and challenges offered (ids, comma-separated) with the count of daily tasks done, and
    // the achievements that lock keys ("key:achievement:done"). The newcomer chain (3001 to 3008
    // and 954) and the online-time tasks (3101 to 3103) are done and claimed: a run that plays
    // them lists its own states.
    {"account.items", "316:2,462:1"},
    {"account.tasks", "3/301/1/0,3/302/0/1,4/401/1/1,3/3001/1/1,3/3002/1/1,3/3003/1/1,3/609/1/1,3/3005/1/1,3/3006/1/1,3/3007/1/1,3/954/1/1,3/3008/1/1,3/3101/1/1,3/3102/1/1,3/3103/1/1"},
    {"account.daily_tasks", "201,202"},
    {"account.daily_done", "1"},
    {"account.challenges", "501"},
    {"account.mode_locks", "9:601:1"},
    // The profile's values and what a purchase gets (0x6000: bought).
    {"account.matches", "12"},
    {"account.wins", "5"},
    {"account.buy_result", "0x6000"},
    // A mode's special achievements ("mode:id:done:taken or progress", comma-separated) and the
    // achievements of a chapter's levels in the levels' order ("chapter:id:done:taken:stars:state").
    {"account.mode_achievements", ""},
    {"account.level_achievements", ""},
    // A mode's challenge attempts after a purchase: the new total, then the attempts left.
    {"account.challenge_total", "5"},
    {"account.challenge_left", "5"},
    // The success byte of the item requests (equip, delete, use, give, product skill), the
    // product skill's value and the guild's upgrade activity ("key:value", comma-separated).
    {"account.item_result", "1"},
    {"account.product_value", "1"},
    // The pearls a lucky break adds to a fish's pearls (0: no bonus).
    {"account.pearl_bonus", "0"},
    {"account.guild_activity", ""},
    // The purchase API: its products ("pid:name:quantity:bonus:daily:flag:image:price", flag 1 a
    // monthly card), the HTTP status of purchase answers
    // (200, or an error page), a refusal code for every purchase (0: confirmed) and the code of a
    // receipt that does not name the reported transaction.
    {"iap.products", "com.reef.gem60:60 Reefgems:60:0:0:0:reefgem01.png:0.99,"
                     "com.reef.gem330:330 Reefgems:330:30:0:0:reefgem02.png:4.99,"
                     "com.reef.gem700:700 Reefgems:700:100:0:0:reefgem03.png:9.99,"
                     "com.reef.card:Monthly card:300:0:20:1:reefgemcard.png:4.99"},
    {"iap.purchase_status", "200"},
    {"iap.purchase_error", "0"},
    {"iap.bad_receipt_error", "21002"},
    // The lottery: its shells, its types ("money kind:price:prize store", comma-separated; the prize
    // one of the shop's goods), its ultimate levels ("money kind:price:entry item:key prize:prize
    // store:retry price") and the slots they uncover, the locked types, the types a substitute
    // pays ("type:item:count"), the other chests' prizes of a draw, whether a draw wins the
    // type's prize, a chest's pick ("store:item") and the free draws ("type:seconds until
    // free:draws used:free now").
    {"lottery.shells", "3"},
    {"lottery.types", "1:6:1101,2:6:1102,1:7:0,2:7:1103,1:8:1101,2:8:0"},
    {"lottery.ultimate", "1:20:0:0:1101:10,1:30:316:1102:1103:0"},
    {"lottery.reveal", "4"},
    {"lottery.locked", ""},
    {"lottery.fragments", ""},
    {"lottery.chest_prizes", "1103,1101"},
    {"lottery.draw_result", "1"},
    {"lottery.pick", "1101:316"},
    {"lottery.free", "3:0:0:1,4:3600:1:0"},
    {"lottery.lucky", ""},
    // The rewards centre: the daily-login days ("goods store" per day, 0 for none) and today's
    // index, the newcomer packages ("id:required level:bonus:taken"; the default account has
    // taken those of its level, so the home screen offers none) and the goods every package
    // grants ("store:kind:goods id:count:extra"), the seasonal reward's id (0: none) and text,
    // and the exchange recipes ("recipe:group").
    {"reward.login_days", "1101,0,1102,0,0,0,1103"},
    {"reward.login_today", "1"},
    // The aquarium's login brings the daily-login state and the sign-in calendar (0: it does not,
    // and the rewards centre has no days to show).
    {"reward.at_login", "1"},
    {"reward.signin", "30:12:4:1:4:30"},
    // The online-time task a check completes (0: none).
    {"reward.online_task", "0"},
    {"reward.newbie", "1:1:500:1,2:10:1200:1"},
    {"reward.newbie_goods", "1301:3:0:500:0,1302:6:0:20:0,1303:9:0:3:7"},
    {"reward.seasonal", "0"},
    {"reward.seasonal_text", "Summer reef"},
    {"exchange.recipes", "7001:1,7002:2"},
    // A friend request: its result, the friend's name, and after an accepted one the friend's
    // hello (its channel and text) and the chat expression it announces to the player.
    // Chat after a login: a world line and a horn line from another player (none when empty).
    {"chat.world_line", ""},
    {"chat.horn_line", ""},
    {"chat.system_line", ""},
    // Then a world horn of the kind shown outside matches (type 208 on channel 13) and the world
    // sender's flowers for the player (how many, with their effect; 0: none).
    {"chat.world_horn", ""},
    {"chat.flowers", "0"},
    // Invitations to the player after its login from other players, who are there to hear the
    // answer: into a room ("id:name:room:mode,players", the message the client reads) and into a
    // match team ("id:name:mode:players"); empty: none.
    {"invite.room", ""},
    {"invite.team", ""},
    {"chat.world_sender", "Coral"},
    {"chat.world_sender_id", "10002"},
    // The player's friends at login ("id:name:intimacy[:state[:oneway]]": state "online" (the
    // default), "offline" or "playing"; "oneway" for one who has not added the player; empty:
    // the friend list is not answered). By default three, so that the friend screen lists players.
    {"social.friends", "21001:Marina:30,21002:Finn:0:offline,21003:Shelly:5:playing:oneway"},
    // The intimacy a gift asks for: the thresholds, and the level number (1 selects the first
    // threshold, 0 none) of each goods send type 0 to 3.
    {"gifts.intimacy_levels", ""},
    {"gifts.send_levels", "0,0,0,0"},
    {"social.add_friend_result", "0"},
    // The id an add by name answers with, and the names of the recommended players.
    {"social.named_friend_id", "10009"},
    {"social.recommended_names", "Mira,Finn,Pearl,Reed,Marlin,Kelp,Shelly,Triton,Nerita,Coho"},
    {"social.friend_name", "Coral"},
    {"social.chat_channel", "4"},
    // The chat channels the lobby lets the player write to (bit c: channel c; world, guild and
    // horn), sent when the player enters the home room.
    {"chat.channel_mask", "200"},
    {"social.chat_text", "Hello from the reef!"},
    {"social.expression", "3"},
    // Then the friend's flowers (how many; 0: none) and its guild (0: none) refusing the player's
    // application with a text.
    {"social.flowers", "3"},
    {"social.refused_guild", "7"},
    {"social.refusal_text", "We are full, sorry."},
    // A marriage proposal to the player (its request id; 0: none), its sender, message and ring;
    // accepting it weds the two.
    {"marriage.proposal_id", "0"},
    {"marriage.proposer", "10002"},
    {"marriage.proposal_text", "Will you share my reef?"},
    {"marriage.ring", "2"},
    // 1: the player is married to the proposer, who gave the ring kind "marriage.ring"; the
    // player gave "marriage.own_ring".
    {"marriage.married", "0"},
    {"marriage.own_ring", "0"},
    // The wedding's time stamp (seconds since 1970; noon UTC, so the date reads the same from
    // UTC-11 to UTC+11): fixed, so the married page draws the same date on every run.
    {"marriage.wedding_time", "1781352000"},
    // The marriage rules' proposal types ("ring item:goodwill:store id", comma-separated); empty:
    // the rules are not answered.
    {"marriage.rings", ""},
    // The rules' marriage levels ("goodwill threshold:skill", comma-separated) and the flirts a
    // spouse may make a day.
    {"marriage.levels", ""},
    {"marriage.flirts_per_day", "0"},
    // The second member of the game room (match.other_in_room) gets its own record and items.
    {"account.other_record", "1"},
    {"account.other_level", "7"},
    {"account.other_team", "-1"},
    {"account.other_seat", "1"},
    {"account.other_keys", "70"},
    {"account.other_capacity", "12"},
    {"account.other_items", "316:5"},
    // The display of every other extra fish (the kit's second fish avatar).
    {"game.extra_fish_display", "2"},
    // The reefgems the game service reports at its login (before the purchases of the run).
    {"game.pearls", "500"},
    {"game.gold", "1000"},
    {"game.map_id", "1"},
    // The map-load packet's first flag: 1 sends a matched player home after the match, not to the room.
    {"game.map_home_after_match", "0"},
    // The start position lies in the kit map's shallows, inside the range the follow camera
    // keeps to (x 34..158, z 37..161), so that the hero is seen from the first frame.
    {"game.map_x", "70"},
    {"game.map_y", "0"},
    {"game.map_z", "80"},
    // The match: the arena's size around the start position.
    {"match.arena_width", "400"},
    {"match.arena_height", "400"},
    // Computer fish swim at the arena's floor (1) or at the server's height (0).
    {"match.ai_on_ground", "1"},
    // How long a creature or pickup cannot be eaten after it comes (0: never eaten, but for a
    // short while in the teaching match).
    {"match.npc_immortal_ms", "0"},
    // The height the players' fish swim at.
    {"match.ground_y", "0"},
    // The scripted match: the second player, the count-down and time limit, and what the hero's
    // catch of the second player is worth.
    {"match.other_guid", "0x480A00000006"},
    {"match.other_user", "10002"},
    {"match.other_name", "Coral"},
    // 1: the second player is a member of the game room (the scripted lobby user of that id then
    // shares it, which the invitation road does not expect).
    {"match.other_in_room", "0"},
    // Further members of the game room beside the second ("user:team", comma-separated), each
    // named by its id's last digit, in the seats after the second's.
    {"match.extra_members", ""},
    // The score board the match ends with: the second player's side and score, further rows
    // after it ("user:side", comma-separated) and the teams' four counters ("a:b:c:d" per team,
    // comma-separated; empty: one team, the score, 0, 0, 0).
    {"match.other_side", "0"},
    {"match.other_score", "0"},
    {"match.board_rows", ""},
    {"match.board_sides", ""},
    // 1: the map load (and, in a room that counts down, the fish's login) is followed by the room
    // members' character records, which tie each member to its fish (the client's own; the
    // second player's when it is in the room).
    {"match.member_records", "0"},
    // 1: the map load is followed by the server configuration with the developer console on.
    {"match.console", "0"},
    // The experience and gold the scripted match earns the client.
    {"match.exp_gain", "45"},
    {"match.gold_gain", "120"},
    // 1: the hero's level, experience and experience to the next level are set before the game
    // over ("match.exp_before" of "match.exp_next" at the character's level) and raised one level
    // after the gold ("match.exp_after" of "match.exp_next_after").
    {"match.level_up", "0"},
    {"match.exp_before", "80"},
    {"match.exp_next", "100"},
    {"match.exp_after", "25"},
    {"match.exp_next_after", "150"},
    // The item the match gives after the gold (its item id and count; a count of 0 sends none).
    {"match.item_id", "633"},
    {"match.item_count", "0"},
    {"match.other_offset", "30"},
    {"match.other_speed", "5"},
    // A spell whose aura the second player comes with (0: its create carries only its body).
    {"match.other_aura", "0"},
    // A pickup (a creature carrying a game item) and an ethereal visual, created with the map
    // load beside the start position; the visual lasts its time.
    {"match.pickup_guid", "0x180A00000007"},
    {"match.pickup_item", "7"},
    // The pickup's creature row, which gives it a body (0: none).
    {"match.pickup_entry", "0"},
    // Further pickups made with the map: "entry:item:dx:dz[:team]", comma-separated (none).
    {"match.pickups", ""},
    // Quest-giver status of some of those pickups: "index:status", comma-separated (none).
    {"match.quest_givers", ""},
    {"match.ethereal_guid", "0x10200000008"},
    {"match.ethereal_spell", "22"},
    {"match.ethereal_ms", "60000"},
    // A match the server ends by itself (its last board and the game over) that long (ms) after
    // the client is ready in the arena; 0: only the hero's catch ends it.
    {"match.ends_after_ms", "0"},
    // 1: the match is the solo teaching match: no second player or pickups at the map load; the
    // client's dungeon-script switches bring in its lessons' objects, and its finish ends it. A
    // small coin there is worth this much score (a big one ten times, a fish eaten twice).
    {"match.teach", "0"},
    {"match.teach_coin_score", "4"},
    // The hero's energy as it comes into the match; the client holds it to its level's maximum.
    {"match.hero_energy", "0"},
    {"match.countdown_ms", "3000"},
    // A match's time limit; a story level with a survive goal ends at the goal's time instead,
    // unless the scenario sets this key itself.
    {"match.time_limit_ms", "180000"},
    {"match.hit_damage", "40"},
    {"match.kill_score", "10"},
    {"match.coins", "5"},
    // The item types of the hero's slots, comma-separated, sent after its create; empty: none.
    {"match.hero_items", ""},
    // The hero's character attributes ("wire index:value", comma-separated, the rest 0): when
    // given, the hero's create also carries its player layer and the 59 attributes; empty: the
    // create ends after the game-unit layer.
    {"match.hero_attributes", ""},
    // Switches (0: off): the game connection closes after the client's game packet of that
    // code; the second player leaves the room after one.
    {"match.drop_after", "0"},
    {"match.leave_after", "0"},
    // The second player's spell at the hero after the client's game packet of that code (0: none):
    // the spell visual and its missile's speed.
    {"match.spell_after", "0"},
    {"match.spell_visual", "901"},
    {"match.spell_speed", "12"},
    // Two creatures (a patrol and a chase at that speed) and the second player's throw at the
    // hero (the item's speed in hundredths) after the client's game packet of that code (0: none).
    {"match.creatures_after", "0"},
    // A played match instead of the script (the demo's): the sea's creatures, a level's goals from
    // the kit's level table (the ones its card shows) and a verdict. "match.seed" makes every match
    // the same (0: each varies); "match.played_place" ("entry:dx:dz") puts a creature by the hero
    // as play begins; the arena is that wide and deep.
    {"match.played", "0"},
    {"match.seed", "0"},
    {"match.played_place", ""},
    {"match.played_arena", "120"},
    // Computer fish that take a played room's empty seats (none in a story level).
    {"match.played_computers", "3"},
    // The points each computer fish brings into a played match (a head start: with 24900 its
    // first eat takes it to the top level).
    {"match.played_computer_points", "0"},
    // The second player's position relayed (2376) after the client's game packet of that code
    // (0: none): that far beside the hero's start along x, moving along x at that speed.
    {"match.relay_after", "0"},
    {"match.relay_dx", "300"},
    {"match.relay_speed", "5"},
    {"match.creature_speed", "3"},
    {"match.throw_speed", "2000"},
    // The item the second player throws, and whether the hero is frozen (its state flags, value
    // 23, get bit 0x4) just before the throw.
    {"match.throw_item", "52"},
    {"match.hero_frozen", "0"},
    // A computer fish of that creature row after the client's game packet of that code (0: none),
    // beside and above the hero's start, facing the hero and swimming along z at that speed.
    {"match.robot_after", "0"},
    {"match.robot_entry", "7020"},
    {"match.robot_dx", "-6"},
    {"match.robot_dy", "4"},
    {"match.robot_speed", "2"},
    // The robot stopped that far along its way after the client's game packet of that code.
    {"match.robot_stop_after", "0"},
    {"match.robot_stop_dz", "3"},
    // After the client's game packet of the first code, a value update of the patrolling
    // creature's health and a status of the second player; after the second, the creatures, the
    // pickup, the ethereal visual and the second player are removed (0: none).
    {"match.objects_update_after", "0"},
    {"match.objects_remove_after", "0"},
    // The boss modes' bosses with their key units after the client's game packet of the first code,
    // their health down to these shares (per cent, one per boss) after the second (0: none); and
    // whether the match's units show their health (the play-ground information's attribute).
    {"match.boss_after", "0"},
    {"match.boss_hurt_after", "0"},
    {"match.boss_hurt", "60,20"},
    // A guard that comes in with the bosses at this level (0: none), no key unit, and its health's
    // share after the hurt (per cent).
    {"match.boss_guard_level", "0"},
    {"match.boss_guard_hurt", "50"},
    {"match.hp_attribute", "0"},
    // The achievements the fish unlocks after the client's game packet of that code (0: none), each
    // with the store of the shop's goods its reward holds ("id:goods", comma-separated; goods 0: none).
    {"match.achievement_after", "0"},
    {"match.achievements", "302:0"},
    // The end of a level after the client's game packet of that code (0: none): the per-slot values
    // ("slot:target:value 1:value 2"), the result byte and the rewards ("value A:value B:goods" of
    // the user, then of the second member; further entries stand for nobody).
    {"match.level_end_after", "0"},
    {"match.level_data", "0:3:10:20"},
    {"match.level_result", "1"},
    {"match.level_rewards", "120:30:1102,80:10:0"},
    // The tower-defence match (1: on): the client's resumes walk its rounds, the hero is eaten in
    // round 2 (MatchTowerRounds.h). A round's length, the creature row of its enemies, the end-game
    // count-down of the hero's death; the premium price of a rebirth (0: no paid rebirth) and of
    // the extra item slots.
    // The second player eaten into a fake death after the client's game packet of that code (0:
    // none; the match then allows rescue), and rescued by the hero that many ms later.
    {"match.rescue_after", "0"},
    {"match.rescue_ms", "1500"},
    {"match.tower", "0"},
    {"match.tower_round_ms", "1500"},
    {"match.tower_proto", "7001"},
    {"match.reborn_ms", "10000"},
    {"match.reborn_cost", "0"},
    {"match.slot_cost", "5"},
    {"match.heal_cost", "0"},
    {"match.heal_coin", "0"},
    {"match.heal_health", "100"},
    // A kick (packet 5 with this code) after the client's game packet of that code; 0: none.
    {"store.power_id", "1073"},
    {"store.power_amount", "5"},
    {"store.power_price", "100"},
    {"store.power_discount", "100"},
    {"store.power_level", "1"},
    {"store.power_premium", "1"},
    // The shop's goods ("tab:id:item:amount:price:premium[:kind[:flags[:item...]]]", comma-separated;
    // kind 1 sells the fish race `item`, else an item; flags are the record's flag bits; items after
    // the flags make a suit of one of each), each named by the store text of its id; tab 9 is never
    // listed: its stores are the account setup's previews (a fish and a medal) and the VIP article
    // 441, which the VIP tip offers (flag 2), and the guild stone 1123, which founding a guild asks for
    // and the guild screens wait on.
    {"store.goods", "2:1101:316:1:20:0,2:1102:462:3:5:1,3:1103:316:10:150:1,9:262:2:1:0:0:1,9:272:722:1:0:0,"
                    "9:441:441:1:0:0:0:2,9:1123:309:1:500:0"},
    // Goods with several price options or a discount ("id:discount:money:price[:money:price...]",
    // up to five options, comma-separated), and the coupon items a purchase honours ("item:percent").
    {"store.prices", ""},
    {"store.coupons", ""},
    // Stores the game server answers late when asked for one ("id:ms", comma-separated).
    {"store.late", "441:1000"},
    // The account's game modes ("id/required level/players/players to start[/group]", comma-separated), the
    // power and what a match of a mode costs ("id:cost"), and the modes' special items ("id:item").
    // By default each tab of the mode choice has its modes: the solo dive (group 1), the hunt and the
    // race (group 0), the melee, the pair battle and the egg steal (group 8) and the boss hunt (group 2).
    // The egg steal is the mode the task screen's tutorial entry teaches: without it the entry is locked.
    {"modes.records", "5/1/4/2,16/1/4/2,9/1/1/1/1,3/1/8/2/8,6/1/4/2/8,7/1/8/2/8,39/1/4/1/2"},
    {"modes.power_max", "100"},
    {"modes.power_current", "100"},
    {"modes.power_costs", "16:5"},
    {"modes.special_items", "16:462"},
    // The story chapters' records ("chapter/player level required/stars required/lock", comma-separated)
    // and the energy a story level costs ("chapter:level:cost"; a level without one cannot be played).
    // By default the kit's two chapters are open and each of their levels costs 5.
    {"story.chapters", "1/1/0/0,2/1/0/0"},
    {"story.level_costs", "1:1:5,1:2:5,2:1:5,2:2:5"},
    // The medal items the profile shows (up to five, the first shown last).
    {"modes.medals", ""},
    // The honour levels ("trophy creature:points", comma-separated, from level 0) and the first
    // level of each honour group ("level", comma-separated).
    {"honour.levels", ""},
    {"honour.groups", ""},
    // The week trophies of the week boards' reward tiers, best first (the kit's creatures), and
    // whether a tank shows its owner's week trophy in place of the honour trophy (0 or 1).
    {"honour.week_trophies", "5111,5112,5113,5114,5115"},
    {"honour.week_trophy_shown", "0"},
    // The lobby's user counts of modes ("mode:layout:players:count"), as the mode choice asks.
    {"modes.user_counts", ""},
    // The players in contests ("match:mode:match kind:contest class:extra:count", comma-separated).
    {"modes.contest_counts", ""},
    // Matching a team: the start's result (0: matched), the matching notice's value, the team met
    // ("id:name:rating", comma-separated; empty: none) and the rating the caller enters a mode with.
    {"matching.result", "0"},
    {"matching.value", "3"},
    {"matching.opponents", "20002:Coral:1480,20003:Pearl:1510"},
    {"matching.rating", "1500"},
    // The room made for the matched teams, which the client joins ("rooms.game_id"'s room); 0: none.
    {"matching.room", "80"},
    {"game.kick_after", "0"},
    {"game.kick_code", "0"},
    // A notice (packet 152: an item given, with success) after the client's game packet of
    // that code; 0: none.
    {"game.notice_after", "0"},
    // The download service: the patch packs among the offered files ("name:owner", comma-separated),
    // and a file whose first sending is cut halfway (empty: none).
    {"download.patches", "res_p1.bin:res.bin"},
    {"download.cut", ""},
};

std::string Trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return "";
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

} // namespace

Scenario::Scenario()
{
    for (const auto& [key, value] : kScenarioDefaults)
        m_values[key] = value;
}

bool Scenario::SetLine(const std::string& raw, std::string& error)
{
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#')
        return true;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
        error = "not \"key = value\": " + line;
        return false;
    }
    const std::string key = Trim(line.substr(0, eq));
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        error = "unknown key: " + key;
        return false;
    }
    it->second = Trim(line.substr(eq + 1));
    m_set.insert(key);
    return true;
}

bool Scenario::LoadFile(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.size() > 4096 || !SetLine(line, error)) {
            error = path + ":" + std::to_string(number) + ": " + (error.empty() ? "line too long" : error);
            return false;
        }
    }
    return true;
}

const std::string& Scenario::Text(const std::string& key) const
{
    static const std::string none;
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        LOG_E("scenario: no key %s", key.c_str());
        return none;
    }
    return it->second;
}

int64_t Scenario::Number(const std::string& key) const
{
    const std::string& text = Text(key);
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    return int64_t(std::strtoull(text.c_str(), nullptr, hex ? 16 : 10));
}

// The comma-separated fields of a scenario list, each split at `separator`.
std::vector<std::vector<std::string>> ScenarioTextList(const Scenario& s, const char* key, char separator)
{
    std::vector<std::vector<std::string>> rows;
    std::stringstream list(s.Text(key));
    std::string item;
    while (std::getline(list, item, ',')) {
        std::vector<std::string> fields;
        std::stringstream parts(item);
        std::string part;
        while (std::getline(parts, part, separator))
            fields.push_back(part);
        if (!fields.empty())
            rows.push_back(fields);
    }
    return rows;
}

unsigned ScenarioDelayFor(const Scenario& s, const char* key, int64_t id)
{
    for (const std::vector<int64_t>& late : ScenarioList(s, key, ':'))
        if (late.size() == 2 && late[0] == id && late[1] > 0)
            return unsigned(late[1]);
    return 0;
}

std::vector<std::vector<int64_t>> ScenarioList(const Scenario& s, const char* key, char separator)
{
    std::vector<std::vector<int64_t>> rows;
    for (const std::vector<std::string>& texts : ScenarioTextList(s, key, separator)) {
        std::vector<int64_t> fields;
        for (const std::string& text : texts)
            fields.push_back(std::strtoll(text.c_str(), nullptr, 10));
        rows.push_back(fields);
    }
    return rows;
}

} // namespace localserver
