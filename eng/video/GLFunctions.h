/*
 * Declares two tables of OpenGL ES function pointers and fills them by name at run time. Each list
 * macro is expanded twice: once to declare members that start null, and once inside Load to look
 * up the same names, so a function added to a list is both declared and loaded. Load takes the
 * lookup as a callable and passes each name through gldetail::Resolve. An unresolved core name is
 * counted and can be reported by name, while an unresolved extension just leaves a null pointer.
 * Load has to run before calls go through a table.
 */
#pragma once
// OpenGL ES entry points, one table per driver generation. Every GL call of the
// drivers and of the platform's context goes through a table, so a test can put
// a recording fake in place of the real library.
//
// Core entries must resolve when a table is loaded; extension entries may stay
// null. A non-null extension entry does not prove the extension is there (the
// GL dispatch library hands out stubs for any name): check the extension string.
#include <GLES/gl.h>
#include <GLES/glext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <string>
#include <vector>

namespace eng::video {

// Core OpenGL ES 2.0, each entry named after its function without "gl".
#define REEF_GLES2_CORE(X) \
    X(ActiveTexture) X(AttachShader) X(BindAttribLocation) X(BindBuffer) X(BindFramebuffer) \
    X(BindRenderbuffer) X(BindTexture) X(BlendColor) X(BlendEquation) X(BlendEquationSeparate) X(BlendFunc) \
    X(BlendFuncSeparate) X(BufferData) X(BufferSubData) X(CheckFramebufferStatus) X(Clear) X(ClearColor) \
    X(ClearDepthf) X(ClearStencil) X(ColorMask) X(CompileShader) X(CompressedTexImage2D) \
    X(CompressedTexSubImage2D) X(CopyTexImage2D) X(CopyTexSubImage2D) X(CreateProgram) X(CreateShader) \
    X(CullFace) X(DeleteBuffers) X(DeleteFramebuffers) X(DeleteProgram) X(DeleteRenderbuffers) X(DeleteShader) \
    X(DeleteTextures) X(DepthFunc) X(DepthMask) X(DepthRangef) X(DetachShader) X(Disable) \
    X(DisableVertexAttribArray) X(DrawArrays) X(DrawElements) X(Enable) X(EnableVertexAttribArray) X(Finish) \
    X(Flush) X(FramebufferRenderbuffer) X(FramebufferTexture2D) X(FrontFace) X(GenBuffers) X(GenFramebuffers) \
    X(GenRenderbuffers) X(GenTextures) X(GenerateMipmap) X(GetActiveAttrib) X(GetActiveUniform) \
    X(GetAttachedShaders) X(GetAttribLocation) X(GetBooleanv) X(GetBufferParameteriv) X(GetError) X(GetFloatv) \
    X(GetFramebufferAttachmentParameteriv) X(GetIntegerv) X(GetProgramInfoLog) X(GetProgramiv) \
    X(GetRenderbufferParameteriv) X(GetShaderInfoLog) X(GetShaderPrecisionFormat) X(GetShaderSource) \
    X(GetShaderiv) X(GetString) X(GetTexParameterfv) X(GetTexParameteriv) X(GetUniformLocation) \
    X(GetUniformfv) X(GetUniformiv) X(GetVertexAttribPointerv) X(GetVertexAttribfv) X(GetVertexAttribiv) \
    X(Hint) X(IsBuffer) X(IsEnabled) X(IsFramebuffer) X(IsProgram) X(IsRenderbuffer) X(IsShader) X(IsTexture) \
    X(LineWidth) X(LinkProgram) X(PixelStorei) X(PolygonOffset) X(ReadPixels) X(ReleaseShaderCompiler) \
    X(RenderbufferStorage) X(SampleCoverage) X(Scissor) X(ShaderBinary) X(ShaderSource) X(StencilFunc) \
    X(StencilFuncSeparate) X(StencilMask) X(StencilMaskSeparate) X(StencilOp) X(StencilOpSeparate) \
    X(TexImage2D) X(TexParameterf) X(TexParameterfv) X(TexParameteri) X(TexParameteriv) X(TexSubImage2D) \
    X(Uniform1f) X(Uniform1fv) X(Uniform1i) X(Uniform1iv) X(Uniform2f) X(Uniform2fv) X(Uniform2i) \
    X(Uniform2iv) X(Uniform3f) X(Uniform3fv) X(Uniform3i) X(Uniform3iv) X(Uniform4f) X(Uniform4fv) \
    X(Uniform4i) X(Uniform4iv) X(UniformMatrix2fv) X(UniformMatrix3fv) X(UniformMatrix4fv) X(UseProgram) \
    X(ValidateProgram) X(VertexAttrib1f) X(VertexAttrib1fv) X(VertexAttrib2f) X(VertexAttrib2fv) \
    X(VertexAttrib3f) X(VertexAttrib3fv) X(VertexAttrib4f) X(VertexAttrib4fv) X(VertexAttribPointer) \
    X(Viewport)

// OpenGL ES 3.0 entry points that an ES 2.0 driver may use when the context is 3.x
// (Mesa gives one for an ES 2.0 request): multisampled buffers and their resolve.
typedef void(GL_APIENTRYP GLRenderbufferStorageMultisampleProc)(GLenum target, GLsizei samples, GLenum internalformat,
                                                                GLsizei width, GLsizei height);
// Both rectangles are passed as two opposite corners, not as a corner and a size: a 64 by 32 block
// at (16, 8) is 16, 8, 80, 40.
typedef void(GL_APIENTRYP GLBlitFramebufferProc)(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0,
                                                 GLint dstY0, GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter);
// Has the same parameters as glDiscardFramebufferEXT, which is in the list below for contexts that
// offer the extension instead. attachments points to numAttachments enums, and the contents of the
// named attachments are undefined after the call, so it belongs after the last read of them, such
// as a resolve.
typedef void(GL_APIENTRYP GLInvalidateFramebufferProc)(GLenum target, GLsizei numAttachments,
                                                       const GLenum* attachments);

// Extensions (and the ES 3.0 entries above) the ES 2.0 driver may use:
// X(pointer type, name without "gl").
#define REEF_GLES2_EXT(X) \
    X(GLRenderbufferStorageMultisampleProc, RenderbufferStorageMultisample) \
    X(GLBlitFramebufferProc, BlitFramebuffer) \
    X(GLInvalidateFramebufferProc, InvalidateFramebuffer) \
    X(PFNGLDISCARDFRAMEBUFFEREXTPROC, DiscardFramebufferEXT) \
    X(PFNGLMAPBUFFEROESPROC, MapBufferOES) \
    X(PFNGLUNMAPBUFFEROESPROC, UnmapBufferOES) \
    X(PFNGLGETBUFFERPOINTERVOESPROC, GetBufferPointervOES) \
    X(PFNGLMAPBUFFERRANGEEXTPROC, MapBufferRangeEXT) \
    X(PFNGLFLUSHMAPPEDBUFFERRANGEEXTPROC, FlushMappedBufferRangeEXT) \
    X(PFNGLBINDVERTEXARRAYOESPROC, BindVertexArrayOES) \
    X(PFNGLDELETEVERTEXARRAYSOESPROC, DeleteVertexArraysOES) \
    X(PFNGLGENVERTEXARRAYSOESPROC, GenVertexArraysOES) \
    X(PFNGLISVERTEXARRAYOESPROC, IsVertexArrayOES) \
    X(PFNGLEGLIMAGETARGETTEXTURE2DOESPROC, EGLImageTargetTexture2DOES) \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC, RenderbufferStorageMultisampleAPPLE) \
    X(PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC, ResolveMultisampleFramebufferAPPLE) \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEEXTPROC, RenderbufferStorageMultisampleEXT) \
    X(PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEEXTPROC, FramebufferTexture2DMultisampleEXT) \
    X(PFNGLTEXIMAGE3DOESPROC, TexImage3DOES) \
    X(PFNGLTEXSUBIMAGE3DOESPROC, TexSubImage3DOES) \
    X(PFNGLCOMPRESSEDTEXIMAGE3DOESPROC, CompressedTexImage3DOES) \
    X(PFNGLGETPROGRAMBINARYOESPROC, GetProgramBinaryOES) \
    X(PFNGLPROGRAMBINARYOESPROC, ProgramBinaryOES)

