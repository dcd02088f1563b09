// The bare number that replaces a token in a localised description: no decimal point when the value's
// tenths digit is 0, else exactly one decimal.
#pragma once

#include <string>

// Never fails; NaN and infinities read "nan", "inf" and "-inf".
std::string GHFormatDescriptionNumber(float value);
