#pragma once
// Plays one sound-table entry as the looping background sound of a zone, choosing one of its
// numbered file variants at random, and fades out the sound it replaces.
#include "Game/data/SoundRows.h"

#include <string>

class BgSoundManager {
public:
    // A composed path keeps at most this many bytes; an extension at most 7 characters.
    static constexpr size_t kMaxPath = 255;
    static constexpr size_t kMaxExtension = 7;

    // Looks the sound up in the sound table and makes it the current entry; false when missing.
    bool SelectEntry(unsigned soundId);
    // Plays a random variant of the current entry.
    void PlayRandom();
    // Plays the current path; returns the new handle.
    int PlayAgain();
    void SetBGPlayPitch(float pitch);
    float GetBGPlayPitch(float) const;

    // The file of variant k of a file name: "sea_1.ogg", 3 -> "sea_3.ogg" (".wav" without a dot).
    static std::string VariantPath(const std::string& file, int variant);

    int m_curSoundId = -1;
    int m_handle = 0;
    int m_prevHandle = 0;
    int m_lastVariant = 0;
    SoundEntry m_entry;
    std::string m_path;
    bool m_paused = false;
};
