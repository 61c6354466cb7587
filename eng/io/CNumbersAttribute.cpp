/*
 * Stores and converts attribute values held as a fixed number of floats or integers. Constructors
 * and typed setters flatten their argument into a small array and pass it to assignFloats or
 * assignInts, which convert to the stored kind; typed getters rebuild a value through f and i,
 * which give 0 past the end. Any type can therefore be read from or written to any list, whatever
 * its length. The derived kinds at the end replace only the conversions where component by
 * component copying does not fit, such as packed colours, rotations and the plane of a triangle.
 */
#include "eng/io/CNumbersAttribute.h"

#include "eng/io/NumberText.h"

#include <cmath>
#include <cstdio>

namespace eng {
namespace io {

// --- construction ---

CNumbersAttribute::CNumbersAttribute(const char* name, u32 count, bool isFloat, bool flag)
    : IAttribute(name, flag), Count(count), IsFloat(isFloat)
{
    // Only the vector that matches IsFloat is filled; the other stays empty, so code that indexes
    // either one must test IsFloat first.
    if (IsFloat)
        ValueF.assign(Count, 0.f);
    else
        ValueI.assign(Count, 0);
}

// Supplies the rest of a constructor: delegation to the plain list constructor, which sizes the
// vector, and then a body that stores the components. It uses the parameters by the names name and
// flag, so each constructor must call them that. n must equal the number of values listed, since
// it is both the count of the list and the number of elements read from v.
#define ENG_FLOATS(n, ...)                                                                                            \
    : CNumbersAttribute(name, n, true, flag)                                                                          \
    {                                                                                                                 \
        const f32 v[] = {__VA_ARGS__};                                                                                \
        assignFloats(v, n);                                                                                           \
    }
// The integer counterpart, under the same conditions on n and the parameter names.
#define ENG_INTS(n, ...)                                                                                              \
    : CNumbersAttribute(name, n, false, flag)                                                                         \
    {                                                                                                                 \
        const s32 v[] = {__VA_ARGS__};                                                                                \
        assignInts(v, n);                                                                                             \
    }

CNumbersAttribute::CNumbersAttribute(const char* name, video::SColorf c, bool flag) ENG_FLOATS(4, c.r, c.g, c.b, c.a)
CNumbersAttribute::CNumbersAttribute(const char* name, video::SColor c, bool flag)
    ENG_FLOATS(4, c.getRed() * (1.f / 255.f), c.getGreen() * (1.f / 255.f), c.getBlue() * (1.f / 255.f),
              c.getAlpha() * (1.f / 255.f))
CNumbersAttribute::CNumbersAttribute(const char* name, const core::vector2d<f32>& p, bool flag) ENG_FLOATS(2, p.X, p.Y)
CNumbersAttribute::CNumbersAttribute(const char* name, const core::vector3d<f32>& p, bool flag)
    ENG_FLOATS(3, p.X, p.Y, p.Z)
CNumbersAttribute::CNumbersAttribute(const char* name, const core::vector4d<f32>& p, bool flag)
    ENG_FLOATS(4, p.X, p.Y, p.Z, p.W)
CNumbersAttribute::CNumbersAttribute(const char* name, const core::vector2d<s32>& p, bool flag) ENG_INTS(2, p.X, p.Y)
CNumbersAttribute::CNumbersAttribute(const char* name, const core::vector3d<s32>& p, bool flag)
    ENG_INTS(3, p.X, p.Y, p.Z)
CNumbersAttribute::CNumbersAttribute(const char* name, const core::vector4d<s32>& p, bool flag)
    ENG_INTS(4, p.X, p.Y, p.Z, p.W)
CNumbersAttribute::CNumbersAttribute(const char* name, const core::position2d<s32>& p, bool flag)
    ENG_INTS(2, p.X, p.Y)
CNumbersAttribute::CNumbersAttribute(const char* name, const core::rect<s32>& r, bool flag)
    ENG_INTS(4, r.UpperLeftCorner.X, r.UpperLeftCorner.Y, r.LowerRightCorner.X, r.LowerRightCorner.Y)
CNumbersAttribute::CNumbersAttribute(const char* name, const core::CMatrix4<f32>& m, bool flag)
    : CNumbersAttribute(name, 16, true, flag)
{
    // The sixteen elements are already contiguous, so they are copied in the matrix's own order
    // without a temporary array.
    assignFloats(m.pointer(), 16);
}
CNumbersAttribute::CNumbersAttribute(const char* name, const core::quaternion& q, bool flag)
    ENG_FLOATS(4, q.X, q.Y, q.Z, q.W)
CNumbersAttribute::CNumbersAttribute(const char* name, const core::aabbox3d<f32>& b, bool flag)
    ENG_FLOATS(6, b.MinEdge.X, b.MinEdge.Y, b.MinEdge.Z, b.MaxEdge.X, b.MaxEdge.Y, b.MaxEdge.Z)
CNumbersAttribute::CNumbersAttribute(const char* name, const core::plane3d<f32>& p, bool flag)
    ENG_FLOATS(4, p.Normal.X, p.Normal.Y, p.Normal.Z, p.D)
CNumbersAttribute::CNumbersAttribute(const char* name, const core::triangle3d<f32>& t, bool flag)
    ENG_FLOATS(9, t.pointA.X, t.pointA.Y, t.pointA.Z, t.pointB.X, t.pointB.Y, t.pointB.Z, t.pointC.X, t.pointC.Y,
               t.pointC.Z)
CNumbersAttribute::CNumbersAttribute(const char* name, const core::line2d<f32>& l, bool flag)
    ENG_FLOATS(4, l.start.X, l.start.Y, l.end.X, l.end.Y)
CNumbersAttribute::CNumbersAttribute(const char* name, const core::line3d<f32>& l, bool flag)
    ENG_FLOATS(6, l.start.X, l.start.Y, l.start.Z, l.end.X, l.end.Y, l.end.Z)

#undef ENG_FLOATS
#undef ENG_INTS

// --- helpers ---

f32 CNumbersAttribute::f(u32 k) const
{
    // The bound lets a getter ask for more components than exist: getVector4d on a list holding 1,
    // 2 gives 1, 2, 0, 0.
    if (k >= Count)
        return 0.f;
    return IsFloat ? ValueF[k] : (f32)ValueI[k];
}

s32 CNumbersAttribute::i(u32 k) const
{
    if (k >= Count)
        return 0;
    // Float values go through floatToInt rather than a plain cast, as in the other float to
    // integer conversions of these lists.
    return IsFloat ? floatToInt(ValueF[k]) : ValueI[k];
}

void CNumbersAttribute::assignFloats(const f32* v, u32 n)
{
    // Runs over Count, not n, so that old values never survive an assignment. Three components
    // stored in a list of four set the last to 0; stored in a list of two, the third is dropped. v
    // is not read at or beyond n.
    for (u32 k = 0; k < Count; ++k) {
        f32 x = k < n ? v[k] : 0.f;
        if (IsFloat)
            ValueF[k] = x;
        else
            ValueI[k] = floatToInt(x);
    }
}

void CNumbersAttribute::assignInts(const s32* v, u32 n)
{
    // Covers the whole list in the same way as assignFloats, with 0 for the components that v
    // lacks.
    for (u32 k = 0; k < Count; ++k) {
        s32 x = k < n ? v[k] : 0;
        if (IsFloat)
            ValueF[k] = (f32)x;
        else
            ValueI[k] = x;
    }
}

// --- getters ---

s32 CNumbersAttribute::getInt() const { return i(0); }
f32 CNumbersAttribute::getFloat() const { return f(0); }

video::SColorf CNumbersAttribute::getColorf() const
{
    if (IsFloat)
        return video::SColorf(f(0), f(1), f(2), f(3));
    // An integer list holds colour channels on a scale of 0 to 255, so they are divided to reach
    // the float scale: 51 becomes 0.2.
    return video::SColorf(i(0) / 255.f, i(1) / 255.f, i(2) / 255.f, i(3) / 255.f);
}

video::SColor CNumbersAttribute::getColor() const
{
    video::SColorf c = getColorf();
    // Goes back to the 0 to 255 scale, so 1.0 gives 255. The mask keeps the low eight bits and
    // does not clamp: 2.0 gives 510, which is stored as 254.
    auto byte = [](f32 x) { return (u32)floatToInt(x * 255.f) & 0xFFu; };
    return video::SColor(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

// Joins the values with a comma and a space, so the integers 1, -2, 3 give "1, -2, 3". setString
// of this class skips those separators when it reads the text back. An empty list gives an empty
// string.
core::stringc CNumbersAttribute::getString() const
{
    core::stringc out;
    for (u32 k = 0; k < Count; ++k) {
        if (k)
            out += ", ";
        if (IsFloat) {
            out += floatToText(ValueF[k]);
        } else {
            // The longest 32-bit value, -2147483648, takes 11 characters and the terminator, so 16
            // bytes are enough.
            char buf[16];
            std::snprintf(buf, sizeof buf, "%d", ValueI[k]);
            out += buf;
        }
    }
    return out;
}

core::stringw CNumbersAttribute::getStringW() const
{
    core::stringc t = getString();
    return core::stringc2stringw(t.c_str());
}

bool CNumbersAttribute::getBool() const
{
    // One non-zero value anywhere is enough for true; a list without values is false.
    for (u32 k = 0; k < Count; ++k)
        if (IsFloat ? ValueF[k] != 0 : ValueI[k] != 0)
            return true;
    return false;
}

core::vector3d<f32> CNumbersAttribute::getVector3d() const { return core::vector3d<f32>(f(0), f(1), f(2)); }
core::vector4d<f32> CNumbersAttribute::getVector4d() const { return core::vector4d<f32>(f(0), f(1), f(2), f(3)); }
core::position2d<s32> CNumbersAttribute::getPosition() const { return core::position2d<s32>(i(0), i(1)); }

core::rect<s32> CNumbersAttribute::getRect() const
{
    // A missing second corner falls back to the first rather than to 0, so a list holding 5, 7
    // gives the empty rectangle 5, 7, 5, 7. With three values only the lower y is borrowed.
    s32 x2 = Count < 3 ? i(0) : i(2);
    s32 y2 = Count < 4 ? i(1) : i(3);
    return core::rect<s32>(i(0), i(1), x2, y2);
}

core::quaternion CNumbersAttribute::getQuaternion() const { return core::quaternion(f(0), f(1), f(2), f(3)); }

core::CMatrix4<f32> CNumbersAttribute::getMatrix() const
{
    core::CMatrix4<f32> m;
    // Stops at whichever runs out first. Elements beyond the list keep what the default
    // constructor gave them, unlike the 0 that f would return.
    for (u32 k = 0; k < 16 && k < Count; ++k)
        m[k] = f(k);
    return m;
}

core::triangle3d<f32> CNumbersAttribute::getTriangle() const
{
    return core::triangle3d<f32>(core::vector3d<f32>(f(0), f(1), f(2)), core::vector3d<f32>(f(3), f(4), f(5)),
                                 core::vector3d<f32>(f(6), f(7), f(8)));
}

core::vector2d<f32> CNumbersAttribute::getVector2d() const { return core::vector2d<f32>(f(0), f(1)); }
core::vector2d<s32> CNumbersAttribute::getVector2di() const { return core::vector2d<s32>(i(0), i(1)); }
core::vector3d<s32> CNumbersAttribute::getVector3di() const { return core::vector3d<s32>(i(0), i(1), i(2)); }
core::vector4d<s32> CNumbersAttribute::getVector4di() const { return core::vector4d<s32>(i(0), i(1), i(2), i(3)); }
core::line2d<f32> CNumbersAttribute::getLine2d() const { return core::line2d<f32>(f(0), f(1), f(2), f(3)); }

core::line3d<f32> CNumbersAttribute::getLine3d() const
{
    return core::line3d<f32>(core::vector3d<f32>(f(0), f(1), f(2)), core::vector3d<f32>(f(3), f(4), f(5)));
}

core::aabbox3d<f32> CNumbersAttribute::getBBox() const { return core::aabbox3d<f32>(f(0), f(1), f(2), f(3), f(4), f(5)); }

core::plane3d<f32> CNumbersAttribute::getPlane() const
{
    return core::plane3d<f32>(core::vector3d<f32>(f(0), f(1), f(2)), f(3));
}

std::vector<f32> CNumbersAttribute::getFloatArray() const
{
    std::vector<f32> r;
    for (u32 k = 0; k < Count; ++k)
        r.push_back(f(k));
    return r;
}

std::vector<s32> CNumbersAttribute::getIntArray() const
{
    std::vector<s32> r;
    for (u32 k = 0; k < Count; ++k)
        r.push_back(i(k));
    return r;
}

// --- setters ---

void CNumbersAttribute::setInt(s32 v)
{
    // A single number is spread over every component, not just the first one that getInt reads.
    for (u32 k = 0; k < Count; ++k) {
        if (IsFloat)
            ValueF[k] = (f32)v;
        else
            ValueI[k] = v;
    }
}

void CNumbersAttribute::setFloat(f32 v)
{
    for (u32 k = 0; k < Count; ++k) {
        // Fills all components as setInt does, converting once per element for an integer list.
        if (IsFloat)
            ValueF[k] = v;
        else
            ValueI[k] = floatToInt(v);
    }
}

void CNumbersAttribute::setString(const char* text)
{
    // Clearing first means that null text, or text with too few numbers, leaves the remaining
    // components at 0 instead of at their old values.
    for (u32 k = 0; k < Count; ++k) {
        if (IsFloat)
            ValueF[k] = 0.f;
        else
            ValueI[k] = 0;
    }
    if (!text)
        return;
    const char* p = text;
    for (u32 k = 0; k < Count; ++k) {
        // Everything except a minus sign or a digit counts as a separator, so "1, 2" and "(1;2)"
        // both give 1 and 2.
        while (*p && *p != '-' && !(*p >= '0' && *p <= '9'))
            ++p;
        if (!*p)
            return;
        // readNumber moves p past the number through its second argument, and the next search
        // starts there. The value passes through f32 even when the list holds integers.
        f32 v = readNumber(p, &p);
        if (IsFloat)
            ValueF[k] = v;
        else
            ValueI[k] = floatToInt(v);
    }
}

void CNumbersAttribute::setColor(video::SColorf c)
{
    if (IsFloat) {
        const f32 v[] = {c.r, c.g, c.b, c.a};
        assignFloats(v, 4);
    } else {
        // An integer list keeps channels on the 0 to 255 scale that getColorf expects, so 1.0 is
        // stored as 255.
        const s32 v[] = {floatToInt(c.r * 255.f), floatToInt(c.g * 255.f), floatToInt(c.b * 255.f),
                         floatToInt(c.a * 255.f)};
        assignInts(v, 4);
    }
}

void CNumbersAttribute::setColor(video::SColor c)
{
    if (IsFloat) {
        // A float list keeps channels on the 0 to 1 scale, so the bytes are divided here, while
        // the integer branch stores them as they are.
        const f32 v[] = {c.getRed() / 255.f, c.getGreen() / 255.f, c.getBlue() / 255.f, c.getAlpha() / 255.f};
        assignFloats(v, 4);
    } else {
        const s32 v[] = {(s32)c.getRed(), (s32)c.getGreen(), (s32)c.getBlue(), (s32)c.getAlpha()};
        assignInts(v, 4);
    }
}

void CNumbersAttribute::setVector2d(core::vector2d<f32> p)
{
    const f32 v[] = {p.X, p.Y};
    // Any components after the second become 0, since assignFloats rewrites the whole list.
    assignFloats(v, 2);
}

void CNumbersAttribute::setVector3d(const core::vector3d<f32>& p)
{
    const f32 v[] = {p.X, p.Y, p.Z};
    assignFloats(v, 3);
}

void CNumbersAttribute::setVector4d(const core::vector4d<f32>& p)
{
    const f32 v[] = {p.X, p.Y, p.Z, p.W};
    assignFloats(v, 4);
}

void CNumbersAttribute::setPosition(core::position2d<s32> p)
{
    const s32 v[] = {p.X, p.Y};
    assignInts(v, 2);
}

void CNumbersAttribute::setRect(core::rect<s32> r)
{
    // The corner order must match the one getRect reads: x and y of the upper left, then of the
    // lower right.
    const s32 v[] = {r.UpperLeftCorner.X, r.UpperLeftCorner.Y, r.LowerRightCorner.X, r.LowerRightCorner.Y};
    assignInts(v, 4);
}

void CNumbersAttribute::setQuaternion(core::quaternion q)
{
    const f32 v[] = {q.X, q.Y, q.Z, q.W};
    assignFloats(v, 4);
}

void CNumbersAttribute::setMatrix(core::CMatrix4<f32> m)
{
    // Calling through a const reference selects the const form of pointer(), as the elements are
    // only read.
    const core::CMatrix4<f32>& cm = m;
    assignFloats(cm.pointer(), 16);
}

void CNumbersAttribute::setTriangle(core::triangle3d<f32> t)
{
    // Corner by corner, in the order getTriangle rebuilds them from elements 0 to 8.
    const f32 v[] = {t.pointA.X, t.pointA.Y, t.pointA.Z, t.pointB.X, t.pointB.Y,
                     t.pointB.Z, t.pointC.X, t.pointC.Y, t.pointC.Z};
    assignFloats(v, 9);
}

void CNumbersAttribute::setVector2di(core::vector2d<s32> p)
{
    const s32 v[] = {p.X, p.Y};
    assignInts(v, 2);
}

void CNumbersAttribute::setVector3di(const core::vector3d<s32>& p)
{
    const s32 v[] = {p.X, p.Y, p.Z};
    assignInts(v, 3);
}

void CNumbersAttribute::setVector4di(const core::vector4d<s32>& p)
{
    const s32 v[] = {p.X, p.Y, p.Z, p.W};
    assignInts(v, 4);
}

void CNumbersAttribute::setLine2d(core::line2d<f32> l)
{
    const f32 v[] = {l.start.X, l.start.Y, l.end.X, l.end.Y};
    assignFloats(v, 4);
}

void CNumbersAttribute::setLine2d(core::line2d<s32> l)
{
    // Integer endpoints go through assignInts, which converts them if the list holds floats.
    const s32 v[] = {l.start.X, l.start.Y, l.end.X, l.end.Y};
    assignInts(v, 4);
}

void CNumbersAttribute::setLine3d(core::line3d<f32> l)
{
    const f32 v[] = {l.start.X, l.start.Y, l.start.Z, l.end.X, l.end.Y, l.end.Z};
    assignFloats(v, 6);
}

void CNumbersAttribute::setDimension2d(core::dimension2d<s32> d)
{
    const s32 v[] = {d.Width, d.Height};
    assignInts(v, 2);
}

void CNumbersAttribute::setBBox(core::aabbox3d<f32> b)
{
    const f32 v[] = {b.MinEdge.X, b.MinEdge.Y, b.MinEdge.Z, b.MaxEdge.X, b.MaxEdge.Y, b.MaxEdge.Z};
    assignFloats(v, 6);
}

void CNumbersAttribute::setPlane(core::plane3d<f32> p)
{
    // The normal takes the first three places and D the fourth, as getPlane expects.
    const f32 v[] = {p.Normal.X, p.Normal.Y, p.Normal.Z, p.D};
    assignFloats(v, 4);
}

void CNumbersAttribute::setFloatArray(const std::vector<f32>& vals)
{
    // Extra input values are ignored, and missing ones become 0. For an empty vector n is 0, so
    // its data pointer is never read.
    u32 n = (u32)std::min<size_t>(vals.size(), Count);
    assignFloats(vals.data(), n);
}

void CNumbersAttribute::setIntArray(const std::vector<s32>& vals)
{
    u32 n = (u32)std::min<size_t>(vals.size(), Count);
    assignInts(vals.data(), n);
}

// --- colours ---

namespace {

s32 packColor(const video::SColor& c)
{
    // Red 1, green 2, blue 3 and alpha 4 pack to 0x03020104. The cast to s32 keeps the bits, so a
    // blue of 128 or more gives a negative number.
    return (s32)((c.getBlue() << 24) | (c.getGreen() << 16) | (c.getRed() << 8) | c.getAlpha());
}

video::SColor unpackColor(s32 x)
{
    // Shifting an unsigned value brings in zeros from the left, whatever the sign of x. 0x03020104
    // gives back red 1, green 2, blue 3 and alpha 4.
    u32 v = (u32)x;
    return video::SColor((v >> 8) & 0xFF, (v >> 16) & 0xFF, (v >> 24) & 0xFF, v & 0xFF);
}

// Truncates toward zero into the 32-bit pattern of the packed colour, so that a
// packed value read back as an unsigned float sets the same colour.
s32 floatToPacked(f32 v)
{
    if (std::isnan(v))
        return 0;
    // The range is tested before the cast because converting a float that does not fit the integer
    // type is undefined. 4278190080, or 0xFF000000, passes and becomes the s32 -16777216, which
    // unpacks to blue 255 with the other channels 0.
    if (v >= 0.f && v < 4294967296.f)
        return (s32)(u32)(u64)v;
    return floatToInt(v);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // No digit has a negative value, so callers can tell a bad character, including the
    // terminator, from a real 0.
    return -1;
}

} // namespace

s32 CColorAttribute::getInt() const { return packColor(getColor()); }
// Going through u32 keeps the result positive: blue 255 with the other channels 0 reads as
// 4278190080, not as -16777216.
f32 CColorAttribute::getFloat() const { return (f32)(u32)getInt(); }
void CColorAttribute::setInt(s32 v) { setColor(video::SColorf(unpackColor(v))); }
// Uses floatToPacked rather than floatToInt so that packed values above the s32 range still reach
// setInt as the right bits.
void CColorAttribute::setFloat(f32 v) { setInt(floatToPacked(v)); }

core::stringw CColorAttribute::getStringW() const
{
    video::SColor c = getColor();
    char buf[16];
    // getColor has reduced each channel to a byte, so the text is always eight digits. Alpha 128,
    // red 255, green 0 and blue 64 give "80ff0040".
    std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x", c.getAlpha(), c.getRed(), c.getGreen(), c.getBlue());
    return core::stringc2stringw(buf);
}

void CColorAttribute::setString(const char* text)
{
    // four two-digit hexadecimal fields: alpha, red, green, blue; a field the text
    // does not supply reads as 0
    u32 field[4] = {0, 0, 0, 0};
    const char* p = text ? text : "";
    for (int k = 0; k < 4; ++k) {
        int hi = *p ? hexValue(*p) : -1;
        // The second character is looked at only when the first was a digit, so the scan cannot
        // run past the terminator.
        int lo = (hi >= 0 && p[1]) ? hexValue(p[1]) : -1;
        // The first incomplete or invalid pair ends the parsing, and that field and the later ones
        // stay 0. "80ff" gives alpha 128 and red 255, with green and blue 0.
        if (hi < 0 || lo < 0)
            break;
        field[k] = (u32)(hi * 16 + lo);
        p += 2;
    }
    // The text begins with alpha but SColor takes it last, hence the changed order.
    setColor(video::SColor(field[1], field[2], field[3], field[0]));
}

s32 CColorfAttribute::getInt() const { return packColor(getColor()); }
f32 CColorfAttribute::getFloat() const { return (f32)(u32)getInt(); }
void CColorfAttribute::setInt(s32 v) { setColor(video::SColorf(unpackColor(v))); }
void CColorfAttribute::setFloat(f32 v) { setInt(floatToPacked(v)); }

// --- matrices, quaternions, planes ---

core::CMatrix4<f32> CVector3DAttribute::getMatrix() const
{
    core::CMatrix4<f32> m;
    // Elements 12 to 14 are the translation part; the others stay as the default constructor set
    // them.
    m[12] = f(0);
    m[13] = f(1);
    m[14] = f(2);
    return m;
}

core::CMatrix4<f32> CVector4DAttribute::getMatrix() const
{
    // This constructor argument asks for no initial contents, so all sixteen elements have to be
    // written here before the matrix is returned.
    core::CMatrix4<f32> m(core::CMatrix4<f32>::EM4CONST_NOTHING);
    for (u32 k = 0; k < 16; ++k)
        m[k] = 0.f;
    m[0] = m[5] = m[10] = 1.f;
    m[12] = f(0);
    m[13] = f(1);
    m[14] = f(2);
    // The fourth component replaces the usual 1 in the last element, so a W of 0 gives 0 there.
    m[15] = f(3);
    return m;
}

core::quaternion CMatrixAttribute::getQuaternion() const
{
    core::quaternion q;
    // Relies on the quaternion's assignment from a matrix to extract the rotation; the inherited
    // getter would just take the first four elements.
    q = getMatrix();
    return q;
}

core::CMatrix4<f32> CQuaternionAttribute::getMatrix() const
{
    core::quaternion q = getQuaternion();
    const f32 x = q.X, y = q.Y, z = q.Z, w = q.W;
    core::CMatrix4<f32> m(core::CMatrix4<f32>::EM4CONST_NOTHING);
    for (u32 k = 0; k < 16; ++k)
        m[k] = 0.f;
    // These terms describe a pure rotation only for a quaternion of length 1, and nothing here
    // normalizes it. Example: X and Y 0 with Z and W about 0.7071 give m[0] 0, m[1] -1, m[4] 1,
    // m[5] 0 and m[10] 1. The quaternion 0, 0, 0, 1 gives the identity.
    m[0] = 1.f - 2.f * y * y - 2.f * z * z;
    m[1] = 2.f * x * y - 2.f * z * w;
    m[2] = 2.f * x * z + 2.f * y * w;
    m[4] = 2.f * x * y + 2.f * z * w;
    m[5] = 1.f - 2.f * x * x - 2.f * z * z;
    m[6] = 2.f * y * z - 2.f * x * w;
    m[8] = 2.f * x * z - 2.f * y * w;
    m[9] = 2.f * y * z + 2.f * x * w;
    m[10] = 1.f - 2.f * x * x - 2.f * y * y;
    m[15] = 1.f;
    return m;
}

core::plane3d<f32> CTriangleAttribute::getPlane() const
{
    core::triangle3d<f32> t = getTriangle();
    const core::vector3d<f32>& p0 = t.pointA;
    f32 ux = t.pointB.X - p0.X, uy = t.pointB.Y - p0.Y, uz = t.pointB.Z - p0.Z;
    f32 vx = t.pointC.X - p0.X, vy = t.pointC.Y - p0.Y, vz = t.pointC.Z - p0.Z;
    // This is the cross product of C - A and B - A, in that order; swapping two corners of the
    // triangle turns the normal round. For A 0,0,1, B 1,0,1 and C 0,1,1 it gives 0, 0, -1.
    f32 nx = uz * vy - uy * vz;
    f32 ny = ux * vz - uz * vx;
    f32 nz = uy * vx - ux * vy;
    f32 len2 = nx * nx + ny * ny + nz * nz;
    // Corners on one line, or coinciding, have no normal. The test avoids dividing by zero, and
    // the plane then has a zero normal and a zero distance.
    if (len2 != 0.f) {
        f32 inv = 1.f / std::sqrt(len2);
        nx *= inv;
        ny *= inv;
        nz *= inv;
    }
    // Chosen so that normal · point + d is 0 at corner A. In the example above, A has z 1 and the
    // normal is 0, 0, -1, so d is 1.
    f32 d = -(nx * p0.X + ny * p0.Y + nz * p0.Z);
    return core::plane3d<f32>(core::vector3d<f32>(nx, ny, nz), d);
}

} // namespace io
} // namespace eng
