#pragma once

namespace eng {
namespace io {

// Type codes of attributes; each class also reports its type string.
enum E_ATTRIBUTE_KIND {
    EAT_INT = 0,
    EAT_FLOAT,
    EAT_STRING,
    EAT_BOOL,
    EAT_ENUM,
    EAT_COLOR,
    EAT_COLORF,
    EAT_VECTOR2D,
    EAT_VECTOR3D,
    EAT_VECTOR4D,
    EAT_VECTOR2DI,
    EAT_VECTOR3DI,
    EAT_VECTOR4DI,
    EAT_POSITION2D,
    EAT_RECT,
    EAT_MATRIX,
    EAT_QUATERNION,
    EAT_BBOX,
    EAT_PLANE,
    EAT_TRIANGLE3D,
    EAT_LINE2D,
    EAT_LINE3D,
    EAT_STRINGWARRAY,
    EAT_FLOATARRAY,
    EAT_INTARRAY,
    EAT_BINARY,
    EAT_TEXTURE,
    EAT_LIGHT,
    EAT_USER_POINTER,
    EAT_COUNT,
    EAT_UNKNOWN
};

} // namespace io
} // namespace eng
