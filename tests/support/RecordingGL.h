#pragma once
// A recording fake of the OpenGL ES 2.0 and 1.1 entry-point tables: every call is kept
// with its name and numeric arguments; queries answer from tables the test fills.
#include "eng/video/GLFunctions.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testkit {

struct GLCall {
    std::string Name;       // "glEnable", ...
    std::vector<double> Args; // integers, enums and floats; pointers as 0/1 (null or not)
};

class RecordingGL {
public:
    // Fills Functions and makes this the fake that the stubs record into.
    RecordingGL();
    ~RecordingGL();
    RecordingGL(const RecordingGL&) = delete;
    RecordingGL& operator=(const RecordingGL&) = delete;

    // Both generations record into the same call list; extension entries are filled too.
    eng::video::GLES2Functions Functions;
    eng::video::GLES1Functions Functions1;
    std::vector<GLCall> Calls;

    // Answers of glGetIntegerv / glGetFloatv / glGetString / glGetShaderiv / glGetProgramiv by pname.
    std::map<unsigned, std::vector<int>> Integers;
    std::map<unsigned, std::vector<float>> Floats;
    std::map<unsigned, std::string> Strings;
    std::map<unsigned, int> ShaderIntegers;
    std::map<unsigned, int> ProgramIntegers;
    std::string InfoLog;
    // The answer of glCheckFramebufferStatus (GL_FRAMEBUFFER_COMPLETE unless a test refuses).
    unsigned FramebufferStatus = 0x8CD5;
    // Names handed out by glGen* and glCreate*.
    unsigned NextName = 1;

    void clear() { Calls.clear(); }
    // Calls with this name, in order.
    std::vector<GLCall> named(const std::string& name) const;
    size_t count(const std::string& name) const { return named(name).size(); }
    // "glEnable(3042)"-style lines, for readable failures.
    std::string dump() const;

    static RecordingGL* current();
};

} // namespace testkit
