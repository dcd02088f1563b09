// Editor pawns of prefabs and entries draw through the debug drawing of their codes and components, which
// live here, above the actor data.
#include "ProjectData/MXActorPrefabEditing.h"
#include "actorcomponents/MXActorComponentCode.h"

namespace
{
void DrawRecordData(void* data, bool component, MXProjectData_Core_Raw_EditorPawn* pawn, uint32_t view)
{
    const tActorDebugDrawContext context{pawn, view};
    if (component)
        static_cast<MXActorComponentCode*>(data)->DrawDebug(context);
    else
        static_cast<MXActorCode*>(data)->DrawDebug(context);
}

[[maybe_unused]] const bool s_bEditorDrawingInstalled =
    (MXActorEditorHooks::Get().m_pfnDrawDebug = &DrawRecordData, true);
} // namespace
