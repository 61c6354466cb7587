#pragma once
// The content kit: every file of a demo data directory, made from code alone. Nothing here reads
// the clock, the locale or the machine, so the same build always writes the same bytes.
#include <string>
#include <vector>

namespace authoring {
class WorldFiles;
struct ItmFile;
}

namespace kit {

// One file of the data directory: its path below the directory and its bytes.
struct DataFile {
    std::string path;
    std::string bytes;
};
typedef std::vector<DataFile> DataFiles;

// The soft round dot the coloured particle effects draw with (below "texture/"): white, so that
// each particle takes its own colour.
constexpr const char* kGlowTexture = "kit_glow.png";
// An effect of particles of one colour drawn with that dot, emitting for `duration` ms (-1: for as
// long as it is shown).
std::string GlowEffectBytes(int red, int green, int blue, int duration);

// The menus' sound files (in "snd.bin"); their table rows are SoundTables (KitTables.h).
DataFiles SoundFiles();

// Each part of the kit adds its files; one function per kind keeps each easy to extend.
void AddMovies(DataFiles& out);
// The match overlay's pictures (the indicator atlas).
void AddArenaPictures(DataFiles& out);
void AddStrings(DataFiles& out);
// Whether the language packs hold a text of the kit's own at this id, and whether the name map
// has this key.
bool HasText(int id);
bool HasTextKey(const std::string& key);
// The data tables ("tables/<name>.tbl", in "misc.bin"); a row that does not fit its table is
// left out (logged).
void AddTables(DataFiles& out);
// The packs; "res.bin" holds `resources` (once it has files the client reads from packs only).
void AddPacks(const DataFiles& resources, DataFiles& out);

// A pack of the kit with `added` after its own entries.
std::string PackBytes(const char* name, const DataFiles& added = {});

// The configuration pack "conf.bin": "game.conf" (its "network" section points the file list at
// `downloadBase` + "/files/list", and the lobby section "gold" the region service at
// `downloadBase` + "/regions"), "version.conf" and "channel.conf".
std::string ConfPack(const std::string& downloadBase);
// The client version "version.conf" names.
constexpr const char* kKitVersion = "1.2.3";
// Where the kit's configuration looks for updates: no server (the file list's address has no host
// and fails at once), so that the client starts without an update unless a run points it at a
// server (ConfPack with that server's address).
constexpr const char* kNoDownloadBase = "";
// "map.bin": the worlds (".wld" files and their tiles).
std::string MapPack();
// The sea map of a match ("reef", map 1) is kSeaTiles x kSeaTiles tiles of 64 units; its two top
// zones (ids below) meet at x = 96.
constexpr int kSeaTiles = 3;
// The flat sand of the sea maps: where their models stand and where a creature comes to rest.
constexpr float kSeaFloorY = -2.0f;
constexpr int kSeaShallows = 71;
constexpr int kSeaDeep = 72;
// The background sounds of the two zones (sound table ids).
constexpr int kSeaShallowsSound = 11;
constexpr int kSeaDeepSound = 12;
// The spell visual whose cast throws a missile.
constexpr unsigned kSeaSparkVisual = 901;
// The home aquarium's backdrop model, and the tile object file that places it behind the tank
// (its floor at `ground`).
constexpr const char* kAquariumBackdrop = "model/scene/aquarium/backdrop.bdae";
void AddAquariumBackdrop(authoring::WorldFiles& files, float ground);
// The sea map's tile object files ("world/reef/items/XXXX_YYYY.itm").
void AddSeaTileObjects(authoring::WorldFiles& files);
// The scenery records of tile (tileX, tileY) (rocks, kelp, a hut), added to its file; the records
// of all nine tiles' files together; the scenery's models (in "res.bin") and the hut's collision
// shapes (in "misc.bin").
void AddSeaScenery(int tileX, int tileY, authoring::ItmFile& itm);
int SeaTileObjectCount();
void AddSeaSceneryModels(DataFiles& out);
DataFiles SeaPhysics();
// The hut stands at (kSeaHutX, kSeaHutZ) on the ground; its closed room is the west half (x - 6
// to x), its open room the east half. A detailed model's name: its interior and shapes go by the
// base name without "_h".
constexpr const char* kSeaHut = "model/scene/reef/hut_h.bdae";
constexpr float kSeaHutX = 158;
constexpr float kSeaHutZ = 94;
// The zones' sky boxes; the shallows hide the hills ("0"), the deep water shows these.
constexpr const char* kSeaSkyShallows = "model/scene/sky/sky_shallows.bdae";
constexpr const char* kSeaSkyDeep = "model/scene/sky/sky_deep.bdae";
constexpr const char* kSeaHills = "model/scene/sky/hills_reef.bdae";
// The effect files the sea map and its spells name (in "res.bin").
void AddSeaResources(DataFiles& out);
// The spell whose aura shows the yellow buff around a player, and the buffs' effect files (in "res.bin").
constexpr int kKitAuraSpell = 7201;
void AddAuraResources(DataFiles& out);
// The zones' sounds (in "snd.bin").
DataFiles SeaSounds();
// The creature's eating, death and hurt sounds (in "snd.bin").
DataFiles CreatureSounds();
// The quest givers' head icons, one a giver status ("ui/icons/head/ui_head_quest…png", in "res.bin").
void AddHeadIcons(DataFiles& out);
// The pictures the worlds' tiles name (in "tex.bin").
DataFiles WorldTextures();
// The shadow pass's pictures (in "tex.bin").
DataFiles ShadowTextures();
// The six expression pictures of each kit face's eyes (in "tex.bin").
DataFiles EyeTextures();
// The team flags' pictures (in "tex.bin").
DataFiles FlagTextures();
// The kit's own font (a TrueType font of pixel squares) and "fnt.bin", which holds it under the
// names the client opens.
std::string KitFontBytes();
std::string FontPack();
// "conf.bin", "init.bin" (the update screen's pictures), "map.bin" and "fnt.bin".
void AddStartPacks(DataFiles& out);
// The version after the kit's: a changed pack and a patch pack over "res.bin", as the local
// server's download service serves them (see UpdatePatches).
DataFiles UpdateFiles();
// The patch packs of UpdateFiles as "name:owner" items, comma-separated.
std::string UpdatePatches();
// A file only the update's patch pack holds, and its bytes.
constexpr const char* kUpdatePatchFile = "kit/patched.txt";
std::string UpdatePatchText();
// The lobby movie as the update's patch brings it: one more panel on the login screen,
// "kitpatched", a strip at the top right of the stage (kPatchedPanelBox), which only a client with
// the patch in force draws.
std::string PatchedLobbyMovie();
// The login screen's English splash picture as the update's patch brings it (green where the
// kit's own is blue).
constexpr const char* kSplashPicture = "ui/copy_texture/splash_en.png";
std::string PatchedSplashPicture();

// The local server's portal folder below the data directory (the client never reads it): the
// notice banner's picture, served at the portal's "notice/banner.png".
constexpr const char* kPortalDir = "portal";
constexpr const char* kNoticeBanner = "portal/notice/banner.png";
void AddPortalFiles(DataFiles& out);

// The launch images beside the packs ("Default.png" and its sizes), as the device's bundle
// holds them: the client shows one until the game runs.
void AddLaunchImages(DataFiles& out);

// The models (in "res.bin"): two fish avatars (displays 1 and 2; display 18, the one a player
// without a display gets, shows the second), the gallery's fish, the match's creature (7001), thrown item (52) and
// pickups (7010, 7018),
// the hero's guide, the players' rings and the home screen's camera path, with their animations
// in "<model dir>anim/". Their display and model rows are ModelTables (KitTables.h).
void AddModels(DataFiles& out);
// A key track's rotation value: the quaternion (x, y, z, w) that turns `degrees` about axis 0 (x),
// 1 (y) or 2 (z).
std::vector<float> TurnAbout(int axis, float degrees);
constexpr const char* kKitClownfish = "model/fish/kit_clownfish/kit_clownfish.bdae";
constexpr const char* kKitTang = "model/fish/kit_tang/kit_tang.bdae";
constexpr const char* kKitLobster = "model/npc/creature/kit_lobster/kit_lobster.bdae";
constexpr const char* kKitPearl = "model/item/kit_pearl/kit_pearl.bdae";
constexpr const char* kKitAquariumCamera = "model/scene/cam/Aquarium_cam.bdae";
constexpr int kKitClownfishDisplay = 1;
constexpr int kKitTangDisplay = 2;
// The fish race the shop sells, previewed as its display (the clownfish).
constexpr int kKitPreviewRace = 2;
// The fish races of the gallery (reef shark, hammerhead, great white, moon jelly), each shown by
// a model of its own, whose display and model rows are the race's id plus 100.
struct KitGalleryFish {
    int race;
    const char* file;
};
constexpr KitGalleryFish kKitGalleryFish[] = {{6, "model/fish/kit_reefshark/kit_reefshark.bdae"},
                                              {7, "model/fish/kit_hammerhead/kit_hammerhead.bdae"},
                                              {8, "model/fish/kit_greatwhite/kit_greatwhite.bdae"},
                                              {9, "model/fish/kit_moonjelly/kit_moonjelly.bdae"}};
constexpr int KitGalleryFishDisplay(int race)
{
    return race + 100;
}
// The home fish race's name, a "String_Creature" row.
constexpr const char* kKitHomeFishName = "7030";
constexpr int kKitPearlDisplay = 52;
// The home tank's decorations: the trophy podium and the ring bottle (creature kinds, and their
// appearance, display and model rows), and the honour trophies of levels 0 to 2 that stand on
// the podium.
constexpr const char* kKitPodium = "model/npc/aquarium/podium/podium.bdae";
constexpr const char* kKitRingBottle = "model/npc/aquarium/ring_bottle/ring_bottle.bdae";
constexpr int kKitPodiumKind = 230;
constexpr int kKitRingBottleKind = 346;
struct KitTrophy {
    int kind;
    const char* file;
};
constexpr KitTrophy kKitTrophies[] = {{5101, "model/npc/aquarium/trophy_bronze/trophy_bronze.bdae"},
                                      {5102, "model/npc/aquarium/trophy_silver/trophy_silver.bdae"},
                                      {5103, "model/npc/aquarium/trophy_gold/trophy_gold.bdae"}};
// The trophies of the week boards: the one shown while a player or guild has won none (creature
// 1735), then the week trophies of the reward tiers, best first, as the mode synchronisation
// lists them. Each creature row's name is a "String_Creature" row of its own id.
constexpr KitTrophy kKitDefaultWeekTrophy = {1735, "model/npc/aquarium/trophy_coral/trophy_coral.bdae"};
constexpr KitTrophy kKitWeekTrophies[] = {{5111, "model/npc/aquarium/trophy_week1/trophy_week1.bdae"},
                                          {5112, "model/npc/aquarium/trophy_week2/trophy_week2.bdae"},
                                          {5113, "model/npc/aquarium/trophy_week3/trophy_week3.bdae"},
                                          {5114, "model/npc/aquarium/trophy_week4/trophy_week4.bdae"},
                                          {5115, "model/npc/aquarium/trophy_week5/trophy_week5.bdae"}};
// The match's pickups: a coin and a bean, each a creature row (of that id) whose appearance,
// display and model rows share its id.
constexpr const char* kKitCoin = "model/item/kit_coin/kit_coin.bdae";
constexpr const char* kKitBean = "model/item/kit_bean/kit_bean.bdae";
constexpr int kKitCoinEntry = 7010;
constexpr int kKitBeanEntry = 7018;
// The team flags (creature rows 56 and 57): a cloth on a pole, painted with the picture of the
// side that sees it ("texture/item_flag_blue.tga" / "item_flag_red.tga").
constexpr const char* kKitFlag = "model/item/kit_flag/kit_flag.bdae";
constexpr int kKitFlagEntries[] = {56, 57};

// What "res.bin" holds: the menu movies, the language packs and the models.
DataFiles ResourcePackFiles();

// Every file the kit makes, in a fixed order: the packs, with `project` (the project's own
// resources, see AddProjectData) inside "res.bin" and beside it.
DataFiles BuildDataFiles(const DataFiles& project = {});

// The project's own resources (effect databases, shader programs) below `projectData`, so that
// the data directory also serves as the client's resource directory; false (logged) when the
// directory cannot be read.
bool AddProjectData(const std::string& projectData, DataFiles& out);

// Writes every file below `dir` (made as needed); false (logged) on the first failure.
bool WriteDataDir(const DataFiles& files, const std::string& dir);

} // namespace kit
