/*
 * Turns lookups the client could not satisfy into one deduplicated list of misses. The constructor
 * installs four process-wide hooks; each forwards to a static handler, which finds the live object
 * through g_current, drops what is excused and passes a worded line to Add. Add and Misses share a
 * mutex, so the list can be read while hooks still report.
 */
#include "LookupMisses.h"

#include "Game/strings/StringManager.h"
#include "base/thread/Logger.h"
#include "content_kit/KitFiles.h"
#include "eng/video/CTextureManager.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <cstdlib>
#include <fstream>

namespace testkit {

namespace {

// The hooks carry no user pointer, so the handlers reach the object through this; only one
// LookupMisses may live at a time, as a second would take over the reports.
LookupMisses* g_current = nullptr;

// The parts a dialog looks for under its clip and goes without when its movie has none.
bool OptionalDialogPart(const std::string& path)
{
    static const char* const parts[] = {"btnclose", "btnWindowClose", "btnback",   "btnscroll",
                                        "btnScroll", "bgtop",         "bgtop.text", "bgtop.text01",
                                        "bgtop.text02"};
    for (const char* part : parts)
        if (path == part)
            return true;
    return false;
}

// Lines are matched whole against full clip paths, so a trailing space defeats an entry. A file
// that does not open yields an empty set, which excuses nothing.
std::set<std::string> KnownMissingClips()
{
    std::set<std::string> known;
    const char* source = std::getenv("REEF_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : REEF_SOURCE_DIR_DEFAULT) + "/tests/endtoend/kit_missing_clips.txt");
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            known.insert(line);
    return known;
}

// "LGM.moduleaquarium.btngift": the clip's names from the movie's root down.
std::string ClipPath(const fplayer::character* clip)
{
    std::string path;
    // Climbs from the clip to the root, putting each name in front; unnamed clips leave no empty
    // segment, and a null clip gives "".
    for (; clip; clip = clip->get_parent()) {
        const std::string name = clip->get_name().c_str();
        if (name.empty())
            continue;
        path = path.empty() ? name : name + "." + path;
    }
    return path;
}

} // namespace

// m_known is filled before the hooks go in and not changed afterwards, so OnClip reads it without
// the lock.
LookupMisses::LookupMisses() : m_known(KnownMissingClips())
{
    g_current = this;
    CStringManager::SetLookupObserver(&LookupMisses::OnText);
    RoradeVO::SetMissReporter([](const char* path, fplayer::character* from) { OnClip(path, from); });
    fplayer::edit_text_character::set_word_break_reporter(
        [](const char* text, const fplayer::character* field) { OnWordBreak(text, field); });
    eng::video::CTextureManager::setMissingImageReporter(&LookupMisses::OnPicture);
}

LookupMisses::~LookupMisses()
{
    CStringManager::SetLookupObserver(nullptr);
    RoradeVO::SetMissReporter(nullptr);
    fplayer::edit_text_character::set_word_break_reporter(nullptr);
    eng::video::CTextureManager::setMissingImageReporter(nullptr);
    g_current = nullptr;
}

std::vector<std::string> LookupMisses::Misses() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_misses;
}

void LookupMisses::OnText(int id, const char* name)
{
    if (!g_current)
        return;
    // A negative id with a name is judged by the key alone, and a known key records nothing. Id
    // 1234 with key UI_X, if lacking, becomes "text 1234 (key UI_X)".
    if (name && id < 0 && !kit::HasTextKey(name))
        g_current->Add(std::string("text key ") + name);
    else if (id >= 0 && !kit::HasText(id))
        g_current->Add("text " + std::to_string(id) + (name ? std::string(" (key ") + name + ")" : ""));
    else if (id < 0 && !name)
        g_current->Add("text " + std::to_string(id));
}

void LookupMisses::OnClip(const char* path, void* from)
{
    // Compares the path as asked for, before the parent's names are added: "btnback" is excused
    // under any clip, "bggroup.btnback" is not.
    if (!g_current || OptionalDialogPart(path))
        return;
    const std::string under = ClipPath(static_cast<fplayer::character*>(from));
    const std::string clip = (under.empty() ? std::string() : under + ".") + path;
    if (!g_current->m_known.count(clip))
        g_current->Add("clip " + clip);
}

void LookupMisses::OnWordBreak(const char* text, const void* field)
{
    if (g_current)
        g_current->Add("field wide enough for \"" + std::string(text) + "\" in " +
                       ClipPath(static_cast<const fplayer::character*>(field)));
}

void LookupMisses::OnPicture(const char* file)
{
    if (g_current)
        g_current->Add(std::string("picture ") + file);
}

void LookupMisses::Add(const std::string& miss)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // A repeated miss stops here, so it is neither stored nor logged again.
    if (!m_seen.insert(miss).second)
        return;
    m_misses.push_back(miss);
    LOG_W("the kit lacks the %s", miss.c_str());
}

} // namespace testkit