// Core OpenGL ES 1.1 (common profile, with the fixed-point forms).
#define REEF_GLES1_CORE(X) \
    X(ActiveTexture) X(AlphaFunc) X(AlphaFuncx) X(BindBuffer) X(BindTexture) X(BlendFunc) X(BufferData) \
    X(BufferSubData) X(Clear) X(ClearColor) X(ClearColorx) X(ClearDepthf) X(ClearDepthx) X(ClearStencil) \
    X(ClientActiveTexture) X(ClipPlanef) X(ClipPlanex) X(Color4f) X(Color4ub) X(Color4x) X(ColorMask) \
    X(ColorPointer) X(CompressedTexImage2D) X(CompressedTexSubImage2D) X(CopyTexImage2D) X(CopyTexSubImage2D) \
    X(CullFace) X(DeleteBuffers) X(DeleteTextures) X(DepthFunc) X(DepthMask) X(DepthRangef) X(DepthRangex) \
    X(Disable) X(DisableClientState) X(DrawArrays) X(DrawElements) X(Enable) X(EnableClientState) X(Finish) \
    X(Flush) X(Fogf) X(Fogfv) X(Fogx) X(Fogxv) X(FrontFace) X(Frustumf) X(Frustumx) X(GenBuffers) \
    X(GenTextures) X(GetBooleanv) X(GetBufferParameteriv) X(GetClipPlanef) X(GetClipPlanex) X(GetError) \
    X(GetFixedv) X(GetFloatv) X(GetIntegerv) X(GetLightfv) X(GetLightxv) X(GetMaterialfv) X(GetMaterialxv) \
    X(GetPointerv) X(GetString) X(GetTexEnvfv) X(GetTexEnviv) X(GetTexEnvxv) X(GetTexParameterfv) \
    X(GetTexParameteriv) X(GetTexParameterxv) X(Hint) X(IsBuffer) X(IsEnabled) X(IsTexture) X(LightModelf) \
    X(LightModelfv) X(LightModelx) X(LightModelxv) X(Lightf) X(Lightfv) X(Lightx) X(Lightxv) X(LineWidth) \
    X(LineWidthx) X(LoadIdentity) X(LoadMatrixf) X(LoadMatrixx) X(LogicOp) X(Materialf) X(Materialfv) \
    X(Materialx) X(Materialxv) X(MatrixMode) X(MultMatrixf) X(MultMatrixx) X(MultiTexCoord4f) \
    X(MultiTexCoord4x) X(Normal3f) X(Normal3x) X(NormalPointer) X(Orthof) X(Orthox) X(PixelStorei) \
    X(PointParameterf) X(PointParameterfv) X(PointParameterx) X(PointParameterxv) X(PointSize) X(PointSizex) \
    X(PolygonOffset) X(PolygonOffsetx) X(PopMatrix) X(PushMatrix) X(ReadPixels) X(Rotatef) X(Rotatex) \
    X(SampleCoverage) X(SampleCoveragex) X(Scalef) X(Scalex) X(Scissor) X(ShadeModel) X(StencilFunc) \
    X(StencilMask) X(StencilOp) X(TexCoordPointer) X(TexEnvf) X(TexEnvfv) X(TexEnvi) X(TexEnviv) X(TexEnvx) \
    X(TexEnvxv) X(TexImage2D) X(TexParameterf) X(TexParameterfv) X(TexParameteri) X(TexParameteriv) \
    X(TexParameterx) X(TexParameterxv) X(TexSubImage2D) X(Translatef) X(Translatex) X(VertexPointer) \
    X(Viewport)

