#pragma once
// Decodes the records of a relocated scene database into the typed record model.
#include "eng/collada/SCollada.h"
#include "eng/res/File.h"

#include <memory>

namespace eng {
namespace collada {

// The database, or null (logged) when a record lies outside its file, a count
// exceeds it, a pointer is not listed, a record is read as two kinds or records
// nest in a loop. Records the file reaches in the file of the `linked` model go
// to that model.
std::shared_ptr<SCollada> readDatabase(const res::File& file, SCollada* linked = nullptr);

} // namespace collada
} // namespace eng
