/*
 * Keeps a tree of named groups, each holding an ordered list of typed, named attributes, and reads
 * and writes values in the group that is currently open. push, pop and setGroup move Current
 * through the tree; lookups, additions and counts work on that one group and do not search its
 * parents or children. Access by name or index goes through getAttributeP, after which valueOr and
 * setIf call the matching member of IAttribute or fall back when nothing was found. The add
 * methods append without looking for an equal name, while setting by name changes the first match
 * or, failing that, appends. Each list owns a reference to its entries and gives it up with
 * drop().
 */
#include "eng/io/CAttributes.h"

#include "eng/io/CAttributeImpl.h"
#include "eng/io/CNumbersAttribute.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

namespace eng {
namespace io {

namespace {

// All three corners lie at the origin. It is both the start value in addStringAsTriangle3d and the
// answer of getTriangle3d for a missing attribute, so a change here affects both.
core::triangle3d<f32> zeroTriangle()
{
    core::vector3d<f32> z(0, 0, 0);
    return core::triangle3d<f32>(z, z, z);
}

// The answer of getLine3d when there is no attribute: both ends coincide, so the line has no
// length and no direction. Text parsing starts from unitLine3d() instead.
core::line3d<f32> zeroLine3d() { return core::line3d<f32>(core::vector3d<f32>(0, 0, 0), core::vector3d<f32>(0, 0, 0)); }

// The start value in addStringAsLine3d. The unit is per axis: from (0,0,0) to (1,1,1) the length
// is the square root of 3, about 1.73, not 1.
core::line3d<f32> unitLine3d() { return core::line3d<f32>(core::vector3d<f32>(0, 0, 0), core::vector3d<f32>(1, 1, 1)); }

// The plane through the origin facing up.
core::plane3d<f32> upPlane() { return core::plane3d<f32>(core::vector3d<f32>(0, 1, 0), -0.0f); }

// The match is exact, case included. blen is the length without the terminator, which callers
// measure once before their loop.
bool sameName(const core::stringc& a, const char* b, size_t blen)
{
    // Comparing lengths first keeps memcmp within both texts and rejects prefixes: "ab" against
    // "abc" already fails on 2 != 3.
    return a.size() == blen && std::memcmp(a.data(), b, blen) == 0;
}

// The value through one of the attribute's getters, or the fallback when there is no attribute.
template <class T>
T valueOr(const IAttribute* att, T (IAttribute::*get)() const, std::type_identity_t<T> fallback)
{
    // type_identity_t keeps the fallback out of template deduction, so T comes from the getter
    // alone. That is what lets getEnum pass a bare nullptr where T is const char*, and getInt a
    // plain 0.
    return att ? (att->*get)() : fallback;
}

// Hands the value to one of the attribute's setters; false when there is no attribute.
template <class P, class V>
bool setIf(IAttribute* att, void (IAttribute::*set)(P), const V& value)
{
    // P and V are deduced separately because a setter may take its parameter by value or by
    // reference while the value arrives here as const V&. The returned false is what tells the
    // setters by name to append a new attribute.
    if (!att)
        return false;
    (att->*set)(value);
    return true;
}

// Sets the text of the named attribute. A null text removes the attribute; a text for a name not there adds one.
template <class Char>
void setText(std::vector<IAttribute*>& list, const char* attributeName, const Char* value)
{
    if (!attributeName)
        return;
    // Measured once here, so that each pass of the loop compares lengths without another strlen.
    size_t len = std::strlen(attributeName);
    for (size_t i = 0; i < list.size(); ++i) {
        if (sameName(list[i]->getName(), attributeName, len)) {
            if (value) {
                // An attribute that is already there keeps its kind: an int attribute stays one
                // and receives the text through its own setString.
                list[i]->setString(value);
            } else {
                // The list's reference has to be given up while the slot still holds the pointer;
                // after the erase the pointer would be gone from the list.
                list[i]->drop();
                // Later attributes move down by one, so an index taken earlier may now name a
                // different attribute. With three entries, removing index 0 turns 1 and 2 into 0
                // and 1.
                list.erase(list.begin() + (std::ptrdiff_t)i);
            }
            // Only the first match is touched. If the add methods put the same name in twice, a
            // second removal is needed for the second one, and after the first removal lookups
            // find that later entry.
            return;
        }
    }
    // Reached when no name matched. A null text then has nothing to remove and the list stays as
    // it is.
    if (value)
        list.push_back(new CStringAttribute(attributeName, value, false));
}

// Copies the attribute's text with its terminator into the caller's buffer; an empty text when there is no attribute.
template <class Str>
void copyText(const IAttribute* att, Str (IAttribute::*get)() const, typename Str::value_type* target)
{
    // The target must have room for size() + 1 characters, since no capacity is passed in and the
    // whole text is copied.
    if (!target)
        return;
    if (!att) {
        // Writing the terminator means the caller can read the buffer as a text whether or not the
        // attribute was found.
        target[0] = 0;
        return;
    }
    Str s = (att->*get)();
    // The + 1 takes the terminator along, and the factor turns characters into bytes. The narrow
    // text "abc" copies 4 bytes; the wide one copies 16 where wchar_t has 4 bytes and 8 where it
    // has 2.
    std::memcpy(target, s.c_str(), (s.size() + 1) * sizeof(typename Str::value_type));
}

} // namespace

// Gives up one reference per child group and per attribute, then empties both lists so that no
// dropped pointer stays behind and a second call does nothing. The context itself stays usable,
// which CAttributes::clear relies on for Root.
void CAttributes::SContext::clear()
{
    for (SContext* c : Children)
        c->drop();
    Children.clear();
    for (IAttribute* a : Attributes)
        a->drop();
    Attributes.clear();
}

// Root is a member and not a heap object, so it is never dropped, and its null parent is what
// stops pop(). The driver may be null; when there is one, the video build takes a reference that
// the destructor returns.
CAttributes::CAttributes(video::IVideoDriver* driver) : Root("", nullptr), Current(&Root), Driver(driver)
{
#if ENG_ATTRIBUTES_VIDEO
    if (Driver)
        Driver->grab();
#endif
}

CAttributes::~CAttributes()
{
    // The attributes go first because texture and light attributes were given Driver when they
    // were made; this object's reference to the driver is still held while they are dropped.
    clear();
#if ENG_ATTRIBUTES_VIDEO
    if (Driver)
        Driver->drop();
#endif
}

// A linear search from the front, so among equal names the one added first wins. The result is
// borrowed: the list keeps its reference, and the caller must not drop it or hold it past a
// removal or clear(). A null name finds nothing.
IAttribute* CAttributes::getAttributeP(const char* attributeName) const
{
    if (!attributeName)
        return nullptr;
    size_t len = std::strlen(attributeName);
    for (IAttribute* a : Current->Attributes)
        if (sameName(a->getName(), attributeName, len))
            return a;
    return nullptr;
}

IAttribute* CAttributes::getAttributeP(s32 index) const
{
    // The negative test comes before the cast to size_t, so the comparison with the size only sees
    // real positions. For a list of 3 the indices 0 to 2 pass; -1 and 3 give null.
    if (index < 0 || (size_t)index >= Current->Attributes.size())
        return nullptr;
    return Current->Attributes[(size_t)index];
}

// Takes over the reference that came with new, so callers neither drop nor keep the attribute. The
// list is not searched for an equal name.
void CAttributes::append(IAttribute* att) { Current->Attributes.push_back(att); }

// Shared by the addStringAs... methods. The caller builds the attribute of the wanted kind with a
// start value, and its own setString then interprets the text, so the parsing rules live in the
// attribute classes and not here.
void CAttributes::appendParsed(IAttribute* att, const wchar_t* text)
{
    // The list owns the attribute before the text is handed over, so it is already reachable for
    // clean-up by clear() whatever setString does.
    append(att);
    att->setString(text);
}

// Counts the open group only; attributes in child groups are not included. Valid indices run from
// 0 to this count minus 1.
u32 CAttributes::getAttributeCount() const { return (u32)Current->Attributes.size(); }

// An index out of range gives null, so a caller must test the result before using it as a text.
const char* CAttributes::getAttributeName(s32 index)
{
    IAttribute* a = getAttributeP(index);
    return a ? a->getName().c_str() : nullptr;
}

// EAT_UNKNOWN stands for a missing attribute or a null name, so no separate existence test is
// needed before asking for the kind.
E_ATTRIBUTE_KIND CAttributes::getAttributeType(const char* attributeName)
{
    IAttribute* a = getAttributeP(attributeName);
    return a ? a->getType() : EAT_UNKNOWN;
}

E_ATTRIBUTE_KIND CAttributes::getAttributeType(s32 index)
{
    IAttribute* a = getAttributeP(index);
    return a ? a->getType() : EAT_UNKNOWN;
}

// The text counterpart of getAttributeType: a missing attribute is reported as L"unknown" and not
// as null, so the result for it can be printed directly.
const wchar_t* CAttributes::getAttributeTypeString(const char* attributeName)
{
    IAttribute* a = getAttributeP(attributeName);
    return a ? a->getTypeString() : L"unknown";
}

const wchar_t* CAttributes::getAttributeTypeString(s32 index)
{
    IAttribute* a = getAttributeP(index);
    return a ? a->getTypeString() : L"unknown";
}

// The way to tell a missing attribute from one that holds the fallback value: getInt gives 0 in
// both cases.
bool CAttributes::existsAttribute(const char* attributeName) { return getAttributeP(attributeName) != nullptr; }

// Finds the same entry as getAttributeP does by name, but returns its position, or -1. The
// position fits the methods that take an index only while the same group is open and no earlier
// attribute has been removed.
s32 CAttributes::findAttribute(const char* attributeName)
{
    if (!attributeName)
        return -1;
    size_t len = std::strlen(attributeName);
    for (size_t i = 0; i < Current->Attributes.size(); ++i)
        if (sameName(Current->Attributes[i]->getName(), attributeName, len))
            return (s32)i;
    return -1;
}

// Empties the whole tree, not just the open group.
void CAttributes::clear()
{
    Root.clear();
    // Current may still point at a group that was just dropped, so it has to return to Root, the
    // one context that survives.
    Current = &Root;
}

// Opens a child of the current group, creating it only when no child has that name. Pushing the
// same name twice with a pop between them therefore returns to the same group and its attributes.
// A null name is treated as an empty one.
void CAttributes::push(const char* groupName)
{
    const char* name = groupName ? groupName : "";
    size_t len = std::strlen(name);
    for (SContext* c : Current->Children)
        if (sameName(c->Name, name, len)) {
            Current = c;
            return;
        }
    // The current group is handed over as the parent, which is what a later pop() follows. This
    // must happen before Current moves on to the new group.
    SContext* c = new SContext(name, Current);
    Current->Children.push_back(c);
    Current = c;
}

// Builds the name from the text and the decimal number and leaves the find-or-create step to
// push(const char*). push("item", 3) opens "item3"; with a null text the name is just "3".
void CAttributes::push(const char* groupName, s32 number)
{
    // The longest 32-bit number, -2147483648, takes 11 characters and a terminator, so 16 is
    // enough.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", number);
    core::stringc name = groupName ? groupName : "";
    name += buf;
    push(name.c_str());
}

// push(7) opens the group "group7", the same one that push("group7") would open.
void CAttributes::push(s32 number) { push("group", number); }

void CAttributes::pop()
{
    // unbalanced pops stay at the root
    if (Current->Parent)
        Current = Current->Parent;
}

// Counts direct children only, and so gives the limit for setGroup at the current level.
u32 CAttributes::getGroupsCount() const { return (u32)Current->Children.size(); }

// Opens a child by position without creating one; an index past the end leaves the current group
// open. The index counts from the group that is open now, so visiting siblings needs a pop()
// between the calls: setGroup(0), pop(), setGroup(1).
void CAttributes::setGroup(u32 index)
{
    if (index < Current->Children.size())
        Current = Current->Children[index];
}

// The reference points into the open context. Copy the name if it is needed after clear(), which
// drops the groups below Root.
const core::stringc& CAttributes::getGroupName() const { return Current->Name; }

// --- narrow text ---

void CAttributes::addString(const char* attributeName, const char* value, bool flag)
{
    // A null text is stored as an empty one here, whereas the setAttribute by name below takes
    // null as a request to remove.
    append(new CStringAttribute(attributeName, value ? value : "", flag));
}

void CAttributes::setAttribute(const char* attributeName, const char* value)
{
    // The list of the open group is passed in because setText may erase from it or append to it,
    // which a single attribute pointer would not allow.
    setText(Current->Attributes, attributeName, value);
}

core::stringc CAttributes::getString(const char* attributeName)
{
    return valueOr(getAttributeP(attributeName), &IAttribute::getString, core::stringc());
}

// The caller provides the buffer and must know the length of the text; the overload that returns a
// stringc has no such requirement.
void CAttributes::getString(const char* attributeName, char* target)
{
    copyText(getAttributeP(attributeName), &IAttribute::getString, target);
}

core::stringc CAttributes::getString(s32 index)
{
    return valueOr(getAttributeP(index), &IAttribute::getString, core::stringc());
}

// Null clears the text but keeps the attribute, unlike the form by name. Writing by index thus
// never shifts the positions of other attributes, and an index out of range is ignored.
void CAttributes::setAttribute(s32 index, const char* value)
{
    if (IAttribute* att = getAttributeP(index))
        att->setString(value ? value : "");
}

// --- wide text ---

void CAttributes::addString(const char* attributeName, const wchar_t* value, bool flag)
{
    append(new CStringAttribute(attributeName, value ? value : L"", flag));
}

// Follows the same rules as the narrow form, null for removal included. The setString overload
// taking wide text is chosen through the Char parameter of setText.
void CAttributes::setAttribute(const char* attributeName, const wchar_t* value)
{
    setText(Current->Attributes, attributeName, value);
}

core::stringw CAttributes::getStringW(const char* attributeName)
{
    return valueOr(getAttributeP(attributeName), &IAttribute::getStringW, core::stringw());
}

// The buffer is counted in wchar_t and not in bytes: a text of 5 characters needs room for 6
// wchar_t.
void CAttributes::getStringW(const char* attributeName, wchar_t* target)
{
    copyText(getAttributeP(attributeName), &IAttribute::getStringW, target);
}

core::stringw CAttributes::getStringW(s32 index)
{
    return valueOr(getAttributeP(index), &IAttribute::getStringW, core::stringw());
}

void CAttributes::setAttribute(s32 index, const wchar_t* value)
{
    if (IAttribute* att = getAttributeP(index))
        att->setString(value ? value : L"");
}

// --- byte data ---

void CAttributes::addBinary(const char* attributeName, void* data, s32 dataSizeInBytes, bool flag)
{
    append(new CBinaryAttribute(attributeName, data, dataSizeInBytes, flag));
}

void CAttributes::addStringAsBinary(const char* attributeName, const wchar_t* text, bool flag)
{
    // Starts with no bytes at all, so the content comes entirely from how the attribute reads the
    // text.
    appendParsed(new CBinaryAttribute(attributeName, nullptr, 0, flag), text);
}

// Written out instead of using setIf, because setBinary needs the size next to the pointer and
// setIf passes a single value.
void CAttributes::setAttribute(const char* attributeName, void* data, s32 dataSizeInBytes)
{
    if (IAttribute* att = getAttributeP(attributeName))
        att->setBinary(data, dataSizeInBytes);
    else
        append(new CBinaryAttribute(attributeName, data, dataSizeInBytes, false));
}

// Nothing reports a missing attribute, and outData is then left untouched. Callers should fill the
// buffer with defaults beforehand or ask existsAttribute first.
void CAttributes::getBinaryData(const char* attributeName, void* outData, s32 maxSizeInBytes)
{
    if (IAttribute* att = getAttributeP(attributeName))
        att->getBinary(outData, maxSizeInBytes);
}

void CAttributes::getBinaryData(s32 index, void* outData, s32 maxSizeInBytes)
{
    if (IAttribute* att = getAttributeP(index))
        att->getBinary(outData, maxSizeInBytes);
}

void CAttributes::setAttribute(s32 index, void* data, s32 dataSizeInBytes)
{
    if (IAttribute* att = getAttributeP(index))
        att->setBinary(data, dataSizeInBytes);
}

// --- array of wide texts ---

void CAttributes::addArray(const char* attributeName, const core::stringw_array& value, bool flag)
{
    append(new CStringWArrayAttribute(attributeName, value, flag));
}

// When an attribute with this name exists it is asked to take the array through setArray, whatever
// its kind; a CStringWArrayAttribute is made only when the name is free.
void CAttributes::setAttribute(const char* attributeName, const core::stringw_array& value)
{
    if (!setIf(getAttributeP(attributeName), &IAttribute::setArray, value))
        append(new CStringWArrayAttribute(attributeName, value, false));
}

// Returns an empty array for a missing attribute, which looks the same as an attribute that holds
// an empty one.
core::stringw_array CAttributes::getArray(const char* attributeName)
{
    return valueOr(getAttributeP(attributeName), &IAttribute::getArray, core::stringw_array());
}

core::stringw_array CAttributes::getArray(s32 index)
{
    return valueOr(getAttributeP(index), &IAttribute::getArray, core::stringw_array());
}

void CAttributes::setAttribute(s32 index, const core::stringw_array& value)
{
    setIf(getAttributeP(index), &IAttribute::setArray, value);
}

// --- enumeration ---

namespace {

// Where the attribute's current literal stands in the given list, or -1.
s32 literalIndex(const IAttribute* att, const char* const* literals)
{
    // A missing attribute and a null literal are folded into one null, so a single test below
    // covers both along with a null list.
    const char* current = att ? att->getEnum() : nullptr;
    if (!current || !literals)
        return -1;
    // The list has no length, so it must end with a null pointer. For {"off", "on", nullptr} and
    // the current literal "on" the result is 1; "On" gives -1 because the case has to match.
    for (s32 i = 0; literals[i]; ++i)
        if (std::strcmp(literals[i], current) == 0)
            return i;
    return -1;
}

// An enumeration's literals; the list is left as it is for anything else.
void copyLiterals(const IAttribute* att, std::vector<core::stringc>& outLiterals)
{
    // The kind has to be tested before the static_cast, which does no checking of its own. The
    // assignment replaces what the caller's list held before instead of adding to it.
    if (att && att->getType() == EAT_ENUM)
        outLiterals = static_cast<const CEnumAttribute*>(att)->getLiterals();
}

} // namespace

void CAttributes::addEnum(const char* attributeName, const char* enumValue, const char* const* enumerationLiterals,
                          bool flag)
{
    append(new CEnumAttribute(attributeName, enumValue ? enumValue : "", enumerationLiterals, flag));
}

// Two steps: the attribute is made with an empty literal, then the number is given to its setInt.
void CAttributes::addEnum(const char* attributeName, s32 enumValue, const char* const* enumerationLiterals, bool flag)
{
    addEnum(attributeName, "", enumerationLiterals, flag);
    // Right after the append the new attribute is the last in the list. A lookup by name could
    // instead find an older attribute with the same name.
    Current->Attributes.back()->setInt(enumValue);
}

// Replaces both the value and the list of literals of an existing attribute. Like the binary form
// it cannot use setIf, since setEnum takes two values.
void CAttributes::setAttribute(const char* attributeName, const char* enumValue,
                               const char* const* enumerationLiterals)
{
    if (IAttribute* att = getAttributeP(attributeName))
        att->setEnum(enumValue ? enumValue : "", enumerationLiterals);
    else
        append(new CEnumAttribute(attributeName, enumValue ? enumValue : "", enumerationLiterals, false));
}

// Null means that there is no attribute, so test the result before comparing it as a text.
const char* CAttributes::getEnum(const char* attributeName)
{
    return valueOr(getAttributeP(attributeName), &IAttribute::getEnum, nullptr);
}

// Compares with the list passed in, not with the literals stored in the attribute. The result is a
// position in the caller's list; -1 covers a missing attribute as well as a literal that the list
// lacks.
s32 CAttributes::getEnum(const char* attributeName, const char* const* enumerationLiteralsToUse)
{
    return literalIndex(getAttributeP(attributeName), enumerationLiteralsToUse);
}

s32 CAttributes::getEnum(s32 index, const char* const* enumerationLiteralsToUse)
{
    return literalIndex(getAttributeP(index), enumerationLiteralsToUse);
}

const char* CAttributes::getEnum(s32 index)
{
    return valueOr(getAttributeP(index), &IAttribute::getEnum, nullptr);
}

// The list is unchanged for a missing attribute or another kind, so a caller that reuses a vector
// should empty it first to notice that.
void CAttributes::getAttributeEnumerationLiteralsOfEnumeration(const char* attributeName,
                                                               std::vector<core::stringc>& outLiterals)
{
    copyLiterals(getAttributeP(attributeName), outLiterals);
}

void CAttributes::getAttributeEnumerationLiteralsOfEnumeration(s32 index, std::vector<core::stringc>& outLiterals)
{
    copyLiterals(getAttributeP(index), outLiterals);
}

void CAttributes::setAttribute(s32 index, const char* enumValue, const char* const* enumerationLiterals)
{
    if (IAttribute* att = getAttributeP(index))
        att->setEnum(enumValue ? enumValue : "", enumerationLiterals);
}

// --- int ---

void CAttributes::addInt(const char* attributeName, s32 value, bool flag)
{
    append(new CIntAttribute(attributeName, value, flag));
}

// The 0 is only the value until the text has been read; appendParsed hands the text to the new
// attribute at once.
void CAttributes::addStringAsInt(const char* attributeName, const wchar_t* text, bool flag)
{
    appendParsed(new CIntAttribute(attributeName, 0, flag), text);
}

// The pattern that most typed setters below follow. An existing attribute keeps its kind and gets
// the value through setInt; a new CIntAttribute is made only when the name is free, with false as
// its flag, since there is no flag parameter here.
void CAttributes::setAttribute(const char* attributeName, s32 value)
{
    if (!setIf(getAttributeP(attributeName), &IAttribute::setInt, value))
        append(new CIntAttribute(attributeName, value, false));
}

s32 CAttributes::getInt(const char* attributeName)
{
    return valueOr(getAttributeP(attributeName), &IAttribute::getInt, 0);
}

s32 CAttributes::getInt(s32 index)
{
    return valueOr(getAttributeP(index), &IAttribute::getInt, 0);
}

// The result of setIf is ignored: without a name there is nothing to create an attribute from, so
// an index out of range changes nothing.
void CAttributes::setAttribute(s32 index, s32 value)
{
    setIf(getAttributeP(index), &IAttribute::setInt, value);
}

// --- float ---

void CAttributes::addFloat(const char* attributeName, f32 value, bool flag)
{
    append(new CFloatAttribute(attributeName, value, flag));
}

void CAttributes::addStringAsFloat(const char* attributeName, const wchar_t* text, bool flag)
{
    appendParsed(new CFloatAttribute(attributeName, 0.f, flag), text);
}

void CAttributes::setAttribute(const char* attributeName, f32 value)
{
    if (!setIf(getAttributeP(attributeName), &IAttribute::setFloat, value))
        append(new CFloatAttribute(attributeName, value, false));
}

// The getter called is getFloat even when the attribute was added as another kind, so any
// conversion is up to that attribute.
f32 CAttributes::getFloat(const char* attributeName)
{
    return valueOr(getAttributeP(attributeName), &IAttribute::getFloat, 0.f);
}

f32 CAttributes::getFloat(s32 index)
{
    return valueOr(getAttributeP(index), &IAttribute::getFloat, 0.f);
}

void CAttributes::setAttribute(s32 index, f32 value)
{
    setIf(getAttributeP(index), &IAttribute::setFloat, value);
}

// --- bool ---

void CAttributes::addBool(const char* attributeName, bool value, bool flag)
{
    append(new CBoolAttribute(attributeName, value, flag));
}

void CAttributes::addStringAsBool(const char* attributeName, const wchar_t* text, bool flag)
{
    appendParsed(new CBoolAttribute(attributeName, false, flag), text);
}

void CAttributes::setAttribute(const char* attributeName, bool value)
{
    if (!setIf(getAttributeP(attributeName), &IAttribute::setBool, value))
        append(new CBoolAttribute(attributeName, value, false));
}

// false is the answer both for a missing attribute and for a stored false. Where the default
// should be true, check existsAttribute first.
bool CAttributes::getBool(const char* attributeName)
{
    return valueOr(getAttributeP(attributeName), &IAttribute::getBool, false);
}

bool CAttributes::getBool(s32 index)
{
    return valueOr(getAttributeP(index), &IAttribute::getBool, false);
}

void CAttributes::setAttribute(s32 index, bool value)
{
    setIf(getAttributeP(index), &IAttribute::setBool, value);
}

// --- color ---

void CAttributes::addColor(const char* attributeName, video::SColor value, bool flag)
{
    append(new CColorAttribute(attributeName, value, flag));
}

void CAttributes::addStringAsColor(const char* attributeName, const wchar_t* text, bool flag)
{
    appendParsed(new CColorAttribute(attributeName, video::SColor(0, 0, 0, 0), flag), text);
}

void CAttributes::setAttribute(const char* attributeName, video::SColor value)
{
    // setColor is overloaded for SColor and SColorf, so its address alone does not settle which
    // one is meant. Naming P selects the overload that takes an SColor by value.
    if (!setIf<video::SColor>(getAttributeP(attributeName), &IAttribute::setColor, value))
        append(new CColorAttribute(attributeName, value, false));
}

// A missing attribute gives four zero components, while getColorf gives (0, 0, 0, 1); the two
// fallbacks are not the same colour value.
video::SColor CAttributes::getColor(const char* attributeName)
{
    return valueOr(getAttributeP(attributeName), &IAttribute::getColor, video::SColor(0, 0, 0, 0));
}

video::SColor CAttributes::getColor(s32 index)
{
    return valueOr(getAttributeP(index), &IAttribute::getColor, video::SColor(0, 0, 0, 0));
}

void CAttributes::setAttribute(s32 index, video::SColor value)
{
    setIf<video::SColor>(getAttributeP(index), &IAttribute::setColor, value);
}

// --- colorf ---

void CAttributes::addColorf(const char* attributeName, video::SColorf value, bool flag)
{
    append(new CColorfAttribute(attributeName, value, flag));
}

void CAttributes::addStringAsColorf(const char* attributeName, const wchar_t* text, bool flag)
{
    appendParsed(new CColorfAttribute(attributeName, video::SColorf(0, 0, 0, 1), flag), text);
}

void CAttributes::setAttribute(const char* attributeName, video::SColorf value)
{
    // Picks the SColorf overload of setColor. With the other type named here the value would not
    // go through unchanged as an SColorf.
    if (!setIf<video::SColorf>(getAttributeP(attributeName), &IAttribute::setColor, value))
        append(new CColorfAttribute(attributeName, value, false));
}

video::SColorf CAttributes::getColorf(const char* attributeName)
{
    // The setters share the name setColor, but the getters cannot: C++ does not overload on the
    // return type alone, hence getColorf beside getColor.
    return valueOr(getAttributeP(attributeName), &IAttribute::getColorf, video::SColorf(0, 0, 0, 1));
}

video::SColorf CAttributes::getColorf(s32 index)
{
    return valueOr(getAttributeP(index), &IAttribute::getColorf, video::SColorf(0, 0, 0, 1));
}

void CAttributes::setAttribute(s32 index, video::SColorf value)
{
    setIf<video::SColorf>(getAttributeP(index), &IAttribute::setColor, value);
}

// --- vector2di ---

void CAttributes::addVector2di(const char* attributeName, const core::vector2d<s32>& value, bool flag)
{
    append(new CVector2DIAttribute(attributeName, value, flag));
}

void CAttributes::addStringAsVector2di(const char* attributeName, const wchar_t* text, bool flag)
{
    appendParsed(new CVector2DIAttribute(attributeName, core::vector2d<s32>(0, 0), flag), text);
}

// The integer and float vectors are separate overloads, so the element type of the argument
// decides between setVector2di and setVector2d, and also which kind of attribute is created.
void CAttributes::setAttribute(const char* attributeName, const core::vector2d<s32>& value)
{
    if (!setIf(getAttributeP(attributeName), &IAttribute::setVector2di, value))
        append(new CVector2DIAttribute(attributeName, value, false));
}

core::vector2d<s32> CAttributes::getVector2di(const char* attributeName)
{
    return valueOr(getAttributeP(attributeName), &IAttribute::getVector2di, core::vector2d<s32>(0, 0));
}

core::vector2d<s32> CAttributes::getVector2di(s32 index)
{
    return valueOr(getAttributeP(index), &IAttribute::getVector2di, core::vector2d<s32>(0, 0));
}

void CAttributes::setAttribute(s32 index, const core::vector2d<s32>& value)
{
    setIf(getAttributeP(index), &IAttribute::setVector2di, value);
}

// --- vector3di ---

void CAttributes::addVector3di(const char* attributeName, const core::vector3d<s32>& value, bool flag)
{
    append(new CVector3DIAttribute(attributeName, value, flag));
}

void CAttributes::addStringAsVector3di(const char* attributeName, const wchar_t* text, bool flag)
{
    appendParsed(new CVector3DIAttribute(attributeName, core::vector3d<s32>(0, 0, 0), flag), text);
}

void CAttributes::setAttribute(const char* attributeName, const core::vector3d<s32>& value)
{
    if (!setIf(getAttributeP(attributeName), &IAttribute::setVector3di, value))
        append(new CVector3DIAttribute(attributeName, value, false));
}

// The fallback is the zero vector, the same value from which addStringAsVector3di starts.
core::vector3d<s32> CAttributes::getVector3di(const char* attributeName)
{
    return valueOr(getAttributeP(attributeName), &IAttribute::getVector3di, core::vector3d<s32>(0, 0, 0));
}

core::vector3d<s32> CAttributes::getVector3di(s32 index)
{
    return valueOr(getAttributeP(index), &IAttribute::getVector3di, core::vector3d<s32>(0, 0, 0));
}

void CAttributes::setAttribute(s32 index, const core::vector3d<s32>& value)
{
    setIf(getAttributeP(index), &IAttribute::setVector3di, value);
}

// --- vector4di ---

void CAttributes::addVector4di(const char* attributeName, const core::vector4d<s32>& value, bool flag)
{
    append(new CVector4DIAttribute(attributeName, value, flag));
}

void CAttributes::addStringAsVector4di(const char* attributeName, const wchar_t* text, bool flag)
{
    appendParsed(new CVector4DIAttribute(attributeName, core::vector4d<s32>(0, 0, 0, 0), flag), text);
}

// An existing attribute under this name is changed in place and keeps its position in the list, so
// indices stay valid; only a new name makes the list longer.
void CAttributes::setAttribute(const char* attributeName, const core::vector4d<s32>& value)
{
    if (!setIf(getAttributeP(attributeName), &IAttribute::setVector4di, value))
        append(new CVector4DIAttribute(attributeName, value, false));
}

core::vector4d<s32> CAttributes::getVector4di(const char* attributeName)
{
    return valueOr(getAttributeP(attributeName), &IAttribute::getVector4di, core::vector4d<s32>(0, 0, 0, 0));
}

core::vector4d<s32> CAttributes::getVector4di(s32 index)
{
    return valueOr(getAttributeP(index), &IAttribute::getVector4di, core::vector4d<s32>(0, 0, 0, 0));
}

void CAttributes::setAttribute(s32 index, const core::vector4d<s32>& value)
{
    setIf(getAttributeP(index), &IAttribute::setVector4di, value);
}

// --- vector2d ---

void CAttributes::addVector2d(const char* attributeName, const core::vector2d<f32>& value, bool flag)
{
    append(new CVector2DAttribute(attributeName, value, flag));
}

void CAttributes::addStringAsVector2d(const char* attributeName, const wchar_t* text, bool flag)
{
    appendParsed(new CVector2DAttribute(attributeName, core::vector2d<f32>(0, 0), flag), text);
}

// The f32 counterpart of the vector2d<s32> overload. If the name already belongs to a vector2di
// attribute, that attribute receives the value through its setVector2d and no second one is added.
void CAttributes::setAttribute(const char* attributeName, const core::vector2d<f32>& value)
{
    if (!setIf(getAttributeP(attributeName), &IAttribute::setVector2d, value))
        append(new CVector2DAttribute(attributeName, value, false));
}

core::vector2d<f32> CAttributes::getVector2d(const char* attributeName)
{
    return valueOr(getAttributeP(attributeName), &IAttribute::getVector2d, core::vector2d<f32>(0, 0));
}

core::vector2d<f32> CAttributes::getVector2d(s32 index)
{
    return valueOr(getAttributeP(index), &IAttribute::getVector2d, core::vector2d<f32>(0, 0));
}

void CAttributes::setAttribute(s32 index, const core::vector2d<f32>& value)
{
    setIf(getAttributeP(index), &IAttribute::setVector2d, value);
}

// --- vector3d ---

void CAttributes::addVector3d(const char* attributeName, const core::vector3d<f32>& value, bool flag)
{
    append(new CVector3DAttribute(attributeName, value, flag));
}

void CAttributes::addStringAsVector3d(const char* attributeName, const wchar_t* text, bool flag)
{
    appendParsed(new CVector3DAttribute(attributeName, core::vector3d<f32>(0, 0, 0), flag), text);
}

void CAttributes::setAttribute(const char* attributeName, const core::vector3d<f32>& value)
{
    if (!setIf(getAttributeP(attributeName), &IAttribute::setVector3d, value))
        append(new CVector3DAttribute(attributeName, value, false));
}

// Returned by value, so the caller holds a copy and changes to it do not reach the attribute; use
// setAttribute to write it back.
core::vector3d<f32> CAttributes::getVector3d(const char* attributeName)
{
    return valueOr(getAttributeP(attributeName), &IAttribute::getVector3d, core::vector3d<f32>(0, 0, 0));
}

core::vector3d<f32> CAttributes::getVector3d(s32 index)
{
    return valueOr(getAttributeP(index), &IAttribute::getVector3d, core::vector3d<f32>(0, 0, 0));
}

void CAttributes::setAttribute(s32 index, const core::vector3d<f32>& value)
{
    setIf(getAttributeP(index), &IAttribute::setVector3d, value);
}

// --- vector4d ---

void CAttributes::addVector4d(const char* attributeName, const core::vector4d<f32>& value, bool flag)
{
    append(new CVector4DAttribute(attributeName, value, flag));
}

void CAttributes::addStringAsVector4d(const char* attributeName, const wchar_t* text, bool flag)
{
    appendParsed(new CVector4DAttribute(attributeName, core::vector4d<f32>(0, 0, 0, 0), flag), text);
}

// Four floats passed here are stored as a vector4d; a quaternion has its own overload and its own
// kind of attribute.
void CAttributes::setAttribute(const char* attributeName, const core::vector4d<f32>& value)
{
    if (!setIf(getAttributeP(attributeName), &IAttribute::setVector4d, value))
        append(new CVector4DAttribute(attributeName, value, false));
}

core::vector4d<f32> CAttributes::getVector4d(const char* attributeName)
{
    return valueOr(getAttributeP(attributeName), &IAttribute::getVector4d, core::vector4d<f32>(0, 0, 0, 0));
}

core::vector4d<f32> CAttributes::getVector4d(s32 index)
{
    return valueOr(getAttributeP(index), &IAttribute::getVector4d, core::vector4d<f32>(0, 0, 0, 0));
}

void CAttributes::setAttribute(s32 index, const core::vector4d<f32>& value)
{
    setIf(getAttributeP(index), &IAttribute::setVector4d, value);
}

// --- position ---

void CAttributes::addPosition2d(const char* attributeName, const core::position2d<s32>& value, bool flag)
{
    append(new CPosition2DAttribute(attributeName, value, flag));
}

void CAttributes::addStringAsPosition2d(const char* attributeName, const wchar_t* text, bool flag)
{
    appendParsed(new CPosition2DAttribute(attributeName, core::position2d<s32>(0, 0), flag), text);
}

// core::position2d<s32> has to remain a type of its own. Were it an alias of core::vector2d<s32>,
// this overload and the vector2di one would have the same signature and would not compile
// together.
void CAttributes::setAttribute(const char* attributeName, const core::position2d<s32>& value)
{
    if (!setIf(getAttributeP(attributeName), &IAttribute::setPosition, value))
        append(new CPosition2DAttribute(attributeName, value, false));
}

// Reads through getPosition and not getVector2di, in step with the setter, which uses setPosition.
core::position2d<s32> CAttributes::getPosition2d(const char* attributeName)
{
    return valueOr(getAttributeP(attributeName), &IAttribute::getPosition, core::position2d<s32>(0, 0));
}

core::position2d<s32> CAttributes::getPosition2d(s32 index)
{
    return valueOr(getAttributeP(index), &IAttribute::getPosition, core::position2d<s32>(0, 0));
}

void CAttributes::setAttribute(s32 index, const core::position2d<s32>& value)
{
    setIf(getAttributeP(index), &IAttribute::setPosition, value);
}

// --- rect ---

void CAttributes::addRect(const char* attributeName, const core::rect<s32>& value, bool flag)
{
    append(new CRectAttribute(attributeName, value, flag));
}

void CAttributes::addStringAsRect(const char* attributeName, const wchar_t* text, bool flag)
{
    appendParsed(new CRectAttribute(attributeName, core::rect<s32>(0, 0, 0, 0), flag), text);
}

void CAttributes::setAttribute(const char* attributeName, const core::rect<s32>& value)
{
    if (!setIf(getAttributeP(attributeName), &IAttribute::setRect, value))
        append(new CRectAttribute(attributeName, value, false));
}

// A missing attribute gives a rectangle with four zero coordinates, so it has no area. A stored
// rectangle of zeros looks the same to the caller.
core::rect<s32> CAttributes::getRect(const char* attributeName)
{
    return valueOr(getAttributeP(attributeName), &IAttribute::getRect, core::rect<s32>(0, 0, 0, 0));
}

core::rect<s32> CAttributes::getRect(s32 index)
{
    return valueOr(getAttributeP(index), &IAttribute::getRect, core::rect<s32>(0, 0, 0, 0));
}

void CAttributes::setAttribute(s32 index, const core::rect<s32>& value)
{
    setIf(getAttributeP(index), &IAttribute::setRect, value);
}

// --- matrix ---

void CAttributes::addMatrix(const char* attributeName, const core::CMatrix4<f32>& value, bool flag)
{
    append(new CMatrixAttribute(attributeName, value, flag));
}

void CAttributes::addStringAsMatrix(const char* attributeName, const wchar_t* text, bool flag)
{
    // Parsing starts from a default-constructed matrix, which is also what getMatrix returns for a
    // missing attribute. Both therefore follow the default constructor of CMatrix4.
    appendParsed(new CMatrixAttribute(attributeName, core::CMatrix4<f32>(), flag), text);
}

void CAttributes::setAttribute(const char* attributeName, const core::CMatrix4<f32>& value)
{
    if (!setIf(getAttributeP(attributeName), &IAttribute::setMatrix, value))
        append(new CMatrixAttribute(attributeName, value, false));
}

core::CMatrix4<f32> CAttributes::getMatrix(const char* attributeName)
{
    return valueOr(getAttributeP(attributeName), &IAttribute::getMatrix, core::CMatrix4<f32>());
}

core::CMatrix4<f32> CAttributes::getMatrix(s32 index)
{
    return valueOr(getAttributeP(index), &IAttribute::getMatrix, core::CMatrix4<f32>());
}

void CAttributes::setAttribute(s32 index, const core::CMatrix4<f32>& value)
{
    setIf(getAttributeP(index), &IAttribute::setMatrix, value);
}

// --- quaternion ---

void CAttributes::addQuaternion(const char* attributeName, const core::quaternion& value, bool flag)
{
    append(new CQuaternionAttribute(attributeName, value, flag));
}

void CAttributes::addStringAsQuaternion(const char* attributeName, const wchar_t* text, bool flag)
{
    // The start value before the text is read is (0, 0, 0, 1), which differs from the (0, 1, 0, 0)
    // that getQuaternion returns for a missing attribute.
    appendParsed(new CQuaternionAttribute(attributeName, core::quaternion(0, 0, 0, 1), flag), text);
}

void CAttributes::setAttribute(const char* attributeName, const core::quaternion& value)
{
    if (!setIf(getAttributeP(attributeName), &IAttribute::setQuaternion, value))
        append(new CQuaternionAttribute(attributeName, value, false));
}

core::quaternion CAttributes::getQuaternion(const char* attributeName)
{
    return valueOr(getAttributeP(attributeName), &IAttribute::getQuaternion, core::quaternion(0, 1, 0, 0));
}

core::quaternion CAttributes::getQuaternion(s32 index)
{
    return valueOr(getAttributeP(index), &IAttribute::getQuaternion, core::quaternion(0, 1, 0, 0));
}

void CAttributes::setAttribute(s32 index, const core::quaternion& value)
{
    setIf(getAttributeP(index), &IAttribute::setQuaternion, value);
}

// --- box ---

void CAttributes::addBox3d(const char* attributeName, const core::aabbox3d<f32>& value, bool flag)
{
    append(new CBBoxAttribute(attributeName, value, flag));
}

void CAttributes::addStringAsBox3d(const char* attributeName, const wchar_t* text, bool flag)
{
    // The text is read into a box reaching from -1 to 1 on each axis, 2 units per side. This start
    // value is not the one getBox3d reports when the attribute is missing.
    appendParsed(new CBBoxAttribute(attributeName, core::aabbox3d<f32>(-1, -1, -1, 1, 1, 1), flag), text);
}

void CAttributes::setAttribute(const char* attributeName, const core::aabbox3d<f32>& value)
{
    if (!setIf(getAttributeP(attributeName), &IAttribute::setBBox, value))
        append(new CBBoxAttribute(attributeName, value, false));
}

core::aabbox3d<f32> CAttributes::getBox3d(const char* attributeName)
{
    // The fallback box is a single point at the origin, with no volume. It still contains that
    // point, so code that merges boxes should check existsAttribute before using it.
    return valueOr(getAttributeP(attributeName), &IAttribute::getBBox, core::aabbox3d<f32>(0, 0, 0, 0, 0, 0));
}

core::aabbox3d<f32> CAttributes::getBox3d(s32 index)
{
    return valueOr(getAttributeP(index), &IAttribute::getBBox, core::aabbox3d<f32>(0, 0, 0, 0, 0, 0));
}

void CAttributes::setAttribute(s32 index, const core::aabbox3d<f32>& value)
{
    setIf(getAttributeP(index), &IAttribute::setBBox, value);
}

// --- plane ---

void CAttributes::addPlane3d(const char* attributeName, const core::plane3d<f32>& value, bool flag)
{
    append(new CPlaneAttribute(attributeName, value, flag));
}

void CAttributes::addStringAsPlane3d(const char* attributeName, const wchar_t* text, bool flag)
{
    // Parsing starts from the same plane that getPlane3d returns for a missing attribute.
    appendParsed(new CPlaneAttribute(attributeName, upPlane(), flag), text);
}

void CAttributes::setAttribute(const char* attributeName, const core::plane3d<f32>& value)
{
    if (!setIf(getAttributeP(attributeName), &IAttribute::setPlane, value))
        append(new CPlaneAttribute(attributeName, value, false));
}

core::plane3d<f32> CAttributes::getPlane3d(const char* attributeName)
{
    // The fallback has the normal (0, 1, 0) and not zeros, so the caller gets a plane with a
    // usable direction even when the attribute is missing.
    return valueOr(getAttributeP(attributeName), &IAttribute::getPlane, upPlane());
}

core::plane3d<f32> CAttributes::getPlane3d(s32 index)
{
    return valueOr(getAttributeP(index), &IAttribute::getPlane, upPlane());
}

void CAttributes::setAttribute(s32 index, const core::plane3d<f32>& value)
{
    setIf(getAttributeP(index), &IAttribute::setPlane, value);
}

// --- triangle ---

void CAttributes::addTriangle3d(const char* attributeName, const core::triangle3d<f32>& value, bool flag)
{
    append(new CTriangleAttribute(attributeName, value, flag));
}

void CAttributes::addStringAsTriangle3d(const char* attributeName, const wchar_t* text, bool flag)
{
    appendParsed(new CTriangleAttribute(attributeName, zeroTriangle(), flag), text);
}

void CAttributes::setAttribute(const char* attributeName, const core::triangle3d<f32>& value)
{
    if (!setIf(getAttributeP(attributeName), &IAttribute::setTriangle, value))
        append(new CTriangleAttribute(attributeName, value, false));
}

// For a missing attribute the corners coincide, so the area is zero and no normal can be derived
// from the result.
core::triangle3d<f32> CAttributes::getTriangle3d(const char* attributeName)
{
    return valueOr(getAttributeP(attributeName), &IAttribute::getTriangle, zeroTriangle());
}

core::triangle3d<f32> CAttributes::getTriangle3d(s32 index)
{
    return valueOr(getAttributeP(index), &IAttribute::getTriangle, zeroTriangle());
}

void CAttributes::setAttribute(s32 index, const core::triangle3d<f32>& value)
{
    setIf(getAttributeP(index), &IAttribute::setTriangle, value);
}

// --- line2d ---

void CAttributes::addLine2d(const char* attributeName, const core::line2d<f32>& value, bool flag)
{
    append(new CLine2dAttribute(attributeName, value, flag));
}

void CAttributes::addStringAsLine2d(const char* attributeName, const wchar_t* text, bool flag)
{
    // Starts as the line from (0, 0) to (1, 1), the 2D counterpart of unitLine3d().
    appendParsed(new CLine2dAttribute(attributeName, core::line2d<f32>(0, 0, 1, 1), flag), text);
}

void CAttributes::setAttribute(const char* attributeName, const core::line2d<f32>& value)
{
    // P is named explicitly, so the setter used is the setLine2d that takes a line2d<f32> by
    // value.
    if (!setIf<core::line2d<f32>>(getAttributeP(attributeName), &IAttribute::setLine2d, value))
        append(new CLine2dAttribute(attributeName, value, false));
}

core::line2d<f32> CAttributes::getLine2d(const char* attributeName)
{
    // A missing line has both ends at (0, 0) and thus no length; dividing by its length needs a
    // check first.
    return valueOr(getAttributeP(attributeName), &IAttribute::getLine2d, core::line2d<f32>(0, 0, 0, 0));
}

core::line2d<f32> CAttributes::getLine2d(s32 index)
{
    return valueOr(getAttributeP(index), &IAttribute::getLine2d, core::line2d<f32>(0, 0, 0, 0));
}

void CAttributes::setAttribute(s32 index, const core::line2d<f32>& value)
{
    setIf<core::line2d<f32>>(getAttributeP(index), &IAttribute::setLine2d, value);
}

// --- line3d ---

void CAttributes::addLine3d(const char* attributeName, const core::line3d<f32>& value, bool flag)
{
    append(new CLine3dAttribute(attributeName, value, flag));
}

void CAttributes::addStringAsLine3d(const char* attributeName, const wchar_t* text, bool flag)
{
    appendParsed(new CLine3dAttribute(attributeName, unitLine3d(), flag), text);
}

void CAttributes::setAttribute(const char* attributeName, const core::line3d<f32>& value)
{
    // As for the 2D line, naming P fixes the setter to the one that takes the line by value.
    if (!setIf<core::line3d<f32>>(getAttributeP(attributeName), &IAttribute::setLine3d, value))
        append(new CLine3dAttribute(attributeName, value, false));
}

core::line3d<f32> CAttributes::getLine3d(const char* attributeName)
{
    return valueOr(getAttributeP(attributeName), &IAttribute::getLine3d, zeroLine3d());
}

core::line3d<f32> CAttributes::getLine3d(s32 index)
{
    return valueOr(getAttributeP(index), &IAttribute::getLine3d, zeroLine3d());
}

void CAttributes::setAttribute(s32 index, const core::line3d<f32>& value)
{
    setIf<core::line3d<f32>>(getAttributeP(index), &IAttribute::setLine3d, value);
}

#if ENG_ATTRIBUTES_VIDEO
// --- texture ---

void CAttributes::addTexture(const char* attributeName, const boost::intrusive_ptr<video::ITexture>& value, bool flag)
{
    // The attribute gets the driver along with the texture. Driver is null when the constructor
    // was given none, and it is passed on as it is.
    append(new CTextureAttribute(attributeName, value, Driver, flag));
}

void CAttributes::addStringAsTexture(const char* attributeName, const wchar_t* text, bool flag)
{
    // Starts without a texture; turning the text into one is left to the attribute's setString,
    // with the driver it was given here.
    appendParsed(new CTextureAttribute(attributeName, boost::intrusive_ptr<video::ITexture>(), Driver, flag), text);
}

// A null texture does not remove the attribute: it is handed to setTexture like any other value.
// Removal by null exists only for the text overloads.
void CAttributes::setAttribute(const char* attributeName, const boost::intrusive_ptr<video::ITexture>& value)
{
    if (!setIf(getAttributeP(attributeName), &IAttribute::setTexture, value))
        append(new CTextureAttribute(attributeName, value, Driver, false));
}

// The returned intrusive_ptr holds its own reference, so the texture stays alive for the caller
// even after the attribute has been removed or the tree cleared. It is null when there is no
// attribute.
boost::intrusive_ptr<video::ITexture> CAttributes::getTexture(const char* attributeName)
{
    return valueOr(getAttributeP(attributeName), &IAttribute::getTexture, boost::intrusive_ptr<video::ITexture>());
}

boost::intrusive_ptr<video::ITexture> CAttributes::getTexture(s32 index)
{
    return valueOr(getAttributeP(index), &IAttribute::getTexture, boost::intrusive_ptr<video::ITexture>());
}

void CAttributes::setAttribute(s32 index, const boost::intrusive_ptr<video::ITexture>& value)
{
    setIf(getAttributeP(index), &IAttribute::setTexture, value);
}

#endif

#if ENG_ATTRIBUTES_VIDEO
// --- light ---

void CAttributes::addLight(const char* attributeName, const boost::intrusive_ptr<video::CLight>& value, bool flag)
{
    append(new CLightAttribute(attributeName, value, Driver, flag));
}

void CAttributes::addStringAsLight(const char* attributeName, const wchar_t* text, bool flag)
{
    // Follows the texture case: an empty pointer and the driver first, then the text through
    // setString.
    appendParsed(new CLightAttribute(attributeName, boost::intrusive_ptr<video::CLight>(), Driver, flag), text);
}

void CAttributes::setAttribute(const char* attributeName, const boost::intrusive_ptr<video::CLight>& value)
{
    if (!setIf(getAttributeP(attributeName), &IAttribute::setLight, value))
        append(new CLightAttribute(attributeName, value, Driver, false));
}

// Null can mean a missing attribute as well as one that holds no light; existsAttribute tells the
// two apart.
boost::intrusive_ptr<video::CLight> CAttributes::getLight(const char* attributeName)
{
    return valueOr(getAttributeP(attributeName), &IAttribute::getLight, boost::intrusive_ptr<video::CLight>());
}

boost::intrusive_ptr<video::CLight> CAttributes::getLight(s32 index)
{
    return valueOr(getAttributeP(index), &IAttribute::getLight, boost::intrusive_ptr<video::CLight>());
}

void CAttributes::setAttribute(s32 index, const boost::intrusive_ptr<video::CLight>& value)
{
    setIf(getAttributeP(index), &IAttribute::setLight, value);
}

#endif

// --- userpointer ---

void CAttributes::addUserPointer(const char* attributeName, void* value, bool flag)
{
    // The pointer is handed on as it is. This class never frees what it points to, so the caller
    // keeps ownership and has to make sure that it outlives its use.
    append(new CUserPointerAttribute(attributeName, value, flag));
}

void CAttributes::addStringAsUserPointer(const char* attributeName, const wchar_t* text, bool flag)
{
    appendParsed(new CUserPointerAttribute(attributeName, nullptr, flag), text);
}

// A bare nullptr as the value fits this overload and both text overloads equally well and does not
// compile. Cast it to void* to reach this one, or to const char* to remove the attribute.
void CAttributes::setAttribute(const char* attributeName, void* value)
{
    if (!setIf(getAttributeP(attributeName), &IAttribute::setUserPointer, value))
        append(new CUserPointerAttribute(attributeName, value, false));
}

// The type is lost on the way in, so the caller must cast the result back to the type that was
// stored.
void* CAttributes::getUserPointer(const char* attributeName)
{
    return valueOr(getAttributeP(attributeName), &IAttribute::getUserPointer, nullptr);
}

void* CAttributes::getUserPointer(s32 index)
{
    return valueOr(getAttributeP(index), &IAttribute::getUserPointer, nullptr);
}

void CAttributes::setAttribute(s32 index, void* value)
{
    setIf(getAttributeP(index), &IAttribute::setUserPointer, value);
}

} // namespace io
} // namespace eng
