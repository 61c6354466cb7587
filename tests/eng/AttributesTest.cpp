/*
 * Pins down how attribute classes convert between types and how the CAttributes list stores, finds
 * and groups them. Getter results are turned into text by probe, so one loop can compare a class
 * with its table row, or with the shared defaults where the row is silent. The setter test
 * compares the joined text of the getters before and after a call, to prove that an unanswered
 * setter has no effect. The remaining tests cover text parsing, enums, pointers, missing names,
 * nested groups and typed adds and sets on a list.
 */
#include "eng/io/CAttributeImpl.h"
#include "eng/io/CAttributes.h"
#include "eng/io/CNumbersAttribute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {
namespace test_AttributesTest {

using namespace eng;
using namespace eng::io;

namespace {

// %g keeps six significant digits, and the expected strings depend on that: 1234567 becomes
// 1.23457e+06. Negative zero comes out as -0, as in the default plane.
std::string num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Joins with commas. The first value finds r empty and gets no comma; num never returns an empty
// string, so later ones do.
template <class... T>
std::string list(T... v)
{
    std::string r;
    ((r += (r.empty() ? "" : ",") + num((double)v)), ...);
    return r;
}

std::string narrowW(const core::stringw& w) { return core::stringw2stringc(w.c_str()); }

std::string matrixText(const core::CMatrix4<f32>& m)
{
    // Identity is shortened to a word of its own, which keeps the default table readable. Other
    // matrices are listed in index order, so a translation shows up at elements 12 to 14.
    if (m.getDefinitelyIdentityMatrix())
        return "ID";
    std::string r;
    for (u32 k = 0; k < 16; ++k)
        r += (k ? "," : "") + num(m[k]);
    return r;
}

// Getter values index kGetterNames, and G_Count ends the loops, so a new getter must go before
// G_Count and also needs a name, a case in probe and an entry in kDefaults, whose at() throws for
// a missing key.
enum Getter {
    G_Int, G_Float, G_Colorf, G_Color, G_String, G_StringW, G_Array, G_Bool, G_Binary, G_Vector3d, G_Vector4d,
    G_Position, G_Rect, G_Quaternion, G_Matrix, G_Triangle, G_Vector2d, G_Vector2di, G_Vector3di, G_Vector4di,
    G_Line2d, G_Line2di, G_Line3d, G_Line3di, G_Dimension2d, G_BBox, G_Plane, G_Texture, G_Light, G_Enum,
    G_UserPointer, G_Count
};

// Must follow the order of Getter. The size is fixed by G_Count, so a forgotten name leaves a null
// at the end instead of a compile error.
const char* kGetterNames[G_Count] = {
    "getInt", "getFloat", "getColorf", "getColor", "getString", "getStringW", "getArray", "getBool", "getBinary",
    "getVector3d", "getVector4d", "getPosition", "getRect", "getQuaternion", "getMatrix", "getTriangle",
    "getVector2d", "getVector2di", "getVector3di", "getVector4di", "getLine2d", "getLine2di", "getLine3d",
    "getLine3di", "getDimension2d", "getBBox", "getPlane", "getTexture", "getLight", "getEnum", "getUserPointer"};

// The result of one getter as text.
std::string probe(const IAttribute* a, Getter g)
{
    switch (g) {
    case G_Int: return std::to_string(a->getInt());
    case G_Float: return num(a->getFloat());
    case G_Colorf: { video::SColorf c = a->getColorf(); return list(c.r, c.g, c.b, c.a); }
    case G_Color: { video::SColor c = a->getColor(); return list(c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha()); }
    case G_String: return a->getString();
    case G_StringW: return narrowW(a->getStringW());
    case G_Array: {
        std::string r = "[";
        // The text starts with the bracket, so a size above 1 means that an element has already
        // been written.
        for (const core::stringw& s : a->getArray())
            r += (r.size() > 1 ? "," : "") + narrowW(s);
        return r + "]";
    }
    case G_Bool: return a->getBool() ? "1" : "0";
    case G_Binary: {
        unsigned char b[3];
        // Prefilled so that a class which writes nothing shows as "aaaaaa", while one that pads
        // with zeros shows them.
        std::memset(b, 0xAA, sizeof b);
        a->getBinary(b, 3);
        char t[8];
        std::snprintf(t, sizeof t, "%02x%02x%02x", b[0], b[1], b[2]);
        return t;
    }
    case G_Vector3d: { auto v = a->getVector3d(); return list(v.X, v.Y, v.Z); }
    case G_Vector4d: { auto v = a->getVector4d(); return list(v.X, v.Y, v.Z, v.W); }
    case G_Position: { auto v = a->getPosition(); return list(v.X, v.Y); }
    case G_Rect: { auto r = a->getRect(); return list(r.UpperLeftCorner.X, r.UpperLeftCorner.Y, r.LowerRightCorner.X, r.LowerRightCorner.Y); }
    case G_Quaternion: { auto q = a->getQuaternion(); return list(q.X, q.Y, q.Z, q.W); }
    case G_Matrix: return matrixText(a->getMatrix());
    case G_Triangle: {
        auto t = a->getTriangle();
        return list(t.pointA.X, t.pointA.Y, t.pointA.Z, t.pointB.X, t.pointB.Y, t.pointB.Z, t.pointC.X, t.pointC.Y, t.pointC.Z);
    }
    case G_Vector2d: { auto v = a->getVector2d(); return list(v.X, v.Y); }
    case G_Vector2di: { auto v = a->getVector2di(); return list(v.X, v.Y); }
    case G_Vector3di: { auto v = a->getVector3di(); return list(v.X, v.Y, v.Z); }
    case G_Vector4di: { auto v = a->getVector4di(); return list(v.X, v.Y, v.Z, v.W); }
    case G_Line2d: { auto l = a->getLine2d(); return list(l.start.X, l.start.Y, l.end.X, l.end.Y); }
    case G_Line2di: { auto l = a->getLine2di(); return list(l.start.X, l.start.Y, l.end.X, l.end.Y); }
    case G_Line3d: { auto l = a->getLine3d(); return list(l.start.X, l.start.Y, l.start.Z, l.end.X, l.end.Y, l.end.Z); }
    case G_Line3di: { auto l = a->getLine3di(); return list(l.start.X, l.start.Y, l.start.Z, l.end.X, l.end.Y, l.end.Z); }
    case G_Dimension2d: { auto d = a->getDimension2d(); return list(d.Width, d.Height); }
    case G_BBox: { auto b = a->getBBox(); return list(b.MinEdge.X, b.MinEdge.Y, b.MinEdge.Z, b.MaxEdge.X, b.MaxEdge.Y, b.MaxEdge.Z); }
    case G_Plane: { auto p = a->getPlane(); return list(p.Normal.X, p.Normal.Y, p.Normal.Z, p.D); }
#if ENG_ATTRIBUTES_VIDEO
    case G_Texture: return a->getTexture() ? "texture" : "null";
    case G_Light: return a->getLight() ? "light" : "null";
#else
    // Without video support the two getters are not called; the fixed text matches the defaults,
    // so the table needs no second version.
    case G_Texture: return "null";
    case G_Light: return "null";
#endif
    // A null enum name is replaced because a std::string cannot be built from a null pointer.
    case G_Enum: return a->getEnum() ? a->getEnum() : "null";
    // How %p prints differs between platforms, so the test formats its expected pointer in the
    // same way. Null gets a fixed word.
    case G_UserPointer: { char t[32]; std::snprintf(t, sizeof t, "%p", a->getUserPointer()); return a->getUserPointer() ? t : "null"; }
    default: return "?";
    }
}

// What a class that does not answer a getter gives.
const std::map<Getter, std::string> kDefaults = {
    {G_Int, "0"}, {G_Float, "0"}, {G_Colorf, "1,1,1,1"}, {G_Color, "255,255,255,255"}, {G_String, ""},
    {G_StringW, ""}, {G_Array, "[]"}, {G_Bool, "0"}, {G_Binary, "aaaaaa"}, {G_Vector3d, "0,0,0"},
    {G_Vector4d, "0,0,0,0"}, {G_Position, "0,0"}, {G_Rect, "0,0,0,0"}, {G_Quaternion, "0,0,0,1"}, {G_Matrix, "ID"},
    {G_Triangle, "0,0,0,0,0,0,0,0,0"}, {G_Vector2d, "0,0"}, {G_Vector2di, "0,0"}, {G_Vector3di, "0,0,0"},
    {G_Vector4di, "0,0,0,0"}, {G_Line2d, "0,0,1,1"}, {G_Line2di, "0,0,1,1"}, {G_Line3d, "0,0,0,1,1,1"},
    {G_Line3di, "0,0,0,1,1,1"}, {G_Dimension2d, "0,0"}, {G_BBox, "-1,-1,-1,1,1,1"}, {G_Plane, "0,1,0,-0"},
    {G_Texture, "null"}, {G_Light, "null"}, {G_Enum, "null"}, {G_UserPointer, "null"}};

struct Row {
    const char* label;
    // Created with new in the table; the loop drops it once its getters have been checked.
    IAttribute* attr;
    E_ATTRIBUTE_KIND type;
    const wchar_t* typeString;
    std::map<Getter, std::string> answers; // every other getter gives the default
};

// The list ends with a null pointer, which is how code taking it finds its length.
const char* const kLiterals[] = {"a", "b", "c", nullptr};

} // namespace

// Every attribute class against every getter: what it answers, and the interface
// default for everything else.
TEST(AttributesTest, ConversionTable)
{
    unsigned char bytes[] = {0x00, 0xFF, 0x7F};
    core::stringw_array arr = {L"x", L"y"};
    // Number lists fill a wider type from the left. The vector 1.9, 2.1, 3.5 has no fourth value,
    // so W is 0, and as a colour its channels wrap: 1.9 * 255 = 484, less 256, is 228. An integer
    // list divides by 255 for a float colour, a float list does not. In the string row, binary
    // reads hex pairs with other characters as 0, so "12.5e1x" starts with 12 05 e1. The colour's
    // narrow text is a float list, its wide text alpha-first hex.
    std::vector<Row> rows = {
        {"int", new CIntAttribute("i", -12, false), EAT_INT, L"int",
         {{G_Int, "-12"}, {G_Float, "-12"}, {G_String, "-12"}, {G_StringW, "-12"}, {G_Bool, "1"}}},
        {"float", new CFloatAttribute("f", 2.5f, false), EAT_FLOAT, L"float",
         {{G_Int, "2"}, {G_Float, "2.5"}, {G_String, "2.5"}, {G_StringW, "2.5"}, {G_Bool, "1"}}},
        {"bool", new CBoolAttribute("b", true, false), EAT_BOOL, L"bool",
         {{G_Int, "1"}, {G_Float, "1"}, {G_String, "true"}, {G_StringW, "true"}, {G_Bool, "1"}}},
        {"string", new CStringAttribute("s", "12.5e1x", false), EAT_STRING, L"string",
         {{G_Int, "12"}, {G_Float, "125"}, {G_String, "12.5e1x"}, {G_StringW, "12.5e1x"}, {G_Binary, "1205e1"}}},
        {"binary", new CBinaryAttribute("d", bytes, 3, false), EAT_BINARY, L"binary",
         {{G_String, "00ff7f"}, {G_StringW, "00ff7f"}, {G_Binary, "00ff7f"}}},
        {"enum", new CEnumAttribute("e", "B", kLiterals, false), EAT_ENUM, L"enum",
         {{G_Int, "1"}, {G_Float, "1"}, {G_String, "B"}, {G_StringW, "B"}, {G_Bool, "1"}, {G_Enum, "B"}}},
        {"array", new CStringWArrayAttribute("a", arr, false), EAT_STRINGWARRAY, L"stringwarray", {{G_Array, "[x,y]"}}},
        {"userpointer", new CUserPointerAttribute("p", (void*)0x1f, false), EAT_USER_POINTER, L"userPointer",
         {{G_Int, "31"}, {G_Bool, "1"}, {G_UserPointer, "0x1f"}}},
        {"vector3d", new CVector3DAttribute("v", core::vector3d<f32>(1.9f, 2.1f, 3.5f), false), EAT_VECTOR3D,
         L"vector3d",
         {{G_Int, "1"}, {G_Float, "1.9"}, {G_Colorf, "1.9,2.1,3.5,0"}, {G_Color, "228,23,124,0"},
          {G_String, "1.9, 2.1, 3.5"}, {G_StringW, "1.9, 2.1, 3.5"}, {G_Bool, "1"}, {G_Vector3d, "1.9,2.1,3.5"},
          {G_Vector4d, "1.9,2.1,3.5,0"}, {G_Position, "1,2"}, {G_Rect, "1,2,3,2"}, {G_Quaternion, "1.9,2.1,3.5,0"},
          {G_Matrix, "1,0,0,0,0,1,0,0,0,0,1,0,1.9,2.1,3.5,1"}, {G_Triangle, "1.9,2.1,3.5,0,0,0,0,0,0"},
          {G_Vector2d, "1.9,2.1"}, {G_Vector2di, "1,2"}, {G_Vector3di, "1,2,3"}, {G_Vector4di, "1,2,3,0"},
          {G_Line2d, "1.9,2.1,3.5,0"}, {G_Line3d, "1.9,2.1,3.5,0,0,0"}, {G_BBox, "1.9,2.1,3.5,0,0,0"},
          {G_Plane, "1.9,2.1,3.5,0"}}},
        {"rect", new CRectAttribute("r", core::rect<s32>(5, 6, 7, 8), false), EAT_RECT, L"rect",
         {{G_Int, "5"}, {G_Float, "5"}, {G_Colorf, list(5 / 255.f, 6 / 255.f, 7 / 255.f, 8 / 255.f)},
          {G_Color, "5,6,7,8"}, {G_String, "5, 6, 7, 8"}, {G_StringW, "5, 6, 7, 8"}, {G_Bool, "1"},
          {G_Vector3d, "5,6,7"}, {G_Vector4d, "5,6,7,8"}, {G_Position, "5,6"}, {G_Rect, "5,6,7,8"},
          {G_Quaternion, "5,6,7,8"}, {G_Matrix, "5,6,7,8,0,1,0,0,0,0,1,0,0,0,0,1"},
          {G_Triangle, "5,6,7,8,0,0,0,0,0"}, {G_Vector2d, "5,6"}, {G_Vector2di, "5,6"}, {G_Vector3di, "5,6,7"},
          {G_Vector4di, "5,6,7,8"}, {G_Line2d, "5,6,7,8"}, {G_Line3d, "5,6,7,8,0,0"}, {G_BBox, "5,6,7,8,0,0"},
          {G_Plane, "5,6,7,8"}}},
        {"color", new CColorAttribute("c", video::SColor(0x80, 0x40, 0x20, 0xFF), false), EAT_COLOR, L"color",
         {{G_Int, std::to_string((s32)(0x20u << 24 | 0x40u << 16 | 0x80u << 8 | 0xFFu))},
          {G_Float, num((f32)(0x20u << 24 | 0x40u << 16 | 0x80u << 8 | 0xFFu))},
          {G_Colorf, "0.501961,0.25098,0.12549,1"}, {G_Color, "128,64,32,255"},
          {G_String, "0.501961, 0.25098, 0.12549, 1"}, {G_StringW, "ff804020"}, {G_Bool, "1"},
          {G_Vector3d, "0.501961,0.25098,0.12549"}, {G_Vector4d, "0.501961,0.25098,0.12549,1"},
          {G_Position, "0,0"}, {G_Rect, "0,0,0,1"}, {G_Quaternion, "0.501961,0.25098,0.12549,1"},
          {G_Matrix, "0.501961,0.25098,0.12549,1,0,1,0,0,0,0,1,0,0,0,0,1"},
          {G_Triangle, "0.501961,0.25098,0.12549,1,0,0,0,0,0"}, {G_Vector2d, "0.501961,0.25098"},
          {G_Vector2di, "0,0"}, {G_Vector3di, "0,0,0"}, {G_Vector4di, "0,0,0,1"},
          {G_Line2d, "0.501961,0.25098,0.12549,1"}, {G_Line3d, "0.501961,0.25098,0.12549,1,0,0"},
          {G_BBox, "0.501961,0.25098,0.12549,1,0,0"}, {G_Plane, "0.501961,0.25098,0.12549,1"}}},
    };

    for (Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(row.attr->getType(), row.type);
        EXPECT_STREQ(row.attr->getTypeString(), row.typeString);
        // Goes through each getter, not just those in the row, so a class that starts to answer a
        // further getter fails here until its row says so.
        for (int g = 0; g < G_Count; ++g) {
            Getter gt = (Getter)g;
            auto it = row.answers.find(gt);
            std::string expected = it != row.answers.end() ? it->second : kDefaults.at(gt);
            // The row writes the pointer as 0x1f, but the platform may print it differently, so
            // the expected text is produced again with %p.
            if (gt == G_UserPointer && expected != "null") {
                char t[32];
                std::snprintf(t, sizeof t, "%p", (void*)0x1f);
                expected = t;
            }
            EXPECT_EQ(probe(row.attr, gt), expected) << kGetterNames[g];
        }
        row.attr->drop();
    }
}

namespace {

// The order is free, but S_Count must stay last because it bounds the loop, and a new value needs
// a case in applySetter, where the default does nothing and would let the test pass unnoticed.
enum Setter {
    S_Int, S_Float, S_StringC, S_StringW, S_Array, S_Colorf, S_Color, S_Bool, S_Binary, S_Vector2d, S_Vector3d,
    S_Vector4d, S_Position, S_Rect, S_Quaternion, S_Matrix, S_Triangle, S_Vector2di, S_Vector3di, S_Vector4di,
    S_Line2d, S_Line2di, S_Line3d, S_Line3di, S_Dimension2d, S_BBox, S_Plane, S_UserPointer, S_Enum, S_Count
};

// Shares no name with kLiterals, so a class that took the new list and value would give a
// different enum text.
const char* const kOtherLiterals[] = {"zz", "yy", nullptr};

// The values differ from what the tested attributes start with. If a setter that should be ignored
// took effect with an equal value, the snapshots would not show it.
void applySetter(IAttribute* a, Setter s)
{
    typedef core::vector3d<f32> v3;
    unsigned char bytes[] = {0x12, 0x34};
    switch (s) {
    case S_Int: a->setInt(77); break;
    case S_Float: a->setFloat(7.5f); break;
    case S_StringC: a->setString("0x55"); break;
    case S_StringW: a->setString(L"0x56"); break;
    case S_Array: a->setArray({L"q"}); break;
    case S_Colorf: a->setColor(video::SColorf(0.2f, 0.4f, 0.6f, 0.8f)); break;
    case S_Color: a->setColor(video::SColor(1, 2, 3, 4)); break;
    // False, because most of the tested attributes start out as true and an accepted call would
    // then show.
    case S_Bool: a->setBool(false); break;
    case S_Binary: a->setBinary(bytes, 2); break;
    case S_Vector2d: a->setVector2d(core::vector2d<f32>(11, 12)); break;
    case S_Vector3d: a->setVector3d(v3(13, 14, 15)); break;
    case S_Vector4d: a->setVector4d(core::vector4d<f32>(16, 17, 18, 19)); break;
    case S_Position: a->setPosition(core::position2d<s32>(21, 22)); break;
    case S_Rect: a->setRect(core::rect<s32>(31, 32, 33, 34)); break;
    case S_Quaternion: a->setQuaternion(core::quaternion(0.1f, 0.2f, 0.3f, 0.4f)); break;
    // Starts from the default matrix and changes one element, so the result is no longer an
    // identity matrix.
    case S_Matrix: { core::CMatrix4<f32> m; m[3] = 9; a->setMatrix(m); break; }
    case S_Triangle: a->setTriangle(core::triangle3d<f32>(v3(1, 1, 1), v3(2, 2, 2), v3(3, 3, 3))); break;
    case S_Vector2di: a->setVector2di(core::vector2d<s32>(41, 42)); break;
    case S_Vector3di: a->setVector3di(core::vector3d<s32>(43, 44, 45)); break;
    case S_Vector4di: a->setVector4di(core::vector4d<s32>(46, 47, 48, 49)); break;
    case S_Line2d: a->setLine2d(core::line2d<f32>(51, 52, 53, 54)); break;
    // The integer line uses the same method name as the float one; the argument type picks the
    // overload.
    case S_Line2di: a->setLine2d(core::line2d<s32>(55, 56, 57, 58)); break;
    case S_Line3d: a->setLine3d(core::line3d<f32>(v3(61, 62, 63), v3(64, 65, 66))); break;
    case S_Line3di: a->setLine3d(core::line3d<s32>(core::vector3d<s32>(1, 2, 3), core::vector3d<s32>(4, 5, 6))); break;
    case S_Dimension2d: a->setDimension2d(core::dimension2d<s32>(71, 72)); break;
    case S_BBox: a->setBBox(core::aabbox3d<f32>(81, 82, 83, 84, 85, 86)); break;
    case S_Plane: a->setPlane(core::plane3d<f32>(v3(0, 0, 1), 91)); break;
    case S_UserPointer: a->setUserPointer((void*)0x99); break;
    case S_Enum: a->setEnum("yy", kOtherLiterals); break;
    default: break;
    }
}

// Everything the getters say about an attribute.
std::string snapshot(const IAttribute* a)
{
    // Binary data enters the text with its first three bytes only, as that is what probe asks for.
    std::string r;
    for (int g = 0; g < G_Count; ++g)
        r += probe(a, (Getter)g) + "|";
    return r;
}

} // namespace

// A setter that a class does not answer changes nothing.
TEST(AttributesTest, UnansweredSettersChangeNothing)
{
    unsigned char bytes[] = {0x00, 0xFF, 0x7F};
    core::stringw_array arr = {L"x", L"y"};
    // The integer 3D line is absent from this list, so the loop below demands that number lists
    // ignore it, though they do answer the integer 2D line.
    const std::vector<Setter> numberListAnswers = {
        S_Int, S_Float, S_StringC, S_StringW, S_Colorf, S_Color, S_Bool, S_Vector2d, S_Vector3d, S_Vector4d,
        S_Position, S_Rect, S_Quaternion, S_Matrix, S_Triangle, S_Vector2di, S_Vector3di, S_Vector4di, S_Line2d,
        S_Line2di, S_Line3d, S_Dimension2d, S_BBox, S_Plane};
    struct SetterRow {
        const char* label;
        IAttribute* attr;
        std::vector<Setter> answers;
    } rows[] = {
        {"int", new CIntAttribute("i", -12, false), {S_Int, S_Float, S_StringC, S_StringW}},
        {"float", new CFloatAttribute("f", 2.5f, false), {S_Int, S_Float, S_StringC, S_StringW}},
        {"bool", new CBoolAttribute("b", true, false), {S_Int, S_Float, S_StringC, S_StringW, S_Bool}},
        {"string", new CStringAttribute("s", "abc", false), {S_Int, S_Float, S_StringC, S_StringW, S_Binary}},
        {"binary", new CBinaryAttribute("d", bytes, 3, false), {S_Int, S_Float, S_StringC, S_StringW, S_Binary}},
        {"enum", new CEnumAttribute("e", "b", kLiterals, false), {S_Int, S_Float, S_StringC, S_StringW, S_Enum}},
        {"array", new CStringWArrayAttribute("a", arr, false), {S_Array}},
        {"userpointer", new CUserPointerAttribute("p", (void*)0x1f, false), {S_StringC, S_StringW, S_UserPointer}},
        {"vector3d", new CVector3DAttribute("v", core::vector3d<f32>(1, 2, 3), false), numberListAnswers},
        {"rect", new CRectAttribute("r", core::rect<s32>(5, 6, 7, 8), false), numberListAnswers},
        {"color", new CColorAttribute("c", video::SColor(9, 8, 7, 6), false), numberListAnswers},
    };
    for (SetterRow& row : rows) {
        SCOPED_TRACE(row.label);
        for (int s = 0; s < S_Count; ++s) {
            bool answered = false;
            // Setters that the class answers are skipped, not verified; their effects are covered
            // by other tests.
            for (Setter a : row.answers)
                answered = answered || a == s;
            if (answered)
                continue;
            // Taken anew for each setter. The attribute is not rebuilt in between, which works
            // because the calls made here must leave it as it was.
            std::string before = snapshot(row.attr);
            applySetter(row.attr, (Setter)s);
            EXPECT_EQ(snapshot(row.attr), before) << "setter " << s;
        }
        row.attr->drop();
    }
}

TEST(AttributesTest, IntFloatBoolText)
{
    // One attribute takes the texts in turn, so a text without a number has to reset the value to
    // 0 and not keep the previous one.
    CFloatAttribute f("f", 0, false);
    // An exponent counts only after a fraction part: "1.5e2" is 150, but "1e3" stops at 1. Leading
    // blanks are not skipped, so " 1" gives 0, unlike the integer parser below. A lone minus sign
    // gives negative zero.
    struct { const char* text; float value; } floats[] = {
        {".5", 0.5f}, {"1e3", 1.f}, {" 1", 0.f}, {"-", -0.f}, {"1.5e2", 150.f}, {"-2.25", -2.25f},
        {"1.5e+3", 1500.f}, {"2.5e-1", 0.25f}, {"abc", 0.f}, {"7.", 7.f}, {"", 0.f},
        // more than 15 fraction digits: the first 15 count
        {"0.12345678901234567", 0.123456789012345f}};
    for (auto& c : floats) {
        f.setString(c.text);
        EXPECT_FLOAT_EQ(f.getFloat(), c.value) << c.text;
    }
    f.setString("-");
    // The float comparison treats 0 and -0 as equal, so the sign needs a check of its own.
    EXPECT_TRUE(std::signbit(f.getFloat()));

    // Written text has six significant digits with trailing zeros removed; a million already takes
    // the exponent form.
    struct { float value; const char* text; } texts[] = {
        {0.000012f, "1.2e-05"}, {2.5f, "2.5"}, {1e6f, "1e+06"}, {1234567.f, "1.23457e+06"}, {-0.f, "-0"},
        {100000.f, "100000"}, {0.0001f, "0.0001"}};
    for (auto& c : texts) {
        f.setFloat(c.value);
        EXPECT_EQ(f.getString(), c.text);
    }
    // Written exponents with a fraction read back: a spin box's +-FLT_MAX range survives a save and load.
    for (float v : {3.402823466e38f, -1234567.f, 0.000012f}) {
        f.setFloat(v);
        CFloatAttribute back("b", 0, false);
        back.setString(f.getString().c_str());
        // Compared with the written text, not with v, since writing rounds to six digits: -1234567
        // is stored as -1.23457e+06. Each of the three values prints with a fraction, which the
        // parser needs in order to read the exponent.
        EXPECT_FLOAT_EQ(back.getFloat(), std::stof(f.getString())) << f.getString();
    }
    // 3e9 is beyond the 32-bit range, where a plain C++ conversion would be undefined.
    f.setFloat(3e9f);
    EXPECT_EQ(f.getInt(), 2147483647); // saturates
    // Cut towards zero, not rounded down to -3.
    f.setFloat(-2.7f);
    EXPECT_EQ(f.getInt(), -2);

    CIntAttribute i("i", 0, false);
    // The integer parser skips leading blanks and stops at the first character that is not a
    // digit.
    i.setString("  42abc");
    EXPECT_EQ(i.getInt(), 42);
    i.setString("x");
    EXPECT_EQ(i.getInt(), 0);
    i.setString(L"-7");
    EXPECT_EQ(i.getInt(), -7);
    i.setFloat(2.9f);
    EXPECT_EQ(i.getInt(), 2);
    // Text too large for 32 bits ends at the largest value and does not wrap.
    i.setString("99999999999");
    EXPECT_EQ(i.getInt(), 2147483647);

    CBoolAttribute b("b", true, false);
    // The attribute starts as true, so the false result shows that "True" was read and rejected:
    // only lower case counts here.
    b.setString("True");
    EXPECT_FALSE(b.getBool());
    b.setString("true");
    EXPECT_TRUE(b.getBool());
    // Any value other than zero is true; going through an integer first would turn 0.5 into 0 and
    // false.
    b.setFloat(0.5f);
    EXPECT_TRUE(b.getBool());
    b.setInt(0);
    EXPECT_EQ(b.getString(), "false");
}

TEST(AttributesTest, StringAndBinary)
{
    // A string attribute ignores case when read as a bool, whereas the bool attribute above does
    // not accept "True".
    CStringAttribute s("s", "TRUE", false);
    EXPECT_TRUE(s.getBool());
    s.setInt(-5);
    EXPECT_EQ(s.getString(), "-5");
    s.setFloat(0.25f);
    EXPECT_EQ(s.getString(), "0.25");

    // wide text keeps the low byte when narrowed; narrow bytes widen as signed values
    CStringAttribute w("w", L"a\x263A", false);
    // 0x263A is cut to its low byte 0x3A in the narrow text, while the wide text keeps the full
    // character.
    EXPECT_EQ(w.getString(), std::string("a\x3A"));
    EXPECT_EQ(w.getStringW(), std::wstring(L"a\x263A"));
    // A number replaces the wide text as well, so the two forms do not drift apart.
    w.setInt(12);
    EXPECT_EQ(w.getStringW(), L"12");
    CStringAttribute n("n", "\xE9", false);
    ASSERT_EQ(n.getStringW().size(), 1u);
    // 0xE9 is 233 unsigned and 233 - 256 = -23 signed. The expected value holds where plain char
    // is signed.
    EXPECT_EQ((int)n.getStringW()[0], -23);

    unsigned char bytes[] = {0x00, 0xFF, 0x7F};
    CBinaryAttribute d("d", bytes, 3, false);
    EXPECT_EQ(d.getString(), "00ff7f");
    unsigned char out[5];
    std::memset(out, 0xEE, sizeof out);
    // Asking for fewer bytes than are stored writes just that many; the third byte keeps its fill
    // value.
    d.getBinary(out, 2);
    EXPECT_EQ(out[0], 0x00);
    EXPECT_EQ(out[1], 0xFF);
    EXPECT_EQ(out[2], 0xEE);
    // Three bytes are stored and five requested, so the rest of the caller's buffer is filled with
    // zeros.
    d.getBinary(out, 5);
    // The explicit length 5 is needed because the data contains zero bytes, at which a plain C
    // string would end.
    EXPECT_EQ(std::string((char*)out, 5), std::string("\x00\xFF\x7F\x00\x00", 5));
    d.getBinary(out, 0); // nothing written, no crash
    d.getBinary(out, -3);

    // With an odd number of digits the last one becomes the high half of a byte: "abc" is AB C0.
    // The old third byte is gone, so the text replaces the data and its length.
    d.setString("abc");
    d.getBinary(out, 5);
    EXPECT_EQ(out[0], 0xAB);
    EXPECT_EQ(out[1], 0xC0);
    EXPECT_EQ(out[2], 0x00);
    // Upper-case letters do not count as hex digits here and read as 0, which is why the byte is
    // 0x00 and not 0xFF.
    d.setString("FF");
    d.getBinary(out, 1);
    EXPECT_EQ(out[0], 0x00);
    // A length of 0 empties the attribute even though the pointer is valid.
    d.setBinary(bytes, 0);
    EXPECT_EQ(d.getString(), "");
}

TEST(AttributesTest, EnumAndUserPointer)
{
    // The constructor matches names without regard to case, so "B" finds literal "b" at index 1.
    CEnumAttribute e("e", "B", kLiterals, false);
    EXPECT_EQ(e.getInt(), 1);
    // A name outside the list is accepted and has index -1. As a bool it is therefore true, while
    // the first literal, index 0, is false.
    e.setString("x");
    EXPECT_EQ(e.getInt(), -1);
    EXPECT_TRUE(e.getBool());
    e.setString("a");
    EXPECT_FALSE(e.getBool());
    e.setInt(2);
    EXPECT_STREQ(e.getEnum(), "c");
    // Three literals give the indices 0 to 2, so 3 is the first one out of range and leaves an
    // empty name, not the old one.
    e.setInt(3);
    EXPECT_STREQ(e.getEnum(), "");
    // The fraction is cut off, so 1.7 selects index 1.
    e.setFloat(1.7f);
    EXPECT_STREQ(e.getEnum(), "b");
    // setting the list again appends; the first match still wins
    e.setEnum("c", kLiterals);
    EXPECT_EQ(e.getLiterals().size(), 6u);
    EXPECT_EQ(e.getInt(), 2);
    // A null literal list is allowed; no name can match, so the index is -1.
    CEnumAttribute none("n", "q", nullptr, false);
    EXPECT_EQ(none.getInt(), -1);

    CUserPointerAttribute p("p", nullptr, false);
    p.setString("0x1f");
    EXPECT_EQ(p.getUserPointer(), (void*)0x1f);
    char buf[32];
    // This overload writes into the caller's buffer and gives the pointer as text, while the wide
    // getter stays empty.
    p.getString(buf);
    EXPECT_STREQ(buf, "0x1f");
    EXPECT_EQ(p.getStringW(), L"");
    // Text that is not a pointer leaves the old value alone, unlike the number attributes, which
    // fall back to 0. The prefix without digits is treated the same way.
    p.setString("zz");
    EXPECT_EQ(p.getUserPointer(), (void*)0x1f);
    p.setString("0x");
    EXPECT_EQ(p.getUserPointer(), (void*)0x1f);
}

// ---- the attribute list ----

TEST(AttributesTest, ListLookupAndRemoval)
{
    // Allocated with new and given up with drop() at the end; the list frees itself when its last
    // reference goes.
    CAttributes* at = new CAttributes(nullptr);
    // Adding does not look for an existing name, so three entries called "x" stand side by side. A
    // lookup by name returns the first of them, and the others are reached by index.
    at->addInt("x", 1, false);
    at->addInt("x", 3, false);
    at->addFloat("x", 2, false);
    EXPECT_EQ(at->getAttributeCount(), 3u);
    EXPECT_EQ(at->getInt("x"), 1);
    EXPECT_EQ(at->findAttribute("x"), 0);
    EXPECT_EQ(at->getInt(1), 3);

    // Null text removes the first entry with that name, so the second "x", with value 3, takes its
    // place. The cast picks the narrow text overload.
    at->setAttribute("x", (const char*)nullptr);
    EXPECT_EQ(at->getAttributeCount(), 2u);
    EXPECT_EQ(at->getInt("x"), 3);
    // Removing a name that is not there neither fails nor creates an entry.
    at->setAttribute("nothing", (const wchar_t*)nullptr);
    EXPECT_EQ(at->getAttributeCount(), 2u);

    at->addInt("Name", 1, false);
    EXPECT_FALSE(at->existsAttribute("name"));
    EXPECT_TRUE(at->existsAttribute("Name"));

    // The first call creates an int. The second finds it and converts 2.7 to 2; the type set at
    // creation stays.
    at->setAttribute("n", 5);
    at->setAttribute("n", 2.7f);
    EXPECT_EQ(at->getInt("n"), 2);
    EXPECT_STREQ(at->getAttributeTypeString("n"), L"int");

    EXPECT_EQ(at->getAttributeType("missing"), EAT_UNKNOWN);
    EXPECT_EQ(at->getAttributeType(99), EAT_UNKNOWN);
    EXPECT_STREQ(at->getAttributeTypeString(99), L"unknown");
    // A bad index gives a null name, whereas the type getters return a usable "unknown".
    EXPECT_EQ(at->getAttributeName(-1), nullptr);
    EXPECT_STREQ(at->getAttributeName(0), "x");

    // text on an existing attribute goes through its setString, whatever its kind
    at->setAttribute("n", "41");
    EXPECT_EQ(at->getInt("n"), 41);
    // No entry "t" exists, so wide text creates a string attribute, which can be read back in both
    // widths.
    at->setAttribute("t", L"wide");
    EXPECT_EQ(at->getStringW("t"), L"wide");
    EXPECT_EQ(at->getString("t"), "wide");
    at->drop();
}

TEST(AttributesTest, MissingDefaults)
{
    CAttributes at(nullptr);
    at.addInt("n", 1, false);
    auto q = at.getQuaternion("missing");
    // The list has defaults of its own for a missing name, and they differ from those of an
    // attribute that does not answer: here 0, 1, 0, 0 instead of 0, 0, 0, 1.
    EXPECT_EQ(q, core::quaternion(0, 1, 0, 0));
    EXPECT_TRUE(at.getMatrix("missing").getDefinitelyIdentityMatrix());
    EXPECT_EQ(at.getColorf("missing"), video::SColorf(0, 0, 0, 1));
    auto pl = at.getPlane3d("missing");
    EXPECT_EQ(pl.Normal, core::vector3d<f32>(0, 1, 0));
    // The plane's distance is negative zero; an ordinary comparison with 0 would not notice if
    // that changed.
    EXPECT_TRUE(std::signbit(pl.D));
    // The name exists, but an int does not answer the colour getter, so the attribute's own
    // default, opaque white, is returned. A missing name gives zero in all four channels.
    EXPECT_EQ(at.getColor("n").color, video::SColor(255, 255, 255, 255).color);
    EXPECT_EQ(at.getColor("missing").color, video::SColor(0, 0, 0, 0).color);
    EXPECT_EQ(at.getBox3d("missing"), core::aabbox3d<f32>(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(at.getLine2d("missing"), core::line2d<f32>(0, 0, 0, 0));
    EXPECT_EQ(at.getInt("missing"), 0);
    EXPECT_EQ(at.getUserPointer("missing"), nullptr);
    // The two forms report a missing name differently: null for the name, -1 for the index.
    EXPECT_EQ(at.getEnum("missing"), nullptr);
    EXPECT_EQ(at.getEnum("missing", kLiterals), -1);
    EXPECT_TRUE(at.getArray("missing").empty());

    char buf[8] = "xxxxxxx";
    // A missing string still ends the buffer with a terminator, so the caller can read it. Binary
    // data below leaves the buffer untouched.
    at.getString("missing", buf);
    EXPECT_EQ(buf[0], 0);
    wchar_t wbuf[4] = L"xxx";
    at.getStringW("missing", wbuf);
    EXPECT_EQ(wbuf[0], 0);
    unsigned char bin[2] = {7, 7};
    at.getBinaryData("missing", bin, 2);
    EXPECT_EQ(bin[0], 7);

    // "n" is an int and has no literals; the caller's vector is then neither filled nor cleared.
    std::vector<core::stringc> lits = {"keep"};
    at.getAttributeEnumerationLiteralsOfEnumeration("n", lits);
    ASSERT_EQ(lits.size(), 1u);
    EXPECT_EQ(lits[0], "keep");
}

TEST(AttributesTest, Groups)
{
    CAttributes at(nullptr);
    // Creates the group and makes it the current one, so the next add goes into it.
    at.push("a");
    at.addInt("v", 1, false);
    at.pop();
    // Back at the root, "v" is not found: a lookup covers the current group and does not descend
    // into its children.
    EXPECT_EQ(at.getInt("v"), 0);
    // Pushing a name that exists enters that group again, so the root still has one child
    // afterwards.
    at.push("a");
    EXPECT_EQ(at.getInt("v"), 1);
    at.pop();
    EXPECT_EQ(at.getGroupsCount(), 1u);

    // A number alone gives a name made of "group" and the number; a name with a number is joined
    // in the same way below.
    at.push(3);
    EXPECT_EQ(at.getGroupName(), "group3");
    at.pop();
    at.push("item", 12);
    EXPECT_EQ(at.getGroupName(), "item12");
    at.addString("deep", "x", false);
    at.push("inner");
    at.addInt("z", 9, false);

    // walk the tree the way a writer does
    at.pop();
    // Two pops are needed, the first from "inner" to "item12" and the second to the root. With
    // one, the loop would list the children of "item12".
    at.pop();
    std::vector<std::string> names;
    for (u32 g = 0; g < at.getGroupsCount(); ++g) {
        // setGroup enters a child of the current group by index, so each turn needs its pop;
        // otherwise the next index would be looked up inside the child. Groups come in the order
        // of their creation.
        at.setGroup(g);
        names.push_back(at.getGroupName());
        at.pop();
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a", "group3", "item12"}));

    at.pop(); // at the root: stays there
    EXPECT_EQ(at.getGroupName(), "");
    at.setGroup(42); // out of range: stays
    EXPECT_EQ(at.getGroupName(), "");

    // Names made from a name and a number are plain names afterwards, so "item12" can be entered
    // directly.
    at.push("item12");
    at.push("inner");
    // Called two levels deep, inside groups that it removes itself, so the list must also return
    // to the root.
    at.clear();
    EXPECT_EQ(at.getGroupName(), "");
    EXPECT_EQ(at.getAttributeCount(), 0u);
    EXPECT_EQ(at.getGroupsCount(), 0u);
}

TEST(AttributesTest, EnumFamily)
{
    CAttributes at(nullptr);
    // The index is turned into its literal on adding; index 5 below has none and gives an empty
    // name, which then matches nothing.
    at.addEnum("e", 2, kLiterals, false);
    EXPECT_STREQ(at.getEnum("e"), "c");
    EXPECT_EQ(at.getEnum("e", kLiterals), 2);
    at.addEnum("f", 5, kLiterals, false);
    EXPECT_STREQ(at.getEnum("f"), "");
    EXPECT_EQ(at.getEnum("f", kLiterals), -1);
    at.addEnum("g", "B", kLiterals, false);
    EXPECT_EQ(at.getInt("g"), 1);                 // the attribute ignores case
    EXPECT_EQ(at.getEnum("g", kLiterals), -1);    // the list compares exactly
    // Both forms of getEnum also take an index: entry 0 is "e", and entry 2 is "g" with its name
    // as written.
    EXPECT_EQ(at.getEnum(0, kLiterals), 2);
    EXPECT_STREQ(at.getEnum(2), "B");
    std::vector<core::stringc> lits;
    at.getAttributeEnumerationLiteralsOfEnumeration("e", lits);
    EXPECT_EQ(lits, (std::vector<core::stringc>{"a", "b", "c"}));
    // The name is new, so the call creates an enum attribute from the value and the literals.
    at.setAttribute("new", "b", kLiterals);
    EXPECT_EQ(at.getEnum("new", kLiterals), 1);
    // A null literal list is accepted when only the value of an existing enum is to change.
    at.setAttribute(0, "a", nullptr);
    EXPECT_EQ(at.getEnum("e", kLiterals), 0);
}

TEST(AttributesTest, AddFromTextAndSetByFamily)
{
    CAttributes at(nullptr);
    // The method decides the type, so the text is parsed into a vector at once and not stored as a
    // string.
    at.addStringAsVector3d("p", L"1, 2, 3", false);
    EXPECT_EQ(at.getVector3d("p"), core::vector3d<f32>(1, 2, 3));
    EXPECT_STREQ(at.getAttributeTypeString("p"), L"vector3d");
    at.addStringAsInt("i", L"  17", false);
    EXPECT_EQ(at.getInt("i"), 17);
    // The wide text has alpha first, FF 80 40 20, while the constructor takes red, green, blue,
    // alpha. Upper-case digits are accepted here, though binary text reads them as 0.
    at.addStringAsColor("c", L"FF804020", false);
    EXPECT_EQ(at.getColor("c").color, video::SColor(0x80, 0x40, 0x20, 0xFF).color);
    at.addStringAsBool("b", L"true", false);
    EXPECT_TRUE(at.getBool("b"));
    at.addStringAsBinary("d", L"00ff", false);
    unsigned char out[2];
    at.getBinaryData("d", out, 2);
    EXPECT_EQ(out[1], 0xFF);
    EXPECT_EQ(at.getAttributeType("d"), EAT_BINARY);
    at.addStringAsQuaternion("q", L"", false);
    EXPECT_EQ(at.getQuaternion("q"), core::quaternion(0, 0, 0, 0)); // the list grammar zeroes first
    // Numbers in a list may be separated by blanks alone, without the commas used above.
    at.addStringAsBox3d("box", L"1 2 3 4 5 6", false);
    EXPECT_EQ(at.getBox3d("box"), core::aabbox3d<f32>(1, 2, 3, 4, 5, 6));
    at.addStringAsUserPointer("up", L"0x10", false);
    EXPECT_EQ(at.getUserPointer("up"), (void*)0x10);
    // One number sets element 0 and the rest become 0, even on the diagonal; the missing values
    // are not filled in from an identity matrix.
    at.addStringAsMatrix("m", L"2", false);
    EXPECT_EQ(at.getMatrix("m")[0], 2.f);
    EXPECT_EQ(at.getMatrix("m")[5], 0.f);

    // set by name creates the family's class; set on an existing one converts
    at.setAttribute("col", video::SColor(255, 0, 0, 255));
    EXPECT_EQ(at.getAttributeType("col"), EAT_COLOR);
    EXPECT_EQ(at.getColorf("col"), video::SColorf(1, 0, 0, 1));
    // "p" already exists as a vector, so the colour is converted and the type stays. Three
    // components fit and the alpha of -1 is dropped; 1.5 is not clamped.
    at.setAttribute("p", video::SColorf(0.5f, 1, 1.5f, -1));
    EXPECT_EQ(at.getVector3d("p"), core::vector3d<f32>(0.5f, 1, 1.5f));
    at.setAttribute("rect", core::rect<s32>(1, 2, 3, 4));
    EXPECT_EQ(at.getAttributeType("rect"), EAT_RECT);
    // Setting by index acts on an existing entry only; the out-of-range call below shows that
    // nothing is created.
    at.setAttribute(at.findAttribute("rect"), core::rect<s32>(5, 6, 7, 8));
    EXPECT_EQ(at.getRect("rect"), core::rect<s32>(5, 6, 7, 8));
    at.setAttribute(999, core::rect<s32>(0, 0, 0, 0)); // out of range: nothing

    core::stringw_array arr = {L"a", L"b"};
    at.setAttribute("arr", arr);
    EXPECT_EQ(at.getArray("arr"), arr);
    EXPECT_EQ(at.getAttributeType("arr"), EAT_STRINGWARRAY);

    unsigned char bytes[] = {1, 2};
    // The cast to void* selects the binary overload, with the length in bytes. Read as text, each
    // byte gives two hex digits, so 1 and 2 become "0102".
    at.setAttribute("bin", (void*)bytes, 2);
    EXPECT_EQ(at.getString("bin"), "0102");
}

}  // namespace test_AttributesTest
}  // namespace
