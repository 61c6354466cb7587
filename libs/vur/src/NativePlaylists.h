#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace vur {

// One entry of a playlist: a segment with its play parameters.
struct PlaylistElement {
    int32_t segment = -1;
    int32_t synchronous = 0;
    int32_t startFlag = 0;   // 1: from cue 0, otherwise from the entry cue
    int32_t playToEnd = 0;   // 1: after the last loop on to the end cue
    int32_t loops = 1;
};

struct PlaylistInfos {
    int32_t groupOrder = 0;
    int32_t loops = 1;
};

struct GroupInfos {
    int32_t playlist = 0;
    int32_t kind = 0; // 0 sequential
    int32_t history = 0;
    int32_t loops = 0;
    int32_t picks = 0;
};

struct PlaylistElementInfos {
    int32_t playlist = 0;
    int32_t element = 0;
    int32_t group = 0;
    PlaylistElement values;
    int32_t weight = 0;
};

// A group of a playlist's elements. Counts below 0 never run out.
class SegmentGroup {
public:
    SegmentGroup(int kind, int loops, int picks);
    virtual ~SegmentGroup() = default;

    // The next element index, or -1 when the group is exhausted.
    virtual int GetGroupElementPosition() = 0;
    // Mode 0 honours the counts; any other mode only looks at the position.
    virtual int PeekAtNextGroupElement(int mode) const = 0;
    virtual void Reset(bool keepPicks) = 0;
    virtual void SetToPreviousState() = 0;
    virtual void AddElement(int element, int weight) = 0;
    virtual std::unique_ptr<SegmentGroup> Clone() const = 0;
    // Takes another group's position; false when the kinds differ.
    virtual bool SetState(const SegmentGroup& other) = 0;

    int GetKind() const { return m_kind; }

protected:
    bool CountsLeft() const { return m_loops != 0 && m_picks != 0; }
    void SaveCounts();
    void RestoreCounts();
    void ResetCounts(bool keepPicks);

    int32_t m_kind;
    int32_t m_initialLoops;
    int32_t m_initialPicks;
    int32_t m_loops;
    int32_t m_picks;
    int32_t m_previousLoops;
    int32_t m_previousPicks;
};

class SequentialGroup : public SegmentGroup {
public:
    SequentialGroup(int loops, int picks) : SegmentGroup(0, loops, picks) {}
    int GetGroupElementPosition() override;
    int PeekAtNextGroupElement(int mode) const override;
    void Reset(bool keepPicks) override;
    void SetToPreviousState() override;
    void AddElement(int element, int) override { m_elements.push_back(element); }
    std::unique_ptr<SegmentGroup> Clone() const override { return std::make_unique<SequentialGroup>(*this); }
    bool SetState(const SegmentGroup& other) override;

private:
    std::vector<int32_t> m_elements;
    int32_t m_position = 0;
    int32_t m_previousPosition = 0;
};

struct RandomGroupElement {
    int32_t element;
    int32_t weight;
};

// Draws by weight with rand(); recently played elements are held back in a history.
class RandomGroup : public SegmentGroup {
public:
    RandomGroup(int loops, int picks, int history);
    int GetGroupElementPosition() override;
    int PeekAtNextGroupElement(int) const override;
    void Reset(bool keepPicks) override;
    void SetToPreviousState() override;
    void AddElement(int element, int weight) override;
    std::unique_ptr<SegmentGroup> Clone() const override { return std::make_unique<RandomGroup>(*this); }
    bool SetState(const SegmentGroup& other) override;

private:
    int GetActiveElementIndex() const;
    void Draw() { m_drawn = GetActiveElementIndex(); }
    void ReturnHistory();

    std::vector<RandomGroupElement> m_pool;
    std::deque<RandomGroupElement> m_history;
    int32_t m_elementCount = 0;
    int32_t m_historySize = 0;
    int32_t m_configuredHistory = 0;
    int32_t m_drawn = -1;
    int64_t m_totalWeight = 0;
    int32_t m_passPicks = 0;
    // One step back: the draw, the pass and the pool and history as they were.
    int32_t m_previousDrawn = -1;
    int32_t m_previousPassPicks = 0;
    std::vector<RandomGroupElement> m_previousPool;
    std::deque<RandomGroupElement> m_previousHistory;
    int64_t m_previousTotalWeight = 0;
};

class NativePlaylist {
public:
    NativePlaylist() = default;
    NativePlaylist(const NativePlaylist& other);
    NativePlaylist& operator=(const NativePlaylist& other);

    void Init(const PlaylistInfos& infos);
    bool AddGroup(const GroupInfos& infos);
    bool AddElement(const PlaylistElementInfos& infos);
    // Mode 0: advance; 1: the current element; 2: the element at index while not finished.
    const PlaylistElement* GetPlaylistElement(int mode, int index);
    const PlaylistElement* PeekAtNextElement() const;
    void Reset();
    void SetToPreviousState();
    // Takes other's position; false (nothing changed) when the groups do not match.
    bool TakePosition(const NativePlaylist& other);

    int GroupCount() const { return static_cast<int>(m_groups.size()); }
    int ElementCount() const { return static_cast<int>(m_elements.size()); }
    const PlaylistElement& Element(int i) const { return m_elements[static_cast<size_t>(i)]; }

private:
    int AskGroup(int group);
    void ResetGroups(bool keepPicks);
    const PlaylistElement* Take(int element);

    int32_t m_groupOrder = 0;
    int32_t m_initialLoops = 1;
    int32_t m_group = 0;
    int32_t m_element = -1;
    int32_t m_loops = 1;
    int32_t m_previousGroup = 0;
    int32_t m_previousElement = -1;
    int32_t m_previousLoops = 1;
    int32_t m_askedGroup = -1;
    std::vector<std::unique_ptr<SegmentGroup>> m_groups;
    std::vector<PlaylistElement> m_elements;
};

class NativePlaylistsManager {
public:
    bool Init(int count);
    bool AddPlaylist(int index, const PlaylistInfos& infos);
    bool AddGroup(const GroupInfos& infos);
    bool AddPlaylistElement(const PlaylistElementInfos& infos);
    bool IsValid() const { return m_valid; }
    int GetNbPlaylists() const { return static_cast<int>(m_playlists.size()); }
    const PlaylistElement* GetPlaylistElement(int playlist, int mode, int index);
    const PlaylistElement* PeekAtNextPlaylistElement(int playlist) const;
    void ResetPlaylist(int playlist);
    void ResetAll();
    void SetPlaylistToPreviousState(int playlist);
    void SetState(const NativePlaylistsManager& other) { *this = other; }
    // Gives playlist to the position of playlist from; banks whose two playlists differ in
    // their groups are left alone.
    void TransposePlaylistParameters(int from, int to);
    NativePlaylist* Get(int playlist);
    const NativePlaylist* Get(int playlist) const;

private:
    bool m_valid = true;
    std::vector<NativePlaylist> m_playlists;
};

} // namespace vur