// Extensions the ES 1.1 driver may use; the frame buffer objects come from
// GL_OES_framebuffer_object here.
#define REEF_GLES1_EXT(X) \
    X(decltype(&::glPointSizePointerOES), PointSizePointerOES) \
    X(PFNGLBINDFRAMEBUFFEROESPROC, BindFramebufferOES) \
    X(PFNGLBINDRENDERBUFFEROESPROC, BindRenderbufferOES) \
    X(PFNGLCHECKFRAMEBUFFERSTATUSOESPROC, CheckFramebufferStatusOES) \
    X(PFNGLDELETEFRAMEBUFFERSOESPROC, DeleteFramebuffersOES) \
    X(PFNGLDELETERENDERBUFFERSOESPROC, DeleteRenderbuffersOES) \
    X(PFNGLFRAMEBUFFERRENDERBUFFEROESPROC, FramebufferRenderbufferOES) \
    X(PFNGLFRAMEBUFFERTEXTURE2DOESPROC, FramebufferTexture2DOES) \
    X(PFNGLGENFRAMEBUFFERSOESPROC, GenFramebuffersOES) \
    X(PFNGLGENRENDERBUFFERSOESPROC, GenRenderbuffersOES) \
    X(PFNGLGENERATEMIPMAPOESPROC, GenerateMipmapOES) \
    X(PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVOESPROC, GetFramebufferAttachmentParameterivOES) \
    X(PFNGLGETRENDERBUFFERPARAMETERIVOESPROC, GetRenderbufferParameterivOES) \
    X(PFNGLISFRAMEBUFFEROESPROC, IsFramebufferOES) \
    X(PFNGLISRENDERBUFFEROESPROC, IsRenderbufferOES) \
    X(PFNGLRENDERBUFFERSTORAGEOESPROC, RenderbufferStorageOES) \
    X(PFNGLBLENDEQUATIONOESPROC, BlendEquationOES) \
    X(PFNGLBLENDEQUATIONSEPARATEOESPROC, BlendEquationSeparateOES) \
    X(PFNGLBLENDFUNCSEPARATEOESPROC, BlendFuncSeparateOES) \
    X(PFNGLDRAWTEXIOESPROC, DrawTexiOES) \
    X(PFNGLDRAWTEXFOESPROC, DrawTexfOES) \
    X(PFNGLMAPBUFFEROESPROC, MapBufferOES) \
    X(PFNGLUNMAPBUFFEROESPROC, UnmapBufferOES) \
    X(PFNGLGETBUFFERPOINTERVOESPROC, GetBufferPointervOES) \
    X(PFNGLBINDVERTEXARRAYOESPROC, BindVertexArrayOES) \
    X(PFNGLDELETEVERTEXARRAYSOESPROC, DeleteVertexArraysOES) \
    X(PFNGLGENVERTEXARRAYSOESPROC, GenVertexArraysOES) \
    X(PFNGLISVERTEXARRAYOESPROC, IsVertexArrayOES) \
    X(PFNGLDISCARDFRAMEBUFFEREXTPROC, DiscardFramebufferEXT) \
    X(PFNGLEGLIMAGETARGETTEXTURE2DOESPROC, EGLImageTargetTexture2DOES) \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC, RenderbufferStorageMultisampleAPPLE) \
    X(PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC, ResolveMultisampleFramebufferAPPLE)

