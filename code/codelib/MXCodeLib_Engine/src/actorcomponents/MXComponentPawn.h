// The render pawns that shape components own: made for their owner, registered with the reflection system
// so the visibility pass finds them, out of the registry while their actor hibernates.
#pragma once

#include "ProjectData/MXProjectData_Core_Actor.h"

class MXActorEntry;

// A registered pawn of a live component: seen by every view, in the actor's update regions.
MXProjectData_Core_Raw_EditorPawn* MXNewComponentPawn(void* owner, MXReflectedDataType* ownerType,
                                                      MXActorEntry* actor);
// Takes the pawn into the registry or out of it; nothing when it already is where it is wanted.
void MXSetComponentPawnRegistered(MXProjectData_Core_Raw_EditorPawn* pawn, bool& registered, bool wanted);
// An unregistered pawn is registered again first, so its deletion unregisters it once.
void MXDeleteComponentPawn(MXProjectData_Core_Raw_EditorPawn*& pawn, bool& registered);
