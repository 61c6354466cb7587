#pragma once
// GLSL programs of the OpenGL ES 2.0 driver: compiled stage sources, linked
// programs whose attributes and uniforms become shader parameters, the GLSL
// version check and the shader manager that builds them from files.
#include "eng/video/IShaderManager.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace io {
class IReadFile;
}
namespace video {

class CCommonGLDriverBase;
struct GLES2Functions;

// Stage kinds of a source.
enum E_SHADER_TYPE : u32 { EST_VERTEX_SHADER = 4, EST_FRAGMENT_SHADER = 14 };

// Value type of a GLSL uniform type; 255 for types the engine does not feed.
u8 getGLSLValueType(u32 glType);

class CGLSLShaderCode : public IShaderCode {
public:
    // sources: null-terminated list of zero-terminated strings, concatenated by GL.
    CGLSLShaderCode(const char* name, const char* const* sources, E_SHADER_TYPE type, CCommonGLDriverBase* driver,
                    bool compile);
    ~CGLSLShaderCode() override;

    void serializeAttributes(io::IAttributes*) const override {}
    void deserializeAttributes(io::IAttributes*) override {}

    // True only when this call compiled the source successfully.
    bool compileShader() const;
    bool isCompiled() const { return Compiled; }
    u32 getGLShader() const { return Shader; }

private:
    CCommonGLDriverBase* Driver;
    u32 Shader;
    mutable bool Compiled;
};

class CGLSLShader : public IShader {
public:
    CGLSLShader(u16 id, const char* name, const boost::intrusive_ptr<CGLSLShaderCode>& vertex,
                const boost::intrusive_ptr<CGLSLShaderCode>& fragment, CCommonGLDriverBase* driver, bool link);
    // An empty shader without program.
    explicit CGLSLShader(CCommonGLDriverBase* driver);
    ~CGLSLShader() override;

    void serializeAttributes(io::IAttributes*) const override {}
    void deserializeAttributes(io::IAttributes*) override {}
    void releaseDriverSpecificResources() override;

    bool linkProgram();
    void deleteInfo();

    u32 getGLProgram() const { return Program; }
    bool isLinked() const { return Linked; }

private:
    bool failLink(const char* message);
    void releaseCode();
    const GLES2Functions* gl() const;

    boost::intrusive_ptr<CGLSLShaderCode> VertexCode;
    boost::intrusive_ptr<CGLSLShaderCode> FragmentCode;
    u32 Program;
    bool Linked;
};

class CGLSLShaderHandler {
public:
    // glVersion: OpenGL ES version times 100. True when GLSL ES 1.00 or later is there.
    bool doVersionCheck(u32 glVersion, const GLES2Functions* gl);
    bool initShaderHandler(IShaderManager*) { return true; }
    u32 getGLSLVersion() const { return Version; }

    // The version number of a SHADING_LANGUAGE_VERSION text (100 for "1.00"); kept is the
    // part of the text the number was read from.
    static u32 parseVersion(const char* text, std::string* kept);

private:
    u32 Version = 0;
};

class CGLSLShaderManager : public ICodeShaderManager {
public:
    CGLSLShaderManager();
    ~CGLSLShaderManager() override;

    // The driver handed to init must be an OpenGL driver (CCommonGLDriverBase).
    void init(IVideoDriver* driver, bool addWorkingDirectory) override;
    boost::intrusive_ptr<IShader> createEmptyShader(const char* name) override;

    boost::intrusive_ptr<CGLSLShader> createShader(const char* name, const char* vertexFile,
                                                   const char* vertexDefines, const char* fragmentFile,
                                                   const char* fragmentDefines, io::IReadFile* vertexRead = nullptr,
                                                   io::IReadFile* fragmentRead = nullptr);
    boost::intrusive_ptr<CGLSLShaderCode> createShaderCode(const char* fileName, E_SHADER_TYPE type,
                                                           const char* defines, io::IReadFile* file);
    boost::intrusive_ptr<CGLSLShader> createShaderInternal(const char* name,
                                                           const boost::intrusive_ptr<CGLSLShaderCode>& vertex,
                                                           const boost::intrusive_ptr<CGLSLShaderCode>& fragment);

    // Caps on what is read from a source file.
    static constexpr long MaxSourceSize = 1 << 22;

private:
    CCommonGLDriverBase* glDriver() const;
};

} // namespace video
} // namespace eng
