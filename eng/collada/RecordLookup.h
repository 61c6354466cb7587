#pragma once
// Searches of the database libraries shared by the handle's lookups and constructions.
#include "eng/os/Printer.h"

#include <vector>

namespace eng {
namespace collada {

// The first record with that id, or null.
template <class Record>
Record* findRecord(std::vector<Record>& library, const char* id)
{
    if (!id)
        return nullptr;
    for (Record& record : library)
        if (record.Id == id)
            return &record;
    return nullptr;
}

// The record at index; an index outside the library is logged and gives null.
template <class Record>
Record* recordAt(std::vector<Record>& library, int index, const char* what)
{
    if (index < 0 || size_t(index) >= library.size()) {
        os::Printer::logf(ELL_ERROR, "scene database: no %s at index %d", what, index);
        return nullptr;
    }
    return &library[size_t(index)];
}

} // namespace collada
} // namespace eng
