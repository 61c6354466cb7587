#pragma once
// The records of one database that pointer fields reach, each decoded once:
// keyed by the file and position a reference stands for, with the kind it was
// read as. Records the table owns live as long as its database; records of an
// array are entered without ownership so that pointers can find them.
#include "eng/core/engTypes.h"

#include <map>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <utility>

namespace eng {
namespace res {
class File;
}
namespace collada {

class RecordTable {
public:
    typedef std::pair<const res::File*, u32> Key;

    // The file whose records the table holds for its own database.
    void setHome(const res::File* file) { Home = file; }
    const res::File* home() const { return Home; }

    struct Entry {
        std::type_index Kind;
        // Null for a record that was refused; the record lives on.
        std::shared_ptr<void> Record;
        // False while the record is being decoded: a reference to it then closes a cycle.
        bool Done = false;
        bool Owned = false;
    };

    Entry* find(const Key& key)
    {
        auto found = Entries.find(key);
        return found == Entries.end() ? nullptr : &found->second;
    }
    Entry& add(const Key& key, std::type_index kind, bool owned)
    {
        return Entries.insert_or_assign(key, Entry{kind, nullptr, false, owned}).first->second;
    }
    void erase(const Key& key) { Entries.erase(key); }

    // Every record of kind T the table owns, in file order.
    template <class T, class Visit>
    void each(Visit visit) const
    {
        for (const auto& entry : Entries)
            if (entry.second.Owned && entry.second.Record && entry.second.Kind == typeid(T))
                visit(*static_cast<T*>(entry.second.Record.get()));
    }

    // Every record of kind T entered or owned at a position of `file`, in file order.
    template <class T, class Visit>
    void eachIn(const res::File* file, Visit visit) const
    {
        for (auto it = Entries.lower_bound(Key{file, 0}); it != Entries.end() && it->first.first == file; ++it)
            if (it->second.Record && it->second.Kind == typeid(T))
                visit(*static_cast<T*>(it->second.Record.get()));
    }

private:
    std::map<Key, Entry> Entries;
    const res::File* Home = nullptr;
};

} // namespace collada
} // namespace eng
