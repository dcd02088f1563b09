// Rectangles given by two opposite corners (x0, y0) and (x1, y1).
#pragma once

#include "Geometry/MXVector2.h"

#include <cstdint>

struct MXRectF
{
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;

    constexpr MXRectF() = default;
    constexpr MXRectF(float fX0, float fY0, float fX1, float fY1) : x0(fX0), y0(fY0), x1(fX1), y1(fY1) {}

    // Anchor bits: 1 takes x0, 2 takes x1, 4 takes y0, 8 takes y1; an axis with neither bit takes its
    // middle. Only the kinds 1, 2, 4, 5, 6, 8, 9 and 10 write the point; any other kind leaves it.
    void GetAnchorPoint(MXVector2& vOut, uint8_t ucKind) const;
};

// Constructed empty (minimum corner at the largest, maximum at the smallest int32), ready to grow.
struct MXRectI
{
    int32_t x0 = INT32_MAX;
    int32_t y0 = INT32_MAX;
    int32_t x1 = INT32_MIN;
    int32_t y1 = INT32_MIN;
};
