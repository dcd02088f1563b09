// Marks an actor as a terrain and holds its references: the terrain's atlas description and height data
// (warned about at build time when either is missing) and a diffuse and a normal texture. Its editor pawn
// calls back into the code, which draws nothing: no pass draws terrain from these references.
#pragma once

#include "ProjectData/MXProjectData_Core_Actor.h"
#include "actorcomponents/MXActorComponentCode.h"

class MXProjectData_Core_Raw_TerrainInfo;
class MXProjectData_Core_Raw_TerrainData;
class MXProjectData_Core_Raw_Texture;

class MXActorCode_Terrain final : public MXActorCode, public MXEditorPawnCallback
{
    MX_DECLARE_ACTOR_TYPE(MXActorCode_Terrain)

    // A pawn seen by every view, with a transform of its own at the world origin.
    MXActorCode_Terrain();
    ~MXActorCode_Terrain() override;
    MXActorCode_Terrain(const MXActorCode_Terrain&) = delete;
    MXActorCode_Terrain& operator=(const MXActorCode_Terrain&) = delete;

    // Never updated; a missing terrain info or data is warned about, and the actor is built anyway.
    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry* entryData,
                            MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    void Update(float) override {}
    void Init_PostComponents(int32_t) override {}
    bool SpawnsActorsOnInit() override { return false; }
    void DrawEditorPawn(MXProjectData_Core_Raw_EditorPawn*, uint32_t) override {}

    MXProjectData_Core_Raw_EditorPawn* GetEditorPawn() const { return m_pPawn; }

    MXProjectData_Core_Raw_TerrainInfo* m_pTerrainInfo = nullptr;
    MXProjectData_Core_Raw_TerrainData* m_pTerrainData = nullptr;
    MXProjectData_Core_Raw_Texture* m_pDiffuseTexture = nullptr;
    MXProjectData_Core_Raw_Texture* m_pNormalTexture = nullptr;

private:
    MXProjectData_Core_Raw_EditorPawn* m_pPawn; // owned
};
