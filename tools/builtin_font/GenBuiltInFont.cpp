// Writes eng/gui/BuiltInFontData.cpp: the engine's built-in font, a 128 x 128, 4-bit, 5-colour
// BMP in the marker-pixel layout of the bitmap font, drawn with FreeType from DejaVu Sans Mono.
//
//   gen_builtin_font /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf eng/gui/BuiltInFontData.cpp
//
// Each glyph box has an upper-left marker at its first pixel and a lower-right marker just past
// its last column and row; boxes follow one another from the space (32) to the tilde (126).
// After them come one-pixel boxes that keep the sprite numbers up to the skin's icons, and the
// icons themselves (sprites 225 to 246: window buttons, arrows, check mark, file and folder).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int Side = 128;
constexpr int PixelSize = 10;
constexpr int Advance = 6;      // box width: DejaVu Sans Mono advances 0.6 em
constexpr int BoxHeight = 13;   // a padding row, the ascent and the descent
constexpr int Baseline = 10;    // rows from the box top down to the baseline
constexpr int FirstChar = 32;
constexpr int LastChar = 126;
constexpr int FirstIcon = 225; // the sprite number of the skin's first icon
constexpr int IconBox = 9;     // icon boxes are 9 x 10, the art 7 x 7 inside

// The skin's icons in sprite order, 7 x 7 each ('#' ink, '+' half ink).
const char* const Icons[][7] = {
    {"#######", "#######", "#.....#", "#.....#", "#.....#", "#.....#", "#######"}, // window maximize
    {"..#####", "..#####", "..#...#", "#####.#", "#####.#", "#...###", "#####.."}, // window restore
    {"##...##", ".##.##.", "..###..", "...#...", "..###..", ".##.##.", "##...##"}, // window close
    {".......", ".......", ".......", ".......", ".......", "#######", "#######"}, // window minimize
    {".......", "...#...", "..###..", ".#####.", "#######", ".......", "......."}, // cursor up
    {".......", ".......", "#######", ".#####.", "..###..", "...#...", "......."}, // cursor down
    {"....#..", "...##..", "..###..", ".####..", "..###..", "...##..", "....#.."}, // cursor left
    {"..#....", "..##...", "..###..", "..####.", "..###..", "..##...", "..#...."}, // cursor right
    {"......#", ".....##", "#...##.", "##.##..", ".###...", "..#....", "......."}, // check mark
    {".......", ".......", ".#####.", "..###..", "...#...", ".......", "......."}, // drop down
    {".......", ".......", "...#...", "..###..", ".#####.", ".......", "......."}, // small cursor up
    {".......", ".......", ".#####.", "..###..", "...#...", ".......", "......."}, // small cursor down
    {".......", "..###..", ".#####.", ".#####.", ".#####.", "..###..", "......."}, // radio button
    {".......", "...#...", "..##...", ".###...", "..##...", "...#...", "......."}, // more left
    {".......", "...#...", "...##..", "...###.", "...##..", "...#...", "......."}, // more right
    {".......", ".......", "...#...", "..###..", ".#####.", ".......", "......."}, // more up
    {".......", ".......", ".#####.", "..###..", "...#...", ".......", "......."}, // more down
    {"......#", ".....+#", "....#.#", "...+.+#", "..#.#.#", ".+.+.+#", "#######"}, // window resize
    {"#######", "#..#..#", "#..#..#", "#######", "#..#..#", "#..#..#", "#######"}, // expand
    {"#######", "#.....#", "#.....#", "#######", "#.....#", "#.....#", "#######"}, // collapse
    {"####...", "#..##..", "#..###.", "#.....#", "#.....#", "#.....#", "#######"}, // file
    {".###...", "#...###", "#######", "#.....#", "#.....#", "#.....#", "#######"}, // directory
};

// Palette indices.
enum : uint8_t { Background = 0, UpperLeft = 1, LowerRight = 2, Ink = 3, HalfInk = 4 };
const uint8_t Palette[5][3] = {{0, 0, 0}, {255, 255, 0}, {255, 0, 0}, {255, 255, 255}, {160, 160, 160}};

void put(std::vector<uint8_t>& image, int x, int y, uint8_t index)
{
    if (x >= 0 && y >= 0 && x < Side && y < Side)
        image[(size_t)y * Side + x] = index;
}

bool drawGlyph(FT_Face face, unsigned code, std::vector<uint8_t>& image, int boxX, int boxY)
{
    if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
        return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        for (unsigned col = 0; col < bitmap.width; ++col) {
            const uint8_t grey = bitmap.buffer[row * (unsigned)(bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch) + col];
            const int x = boxX + slot->bitmap_left + (int)col;
            const int y = boxY + Baseline - slot->bitmap_top + (int)row;
            // Ink stays inside the box and off its marker pixel.
            if (x < boxX || x >= boxX + Advance || y <= boxY || y >= boxY + BoxHeight)
                continue;
            if (grey >= 160)
                put(image, x, y, Ink);
            else if (grey >= 80)
                put(image, x, y, HalfInk);
        }
    }
    return true;
}

