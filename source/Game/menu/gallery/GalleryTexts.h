#pragma once
// Texts of the gallery's data rows in the current data language, and the collection records
// found again by id (each gallery reply rebuilds them, so screens keep ids, not pointers).
#include <cstdint>
#include <string>

struct Achievement;
struct AchievementRecord;
class Gallery;
struct Store;

// The collection entry's name: the "String_Achievement" text its column 47 names.
std::string GalleryEntryName(const Achievement& entry);
// The goods' name: the "String_Store" text its column 47 names.
std::string GalleryStoreName(const Store& row);
// The recipe's name: the "String_Spell" text of its "SpellPrototype" row; empty without one.
std::string GallerySpellName(uint32_t spellId);
// The series or item record of that id in the collection; null when none.
const AchievementRecord* FindGalleryRecord(uint32_t id);
// The series of that id; null when none.
const Gallery* FindGallery(uint32_t id);
