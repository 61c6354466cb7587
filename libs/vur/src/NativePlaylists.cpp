/*
 * Chooses which audio segment plays next. A manager owns numbered playlists; a playlist owns a
 * flat element table and groups that hold only indexes into it. An advance runs from manager to
 * playlist to group: the group gives an index, or -1 when spent, and the playlist then tries
 * another group or wraps and uses up a loop. Loading has to go playlist, group, element, since a
 * later add looks up what an earlier one made.
 */
#include "vur/src/NativePlaylists.h"

#include <cstdlib>

namespace vur {

// ---- groups ----

SegmentGroup::SegmentGroup(int kind, int loops, int picks)
    : m_kind(kind), m_initialLoops(loops), m_initialPicks(picks), m_loops(loops), m_picks(picks),
      m_previousLoops(loops), m_previousPicks(picks)
{
}

void SegmentGroup::SaveCounts()
{
    m_previousLoops = m_loops;
    m_previousPicks = m_picks;
}

void SegmentGroup::RestoreCounts()
{
    m_loops = m_previousLoops;
    m_picks = m_previousPicks;
}

// A playlist wrap passes true, so a group with picks 3 gives three elements over all the
// playlist's loops together, not three per loop.
void SegmentGroup::ResetCounts(bool keepPicks)
{
    m_loops = m_initialLoops;
    if (!keepPicks)
        m_picks = m_initialPicks;
}

namespace {
// Leaves negative counts alone, which is what makes a count such as -1 endless.
void CountDown(int32_t& count)
{
    if (count > 0)
        --count;
}
} // namespace

// m_position already names the element to hand out, so it is read first and moved afterwards.
// Elements 4, 5, 6 with loops 2 give 4, 5, 6, 4, 5, 6 and then -1, unless picks runs out sooner.
int SequentialGroup::GetGroupElementPosition()
{
    if (!CountsLeft() || m_elements.empty())
        return -1;
    SaveCounts();
    m_previousPosition = m_position;
    const int element = m_elements[static_cast<size_t>(m_position)];
    if (++m_position >= static_cast<int>(m_elements.size())) {
        m_position = 0;
        CountDown(m_loops);
    }
    CountDown(m_picks);
    return element;
}

int SequentialGroup::PeekAtNextGroupElement(int mode) const
{
    if (m_elements.empty() || (mode == 0 && !CountsLeft()))
        return -1;
    return m_elements[static_cast<size_t>(m_position)];
}

void SequentialGroup::Reset(bool keepPicks)
{
    m_position = 0;
    ResetCounts(keepPicks);
}

void SequentialGroup::SetToPreviousState()
{
    RestoreCounts();
    m_position = m_previousPosition;
}

bool SequentialGroup::SetState(const SegmentGroup& other)
{
    const auto* o = dynamic_cast<const SequentialGroup*>(&other);
    if (!o)
        return false;
    m_loops = o->m_loops;
    m_picks = o->m_picks;
    // The other group may be longer, so its position is folded into range: 5 becomes 2 in a group
    // of three. An empty group is split off because a remainder by zero is undefined.
    m_position = m_elements.empty() ? 0 : o->m_position % static_cast<int>(m_elements.size());
    return true;
}

RandomGroup::RandomGroup(int loops, int picks, int history)
    : SegmentGroup(1, loops, picks), m_historySize(history < 0 ? 0 : history), m_configuredHistory(history)
{
}

// The first element whose running weight sum exceeds r wins. With weights 1 and 3, r = 0 takes the
// first and r = 1, 2 or 3 the second.
int RandomGroup::GetActiveElementIndex() const
{
    // A pool whose weights add up to nothing has nothing to draw.
    if (m_pool.empty() || m_totalWeight <= 0)
        return -1;
    const int64_t r = std::rand() % m_totalWeight;
    int64_t sum = 0;
    for (size_t i = 0; i < m_pool.size(); ++i) {
        sum += m_pool[i].weight;
        if (sum > r)
            return static_cast<int>(i);
    }
    return static_cast<int>(m_pool.size()) - 1;
}

// One pass is as many picks as there are elements, so it grows with each addition. A negative
// configured history grows the same way and can then hold every element.
void RandomGroup::AddElement(int element, int weight)
{
    m_pool.push_back({element, weight});
    m_totalWeight += weight;
    ++m_elementCount;
    m_passPicks = m_elementCount;
    if (m_configuredHistory < 0)
        ++m_historySize;
    Draw();
}

// Hands out the element drawn earlier and draws the next one at once, so that peeking can name it
// without spending a random number.
int RandomGroup::GetGroupElementPosition()
{
    if (!CountsLeft() || m_drawn < 0)
        return -1;
    SaveCounts();
    m_previousDrawn = m_drawn;
    m_previousPassPicks = m_passPicks;
    // Pool and history are copied whole, because taking out the pick reorders the pool and may
    // bring back an older element.
    m_previousPool = m_pool;
    m_previousHistory = m_history;
    m_previousTotalWeight = m_totalWeight;
    const RandomGroupElement picked = m_pool[static_cast<size_t>(m_drawn)];
    if (m_historySize > 0) {
        m_pool[static_cast<size_t>(m_drawn)] = m_pool.back();
        m_pool.pop_back();
        m_totalWeight -= picked.weight;
        m_history.push_back(picked);
        // The oldest element returns only when the history overflows. With size 1, picking A and
        // then B puts A back before the next draw, so A sits out one draw.
        if (static_cast<int>(m_history.size()) > m_historySize) {
            m_pool.push_back(m_history.front());
            m_totalWeight += m_history.front().weight;
            m_history.pop_front();
        }
    }
    CountDown(m_picks);
    if (--m_passPicks <= 0) {
        CountDown(m_loops);
        m_passPicks = m_elementCount;
    }
    // Has to follow the edits above, since the old index may now lie beyond the pool's end.
    Draw();
    return picked.element;
}

int RandomGroup::PeekAtNextGroupElement(int) const
{
    return m_drawn >= 0 ? m_pool[static_cast<size_t>(m_drawn)].element : -1;
}

void RandomGroup::ReturnHistory()
{
    for (const RandomGroupElement& e : m_history) {
        m_pool.push_back(e);
        m_totalWeight += e.weight;
    }
    m_history.clear();
}

void RandomGroup::Reset(bool keepPicks)
{
    ReturnHistory();
    ResetCounts(keepPicks);
    m_passPicks = m_elementCount;
    Draw();
}

// Puts back the saved draw instead of drawing anew, so the next advance returns the element that
// was undone.
void RandomGroup::SetToPreviousState()
{
    RestoreCounts();
    m_drawn = m_previousDrawn;
    m_passPicks = m_previousPassPicks;
    m_pool = m_previousPool;
    m_history = m_previousHistory;
    m_totalWeight = m_previousTotalWeight;
}

// Takes over only the counts and the place in the pass; pool, history and pending draw stay this
// group's own. Five picks left become three in a group of three.
bool RandomGroup::SetState(const SegmentGroup& other)
{
    const auto* o = dynamic_cast<const RandomGroup*>(&other);
    if (!o)
        return false;
    m_loops = o->m_loops;
    m_picks = o->m_picks;
    m_passPicks = o->m_passPicks < m_elementCount ? o->m_passPicks : m_elementCount;
    return true;
}

// ---- playlist ----

NativePlaylist::NativePlaylist(const NativePlaylist& other) { *this = other; }

// The groups sit behind unique_ptr, so each one is cloned to give the copy its own counts and
// positions. The self-check matters because clearing m_groups would otherwise empty the source.
NativePlaylist& NativePlaylist::operator=(const NativePlaylist& other)
{
    if (this == &other)
        return *this;
    m_groupOrder = other.m_groupOrder;
    m_initialLoops = other.m_initialLoops;
    m_group = other.m_group;
    m_element = other.m_element;
    m_loops = other.m_loops;
    m_previousGroup = other.m_previousGroup;
    m_previousElement = other.m_previousElement;
    m_previousLoops = other.m_previousLoops;
    m_askedGroup = other.m_askedGroup;
    m_elements = other.m_elements;
    m_groups.clear();
    for (const auto& g : other.m_groups)
        m_groups.push_back(g->Clone());
    return *this;
}

// Has to run before AddGroup(), which reads m_groupOrder to settle a group's loops.
void NativePlaylist::Init(const PlaylistInfos& infos)
{
    m_groupOrder = infos.groupOrder;
    m_initialLoops = m_loops = m_previousLoops = infos.loops;
}

bool NativePlaylist::AddGroup(const GroupInfos& infos)
{
    // Taking one element of each group in turn gives every group a single pass.
    const int loops = m_groupOrder != 0 ? 1 : infos.loops;
    if (infos.kind == 0)
        m_groups.push_back(std::make_unique<SequentialGroup>(loops, infos.picks));
    else
        m_groups.push_back(std::make_unique<RandomGroup>(loops, infos.picks, infos.history));
    return true;
}

// The index doubles as the place in m_elements, so elements must arrive in order: element 3 is
// accepted only when 0 to 2 are stored.
bool NativePlaylist::AddElement(const PlaylistElementInfos& infos)
{
    if (infos.element != ElementCount() || infos.group < 0 || infos.group >= GroupCount())
        return false;
    m_elements.push_back(infos.values);
    m_groups[static_cast<size_t>(infos.group)]->AddElement(infos.element, infos.weight);
    return true;
}

int NativePlaylist::AskGroup(int group)
{
    m_askedGroup = group;
    return m_groups[static_cast<size_t>(group)]->GetGroupElementPosition();
}

void NativePlaylist::ResetGroups(bool keepPicks)
{
    for (auto& g : m_groups)
        g->Reset(keepPicks);
}

const PlaylistElement* NativePlaylist::Take(int element)
{
    if (element < 0 || element >= ElementCount())
        return nullptr;
    m_previousElement = m_element;
    m_element = element;
    return &m_elements[static_cast<size_t>(element)];
}

// Order 0 drains a group before moving on; any other order takes one element per group in turn.
// Suppose sequential group 0 holds elements 0 and 1, group 1 holds 2, with one loop each and
// endless picks: order 0 plays 0, 1, 2 and the other plays 0, 2, 1 before the playlist wraps.
const PlaylistElement* NativePlaylist::GetPlaylistElement(int mode, int index)
{
    if (mode == 1)
        return m_element >= 0 && m_element < ElementCount() ? &m_elements[static_cast<size_t>(m_element)] : nullptr;
    if (mode == 2)
        return m_loops != 0 && index >= 0 && index < ElementCount() ? &m_elements[static_cast<size_t>(index)] : nullptr;
    const int n = GroupCount();
    if (m_loops == 0 || n == 0)
        return nullptr;
    m_previousGroup = m_group;
    m_previousLoops = m_loops;
    int element = -1;
    if (m_groupOrder == 0) {
        element = AskGroup(m_group);
        // A wrap that finds no group with anything to give ends the playlist, whatever
        // its loop count, rather than spinning through the loops.
        int emptyWraps = 0;
        while (element < 0) {
            if (++m_group >= n) {
                m_group = 0;
                CountDown(m_loops);
                ResetGroups(true);
                if (m_loops == 0 || ++emptyWraps > 1) {
                    m_loops = 0;
                    return nullptr;
                }
            }
            element = AskGroup(m_group);
        }
    } else {
        for (int k = 0; k < n && element < 0; ++k) {
            const int g = m_group;
            m_group = (g + 1) % n;
            element = AskGroup(g);
        }
        if (element < 0) {
            CountDown(m_loops);
            ResetGroups(true);
            m_group = 0;
            if (m_loops != 0) {
                element = AskGroup(0);
                // The remainder keeps the index valid with a single group, where 1 % 1 is 0.
                m_group = 1 % n;
            }
        }
    }
    return Take(element);
}

// Changes no state. If no group has anything left, the playlist would wrap, so group 0 is asked
// with mode 1, which in a sequential group ignores the loops that the wrap would refill.
const PlaylistElement* NativePlaylist::PeekAtNextElement() const
{
    const int n = GroupCount();
    if (m_loops == 0 || n == 0)
        return nullptr;
    int element = -1;
    for (int k = 0; k < n && element < 0; ++k)
        element = m_groups[static_cast<size_t>((m_group + k) % n)]->PeekAtNextGroupElement(0);
    if (element < 0) {
        if (m_loops == 1)
            return nullptr; // the wrap would use the last loop
        element = m_groups[0]->PeekAtNextGroupElement(1);
    }
    return element >= 0 && element < ElementCount() ? &m_elements[static_cast<size_t>(element)] : nullptr;
}

void NativePlaylist::Reset()
{
    m_group = 0;
    m_element = 0;
    m_loops = m_initialLoops;
    m_askedGroup = -1;
    ResetGroups(false);
}

// Only one step is saved, so a second call in a row moves back no further.
void NativePlaylist::SetToPreviousState()
{
    if (m_askedGroup >= 0)
        m_groups[static_cast<size_t>(m_askedGroup)]->SetToPreviousState();
    m_group = m_previousGroup;
    m_element = m_previousElement;
    m_loops = m_previousLoops;
}

bool NativePlaylist::TakePosition(const NativePlaylist& other)
{
    if (other.GroupCount() != GroupCount())
        return false;
    // Checked in a loop of its own, because stopping halfway through the copying would leave a mix
    // of old and new positions.
    for (int i = 0; i < GroupCount(); ++i)
        if (other.m_groups[static_cast<size_t>(i)]->GetKind() != m_groups[static_cast<size_t>(i)]->GetKind())
            return false;
    for (int i = 0; i < GroupCount(); ++i)
        m_groups[static_cast<size_t>(i)]->SetState(*other.m_groups[static_cast<size_t>(i)]);
    m_group = other.m_group;
    // The other playlist may hold more elements; with -1, mode 1 of GetPlaylistElement() returns
    // null until an advance succeeds.
    m_element = other.m_element < ElementCount() ? other.m_element : -1;
    m_loops = other.m_loops;
    return true;
}

// ---- manager ----

bool NativePlaylistsManager::Init(int count)
{
    m_playlists.clear();
    if (count < 0)
        return m_valid = false;
    m_playlists.resize(static_cast<size_t>(count));
    return true;
}

// A failed add marks the whole manager invalid, so a loader can check IsValid() once after all its
// adds.
bool NativePlaylistsManager::AddPlaylist(int index, const PlaylistInfos& infos)
{
    NativePlaylist* p = Get(index);
    if (!p)
        return m_valid = false;
    p->Init(infos);
    return true;
}

bool NativePlaylistsManager::AddGroup(const GroupInfos& infos)
{
    NativePlaylist* p = Get(infos.playlist);
    if (!p || !p->AddGroup(infos))
        return m_valid = false;
    return true;
}

bool NativePlaylistsManager::AddPlaylistElement(const PlaylistElementInfos& infos)
{
    NativePlaylist* p = Get(infos.playlist);
    if (!p || !p->AddElement(infos))
        return m_valid = false;
    return true;
}

NativePlaylist* NativePlaylistsManager::Get(int playlist)
{
    return playlist >= 0 && playlist < GetNbPlaylists() ? &m_playlists[static_cast<size_t>(playlist)] : nullptr;
}

const NativePlaylist* NativePlaylistsManager::Get(int playlist) const
{
    return playlist >= 0 && playlist < GetNbPlaylists() ? &m_playlists[static_cast<size_t>(playlist)] : nullptr;
}

const PlaylistElement* NativePlaylistsManager::GetPlaylistElement(int playlist, int mode, int index)
{
    NativePlaylist* p = Get(playlist);
    return p ? p->GetPlaylistElement(mode, index) : nullptr;
}

const PlaylistElement* NativePlaylistsManager::PeekAtNextPlaylistElement(int playlist) const
{
    const NativePlaylist* p = Get(playlist);
    return p ? p->PeekAtNextElement() : nullptr;
}

void NativePlaylistsManager::ResetPlaylist(int playlist)
{
    if (NativePlaylist* p = Get(playlist))
        p->Reset();
}

void NativePlaylistsManager::ResetAll()
{
    for (NativePlaylist& p : m_playlists)
        p.Reset();
}

void NativePlaylistsManager::SetPlaylistToPreviousState(int playlist)
{
    if (NativePlaylist* p = Get(playlist))
        p->SetToPreviousState();
}

void NativePlaylistsManager::TransposePlaylistParameters(int from, int to)
{
    if (from == to)
        return;
    const NativePlaylist* source = Get(from);
    NativePlaylist* target = Get(to);
    if (source && target)
        target->TakePosition(*source);
}

} // namespace vur
