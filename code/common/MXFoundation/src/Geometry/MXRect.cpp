/*
 * Picks a corner or edge midpoint by bits: 1 and 2 choose x0 or x1, 4 and 8 choose y0 or y1, and
 * an axis without a bit is centred; other kinds leave vOut untouched.
 */
#include "Geometry/MXRect.h"

void MXRectF::GetAnchorPoint(MXVector2& vOut, uint8_t ucKind) const
{
    switch (ucKind)
    {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 8:
    case 9:
    case 10:
        break;
    default:
        return;
    }
    vOut.x = (ucKind & 1) ? x0 : (ucKind & 2) ? x1 : (x0 + x1) / 2.0f;
    vOut.y = (ucKind & 4) ? y0 : (ucKind & 8) ? y1 : (y0 + y1) / 2.0f;
}