// The member type is taken from the prototype in the GL headers, so a misspelt name fails to
// compile and a signature cannot drift from the header. X(Clear) becomes decltype(&::glClear)
// Clear = nullptr. The operand of decltype is not evaluated, so the member creates no link
// dependency on the library.
#define REEF_GL_CORE_MEMBER(name) decltype(&::gl##name) name = nullptr;
// The type is an argument here because extension headers may give only the PFN typedef and hide
// the prototype behind GL_GLEXT_PROTOTYPES, which leaves decltype nothing to name.
#define REEF_GL_EXT_MEMBER(type, name) type name = nullptr;

namespace gldetail {
// Resolves "gl" + name through getProc (any callable taking const char* and
// returning a function or data pointer) into entry.
template <class Entry, class GetProc>
bool Resolve(Entry& entry, const char* name, GetProc& getProc)
{
    // The list spelling, capitals included, becomes part of the looked-up name: Clear gives
    // glClear. The string is a local so that its characters outlive the getProc call.
    std::string full = std::string("gl") + name;
    // The lookup returns one pointer type whatever the name, so it is cast to the entry's own
    // signature. The result is stored even when null, so loading a table again replaces an old
    // pointer instead of keeping it.
    entry = reinterpret_cast<Entry>(getProc(full.c_str()));
    return entry != nullptr;
}
} // namespace gldetail

