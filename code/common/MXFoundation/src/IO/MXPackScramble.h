// Undoing the data scramble of a pack's bytes: a 16-byte form every x86-64 runs and a 32-byte form for
// processors with AVX2; the reader picks one once. `from` may equal `to`.
#pragma once

#include <cstdint>

void MXUndoPackScramble16(uint8_t* to, const uint8_t* from, uint64_t length, uint8_t key);
// Only where MXPackScrambleHasWideForm() says so.
void MXUndoPackScramble32(uint8_t* to, const uint8_t* from, uint64_t length, uint8_t key);
bool MXPackScrambleHasWideForm();
