/*
 * Blends several child animators into one set of targets. compile lays out a slice per target with
 * room for each child's value and binds the children to write there; setBlendTimeTotal and update
 * shift weight from child 1 to child 0; updateWeightExchange turns those weights into one row per
 * target. blendRows then has the children compute and each track mix its slice by its row. A
 * change of children calls for a new compile before blending resumes.
 */
#include "Game/engine/3d/animation/CMySceneNodeAnimatorBlender.h"

#include <cmath>
#include <cstring>

using eng::u32;
using eng::u8;

void CMySceneNodeAnimatorBlender::compile(u8* buffer)
{
    NeedsCompile = false;
    const size_t n = Children.size();
    const int m = getTargetCount();
    // A buffer passed in must hold this many bytes. With two children and targets of 12 and 16
    // bytes, the slices start at 0 and 24, and child 1's value for the second target lies at 24 +
    // 16 = 40.
    const size_t total = size_t(getTargetsSize()) * n;
    if (!buffer) {
        OwnBuffer.assign(total, 0);
        buffer = OwnBuffer.data();
    } else {
        std::memset(buffer, 0, total);
    }
    m_animates.assign(size_t(m) * n, true);
    m_weightMatrix.resize(size_t(m) * n, 0.0f);
    // Compiling clears the child weights, so they have to be set again afterwards.
    Weights.assign(n, 0.0f);
    // Unbinds the other children first, so that none keeps an address from an earlier layout for a
    // target left unmatched below.
    for (size_t j = 1; j < n; ++j)
        for (int k = 0; k < Children[j]->getTargetCount(); ++k)
            Children[j]->setTarget(k, nullptr, nullptr);
    Slices.assign(size_t(m), nullptr);
    size_t offset = 0;
    for (int i = 0; i < m; ++i) {
        const size_t size = size_t(getTargetSize(i));
        u8* slice = buffer + offset;
        Slices[size_t(i)] = slice;
        Children[0]->setTarget(i, slice, nullptr);
        const eng::collada::SChannel* channel = getAnimationTrack(i);
        // Child 0 is bound by index, the others by compatible channel. A child without a match is
        // marked so that its weight for this target becomes zero.
        for (size_t j = 1; j < n; ++j)
            if (!channel || !Children[j]->setCompatibleTarget(*channel, slice + j * size))
                m_animates[size_t(i) * n + j] = false;
        offset += n * size;
    }
    RealTargets.assign(size_t(m), nullptr);
    Infos.clear();
    Infos.resize(size_t(m));
    if (n > 0)
        forceBind();
}

void CMySceneNodeAnimatorBlender::setBlendTimeTotal(int ms)
{
    m_blendTimeTotal = m_blendTimeLeft = ms;
    if (Weights.empty())
        return;
    if (ms <= 0 || Weights.size() == 1) {
        m_blendTimeLeft = 0;
        Weights[0] = 1.0f;
    } else {
        // The fade starts wholly on child 1, the outgoing animation, and ends wholly on child 0.
        Weights[0] = 0.0f;
        if (Weights.size() == 2)
            Weights[1] = 1.0f;
    }
    updateWeightExchange();
}

void CMySceneNodeAnimatorBlender::update(int dtMs)
{
    // Also guards the division below, as setBlendTimeTotal gives both times the same positive
    // value when a fade starts.
    if (m_blendTimeLeft <= 0 || Weights.size() < 2)
        return;
    m_blendTimeLeft -= dtMs;
    if (m_blendTimeLeft < 1)
        m_blendTimeLeft = 0;
    // With a total of 200 and 150 left, child 0 weighs 0.25 and child 1 weighs 0.75.
    const float c = float(m_blendTimeLeft) / float(m_blendTimeTotal);
    Weights[0] = 1.0f - c;
    Weights[1] = c;
    updateWeightExchange();
}

void CMySceneNodeAnimatorBlender::updateWeightExchange()
{
    const size_t n = Children.size();
    if (n == 0 || m_animates.size() != m_weightMatrix.size())
        return;
    const size_t m = m_weightMatrix.size() / n;
    for (size_t i = 0; i < m; ++i) {
        float* row = &m_weightMatrix[i * n];
        float sum = 0.0f;
        for (size_t j = 0; j < n; ++j) {
            row[j] = m_animates[i * n + j] && j < Weights.size() ? Weights[j] : 0.0f;
            sum += row[j];
        }
        // Rows are rescaled to sum to 1. If child 1 does not animate a target, weights 0.25 and
        // 0.75 give the row 0.25, 0, which becomes 1, 0, so the target is not scaled down during
        // the fade.
        if (std::fabs(sum - 1.0f) <= 0.000001f)
            continue;
        // Nothing to divide by here, so the row goes to child 0, which compile binds to every
        // target.
        if (sum == 0.0f)
            row[0] = 1.0f;
        else
            for (size_t j = 0; j < n; ++j)
                row[j] /= sum;
    }
}

const float* CMySceneNodeAnimatorBlender::getWeightRow(int target) const
{
    const size_t n = Children.size();
    if (n == 0 || target < 0 || size_t(target) * n >= m_weightMatrix.size())
        return nullptr;
    return &m_weightMatrix[size_t(target) * n];
}

bool CMySceneNodeAnimatorBlender::animates(int target, int child) const
{
    const size_t n = Children.size();
    const size_t at = size_t(target) * n + size_t(child);
    return target >= 0 && child >= 0 && size_t(child) < n && at < m_animates.size() && m_animates[at];
}

void CMySceneNodeAnimatorBlender::blendRows(u32 timeMs, bool apply)
{
    const int n = int(Children.size());
    // Children changed since the compile: the slices and rows are laid out for the old ones.
    if (n == 0 || NeedsCompile)
        return;
    // Each child with weight writes into its own places in the slices, so this must come before
    // the tracks mix them.
    for (int j = 0; j < n; ++j)
        if (Weights[size_t(j)] != 0.0f)
            Children[size_t(j)]->computeAnimationValues(timeMs);
    const int m = std::min(getTargetCount(), int(Slices.size()));
    for (int i = 0; i < m; ++i) {
        eng::collada::IAnimationTrackEx* track = getAnimationTrackEx(i);
        void* target = RealTargets[size_t(i)];
        const float* row = getWeightRow(i);
        if (!track || !target || !row)
            continue;
        // Both calls mix the same slice and row; the applying one also gets the target's entry in
        // Infos.
        if (apply)
            track->applyBlendedValue(Slices[size_t(i)], row, n, target, Infos[size_t(i)].get());
        else
            track->getBlendedValue(Slices[size_t(i)], row, n, target);
    }
}

void CMySceneNodeAnimatorBlender::computeAnimationValues(u32 timeMs) { blendRows(timeMs, false); }

void CMySceneNodeAnimatorBlender::applyAnimationValues(u32 timeMs) { blendRows(timeMs, true); }

const eng::scene::ITimelineController* CMySceneNodeAnimatorBlender::getTimelineCtrl() const
{
    // Child 0's controller stands for the whole blend, so during a fade callers see the timeline
    // of the incoming animation.
    return Children.empty() ? nullptr : Children.front()->getTimelineCtrl();
}

eng::scene::ITimelineController* CMySceneNodeAnimatorBlender::getTimelineCtrl()
{
    return Children.empty() ? nullptr : Children.front()->getTimelineCtrl();
}