// Works only inside Load: name must be a member, and missed, missing and getProc must be in scope
// under exactly these names. #name hands Resolve the text Clear, while "gl" #name joins two
// literals into glClear for the report. A miss does not stop the load, so one call reports the
// whole set of absent core functions.
#define REEF_GL_LOAD_CORE(name)                                                                                        \
    if (!gldetail::Resolve(name, #name, getProc)) {                                                                    \
        ++missed;                                                                                                      \
        if (missing)                                                                                                   \
            missing->push_back("gl" #name);                                                                            \
    }
// type is not needed to load the entry, since the member already has it, but the parameter must
// stay because the extension lists call X with two arguments. The result is ignored, so a missing
// extension changes neither the count nor the report.
#define REEF_GL_LOAD_EXT(type, name) gldetail::Resolve(name, #name, getProc);

// Function table for the ES 2.0 driver. A result of 0 from Load means that the core set is
// complete; with another result the entries that did resolve are still filled in. Extension
// entries need a null test before use whatever Load returned.
struct GLES2Functions {
    // The two lists share one scope, so a name may stand in only one of them: a repeat would
    // declare the member twice and fail to compile.
    REEF_GLES2_CORE(REEF_GL_CORE_MEMBER)
    REEF_GLES2_EXT(REEF_GL_EXT_MEMBER)

    // Fills every entry through getProc (eglGetProcAddress for the real library).
    // Returns the number of core entries that stayed null, naming them in *missing.
    template <class GetProc>
    int Load(GetProc getProc, std::vector<std::string>* missing = nullptr)
    {
        int missed = 0;
        // If getProc returns null for just glFinish, glHint and glMapBufferOES, the core pass
        // leaves missed at 2 and appends "glFinish" and "glHint" to *missing; the extension pass
        // then leaves MapBufferOES null and the count at 2.
        REEF_GLES2_CORE(REEF_GL_LOAD_CORE)
        REEF_GLES2_EXT(REEF_GL_LOAD_EXT)
        return missed;
    }
};

// Function table for the ES 1.1 driver, with the same loading contract as GLES2Functions. Names
// found in both versions, such as Clear or BindTexture, are separate members here, so this table
// must be loaded on its own.
struct GLES1Functions {
    // Frame buffer entries keep the OES suffix, so code written against the ES 2.0 table cannot
    // use the same member names for them.
    REEF_GLES1_CORE(REEF_GL_CORE_MEMBER)
    REEF_GLES1_EXT(REEF_GL_EXT_MEMBER)

    template <class GetProc>
    int Load(GetProc getProc, std::vector<std::string>* missing = nullptr)
    {
        // Counts afresh on each call, whereas *missing is appended to and not cleared, so a vector
        // reused for several loads holds the names from them all.
        int missed = 0;
        // The fixed-point forms, such as ClearColorx and Frustumx, are in the core list too, so a
        // library that lacks them gives a non-zero result even when the float forms resolve.
        REEF_GLES1_CORE(REEF_GL_LOAD_CORE)
        REEF_GLES1_EXT(REEF_GL_LOAD_EXT)
        return missed;
    }
};

#undef REEF_GL_LOAD_EXT
#undef REEF_GL_LOAD_CORE
#undef REEF_GL_EXT_MEMBER
#undef REEF_GL_CORE_MEMBER

} // namespace eng::video
