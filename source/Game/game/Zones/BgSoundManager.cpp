/*
 * Picks the file of a background sound, starts it and hands over from the sound playing before it.
 * SelectEntry has to fill m_entry before PlayRandom runs; PlayRandom then composes m_path and
 * passes on to PlayAgain, which starts the sound and keeps the handles. The pitch calls act on the
 * handle PlayAgain stored last.
 */
#include "Game/game/Zones/BgSoundManager.h"

#include "Game/engine/sound/VurSoundManager.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/thread/System.h"
#include "base/utils/StringUtils.h"

#include <string>

namespace {

// The fade of a background sound replacing a current one; the first one fades in over 3 s.
constexpr int kBgSwitchFadeMs = 0;
constexpr int kBgFirstFadeMs = 3000;

void CutBgText(std::string& text, size_t maxBytes)
{
    text.resize(Utf8FitLength(text.c_str(), maxBytes));
}

} // namespace

bool BgSoundManager::SelectEntry(unsigned soundId)
{
    CTableCache<SoundEntry>* table = DatabaseMgr::GetTable<SoundEntry>(true, false, false);
    return table && table->GetEntry(static_cast<int>(soundId), &m_entry);
}

// The number replaces whatever follows the last underscore. Without an underscore it is appended
// to the name, so "sea.ogg" with 3 gives "sea3.ogg".
std::string BgSoundManager::VariantPath(const std::string& file, int variant)
{
    std::string path = file;
    std::string extension = ".wav";
    if (const size_t dot = path.rfind('.'); dot != std::string::npos) {
        extension = path.substr(dot);
        CutBgText(extension, kMaxExtension);
        path.resize(dot);
    }
    if (const size_t underscore = path.rfind('_'); underscore != std::string::npos)
        path.resize(underscore + 1);
    path += std::to_string(variant) + extension;
    CutBgText(path, kMaxPath);
    return path;
}

void BgSoundManager::PlayRandom()
{
    m_path = m_entry.c3;
    CutBgText(m_path, kMaxPath);
    const int variants = static_cast<int>(m_entry.c1_2[0]);
    if (variants >= 2) {
        // Each variant covers 256 draw values: with 3 variants a draw of 700 gives 700 / 256 + 1 =
        // 3. The clamp below catches a draw equal to the upper bound, 768, which would give 4.
        const unsigned draw = System::Rand(0, static_cast<unsigned>(variants) * 256u);
        int k = static_cast<int>(draw / 256u) + 1;
        if (k > variants)
            k = variants;
        // A repeat moves on to the next variant, wrapping from the last to 1, so one file is not
        // chosen twice running.
        if (k == m_lastVariant)
            k = k < variants ? k + 1 : 1;
        m_lastVariant = k;
        m_path = VariantPath(m_entry.c3, k);
    }
    PlayAgain();
}

int BgSoundManager::PlayAgain()
{
    VurSoundManager* sounds = VurSoundManager::s_instance.get();
    if (!sounds)
        return 0;
    const int group = 2 - static_cast<int>(m_entry.c1_2[1] & 1u);
    const int fade = m_handle != 0 ? kBgSwitchFadeMs : kBgFirstFadeMs;
    const int handle = sounds->Play2D(m_path.c_str(), m_entry.c7_17[0], true, group, fade, false);
    sounds->SetVolume(handle, m_entry.c4_6[0] * 100.0f, 0);
    // The old sound is stopped only once the new one has a handle. After a failed start
    // m_prevHandle still names the old sound, and the next successful start stops it.
    if (handle != 0) {
        if (m_paused)
            sounds->Pause(handle, 1000);
        sounds->Stop(m_prevHandle, kBgSwitchFadeMs);
        m_prevHandle = handle;
    }
    m_handle = handle;
    return handle;
}

void BgSoundManager::SetBGPlayPitch(float pitch)
{
    if (VurSoundManager* sounds = VurSoundManager::s_instance.get(); sounds && m_handle != 0)
        sounds->SetHandlerPitch(m_handle, pitch);
}

float BgSoundManager::GetBGPlayPitch(float) const
{
    VurSoundManager* sounds = VurSoundManager::s_instance.get();
    return sounds && m_handle != 0 ? sounds->GetHandlerPitch(m_handle) : 1.0f;
}
