#pragma once
// Seed documents written with the engine's own writers.
#include <string>
#include <vector>

namespace eng::io {
class IAttributes;
}

// The XML document the attribute writer makes of `list` (header included).
std::string AttributesDocument(eng::io::IAttributes* list);
// An attribute list holding one attribute of every kind the readers know.
std::string EveryKindAttributesDocument();
// A few packet bodies of the shapes most replies take (a result, a counted list of ids and
// texts, a failure, nothing), for targets that pick an operation code and feed a body.
std::vector<std::string> SamplePacketBodies();
