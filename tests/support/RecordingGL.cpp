/*
 * Supplies OpenGL ES 1 and 2 function tables whose entries log their calls instead of drawing.
 * Constructing a RecordingGL fills both tables with generated stubs, replaces the entries whose
 * results matter with hand-written fakes, and makes the object current. Stubs and fakes are plain
 * functions, so they find their log and their prepared answers through the current recorder. With
 * none current they record nothing and return neutral values.
 */
#include "support/RecordingGL.h"

#include <cstring>
#include <sstream>
#include <type_traits>

namespace testkit {
namespace {

// The recorder that receives the calls. The newest one constructed takes over, even for calls made
// through an older recorder's tables.
RecordingGL* g_current = nullptr;

// Pointers are reduced to 1 or 0 for set or null, which keeps logs free of addresses that change
// from run to run.
template <class T>
double argValue(T v)
{
    if constexpr (std::is_pointer_v<T>)
        return v ? 1.0 : 0.0;
    else
        return (double)v;
}

template <class Tag, class F>
struct Stub;

// Splits the function pointer type into result and parameters so that call has exactly the
// signature the table entry needs. Tag separates functions with equal signatures, which would
// otherwise share one stub and one name.
template <class Tag, class R, class... A>
struct Stub<Tag, R (*)(A...)> {
    static R call(A... a)
    {
        if (g_current)
            g_current->Calls.push_back(GLCall{Tag::label(), {argValue(a)...}});
        // Non-void stubs return a zero value; a function whose result the code under test depends
        // on needs a fake below.
        if constexpr (!std::is_void_v<R>)
            return R{};
    }
};

void record(const char* name, std::vector<double> args)
{
    if (g_current)
        g_current->Calls.push_back(GLCall{name, std::move(args)});
}

// Copies the prepared log under GL's rules: the text is cut to leave room for the terminator, and
// the reported length leaves the terminator out. A 20-character log with bufSize 8 yields 7
// characters, a zero byte and length 7. Without an output buffer the length is 0.
void copyLog(GLsizei bufSize, GLsizei* length, GLchar* out)
{
    const std::string& log = g_current ? g_current->InfoLog : std::string();
    GLsizei n = 0;
    if (out && bufSize > 0) {
        n = (GLsizei)std::min<size_t>(log.size(), (size_t)bufSize - 1);
        std::memcpy(out, log.data(), (size_t)n);
        out[n] = 0;
    }
    if (length)
        *length = n;
}

// Answers from the test's Integers map. A name not listed there leaves the caller's memory
// untouched, so the caller sees whatever it had stored before.
void GL_APIENTRY fakeGetIntegerv(GLenum pname, GLint* out)
{
    record("glGetIntegerv", {(double)pname});
    if (!g_current || !out)
        return;
    // All the values stored for the name are written, so the test must not list more than the
    // caller's array can hold.
    auto it = g_current->Integers.find(pname);
    if (it != g_current->Integers.end())
        for (size_t i = 0; i < it->second.size(); ++i)
            out[i] = it->second[i];
}

void GL_APIENTRY fakeGetFloatv(GLenum pname, GLfloat* out)
{
    record("glGetFloatv", {(double)pname});
    if (!g_current || !out)
        return;
    auto it = g_current->Floats.find(pname);
    if (it != g_current->Floats.end())
        for (size_t i = 0; i < it->second.size(); ++i)
            out[i] = it->second[i];
}

const GLubyte* GL_APIENTRY fakeGetString(GLenum pname)
{
    record("glGetString", {(double)pname});
    if (!g_current)
        return nullptr;
    auto it = g_current->Strings.find(pname);
    // The pointer refers to the map's own string and holds only while that entry stays unchanged.
    return it == g_current->Strings.end() ? nullptr : (const GLubyte*)it->second.c_str();
}

void GL_APIENTRY fakeGetShaderiv(GLuint shader, GLenum pname, GLint* out)
{
    record("glGetShaderiv", {(double)shader, (double)pname});
    if (!g_current || !out)
        return;
    // Looked up by pname alone, so all shaders report the same status; programs work the same way
    // through their own map.
    auto it = g_current->ShaderIntegers.find(pname);
    if (it != g_current->ShaderIntegers.end())
        *out = it->second;
}

void GL_APIENTRY fakeGetProgramiv(GLuint program, GLenum pname, GLint* out)
{
    record("glGetProgramiv", {(double)program, (double)pname});
    if (!g_current || !out)
        return;
    auto it = g_current->ProgramIntegers.find(pname);
    if (it != g_current->ProgramIntegers.end())
        *out = it->second;
}

void GL_APIENTRY fakeGetShaderInfoLog(GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* log)
{
    record("glGetShaderInfoLog", {(double)shader, (double)bufSize});
    copyLog(bufSize, length, log);
}

void GL_APIENTRY fakeGetProgramInfoLog(GLuint program, GLsizei bufSize, GLsizei* length, GLchar* log)
{
    record("glGetProgramInfoLog", {(double)program, (double)bufSize});
    copyLog(bufSize, length, log);
}

GLenum GL_APIENTRY fakeCheckFramebufferStatus(GLenum target)
{
    record("glCheckFramebufferStatus", {(double)target});
    // With no recorder the status is 0, which is not GL's complete value.
    return g_current ? (GLenum)g_current->FramebufferStatus : 0;
}

// Hands out consecutive names from one counter shared with shaders and programs, so no two objects
// of different kinds get the same number. With NextName at 5, asking for 3 yields 5, 6 and 7 and
// leaves 8.
void genNames(const char* name, GLsizei n, GLuint* out)
{
    record(name, {(double)n});
    for (GLsizei i = 0; out && i < n; ++i)
        out[i] = g_current ? g_current->NextName++ : 0;
}

void GL_APIENTRY fakeGenBuffers(GLsizei n, GLuint* out) { genNames("glGenBuffers", n, out); }
void GL_APIENTRY fakeGenTextures(GLsizei n, GLuint* out) { genNames("glGenTextures", n, out); }
void GL_APIENTRY fakeGenFramebuffers(GLsizei n, GLuint* out) { genNames("glGenFramebuffers", n, out); }
void GL_APIENTRY fakeGenRenderbuffers(GLsizei n, GLuint* out) { genNames("glGenRenderbuffers", n, out); }

GLuint GL_APIENTRY fakeCreateShader(GLenum type)
{
    record("glCreateShader", {(double)type});
    return g_current ? g_current->NextName++ : 0;
}

GLuint GL_APIENTRY fakeCreateProgram()
{
    record("glCreateProgram", {});
    return g_current ? g_current->NextName++ : 0;
}

} // namespace

// Makes one tag type per listed GL function, whose label is the name as logged: GenBuffers becomes
// "glGenBuffers".
#define REEF_FAKE_TAG(name)                                                                                            \
    struct FakeTag_##name {                                                                                            \
        static const char* label() { return "gl" #name; }                                                              \
    };
// Extension lists also pass a type, which the tag does not need.
#define REEF_FAKE_EXT_TAG(type, name) REEF_FAKE_TAG(name)
namespace es2 {
// The two versions share function names, so their tags live in separate namespaces to avoid
// defining one twice.
REEF_GLES2_CORE(REEF_FAKE_TAG)
REEF_GLES2_EXT(REEF_FAKE_EXT_TAG)
} // namespace es2
namespace es1 {
REEF_GLES1_CORE(REEF_FAKE_TAG)
REEF_GLES1_EXT(REEF_FAKE_EXT_TAG)
} // namespace es1
#undef REEF_FAKE_EXT_TAG
#undef REEF_FAKE_TAG

RecordingGL::RecordingGL()
{
// Points the table entry at the stub made from its tag and its own pointer type, so a function
// added to the lists is covered without further code.
#define REEF_FAKE_FILL(name) Functions.name = &Stub<es2::FakeTag_##name, decltype(Functions.name)>::call;
#define REEF_FAKE_EXT_FILL(type, name) REEF_FAKE_FILL(name)
    REEF_GLES2_CORE(REEF_FAKE_FILL)
    REEF_GLES2_EXT(REEF_FAKE_EXT_FILL)
#undef REEF_FAKE_FILL
#define REEF_FAKE_FILL(name) Functions1.name = &Stub<es1::FakeTag_##name, decltype(Functions1.name)>::call;
    REEF_GLES1_CORE(REEF_FAKE_FILL)
    REEF_GLES1_EXT(REEF_FAKE_EXT_FILL)
#undef REEF_FAKE_EXT_FILL
#undef REEF_FAKE_FILL
    Functions1.GetIntegerv = fakeGetIntegerv;
    // The fakes must be assigned after the macro fill, which would otherwise overwrite them with
    // plain stubs.
    Functions1.GetFloatv = fakeGetFloatv;
    Functions1.GetString = fakeGetString;
    Functions1.GenBuffers = fakeGenBuffers;
    Functions1.GenTextures = fakeGenTextures;
    Functions1.GenFramebuffersOES = fakeGenFramebuffers;
    Functions1.CheckFramebufferStatusOES = fakeCheckFramebufferStatus;
    Functions1.GenRenderbuffersOES = fakeGenRenderbuffers;
    // The ES 2 table reuses the same fakes and adds those for shaders and programs.
    Functions.GetIntegerv = fakeGetIntegerv;
    Functions.GetFloatv = fakeGetFloatv;
    Functions.GetString = fakeGetString;
    Functions.GetShaderiv = fakeGetShaderiv;
    Functions.GetProgramiv = fakeGetProgramiv;
    Functions.GetShaderInfoLog = fakeGetShaderInfoLog;
    Functions.GetProgramInfoLog = fakeGetProgramInfoLog;
    Functions.GenBuffers = fakeGenBuffers;
    Functions.GenTextures = fakeGenTextures;
    Functions.GenFramebuffers = fakeGenFramebuffers;
    Functions.CheckFramebufferStatus = fakeCheckFramebufferStatus;
    Functions.GenRenderbuffers = fakeGenRenderbuffers;
    Functions.CreateShader = fakeCreateShader;
    Functions.CreateProgram = fakeCreateProgram;
    g_current = this;
}

RecordingGL::~RecordingGL()
{
    // A newer recorder may have taken over; destroying an older one must not switch that one off.
    if (g_current == this)
        g_current = nullptr;
}

RecordingGL* RecordingGL::current() { return g_current; }

// Returns copies in call order, so the result is unaffected by later calls.
std::vector<GLCall> RecordingGL::named(const std::string& name) const
{
    std::vector<GLCall> out;
    for (const GLCall& c : Calls)
        if (c.Name == name)
            out.push_back(c);
    return out;
}

// One line per call, with the arguments as recorded: generating two buffers prints
// "glGenBuffers(2)".
std::string RecordingGL::dump() const
{
    std::ostringstream os;
    for (const GLCall& c : Calls) {
        os << c.Name << "(";
        for (size_t i = 0; i < c.Args.size(); ++i)
            os << (i ? ", " : "") << c.Args[i];
        os << ")\n";
    }
    return os.str();
}

} // namespace testkit
