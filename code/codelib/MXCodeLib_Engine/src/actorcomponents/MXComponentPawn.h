// The render pawns that shape components own: made for their owner, registered with the reflection system
// so the visibility pass finds them, out of the registry while their actor hibernates.
#pragma once

#include "ProjectData/MXProjectData_Core_Actor.h"

class MXActorEntry;
struct MXMatrix3x3;
struct MXTransformSpace;
struct MXVector3;

// A registered pawn of a live component: seen by every view, in the actor's update regions.
MXProjectData_Core_Raw_EditorPawn* MXNewComponentPawn(void* owner, MXReflectedDataType* ownerType,
                                                      MXActorEntry* actor);
// Takes the pawn into the registry or out of it; nothing when it already is where it is wanted.
void MXSetComponentPawnRegistered(MXProjectData_Core_Raw_EditorPawn* pawn, bool& registered, bool wanted);
// A pawn's world part at a position and rotation with a scale: the matrix scales, then turns, then moves.
void MXPlaceComponentPawn(MXTransformSpace& world, const MXVector3& position, const MXMatrix3x3& rotation,
                          const MXVector3& scale);
// An unregistered pawn is registered again first, so its deletion unregisters it once.
void MXDeleteComponentPawn(MXProjectData_Core_Raw_EditorPawn*& pawn, bool& registered);
