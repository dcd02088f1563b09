// Layout views: a reflected type whose objects begin with the layout of another, so that pointers declared
// to the other may point at them.
#pragma once

class MXReflectedDataType;

// Objects of `type` begin with the layout of `view`, so a pointer declared to `view` may point at them (pin
// data that pins of several kinds read). Archives and clones then keep such a pointer instead of refusing
// it. Declared once at start-up; any thread may ask.
void MXDeclareLayoutView(const MXReflectedDataType* type, const MXReflectedDataType* view);
// True when `type` is `view` or was declared to begin with its layout.
bool MXIsLayoutView(const MXReflectedDataType* type, const MXReflectedDataType* view);
