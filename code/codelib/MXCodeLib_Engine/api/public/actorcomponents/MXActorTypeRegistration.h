// The engine code library's fixed registration of its actor, world and render-pass types: each entry
// prints the name of a record its type declares inside it, or calls a type's static getter, in a fixed
// order. Names are printed on every run; the getters register their types only the first time.
#pragma once

void MXRegisterActorAndRenderNodeTypes();
