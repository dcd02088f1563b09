#include "codelib/GHFormatDescriptionNumber.h"

#include <cmath>
#include <cstdio>

std::string GHFormatDescriptionNumber(float value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0.0f ? "inf" : "-inf";
    // The tenths test runs in double: ten times a large float no longer fits a 32-bit integer.
    const double whole = std::trunc(static_cast<double>(value)) * 10.0;
    const double tenths = std::trunc(static_cast<double>(value * 10.0f));
    char text[64];
    if (whole == tenths)
        std::snprintf(text, sizeof(text), "%.0f", static_cast<double>(value));
    else
        std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(value + 0.0005f));
    return text;
}
