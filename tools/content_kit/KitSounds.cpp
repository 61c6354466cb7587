// The menus' sounds: the rows of the sound table the overlay's UI sounds find by file name, the
// bank they play in, and the files themselves (short tones, each its own pitch).
#include "KitFiles.h"
#include "KitTables.h"

#include "authoring/WavWriter.h"

#include <cmath>
#include <cstdint>

namespace kit {

namespace {

struct KitSound {
    const char* id;   // the row's id in "c_sound"
    const char* file; // the name the UI sound table plays
    int hz;
};

// UI sounds 8 (menu confirm), 64 (menu back) and 70 (the top tip's banner); the match HUD's 62
// and 63 (the start count-down's seconds and its end), 66 (the in-match menu button), 69 (the
// match's last seconds) and 79 (full energy); the end of a match's 71, 72, 74 to 77 and 83;
// the chat effects' default.
const KitSound kUiSounds[] = {
    {"1008", "sound/sfxmenuconfirm.wav", 660},
    {"1064", "sound/sfxmenuback.wav", 440},
    {"1070", "sound/sfxachievementunlocked.wav", 880},
    {"1062", "sound/sfxmenucountdown.wav", 520},
    {"1063", "sound/sfxmenucountover.wav", 780},
    {"1066", "sound/sfxmenuigm.wav", 600},
    {"1069", "sound/sfxgameover.wav", 330},
    {"1079", "sound/sfxgameenergyfull.wav", 990},
    // The end of a match: the podium's win and loss, the settlement's level-up and its three
    // numbers (the last also a confirmed like on the ranking), the banner's score-over.
    {"1171", "sound/sfxgamewin.wav", 1040},
    {"1172", "sound/sfxgameloss.wav", 260},
    {"1174", "sound/sfxgameoverlevelup.wav", 1180},
    {"1175", "sound/sfxgametext.wav", 700},
    {"1176", "sound/sfxgametext2.wav", 740},
    {"1177", "sound/sfxgametext3.wav", 820},
    {"1183", "sound/sfxgamescoreover.wav", 360},
    // The chat panel's celebration effects (flowers, a wedding) without a sound of their own.
    {"1190", "sound/Sfxmenuloginreward.wav", 1320},
};

constexpr const char* kUiBank = "1";
// At most four UI sounds at once; a fifth replaces the oldest (policy 1 in bit 16).
constexpr uint32_t kUiBankWord = 4u | (1u << 16);

constexpr const char* kUiSoundFormat = "uuusfffuuuuuuuuuuu";

// A quarter second of a quiet sine tone.
std::string Tone(int hz)
{
    constexpr uint32_t kRate = 22050;
    std::vector<int16_t> samples(kRate / 4);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(2000.0 * std::sin(2.0 * 3.14159265358979 * hz * double(i) / kRate));
    return authoring::WavPcm(1, kRate, 16, authoring::Pcm16Bytes(samples));
}

} // namespace

std::vector<KitTable> SoundTables()
{
    KitTable sounds{"c_sound", kUiSoundFormat, {}};
    // No variants, flags 0 (a 2D effect, not looped), full volume, the UI bank.
    for (const KitSound& s : kUiSounds)
        sounds.rows.push_back(KitSparseRow(kUiSoundFormat, {{0, s.id}, {3, s.file}, {4, "1"}, {7, kUiBank}}));
    KitTable banks{"c_sound_bank", "usu", {{kUiBank, "ui", std::to_string(kUiBankWord)}}};
    return {sounds, banks};
}

DataFiles SoundFiles()
{
    DataFiles files;
    for (const KitSound& s : kUiSounds)
        files.push_back({s.file, Tone(s.hz)});
    return files;
}

} // namespace kit
