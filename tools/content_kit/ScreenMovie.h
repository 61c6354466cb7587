#pragma once
// A menu movie of plain screens: the root clip holds one clip per named screen (a dotted name
// nests: "group.dlgwatch" is "dlgwatch" inside "group"). Each screen is a coloured panel with
// its caption (ScreenCaption) in the device font, and has the menu frames ("show", "hide", "focus_in",
// "focus_out") the menus play; a button has its three frames instead, a timeline its plain frames.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kit {

// A screen's rectangle on the stage, in pixels.
struct ScreenBox {
    int x0, y0, x1, y1;
};

struct ScreenMovieSpec {
    std::string root = {};                // the root clip's name ("LGM", "IGM", ...)
    std::vector<std::string> screens = {}; // clip paths below the root, in depth order
    // Screens placed where a user taps them apart (by path); the others are centred panels,
    // so overlapping siblings would take each other's touches.
    std::map<std::string, ScreenBox> boxes = {};
    // Buttons of three frames (by path): idle, "pressed", and dimmed under a dark cover.
    std::set<std::string> buttons = {};
    // Text fields (by path, placed by their box): empty until the screen's code writes them.
    std::set<std::string> texts = {};
    int stageWidth = 960;
    int stageHeight = 640;
    // Screens that play through this many plain frames (by path), as a banner does, in place of
    // the menu frames.
    std::map<std::string, int> timelines = {};
    // Screens that the movie itself keeps out of sight until a menu shows them (by path), as a
    // real movie does with the screens its dialogs never hide themselves.
    std::set<std::string> hiddenAtStart = {};
    // Screens drawn as a clear rectangle without border or label (by path): a cover that only
    // takes touches.
    std::set<std::string> clears = {};
    // Screens placed at an offset (in pixels) from where their box draws them, as the rows of a
    // list are: copies of one box, each moved by its own place.
    std::map<std::string, std::pair<int, int>> offsets = {};
    // Timelines whose first frame shows nothing (by path), as an animation that waits on its
    // first frame until it is played.
    std::set<std::string> blankFirstFrames = {};
    // Timelines whose named child slides right over their frames (by path: the child's name and
    // its travel in pixels from the first frame to the last), as a slider's knob does.
    std::map<std::string, std::pair<std::string, int>> slides = {};
    // Text fields drawn in a clear colour (by path): written and read like the others, but what
    // they say never shows in a picture (a line that changes every second would).
    std::set<std::string> clearTexts = {};
    // Text fields of several lines of markup (by path), as a chat list is.
    std::set<std::string> multilineTexts = {};
    // Text fields sized for the longest text their screen writes (by path): their font is small
    // enough for it to fit one line, so that it never breaks inside a word.
    std::map<std::string, std::string> longestTexts = {};
    // Text fields that show a text of the movie's own until their screen writes them (by path), as
    // a tab's label drawn in the art does.
    std::map<std::string, std::string> initialTexts = {};
    // Text fields whose lines are centred (by path).
    std::set<std::string> centredTexts = {};
    // Buttons (by path) with a fourth frame, their unavailable look, dimmed as the third is.
    std::set<std::string> fourthFrameButtons = {};
    // Panels of a colour of their own (by path, 0xRRGGBBAA), as a star is gold; the others take a
    // calm colour from their name.
    std::map<std::string, uint32_t> colours = {};
    // Panels drawn as a five-pointed star (by path); a star that is a timeline is lit on its first
    // frame and darkened on the others, as a level's stars are.
    std::set<std::string> stars = {};
    // Timelines drawn as a bar that fills from the left over their frames (by path): empty on the
    // first frame and full on the last, as an experience bar is.
    std::set<std::string> fills = {};
    // Lists seen through a window (by path: the window's box on the stage): what the list's rows
    // draw outside it is masked, as a list that scrolls under its frame is.
    std::map<std::string, ScreenBox> masks = {};
};

std::string ScreenMovie(const ScreenMovieSpec& spec);

// The menu movies the kit writes ("ui/LGM.swf", ...) with their descriptions, and the lobby
// movie's as the update's patch brings it.
std::vector<std::pair<std::string, ScreenMovieSpec>> MovieSpecs();
ScreenMovieSpec PatchedLobbySpec();
// The panel only the patched lobby movie has, on its login screen (so that it leaves with it), and
// its box: a strip at the top right, clear of the screens' names, buttons and ways back.
constexpr const char* kPatchedPanel = "Dlglogin.kitpatched";
constexpr ScreenBox kPatchedPanelBox = {800, 63, 940, 79};
// The overlay movie's chat icon, floating over every screen of both sides, and its button's box
// (its caption lies just below): on the right edge, where the screens keep nothing.
constexpr const char* kChatIcon = "DlgChatIcon";
constexpr ScreenBox kChatIconBox = {924, 380, 956, 412};

// Panels draw their clip names in place of their captions (for finding a clip in a picture).
void DrawClipNames(bool on);
// The caption a clip of this name shows when no text of the screen covers it ("" for none).
std::string ScreenCaption(const std::string& clipName);

// The smallest text the kit draws, in pixels: anything smaller is not read.
constexpr int kSmallestTextSize = 8;
// The pixel size, at most `largest`, at which one line of `text` fits a field `fieldWidth` pixels
// wide without wrapping; 0 where even the smallest size does not fit.
int FittingTextSize(const std::string& text, int fieldWidth, int largest);

// A screen placed at its box; the others add one of a kind.
void AddClip(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box);
void AddText(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box);
void AddClearText(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box);
// A clip that only holds others: nothing of its own is drawn.
void AddClearClip(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box);
// A text field whose longest text is `longest` (see ScreenMovieSpec::longestTexts).
void AddFittedText(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box, const std::string& longest);
void AddButton(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box);
// A scroll bar "group" over `track`: the thumb "bgScrollbar" of three pieces (two ends and the
// middle the bar stretches to the share of the list shown), `thumbLength` long down the track (or
// across it), and over the thumb its clear touch button. The thumb and its pieces are drawn from
// their own corner, so that stretching the middle keeps its top where it is.
void AddScrollBar(ScreenMovieSpec& spec, const std::string& group, const ScreenBox& track, int thumbLength,
                  bool across = false, const std::string& button = "btnBar");
void AddTimeline(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box, int frames);
// A clip the screen draws into (a display callback) or only shows and hides: no panel of its
// own. It is placed at its box's corner, where the drawing into it starts.
void AddSpot(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box);
// The box (x0, y0, x1, y1) measured from the corner of `at`.
ScreenBox BoxWithin(const ScreenBox& at, int x0, int y0, int x1, int y1);
// n in at least two digits ("07"), and a name so numbered ("bgline07").
std::string TwoDigits(int n);
std::string Numbered(const std::string& base, int n);
// The path of a numbered child clip: "parent.stem01".
std::string NumberedChild(const std::string& parent, const char* stem, int n);

} // namespace kit
