// What the debug-draw pass writes from one frame's copies of the debug records: line and triangle
// vertices in batches that each fill at most one mapping of the primitive buffer (a record never spans
// two batches), and the glyph quads of the texts and the log in the font buffer. Kept apart from the
// render interface so the vertex work can be checked and measured alone.
#pragma once

#include "Geometry/MXVector3.h"
#include "Rendering/MXRenderDebugManager.h"
#include "Rendering/MXTextQuads.h"

#include <cstdint>

class MXProjectData_Core_Font;
class MXRenderCamera;

// Vertex of "DEBUG_BUFFER": position, then the colour as four floats 0..1.
struct tDebugVertex
{
    MXVector3 m_vPosition;
    float m_afColor[4];
};
static_assert(sizeof(tDebugVertex) == 28, "the debug vertex format is 28 bytes");

// Receives the batches: Map hands out the buffer (capacity vertices), Draw draws what was written into it.
class MXDebugBatchSink
{
public:
    virtual ~MXDebugBatchSink() = default;
    virtual tDebugVertex* Map() = 0;
    // Unmaps and draws ulVertices from the start as lines (2 each) or triangles (3 each).
    virtual void Draw(uint32_t ulVertices, bool bTriangles) = 0;
};

// Lines, boxes (24 vertices), bases (12) and triangles, each kind in its own batches.
void MXDebugWrite3D(const MXRenderDebugManager::tDrawLists& lists, uint32_t ulCapacity,
                    MXDebugBatchSink& sink);
// 2D lines in pixels, y from the bottom edge, to normalised device coordinates.
void MXDebugWrite2D(const MXRenderDebugManager::tDrawLists& lists, uint32_t ulCapacity, float fWidth,
                    float fHeight, MXDebugBatchSink& sink);

// The texts, then the log from the top down, as glyph quads; returns the triangles written. A world text
// that is not in front of the camera is not drawn. What does not fit in ulCapacity vertices is dropped.
uint32_t MXDebugWriteText(const MXRenderDebugManager::tDrawLists& lists, const MXProjectData_Core_Font& font,
                          const MXRenderCamera* pCamera, float fWidth, float fHeight, tTextVertex* pOut,
                          uint32_t ulCapacity);
