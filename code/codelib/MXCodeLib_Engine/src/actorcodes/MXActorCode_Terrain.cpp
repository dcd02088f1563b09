/*
 * Presents a terrain actor to the renderer's data as a pawn that names this code as both owner and
 * callback. The pawn is built in the constructor, so it exists before Init_PreComponents runs, and
 * it lives exactly as long as the actor code. Init itself only clears the update flag and checks
 * the references.
 */
#include "actorcodes/MXActorCode_Terrain.h"

#include "Foundation/MXError.h"
#include "Geometry/MXTransformSpace.h"
#include "ProjectData/MXProjectData_Core_Terrain.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"

MX_IMPLEMENT_ACTOR_CODE(MXActorCode_Terrain)

MX_IMPLEMENT_REFLECTED_TYPE(MXActorCode_Terrain, declaration)
{
    using tClass = MXActorCode_Terrain;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    // A generic lambda, because the referenced members have different pointer types but need the
    // same editor attributes.
    const auto reference = [&](auto member, const char* name)
    {
        declaration.Member(member, name)
            .template With<MXAttribute_HideVirtualNode>()
            .With(new MXAttribute_ColumnDropDownEditor("m_strName", "", "", 0))
            .template With<MXAttribute_XRef>();
    };
    reference(&tClass::m_pTerrainInfo, "m_pTerrainInfo");
    reference(&tClass::m_pTerrainData, "m_pTerrainData");
    reference(&tClass::m_pDiffuseTexture, "m_pDiffuseTexture");
    reference(&tClass::m_pNormalTexture, "m_pNormalTexture");
}

MXActorCode_Terrain::MXActorCode_Terrain() : m_pPawn(new MXProjectData_Core_Raw_EditorPawn)
{
    m_pPawn->m_ulViewMask = 0xFFFFFFFFu;
    m_pPawn->m_ulEditorPawn = 0;
    auto* own = new MXProjectData_Core_Raw_MXObjectTransform;
    // This transform goes without a local part. The pointer is nulled straight after the delete so
    // that nobody can follow it to freed memory.
    delete own->m_LocalTransform;
    own->m_LocalTransform = nullptr;
    m_pPawn->m_pTransform = own;
    // Owner and callback are raw pointers to this object, which is why the destructor deletes the
    // pawn.
    m_pPawn->m_pOwner = this;
    m_pPawn->m_pOwnerType = GetReflectedDataType();
    m_pPawn->m_pCallback = this;
}

MXActorCode_Terrain::~MXActorCode_Terrain()
{
    delete m_pPawn;
}

void MXActorCode_Terrain::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                                             MXProjectData_Core_Raw_MXObjectTransform*)
{
    m_uiCodeFlags &= ~kUpdateFlag;
    // Info and data are both required to avoid the warning; the two textures are not checked.
    if (!m_pTerrainInfo || !m_pTerrainData)
        MXWarning("Terrain Info or Data is missing! Skipping terrain object");
}
