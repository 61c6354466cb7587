/*
 * Turns GLSL source files into linked GL programs and describes their inputs in engine tables. The
 * manager's createShader looks the name up first, then has createShaderCode read and compile each
 * stage, and createShaderInternal builds and registers the CGLSLShader. Its constructor attaches
 * both stages and calls linkProgram, which asks GL for the active attributes and uniforms and
 * fills the vertex attribute and parameter arrays. After a successful link the shader lets go of
 * its stage objects. Failures travel upwards as a null pointer or a cleared Valid flag, with
 * compile and link errors logged. CGLSLShaderHandler separately checks the language version the
 * driver reports.
 */
#include "eng/video/gl/CGLSLShader.h"

#include "eng/IDevice.h"
#include "eng/core/ProcessBuffer.h"
#include "eng/io/IFileSystem.h"
#include "eng/io/IReadFile.h"
#include "eng/os/Printer.h"
#include "eng/video/ShaderParameterNames.h"
#include "eng/video/gl/CCommonGLDriverBase.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace eng {
namespace video {

namespace {
// GL reports these; anything beyond is a broken driver, not a shader.
constexpr GLint MaxInfoLog = 1 << 16;
// This and the next limit are tested in linkProgram before its arrays and name buffers are
// allocated.
constexpr GLint MaxShaderNameLength = 1 << 12;
constexpr GLint MaxActive = 4096;

// Asks GL for the stage, so callers need only the shader name. Used for log messages.
const char* stageName(const GLES2Functions& gl, GLuint shader)
{
    GLint type = 0;
    gl.GetShaderiv(shader, GL_SHADER_TYPE, &type);
    return type == GL_VERTEX_SHADER ? "vertex" : "fargment";
}

// Reads an info log of the reported length, capped, whatever the driver says it wrote.
template <typename GetLog>
std::string readInfoLog(GLint length, GetLog getLog)
{
    if (length < 1)
        return std::string();
    if (length > MaxInfoLog)
        length = MaxInfoLog;
    // The extra zero byte keeps the text terminated even if the driver fills all of length, so the
    // strlen below stays inside the buffer. A reported length of 70000 is cut to 65536 first.
    std::vector<char> buffer((size_t)length + 1, 0);
    GLsizei got = 0;
    getLog(length, &got, buffer.data());
    // The driver's written count is believed only within 1 to length; otherwise the terminator
    // decides.
    return std::string(buffer.data(), got > 0 && got <= length ? (size_t)got : std::strlen(buffer.data()));
}

std::string shaderLog(const GLES2Functions& gl, GLuint shader)
{
    GLint length = 0;
    gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    return readInfoLog(length,
                       [&](GLsizei size, GLsizei* got, char* out) { gl.GetShaderInfoLog(shader, size, got, out); });
}

// Takes the length from the caller, since linkProgram has already queried it.
std::string programLog(const GLES2Functions& gl, GLuint program, GLint length)
{
    return readInfoLog(length,
                       [&](GLsizei size, GLsizei* got, char* out) { gl.GetProgramInfoLog(program, size, got, out); });
}
} // namespace

// Booleans share the integer types, as GL lets them be set through the integer uniform calls.
// Types without an engine counterpart give 255.
u8 getGLSLValueType(u32 glType)
{
    switch (glType) {
    case GL_INT:
    case GL_BOOL: return ESPVT_INT;
    case GL_FLOAT: return ESPVT_FLOAT;
    case GL_FLOAT_VEC2: return ESPVT_FLOAT2;
    case GL_FLOAT_VEC3: return ESPVT_FLOAT3;
    case GL_FLOAT_VEC4: return ESPVT_FLOAT4;
    case GL_INT_VEC2:
    case GL_BOOL_VEC2: return ESPVT_INT2;
    case GL_INT_VEC3:
    case GL_BOOL_VEC3: return ESPVT_INT3;
    case GL_INT_VEC4:
    case GL_BOOL_VEC4: return ESPVT_INT4;
    case GL_FLOAT_MAT2: return ESPVT_FLOAT2X2;
    case GL_FLOAT_MAT3: return ESPVT_FLOAT3X3;
    case GL_FLOAT_MAT4: return ESPVT_FLOAT4X4;
    case GL_SAMPLER_2D: return ESPVT_SAMPLER2D;
    case 0x8B5F: return ESPVT_SAMPLER3D;
    case GL_SAMPLER_CUBE: return ESPVT_SAMPLERCUBE;
    case 0x8B63: return ESPVT_SAMPLERRECT;
    default: return 255;
    }
}

// ---------------------------------------------------------------------------

CGLSLShaderCode::CGLSLShaderCode(const char* name, const char* const* sources, E_SHADER_TYPE type,
                                 CCommonGLDriverBase* driver, bool compile)
    : IShaderCode(name), Driver(driver), Shader(0), Compiled(false)
{
    const GLES2Functions* gl = Driver ? Driver->getGLES2Functions() : nullptr;
    if (!gl)
        return;
    Shader = gl->CreateShader(type == EST_VERTEX_SHADER ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    GLsizei count = 0;
    // The source list ends at its first null pointer, so an optional piece in the middle must be a
    // non-null string or everything after it is lost.
    while (sources && sources[count])
        ++count;
    // Null for the lengths tells GL that each string is zero-terminated.
    gl->ShaderSource(Shader, count, sources, nullptr);
    if (compile)
        compileShader();
}

CGLSLShaderCode::~CGLSLShaderCode()
{
    const GLES2Functions* gl = Driver ? Driver->getGLES2Functions() : nullptr;
    if (gl && Shader)
        gl->DeleteShader(Shader);
}

// Returns true only for the call that does the compiling; once Compiled is set, further calls
// return false and do nothing. It can be const because it changes only the GL object and the
// Compiled flag.
bool CGLSLShaderCode::compileShader() const
{
    const GLES2Functions* gl = Driver ? Driver->getGLES2Functions() : nullptr;
    if (Compiled || !gl || !Shader)
        return false;
    gl->CompileShader(Shader);
    GLint status = 0, logLength = 0;
    gl->GetShaderiv(Shader, GL_COMPILE_STATUS, &status);
    gl->GetShaderiv(Shader, GL_INFO_LOG_LENGTH, &logLength);
    if (status) {
        // GL's log length includes the terminator, so a length of 1 is an empty log. On success
        // the log is printed only if it contains "WARNING" in capitals.
        if (logLength >= 2) {
            const std::string log = shaderLog(*gl, Shader);
            const char* stage = stageName(*gl, Shader);
            if (log.find("WARNING") != std::string::npos)
                os::Printer::logf(ELL_WARNING, "GLSL %s shader program have warnings\n%s", stage, log.c_str());
        }
        Compiled = true;
        return true;
    }
    const std::string log = shaderLog(*gl, Shader);
    os::Printer::logf(ELL_ERROR, "GLSL %s shader failed to compile\n%s", stageName(*gl, Shader), log.c_str());
    return false;
}

// ---------------------------------------------------------------------------

CGLSLShader::CGLSLShader(u16 id, const char* name, const boost::intrusive_ptr<CGLSLShaderCode>& vertex,
                         const boost::intrusive_ptr<CGLSLShaderCode>& fragment, CCommonGLDriverBase* driver,
                         bool link)
    : IShader(id, name, driver), VertexCode(vertex), FragmentCode(fragment), Program(0), Linked(false)
{
    const GLES2Functions* f = gl();
    if (!f || !vertex || !fragment) {
        Valid = false;
        return;
    }
    Program = f->CreateProgram();
    if (!Program) {
        // Registered without a program it would draw nothing and never be made again.
        os::Printer::logf(ELL_ERROR, "%s : GLSL shader program could not be created", Name.c_str());
        Valid = false;
        return;
    }
    f->AttachShader(Program, vertex->getGLShader());
    f->AttachShader(Program, fragment->getGLShader());
    if (link && !linkProgram()) {
        // Valid has already been cleared by linkProgram, which is how createShaderInternal learns
        // of the failure. Zeroing Program keeps the destructor from deleting it again.
        f->DeleteProgram(Program);
        Program = 0;
    } else if (Linked) {
        releaseCode();
    }
}

// Needs both code pointers set. The detach calls take the shader names from them, so the pointers
// are cleared last.
void CGLSLShader::releaseCode()
{
    // A linked program needs its shaders no more; detached, the last release deletes each with the
    // driver's copy of its source and compiled form.
    if (const GLES2Functions* f = gl()) {
        f->DetachShader(Program, VertexCode->getGLShader());
        f->DetachShader(Program, FragmentCode->getGLShader());
    }
    VertexCode = nullptr;
    FragmentCode = nullptr;
}

// An empty shader with no program; linkProgram refuses it because Program is 0.
CGLSLShader::CGLSLShader(CCommonGLDriverBase* driver) : IShader(0, "", driver), Program(0), Linked(false) {}

CGLSLShader::~CGLSLShader()
{
    // After the driver's teardown the program is already gone; the driver is not asked again.
    if (Program) {
        if (const GLES2Functions* f = gl())
            f->DeleteProgram(Program);
    }
    Program = 0;
    deleteInfo();
    VertexCode = nullptr;
    FragmentCode = nullptr;
}

const GLES2Functions* CGLSLShader::gl() const
{
    // The driver of a GLSL shader is always an OpenGL driver.
    return Driver ? static_cast<CCommonGLDriverBase*>(Driver)->getGLES2Functions() : nullptr;
}

// Gives up the GL program while the driver can still delete it. The zeroed Program makes the
// destructor skip its own delete; the attribute and parameter tables stay until then.
void CGLSLShader::releaseDriverSpecificResources()
{
    if (Program) {
        if (const GLES2Functions* f = gl())
            f->DeleteProgram(Program);
    }
    Program = 0;
    VertexCode = nullptr;
    FragmentCode = nullptr;
}

// Frees the tables and zeroes their counts together, so no count outlives its array. It may run
// repeatedly, since deleting null does nothing.
void CGLSLShader::deleteInfo()
{
    delete[] VertexAttributes;
    VertexAttributes = nullptr;
    delete[] Parameters[ESS_VERTEX];
    Parameters[ESS_VERTEX] = nullptr;
    delete[] Parameters[ESS_FRAGMENT];
    Parameters[ESS_FRAGMENT] = nullptr;
    VertexAttributeCount = 0;
    VertexAttributeMask = 0;
    ParameterCount[0] = ParameterCount[1] = 0;
    AutomaticParameterCount[0] = AutomaticParameterCount[1] = 0;
}

// Returns false so that linkProgram can report, mark the shader invalid and leave in one
// statement.
bool CGLSLShader::failLink(const char* message)
{
    os::Printer::logf(ELL_ERROR, "%s : %s", Name.c_str(), message);
    Valid = false;
    return false;
}

// Links, then rebuilds the tables from what GL reports as active. Inputs the linker removed as
// unused do not appear in them.
bool CGLSLShader::linkProgram()
{
    const GLES2Functions* f = gl();
    if (!f || !Program)
        return false;
    f->LinkProgram(Program);
    GLint status = 0, logLength = 0;
    f->GetProgramiv(Program, GL_LINK_STATUS, &status);
    f->GetProgramiv(Program, GL_INFO_LOG_LENGTH, &logLength);
    if (!status) {
        const std::string log = programLog(*f, Program, logLength);
        os::Printer::logf(ELL_ERROR, "%s : GLSL shader program failed to link\n%s", Name.c_str(), log.c_str());
        Valid = false;
        return false;
    }
    if (logLength >= 2) {
        const std::string log = programLog(*f, Program, logLength);
        os::Printer::logf(ELL_WARNING, "%s : GLSL shader program has warnings\n%s", Name.c_str(), log.c_str());
    }

    GLint attributes = 0, uniforms = 0, attributeLength = 0, uniformLength = 0;
    f->GetProgramiv(Program, GL_ACTIVE_ATTRIBUTES, &attributes);
    f->GetProgramiv(Program, GL_ACTIVE_UNIFORMS, &uniforms);
    // Tables from an earlier link go before the new ones are built; without this a second link
    // would leak them.
    deleteInfo();
    f->GetProgramiv(Program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &attributeLength);
    if (uniforms > 0 && attributeLength == 0)
        return failLink("failed to find attribute information");
    f->GetProgramiv(Program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &uniformLength);
    // A program without uniforms has no uniform name length, and links all the same.
    if (uniforms > 0 && uniformLength == 0)
        return failLink("failed to find uniform information");
    // Checked before any allocation, because a negative value cast to size_t would ask for a huge
    // array. A name length of 4096 passes and 4097 is refused.
    if (attributes < 0 || uniforms < 0 || attributes > MaxActive || uniforms > MaxActive || attributeLength < 0 ||
        uniformLength < 0 || attributeLength > MaxShaderNameLength || uniformLength > MaxShaderNameLength)
        return failLink("implausible program information");

    if (attributes > 0) {
        VertexAttributes = new SShaderVertexAttributeDef[(size_t)attributes];
        std::vector<char> name((size_t)attributeLength + 1, 0);
        u32 count = 0;
        // The array has room for every active attribute, but the stored count is a u8, so filling
        // stops at 255.
        for (GLint i = 0; i < attributes && count < 255; ++i) {
            GLsizei length = 0;
            GLint size = 0;
            GLenum type = 0;
            name[0] = 0;
            f->GetActiveAttrib(Program, (GLuint)i, attributeLength + 1, &length, &size, &type, name.data());
            // The buffer holds attributeLength + 1 characters; its last one is forced to zero so
            // the name ends whatever the driver wrote.
            name[(size_t)attributeLength] = 0;
            const E_VERTEX_ATTRIBUTE attribute = guessShaderVertexAttribute(name.data());
            // Names that map to 30 or above are left out of the table. This also keeps the shift
            // for the mask below 32 bits.
            if ((u32)attribute >= 30)
                continue;
            SShaderVertexAttributeDef& def = VertexAttributes[count++];
            def.Name = core::SSharedString(name.data());
            def.Attribute = (u16)attribute;
            // The loop index only enumerates active attributes; the location GL assigned is a
            // different number and must be asked for by name.
            def.Index = (u16)f->GetAttribLocation(Program, name.data());
            // One bit per attribute present: attributes 0 and 3 give a mask of 9.
            VertexAttributeMask |= 1u << (u32)attribute;
        }
        VertexAttributeCount = (u8)count;
    }

    if (uniforms > 0) {
        SShaderParameterDef* defs = new SShaderParameterDef[(size_t)uniforms];
        // A GL program has one set of uniforms for both stages, so all of them go in the vertex
        // table and the fragment table stays empty. Storing the pointer at once lets deleteInfo
        // free the array.
        Parameters[ESS_VERTEX] = defs;
        ParameterCount[ESS_VERTEX] = (u16)uniforms;
        // Starts at the top value so that any smaller SubId found below replaces it; 255 remains
        // if there is none.
        LowestLightSubID = 255;
        std::vector<char> name((size_t)uniformLength + 1, 0);
        for (GLint i = 0; i < uniforms; ++i) {
            GLsizei length = 0;
            GLint size = 0;
            GLenum glType = 0;
            name[0] = 0;
            f->GetActiveUniform(Program, (GLuint)i, uniformLength + 1, &length, &size, &glType, name.data());
            name[(size_t)uniformLength] = 0;
            const u8 valueType = getGLSLValueType(glType);
            u32 type = (u32)guessShaderParameterType(name.data());
            // The name is tried first. If it is not recognised, the GL type decides: samplers
            // become type 2 and everything else type 0.
            if (type == 255)
                type = valueType >= ESPVT_SAMPLER2D && valueType <= ESPVT_SAMPLERRECT ? 2u : 0u;
            SShaderParameterDef& def = defs[i];
            def.Name = core::SSharedString(name.data());
            def.Type = (u16)type;
            def.ValueType = valueType;
            def.SubId = guessSubIdFromName(name.data(), (E_SHADER_PARAMETER_TYPE)type);
            // GL reports the number of array elements, which is 1 for a uniform that is not an
            // array.
            def.ArraySize = size > 0 ? (u32)size : 0;
            // GL answers -1 for a uniform without a location, which is stored here as 0xFFFFFFFF.
            def.Index = (u32)f->GetUniformLocation(Program, name.data());
            // Keeps the smallest SubId among parameters of types 21 to 31: SubIds 2, 1 and 3 leave
            // 1.
            if (type >= 21 && type <= 31 && def.SubId < LowestLightSubID)
                LowestLightSubID = def.SubId;
        }
    }
    Linked = true;
    // Runs once every entry is complete. Each entry carries its own GL location, so its place in
    // the table need not match GL's order.
    AutomaticParameterCount[ESS_VERTEX] = sortParameters(Parameters[ESS_VERTEX], ParameterCount[ESS_VERTEX]);
    return true;
}

// ---------------------------------------------------------------------------

u32 CGLSLShaderHandler::parseVersion(const char* text, std::string* kept)
{
    if (!text)
        return 0;
    std::string s(text, strnlen(text, 256));
    const size_t dot = s.find('.');
    if (dot != std::string::npos && dot > 0) {
        // Cuts the number out of a longer text, from the one character before the first dot to the
        // next blank: "OpenGL ES GLSL ES 3.00 build" leaves "3.00". Text without a dot is parsed
        // from its start.
        size_t end = s.find_first_of(" \t", dot);
        s = s.substr(dot - 1, end == std::string::npos ? std::string::npos : end - (dot - 1));
    }
    if (kept)
        *kept = s;
    // Decimal number: optional '-', digits, optional fraction, optional exponent.
    const char* p = s.c_str();
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    float value = 0.f;
    while (*p >= '0' && *p <= '9')
        value = value * 10.f + (float)(*p++ - '0');
    if (*p == '.') {
        ++p;
        float scale = 0.1f;
        while (*p >= '0' && *p <= '9') {
            value += (float)(*p++ - '0') * scale;
            scale *= 0.1f;
        }
    }
    if (*p == 'e' || *p == 'E') {
        ++p;
        bool negExp = false;
        if (*p == '-') {
            negExp = true;
            ++p;
        }
        int e = 0;
        // Stops taking digits once the exponent reaches 100, so the integer cannot overflow; the
        // largest result is 999.
        while (*p >= '0' && *p <= '9' && e < 100)
            e = e * 10 + (*p++ - '0');
        value *= std::pow(10.f, negExp ? (float)-e : (float)e);
    }
    if (negative)
        value = -value;
    // Written as a negated test so that NaN, which a zero times an infinite power gives, is
    // refused as well. The upper bound keeps the conversion to u32 in range.
    if (!(value > 0.f) || value > 1000.f)
        return 0;
    const float whole = std::floor(value);
    const float fraction = value - whole;
    return (u32)whole * 100u + (u32)std::ceil(10.f * fraction);
}

// Requires GL 2.00 or later and a language version of at least 100. Version is overwritten even
// when the second test fails.
bool CGLSLShaderHandler::doVersionCheck(u32 glVersion, const GLES2Functions* gl)
{
    if (glVersion < 200 || !gl)
        return false;
    std::string kept;
    Version = parseVersion(reinterpret_cast<const char*>(gl->GetString(GL_SHADING_LANGUAGE_VERSION)), &kept);
    if (Version < 100)
        return false;
    os::Printer::logf(ELL_INFORMATION, "    GLSL|ES version %s", kept.c_str());
    GLint formats = 0;
    gl->GetIntegerv(GL_NUM_SHADER_BINARY_FORMATS, &formats);
    os::Printer::logf(ELL_INFORMATION, "    GLSL|ES number of binary shader format supported %d", formats);
    // GL writes as many values as it reported, so the list is sized from that count, after the
    // count itself is bounded.
    if (formats > 0 && formats <= 256) {
        std::vector<GLint> list((size_t)formats, 0);
        gl->GetIntegerv(GL_SHADER_BINARY_FORMATS, list.data());
        for (GLint v : list)
            os::Printer::logf(ELL_INFORMATION, "     - Shader binary format %d", v);
    }
    return true;
}

// ---------------------------------------------------------------------------

CGLSLShaderManager::CGLSLShaderManager() {}

CGLSLShaderManager::~CGLSLShaderManager() {}

void CGLSLShaderManager::init(IVideoDriver* driver, bool addWorkingDirectory)
{
    ICodeShaderManager::init(driver, addWorkingDirectory);
}

CCommonGLDriverBase* CGLSLShaderManager::glDriver() const { return static_cast<CCommonGLDriverBase*>(Driver); }

boost::intrusive_ptr<IShader> CGLSLShaderManager::createEmptyShader(const char*)
{
    // Passing false makes the pointer take over the reference the new object starts with; adding
    // another would keep the object from ever being freed.
    return boost::intrusive_ptr<IShader>(new CGLSLShader(glDriver()), false);
}

boost::intrusive_ptr<CGLSLShader> CGLSLShaderManager::createShader(const char* name, const char* vertexFile,
                                                                   const char* vertexDefines,
                                                                   const char* fragmentFile,
                                                                   const char* fragmentDefines,
                                                                   io::IReadFile* vertexRead,
                                                                   io::IReadFile* fragmentRead)
{
    // A name already registered returns the existing shader, and the files and defines passed in
    // are ignored. 0xFFFF means the name is unknown.
    const u16 id = getId(name);
    if (id != 0xFFFF)
        return boost::intrusive_ptr<CGLSLShader>(static_cast<CGLSLShader*>(getShader(id).get()));
    boost::intrusive_ptr<CGLSLShaderCode> vertex = createShaderCode(vertexFile, EST_VERTEX_SHADER, vertexDefines,
                                                                    vertexRead);
    if (!vertex)
        return nullptr;
    boost::intrusive_ptr<CGLSLShaderCode> fragment = createShaderCode(fragmentFile, EST_FRAGMENT_SHADER,
                                                                      fragmentDefines, fragmentRead);
    if (!fragment)
        return nullptr;
    return createShaderInternal(name, vertex, fragment);
}

boost::intrusive_ptr<CGLSLShader> CGLSLShaderManager::createShaderInternal(
    const char* name, const boost::intrusive_ptr<CGLSLShaderCode>& vertex,
    const boost::intrusive_ptr<CGLSLShaderCode>& fragment)
{
    boost::intrusive_ptr<CGLSLShader> shader(new CGLSLShader(getNextFreeId(), name, vertex, fragment, glDriver(), true),
                                             false);
    // Returning null here drops the only reference, so the failed shader is destroyed at once.
    if (shader->getID() == 0xFFFF || !shader->isValid())
        return nullptr;
    if (!addShader(shader))
        return nullptr;
    return shader;
}

// Returns compiled code for a file and its defines, reusing a known one where possible. A caller
// may pass an open file; otherwise the file is opened by name.
boost::intrusive_ptr<CGLSLShaderCode> CGLSLShaderManager::createShaderCode(const char* fileName, E_SHADER_TYPE type,
                                                                           const char* defines, io::IReadFile* file)
{
    if (!fileName)
        return nullptr;
    // Must come before the source list is built, which puts the additional config ahead of the
    // shader text.
    initAdditionalConfig("glsl.config");
    u32 nameLength = 0;
    char* codeName = makeShaderCodeName(fileName, nullptr, defines, &nameLength);
    // Gives the name buffer back on every return path below, so no early exit has to do it.
    struct NameGuard {
        char* p;
        ~NameGuard()
        {
            if (p)
                core::releaseProcessBuffer(p);
        }
    } guard{codeName};

    if (codeName) {
        // The lookup name is built from the file name and the defines, and a match returns without
        // reading the file.
        boost::intrusive_ptr<IShaderCode> known = getShaderCode(codeName);
        if (known)
            return boost::intrusive_ptr<CGLSLShaderCode>(static_cast<CGLSLShaderCode*>(known.get()));
    }

    // Records who owns the file: only one opened here is dropped, while a file passed in stays
    // with the caller.
    bool opened = false;
    if (!file) {
        IDevice* device = Driver ? Driver->getDevice() : nullptr;
        io::IFileSystem* fs = device ? device->getFileSystem().get() : nullptr;
        file = fs ? fs->createAndOpenFile(fileName) : nullptr;
        if (!file)
            return nullptr;
        opened = true;
    }
    const long size = file->getSize();
    std::string text;
    bool ok = size >= 0 && size <= MaxSourceSize;
    if (ok) {
        text.resize((size_t)size);
        // A short read counts as failure, while an empty file passes without a read. The size
        // limit was checked first, so the casts see a bounded value.
        const s32 got = size > 0 ? file->read(text.data(), (u32)size) : 0;
        ok = got == (s32)size;
    }
    // Done before the result is tested, so a failed read also lets go of the file.
    if (opened)
        file->drop();
    if (!ok) {
        os::Printer::logf(ELL_ERROR, "error reading %s", fileName);
        return nullptr;
    }

    // GL joins these in order, so the defines take effect before the shader text. Options that are
    // off still supply a non-null string, because the CGLSLShaderCode constructor stops at the
    // first null. The lone newline ends a last define that lacks one, which would otherwise run
    // into the first line of the text.
    const char* sources[9] = {
        Driver && Driver->getOption(IVideoDriver::EO_GLSL_HIGH_PRECISION) ? "#define LUMENFIN_USE_HIGHP\n" : "",
        Driver && Driver->getOption(IVideoDriver::EO_GLSL_BIAS) ? "#define LUMENFIN_USE_BIAS\n" : "",
        Driver && Driver->getOption(IVideoDriver::EO_GLSL_FORCE_BIAS) ? "#define LUMENFIN_FORCE_USE_BIAS\n" : "",
        "#define LUMENFIN_OPENGLES_1_1\n#define LUMENFIN_OPENGLES_2\n",
        getAdditionalConfig() && getAdditionalConfigLength() > 0 ? getAdditionalConfig() : "",
        defines ? defines : "",
        "\n",
        text.c_str(),
        nullptr};
    boost::intrusive_ptr<CGLSLShaderCode> code(
        new CGLSLShaderCode(codeName ? codeName : fileName, sources, type, glDriver(), true), false);
    // The constructor cannot return a failure, so the flag is asked instead; on null the code
    // object goes and deletes its GL shader.
    if (!code->isCompiled())
        return nullptr;
    return code;
}

} // namespace video
} // namespace eng