void le16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back((uint8_t)v);
    out.push_back((uint8_t)(v >> 8));
}
void le32(std::vector<uint8_t>& out, uint32_t v)
{
    le16(out, v & 0xFFFF);
    le16(out, v >> 16);
}

std::vector<uint8_t> bmpFile(const std::vector<uint8_t>& image)
{
    const uint32_t paletteBytes = 5 * 4, pixelBytes = Side * Side / 2, offset = 14 + 40 + paletteBytes;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    le32(out, offset + pixelBytes);
    le32(out, 0);
    le32(out, offset);
    le32(out, 40);
    le32(out, Side);
    le32(out, Side);
    le16(out, 1);
    le16(out, 4);
    le32(out, 0);
    le32(out, pixelBytes);
    le32(out, 2835);
    le32(out, 2835);
    le32(out, 5);
    le32(out, 5);
    for (const auto& c : Palette) {
        out.push_back(c[2]);
        out.push_back(c[1]);
        out.push_back(c[0]);
        out.push_back(0);
    }
    for (int y = Side - 1; y >= 0; --y)
        for (int x = 0; x < Side; x += 2)
            out.push_back((uint8_t)((image[(size_t)y * Side + x] << 4) | image[(size_t)y * Side + x + 1]));
    return out;
}

bool writeSource(const char* path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path, "w");
    if (!f)
        return false;
    std::fprintf(f, "// Generated by tools/builtin_font/GenBuiltInFont.cpp from DejaVu Sans Mono; do not edit.\n");
    std::fprintf(f, "#include \"eng/gui/BuiltInFont.h\"\n\nnamespace eng {\nnamespace gui {\n\n");
    std::fprintf(f, "const u8 BuiltInFontData[] = {");
    for (size_t i = 0; i < bytes.size(); ++i)
        std::fprintf(f, "%s0x%02x,", i % 16 == 0 ? "\n    " : " ", bytes[i]);
    std::fprintf(f, "\n};\n\nconst u32 BuiltInFontDataSize = %zu;\n\n} // namespace gui\n} // namespace eng\n",
                 bytes.size());
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DejaVuSansMono.ttf BuiltInFontData.cpp\n", argv[0]);
        return 2;
    }
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, PixelSize) != 0) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }

    std::vector<uint8_t> image((size_t)Side * Side, Background);
    const int perRow = Side / (Advance + 1);
    for (int c = FirstChar; c <= LastChar; ++c) {
        const int n = c - FirstChar;
        const int x = (n % perRow) * (Advance + 1);
        const int y = (n / perRow) * (BoxHeight + 1);
        if (!drawGlyph(face, (unsigned)c, image, x, y))
            std::fprintf(stderr, "no glyph for %d\n", c);
        put(image, x, y, UpperLeft);
        put(image, x + Advance, y + BoxHeight, LowerRight);
    }
    // One-pixel boxes up to the first icon, then the icons.
    int sprite = LastChar - FirstChar + 1;
    const int glyphRows = (sprite + perRow - 1) / perRow;
    for (int y = glyphRows * (BoxHeight + 1), x = 0; sprite < FirstIcon; ++sprite, x += 2) {
        if (x + 1 >= Side) {
            x = 0;
            y += 2;
        }
        put(image, x, y, UpperLeft);
        put(image, x + 1, y + 1, LowerRight);
    }
    const int fillerEnd = glyphRows * (BoxHeight + 1) + 2 * ((FirstIcon - (LastChar - FirstChar + 1) + 63) / 64);
    const int iconsPerRow = Side / (IconBox + 1);
    for (int i = 0; i < (int)(sizeof(Icons) / sizeof(Icons[0])); ++i) {
        const int x = (i % iconsPerRow) * (IconBox + 1);
        const int y = fillerEnd + (i / iconsPerRow) * (IconBox + 2);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 7; ++col) {
                const char c = Icons[i][row][col];
                if (c != '.')
                    put(image, x + 1 + col, y + 2 + row, c == '#' ? Ink : HalfInk);
            }
        put(image, x, y, UpperLeft);
        put(image, x + IconBox, y + IconBox + 1, LowerRight);
    }

    // The first three pixels name the marker and background colours.
    put(image, 1, 0, LowerRight);
    put(image, 2, 0, Background);

    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return writeSource(argv[2], bmpFile(image)) ? 0 : 1;
}
