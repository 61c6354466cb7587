#pragma once
// Objects registered under unique names and 16-bit ids. The id indexes a slot
// table (drawing code reaches objects by id without a lock); names are found
// through an ordered map. Freed ids are given out again, lowest first.
#include "eng/core/SAllocator.h"
#include "eng/core/engTypes.h"
#include "eng/os/Printer.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace eng {
namespace core {
namespace detail {

namespace sidedcollection {

struct SEmptyProperties {};

// Counted handles: empty when null; held elsewhere when the count is not 1.
template <class T>
struct SValueTraits {
    static bool isEmpty(const T& v) { return !v; }
    static bool isShared(const T& v) { return v && getCount(v.get()) != 1; }

private:
    template <class P>
    static auto getCount(P* p) -> decltype((u32)p->getReferenceCount())
    {
        return (u32)p->getReferenceCount();
    }
};

} // namespace sidedcollection

template <class T, class Id = unsigned short, bool Flag = false,
          class Properties = sidedcollection::SEmptyProperties, class Traits = sidedcollection::SValueTraits<T>>
class SIDedCollection {
public:
    static constexpr Id InvalidId = (Id)~(Id)0;

    struct SName {
        const char* Name;
    };
    struct SNameLess {
        bool operator()(const SName& a, const SName& b) const { return std::strcmp(a.Name, b.Name) < 0; }
    };
    struct SIdValue {
        bool Owned = false;
        Properties Props{};
        Id ID = InvalidId;
    };
    typedef std::map<SName, SIdValue, SNameLess, SAllocator<std::pair<const SName, SIdValue>>> TNameMap;
    typedef typename TNameMap::value_type TNameEntry;

    struct SEntry {
        T Value{};
        TNameEntry* Link = nullptr;

        const char* getName() const { return Link ? Link->first.Name : nullptr; }
    };

    SIDedCollection() : NextFreeId(0), EntryCount(0) {}
    ~SIDedCollection()
    {
        Slots.clear();
        for (TNameEntry& e : Names)
            if (e.second.Owned)
                delete[] e.first.Name;
        Names.clear();
    }
    SIDedCollection(const SIDedCollection&) = delete;
    SIDedCollection& operator=(const SIDedCollection&) = delete;

    // The id of the new entry; InvalidId (logged) for a null or registered name,
    // an empty value, or when every id is taken. An owned name is freed when refused.
    Id insert(const char* name, const T& value, bool ownName)
    {
        std::lock_guard<std::mutex> lock(Mutex);
        if (!name || Traits::isEmpty(value) || Names.find(SName{name}) != Names.end() || NextFreeId == InvalidId) {
            if (!name)
                os::Printer::log("named collection: null name refused", ELL_ERROR);
            else if (Traits::isEmpty(value))
                // an empty value would leave a named slot that looks free
                os::Printer::log("named collection: empty value refused for", name, ELL_ERROR);
            else if (NextFreeId == InvalidId)
                os::Printer::log("named collection: no id left for", name, ELL_ERROR);
            else
                os::Printer::log("named collection: name already registered", name, ELL_ERROR);
            if (ownName)
                delete[] name;
            return InvalidId;
        }
        const Id id = NextFreeId;
        ++EntryCount;
        SIdValue v;
        v.Owned = ownName;
        v.ID = id;
        TNameEntry* link = &*Names.emplace(SName{name}, std::move(v)).first;
        if ((std::size_t)id < Slots.size()) {
            Slots[id].Value = value;
            Slots[id].Link = link;
        } else {
            SEntry e;
            e.Value = value;
            e.Link = link;
            Slots.push_back(std::move(e));
        }
        ++NextFreeId;
        while ((std::size_t)NextFreeId < Slots.size() && !Traits::isEmpty(Slots[NextFreeId].Value))
            ++NextFreeId;
        return id;
    }

    // Locked, so a lookup never meets an insertion half done; access by id is not.
    Id getId(const char* name) const
    {
        if (!name)
            return InvalidId;
        std::lock_guard<std::mutex> lock(Mutex);
        typename TNameMap::const_iterator it = Names.lower_bound(SName{name});
        if (it != Names.end() && std::strcmp(it->first.Name, name) == 0)
            return it->second.ID;
        return InvalidId;
    }

    // The slot of an id; Invalid past the table, an empty slot for a free id.
    const SEntry& operator[](Id id) const { return (std::size_t)id < Slots.size() ? Slots[id] : Invalid(); }
    const T& get(Id id) const { return (*this)[id].Value; }
    const char* getName(Id id) const { return (*this)[id].getName(); }
    // Null for a free or unknown id.
    Properties* getProperties(Id id)
    {
        if ((std::size_t)id >= Slots.size() || !Slots[id].Link)
            return nullptr;
        return &Slots[id].Link->second.Props;
    }

    Id getNextFreeId() const { return NextFreeId; }
    Id getEntryCount() const { return EntryCount; }
    std::size_t getSlotCount() const { return Slots.size(); }
    const TNameMap& getNames() const { return Names; }

    // Refused for a bad or free id, or (without force) while the value is held elsewhere.
    bool remove(Id id, bool force)
    {
        T released{};
        typename TNameMap::node_type node;
        {
            std::lock_guard<std::mutex> lock(Mutex);
            if ((std::size_t)id >= Slots.size() || Traits::isEmpty(Slots[id].Value))
                return false;
            if (!force && Traits::isShared(Slots[id].Value))
                return false;
            SEntry& slot = Slots[id];
            if (slot.Link)
                node = Names.extract(slot.Link->first);
            std::swap(released, slot.Value);
            slot.Link = nullptr;
            --EntryCount;
            if (id < NextFreeId)
                NextFreeId = id;
            while (!Slots.empty() && Traits::isEmpty(Slots.back().Value))
                Slots.pop_back();
        }
        // The name, its properties and the value go outside the lock: releasing
        // an object may reach back into its owner.
        if (!node.empty() && node.mapped().Owned)
            delete[] node.key().Name;
        return true;
    }

    // Removes every object that remove() lets go; returns how many went.
    u16 removeAll(bool force)
    {
        u16 removed = 0;
        typename TNameMap::iterator it = Names.begin();
        while (it != Names.end()) {
            typename TNameMap::iterator next = std::next(it);
            const bool last = next == Names.end();
            const std::string nextName = last ? std::string() : std::string(next->first.Name);
            if (remove(it->second.ID, force))
                ++removed;
            // The next entry may have gone with the value just released.
            it = last ? Names.end() : Names.lower_bound(SName{nextName.c_str()});
        }
        return removed;
    }

    static const SEntry& Invalid()
    {
        static const SEntry invalid;
        return invalid;
    }

private:
    TNameMap Names;
    std::vector<SEntry, SAllocator<SEntry>> Slots;
    Id NextFreeId;
    Id EntryCount;
    mutable std::mutex Mutex;
};

} // namespace detail
} // namespace core
} // namespace eng
