/*
 * Measures GL draws and clears by putting its own entries into a copy of the driver's function
 * table. Each wrapped entry finds the attached instance through a file-wide pointer and passes the
 * real call to the timing routine, which adds CPU seconds, calls and changed pixels to a map keyed
 * by the GL state at that moment. The caller attaches, switches timing on, counts each frame as it
 * ends, then detaches and prints, which also clears the totals for the next phase.
 */
#include "DrawCosts.h"

#include "eng/video/gl/CCommonGLDriverBase.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {
// The wrapped entries are plain functions: they reach the one attached instance through this.
DrawCosts* s_attached = nullptr;

// The process clock sums the CPU of all threads, so work done on rasteriser worker threads counts
// too.
double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
} // namespace

DrawCosts::~DrawCosts()
{
    // The driver may be gone by now: it is given its table back by Detach, while it lives.
    if (s_attached == this)
        s_attached = nullptr;
}

bool DrawCosts::Attach(eng::video::IVideoDriver* driver)
{
    // Lets a caller attach again on every frame; without this the next test would refuse, since an
    // instance is already attached.
    if (s_attached == this && m_driver == driver)
        return true;
    auto* gl = dynamic_cast<eng::video::CCommonGLDriverBase*>(driver);
    if (s_attached || !gl || !gl->getGLES2Functions())
        return false;
    m_driver = driver;
    m_own = gl->getGLES2Functions();
    m_wrapped = *m_own;
    m_wrapped.DrawElements = &DrawCosts::DrawElements;
    m_wrapped.DrawArrays = &DrawCosts::DrawArrays;
    m_wrapped.Clear = &DrawCosts::Clear;
    // Set before the table is handed over, because the wrapped entries use this pointer without a
    // null check.
    s_attached = this;
    gl->setGLFunctions(&m_wrapped);
    return true;
}

void DrawCosts::Detach()
{
    if (s_attached != this)
        return;
    m_on = false;
    // The cast needs no check: Attach stores only a driver that passed its dynamic_cast. The table
    // goes back before the pointer is cleared, so no wrapped entry runs without an instance.
    static_cast<eng::video::CCommonGLDriverBase*>(m_driver)->setGLFunctions(m_own);
    s_attached = nullptr;
    m_driver = nullptr;
}

DrawCosts::Kind DrawCosts::Now(GLenum mode, GLsizei count, GLbitfield clear) const
{
    GLint program = 0, unit = 0, texture = 0;
    m_own->GetIntegerv(GL_CURRENT_PROGRAM, &program);
    m_own->GetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    // The 2D binding query answers for the active unit only, so unit 0 is selected for it and the
    // client's unit restored afterwards.
    m_own->ActiveTexture(GL_TEXTURE0);
    m_own->GetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    m_own->ActiveTexture(GLenum(unit));
    return {GLuint(program), mode, count, clear, m_own->IsEnabled(GL_DEPTH_TEST) == GL_TRUE,
            m_own->IsEnabled(GL_BLEND) == GL_TRUE, texture};
}

template <class Fn>
void DrawCosts::Time(GLenum mode, GLsizei count, GLbitfield clear, Fn run)
{
    if (!m_on) {
        run();
        return;
    }
    const Kind kind = Now(mode, count, clear);
    const bool readBack = ReadsBack();
    if (readBack) {
        m_own->GetIntegerv(GL_VIEWPORT, m_viewport);
        ReadViewport(m_before);
    }
    // The first finish drains earlier work and the second has nothing left to wait for, so b - a
    // is the price of a finish alone. With a = 1.000, b = 1.001 and c = 1.005, the finish total
    // gains 1 ms and the draw's kind 4 ms, its own finish included. State queries and pixel reads
    // stay outside both intervals.
    m_own->Finish();
    const double a = ProcessSeconds();
    m_own->Finish();
    const double b = ProcessSeconds();
    run();
    m_own->Finish();
    const double c = ProcessSeconds();
    m_finishOnly += b - a;
    ++m_timed;
    Cost& cost = m_costs[kind];
    cost.seconds += c - b;
    ++cost.calls;
    if (readBack) {
        ReadViewport(m_after);
        for (size_t i = 0; i < m_after.size(); ++i)
            cost.changed += m_before[i] != m_after[i];
    }
}

void DrawCosts::ReadViewport(std::vector<uint32_t>& into)
{
    const GLint w = std::max(m_viewport[2], 0), h = std::max(m_viewport[3], 0);
    // Both reads of a draw use the same stored rectangle, so the two buffers match in size and can
    // be compared index by index.
    into.assign(size_t(w) * size_t(h), 0);
    if (!into.empty())
        m_own->ReadPixels(m_viewport[0], m_viewport[1], w, h, GL_RGBA, GL_UNSIGNED_BYTE, into.data());
}

void DrawCosts::CountFrame()
{
    // Tested before the increment, while the count still names the frame just ended: counts 0, 16,
    // 32 are the read ones.
    if (m_on && ReadsBack())
        ++m_readFrames;
    ++m_frames;
}

void GL_APIENTRY DrawCosts::DrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    DrawCosts* self = s_attached;
    self->Time(mode, count, 0, [&] { self->m_own->DrawElements(mode, count, type, indices); });
}

void GL_APIENTRY DrawCosts::DrawArrays(GLenum mode, GLint first, GLsizei count)
{
    DrawCosts* self = s_attached;
    self->Time(mode, count, 0, [&] { self->m_own->DrawArrays(mode, first, count); });
}

void GL_APIENTRY DrawCosts::Clear(GLbitfield mask)
{
    DrawCosts* self = s_attached;
    self->Time(0, 0, mask, [&] { self->m_own->Clear(mask); });
}

std::string DrawCosts::Name(const Kind& k)
{
    char name[160];
    if (k.clear)
        std::snprintf(name, sizeof name, "clear_%x", unsigned(k.clear));
    else
        std::snprintf(name, sizeof name, "program%u.mode%u.count%d.tex%d%s%s", k.program, k.mode, k.count,
                      k.texture, k.depth ? ".depth" : "", k.blend ? ".blend" : "");
    return name;
}

void DrawCosts::Put(const std::string& where)
{
    // At least 1, so printing with no frame counted does not divide by zero.
    const double frames = double(std::max<uint64_t>(m_frames, 1));
    const double readFrames = double(std::max<uint64_t>(m_readFrames, 1));
    std::vector<std::pair<Kind, Cost>> sorted(m_costs.begin(), m_costs.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second.seconds > b.second.seconds; });
    for (const auto& [kind, cost] : sorted) {
        const std::string name = where + ".draw." + Name(kind);
        std::printf("@@ %s.ms %.4f\n", name.c_str(), cost.seconds * 1e3 / frames);
        std::printf("@@ %s.calls %.4f\n", name.c_str(), double(cost.calls) / frames);
        std::printf("@@ %s.changed_px %.0f\n", name.c_str(), double(cost.changed) / readFrames);
    }
    // Divided by timed draws, not frames, so it compares with the cost of a single call.
    std::printf("@@ %s.draw.finish_only.ms %.4f\n", where.c_str(),
                m_timed ? m_finishOnly * 1e3 / double(m_timed) : 0.0);
    m_costs.clear();
    m_finishOnly = 0;
    m_timed = m_frames = m_readFrames = 0;
}
