#pragma once
// Seed documents written with the engine's own writers.
#include <string>

namespace eng::io {
class IAttributes;
}

// The XML document the attribute writer makes of `list` (header included).
std::string AttributesDocument(eng::io::IAttributes* list);
// An attribute list holding one attribute of every kind the readers know.
std::string EveryKindAttributesDocument();
