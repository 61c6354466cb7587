/*
 * Turns a list of points into one cubic per segment and evaluates it. Create runs placeNodes,
 * setTangents and setCoefficients in that order, because tangents need the segment directions and
 * coefficients need both tangents and lengths. GetPos then works from the stored coefficients. The
 * node count can differ from the caller's point count, as repeated points are dropped and long
 * segments cut, so segment indexes refer to the placed nodes.
 */
#include "EffectEditor/Efflib/CRNSpline.h"
#include "eng/os/Printer.h"

typedef eng::core::vector3d<float> vec3;

CRNSpline::CRNSpline()
    : m_coefX(), m_coefY(), m_coefZ(), m_pathLength()
{
}

bool CRNSpline::Create(int numNode, const float* points, const vec3* startTangent, const vec3* endTangent,
                       float maxSegmentLength)
{
    // Cleared first, so after a failed Create GetPos returns 0 instead of mixing old and new data.
    m_hasCreated = false;
    if (numNode < 2 || numNode > MAX_NODE_NUM || !points)
    {
        eng::os::Printer::logf(eng::ELL_ERROR, "spline: %d nodes (2..%d)", numNode, MAX_NODE_NUM);
        return false;
    }
    if (!placeNodes(numNode, points, maxSegmentLength))
    {
        eng::os::Printer::logf(eng::ELL_ERROR, "spline: subdivision passes %d nodes", MAX_NODE_NUM);
        return false;
    }
    setTangents(startTangent, endTangent);
    setCoefficients();
    m_hasCreated = true;
    return true;
}

bool CRNSpline::placeNodes(int numNode, const float* points, float maxSegmentLength)
{
    // Starts as the point count, then falls with each dropped point and grows with each cut; p
    // walks the input while i is the slot being written.
    m_nodeNum = numNode;
    m_pathLength[0] = 0.0f;
    m_nodes[0].pos.set(points[0], points[1], points[2]);
    int i = 1;
    for (int p = 1; p < numNode; ++p)
    {
        Node& node = m_nodes[i];
        Node& prev = m_nodes[i - 1];
        node.pos.set(points[3 * p], points[3 * p + 1], points[3 * p + 2]);
        if (node.pos == prev.pos)
        {
            // A repeated point: drop it while more than two remain, else nudge it apart.
            if (m_nodeNum > 2)
            {
                // i stays put, so the next point overwrites this slot: A, A, B ends as the two
                // nodes A, B.
                --m_nodeNum;
                continue;
            }
            node.pos.X += 0.1f;
        }
        float len = (float)node.pos.getDistanceFrom(prev.pos);
        // At large coordinates the nudge can round away, and the division below needs a length
        // above zero.
        if (len == 0.0f)
            len = 0.1f;
        prev.length = len;
        prev.dir = (node.pos - prev.pos) / len;
        m_pathLength[i] = m_pathLength[i - 1] + len;
        if (maxSegmentLength > 0.0f && len > maxSegmentLength)
        {
            if (!subdivide(i, maxSegmentLength))
                return false;
            // Steps over the nodes subdivide inserted; the expression must match its n.
            i += (int)(len / maxSegmentLength);
        }
        ++i;
    }
    return true;
}

// Cuts the segment ending at node i into equal parts; node i is the point itself on entry.
bool CRNSpline::subdivide(int i, float maxSegmentLength)
{
    // Both ends are copied because the loop overwrites slot i, where the end point was stored.
    const Node prev = m_nodes[i - 1];
    const vec3 end = m_nodes[i].pos;
    const float len = prev.length;
    // A length of 10 with a maximum of 4 gives n = 2 inserted nodes and three parts of about 3.33.
    const int n = (int)(len / maxSegmentLength);
    if (m_nodeNum + n > MAX_NODE_NUM)
        return false;
    m_nodeNum += n;
    const float part = len / (float)(n + 1);
    m_nodes[i - 1].length = part;
    for (int k = 1; k <= n + 1; ++k)
    {
        Node& node = m_nodes[i - 1 + k];
        // The last node takes the stored end point itself, free of rounding; its length and
        // direction are set when the next point is placed.
        node.pos = k == n + 1 ? end : prev.pos + prev.dir * (len * ((float)k / (float)(n + 1)));
        if (k <= n)
        {
            node.length = part;
            node.dir = prev.dir;
        }
        m_pathLength[i - 1 + k] = m_pathLength[i - 1] + part * (float)k;
    }
    return true;
}

void CRNSpline::setTangents(const vec3* startTangent, const vec3* endTangent)
{
    const int last = m_nodeNum - 1;
    m_nodes[0].tangent = (startTangent ? *startTangent : m_nodes[0].dir) * 2.0f;
    // The last node starts no segment, so the direction of the segment before it is used.
    m_nodes[last].tangent = (endTangent ? *endTangent : m_nodes[last - 1].dir) * 2.0f;
    for (int i = 1; i < last; ++i)
    {
        // Adding unit directions makes the tangent halve the corner whatever the segment lengths:
        // (1,0,0) and (0,1,0) give about (0.71,0.71,0).
        vec3 sum = m_nodes[i - 1].dir + m_nodes[i].dir;
        m_nodes[i].tangent = sum.normalize();
    }
}

void CRNSpline::setCoefficients()
{
    for (int i = 0; i + 1 < m_nodeNum; ++i)
    {
        const Node& n0 = m_nodes[i];
        const Node& n1 = m_nodes[i + 1];
        // Scales the tangents from unit length to the segment's 0..1 parameter.
        const float g = n0.length;
        const float p0[3] = {n0.pos.X, n0.pos.Y, n0.pos.Z};
        const float p1[3] = {n1.pos.X, n1.pos.Y, n1.pos.Z};
        const float t0[3] = {n0.tangent.X, n0.tangent.Y, n0.tangent.Z};
        const float t1[3] = {n1.tangent.X, n1.tangent.Y, n1.tangent.Z};
        float* coef[3] = {m_coefX[i], m_coefY[i], m_coefZ[i]};
        for (int a = 0; a < 3; ++a)
        {
            // Cubic term first, constant last, as GetPos expects. At t = 0 only p0 remains; at t =
            // 1 the four add up to p1, so neighbouring segments meet.
            coef[a][0] = 2 * p0[a] - 2 * p1[a] + g * t0[a] + g * t1[a];
            coef[a][1] = -3 * p0[a] + 3 * p1[a] - 2 * g * t0[a] - g * t1[a];
            coef[a][2] = g * t0[a];
            coef[a][3] = p0[a];
        }
    }
}

void CRNSpline::GetPos(float t, int segIndex, float& x, float& y, float& z) const
{
    if (!m_hasCreated)
    {
        x = y = z = 0.0f;
        return;
    }
    // Repeated points were dropped, so a caller counting its points may ask past the last
    // segment: the ends of the spline stand for what lies beyond them.
    if (segIndex < 0)
    {
        segIndex = 0;
        t = 0.0f;
    }
    else if (segIndex > m_nodeNum - 2)
    {
        // With 4 nodes the last segment is 2, so index 5 becomes segment 2 at t = 1, the last
        // node.
        segIndex = m_nodeNum - 2;
        t = 1.0f;
    }
    auto eval = [t](const float* c) { return ((c[0] * t + c[1]) * t + c[2]) * t + c[3]; };
    x = eval(m_coefX[segIndex]);
    y = eval(m_coefY[segIndex]);
    z = eval(m_coefZ[segIndex]);
}
