#pragma once
// Cubic Hermite spline through up to 64 points, held inline; ribbons build one per update.
#include "eng/core/vector3d.h"

class CRNSpline
{
public:
    static const int MAX_NODE_NUM = 64;

    struct Node
    {
        eng::core::vector3d<float> pos;
        eng::core::vector3d<float> tangent;
        float length = 0.0f; // of the segment starting here
        eng::core::vector3d<float> dir;
    };

    CRNSpline();

    // points holds numNode xyz triples; null tangents follow the end segments; a maxSegmentLength
    // of 0 or less subdivides nothing. False (logged) for a count outside 2..64 or a subdivision past 64.
    bool Create(int numNode, const float* points, const eng::core::vector3d<float>* startTangent,
                const eng::core::vector3d<float>* endTangent, float maxSegmentLength);
    // The point at t (0..1, slightly beyond extrapolates) of segment segIndex; an index before
    // the first segment gives the start, one past the last the end, a spline not created 0.
    void GetPos(float t, int segIndex, float& x, float& y, float& z) const;

    int GetNodeNum() const { return m_nodeNum; }
    const Node& GetNode(int i) const { return m_nodes[i]; }
    float GetPathLength(int i) const { return m_pathLength[i]; }
    bool HasCreated() const { return m_hasCreated; }

private:
    bool placeNodes(int numNode, const float* points, float maxSegmentLength);
    bool subdivide(int i, float maxSegmentLength);
    void setTangents(const eng::core::vector3d<float>* startTangent, const eng::core::vector3d<float>* endTangent);
    void setCoefficients();

    Node m_nodes[MAX_NODE_NUM];
    float m_coefX[MAX_NODE_NUM - 1][4];
    float m_coefY[MAX_NODE_NUM - 1][4];
    float m_coefZ[MAX_NODE_NUM - 1][4];
    float m_pathLength[MAX_NODE_NUM];
    int m_nodeNum = 0;
    bool m_hasCreated = false;
};
