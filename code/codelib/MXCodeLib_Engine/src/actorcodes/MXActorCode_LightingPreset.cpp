/*
 * Makes lighting presets and layered gradients available as pawns, and turns a pawn's owner back
 * into typed parameters. Each actor code creates its pawn in Init_PreComponents, storing itself as
 * an untyped pointer next to its reflected type. MXCodeLibLightingSources takes such a pointer and
 * type pair and casts only after the type has matched. The reflection declarations expose the
 * fields that the parameters are filled from.
 */
#include "actorcodes/MXActorCode_LightingPreset.h"

#include "Geometry/MXTransformSpace.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "actorcomponents/MXActorComponent_LightShape.h"

MX_IMPLEMENT_ACTOR_CODE(MXActorCode_LightingPreset)
MX_IMPLEMENT_ACTOR_CODE(MXActorCode_LayeredGradient)

void MXEnumDeclaration<MXLightingPresetParams::eState>::Declare(MXEnumConverterBase& table)
{
    // The strings are scoped with the actor code's name although the enum belongs to
    // MXLightingPresetParams, so a lookup by text needs this spelling.
    table.AddString(MXLightingPresetParams::STATE_PRIMARY, "MXActorCode_LightingPreset::STATE_PRIMARY");
    table.AddString(MXLightingPresetParams::STATE_SECONDARY, "MXActorCode_LightingPreset::STATE_SECONDARY");
    table.AddString(MXLightingPresetParams::STATE_DISABLED, "MXActorCode_LightingPreset::STATE_DISABLED");
}

namespace
{
// T and C are separate because a pointer to an inherited member has the type of the class that
// declares it, not of the class being reflected. The template keyword in the chained calls is
// needed because their type depends on T.
template <typename T, typename C>
void GradientTexture(MXReflectedTypeDeclaration<T>& declaration, MXProjectData_Core_Raw_Texture* C::*member,
                     const char* name)
{
    declaration.Pointer(member, name, MXProjectData_Core_Raw_Texture::GetReflectedDataType())
        .template With<MXAttribute_HideVirtualNode>()
        .template With<MXAttribute_XRef>()
        .template With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1);
}
} // namespace

MX_IMPLEMENT_REFLECTED_TYPE(MXActorCode_LightingPreset, declaration)
{
    using tClass = MXActorCode_LightingPreset;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GradientTexture(declaration, &tClass::m_pSkyBox, "m_pSkyBox");
    GradientTexture(declaration, &tClass::m_pFogGradient, "m_pFogGradient");
    GradientTexture(declaration, &tClass::m_pAmbientGradient, "m_pAmbientGradient");
    MX_MEMBER(declaration, m_eState);
    MX_MEMBER(declaration, m_colMainLightCol, REFLECTED_COLOR);
    MX_MEMBER(declaration, m_fLightMult);
    MX_MEMBER(declaration, m_fFogStart);
    MX_MEMBER(declaration, m_fFogEnd);
    MX_MEMBER(declaration, m_fSaturation);
    MX_MEMBER(declaration, m_fBrightness);
    MX_MEMBER(declaration, m_fContrast);
    MX_MEMBER(declaration, m_fAmbientFadingRangeStart);
    MX_MEMBER(declaration, m_fAmbientFadingRangeEnd);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXActorCode_LayeredGradient, declaration)
{
    using tClass = MXActorCode_LayeredGradient;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GradientTexture(declaration, &tClass::m_pFogGradient, "m_pFogGradient");
    GradientTexture(declaration, &tClass::m_pAmbientGradient, "m_pAmbientGradient");
    MX_MEMBER(declaration, m_fRegionStart);
    MX_MEMBER(declaration, m_fRegionEnd);
}

// --- Pawn and element --------------------------------------------------------------------------------------

MXLightingPawn::~MXLightingPawn()
{
    Destroy();
}

// The pawn keeps pOwner as a raw pointer, so the owner must outlive it; holding the MXLightingPawn
// as a member of the owner ensures that. pOwnerType must describe the exact class behind pOwner,
// as the reader casts on the strength of it.
void MXLightingPawn::Create(void* pOwner, MXReflectedDataType* pOwnerType,
                            const MXProjectData_Core_Raw_MXObjectTransform* pTransform)
{
    // Makes repeated calls possible: the previous pawn and element are released before their
    // pointers are overwritten.
    Destroy();
    m_pPawn = new MXProjectData_Core_Raw_EditorPawn;
    m_pPawn->m_pOwner = pOwner;
    m_pPawn->m_pOwnerType = pOwnerType;
    m_pPawn->m_ulEditorPawn = 0;
    // All 32 bits are set, so the mask leaves out no view.
    m_pPawn->m_ulViewMask = 0xFFFFFFFFu;
    auto* own = new MXProjectData_Core_Raw_MXObjectTransform;
    // The value is copied, so the pawn holds a transform of its own rather than the caller's. With
    // a null pTransform it keeps its freshly constructed state.
    if (pTransform)
        *own->m_WorldTransform = *pTransform->m_WorldTransform;
    m_pPawn->m_pTransform = own;
    m_pElement = new MXLightingElement_XREF;
    m_pElement->m_pPawn = m_pPawn;
}

void MXLightingPawn::Destroy()
{
    // Both pointers are nulled after their delete, so the destructor can run after an explicit
    // Destroy, and Create can call this on an empty object.
    delete m_pPawn;
    m_pPawn = nullptr;
    delete m_pElement;
    m_pElement = nullptr;
}

// --- Codes
// ---------------------------------------------------------------------------------------------------

void MXActorCode_LightingPreset::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                                                    MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    m_uiCodeFlags &= ~kUpdateFlag;
    // The type passed here is the one AsPreset compares against.
    m_Pawn.Create(this, GetReflectedDataType(), transform);
}

void MXActorCode_LayeredGradient::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                                                     MXProjectData_Core_Raw_MXObjectTransform*)
{
    m_uiCodeFlags &= ~kUpdateFlag;
    // A null transform is passed on purpose of the signature: the actor's placement has no
    // influence on a layered gradient's pawn.
    m_Pawn.Create(this, GetReflectedDataType(), nullptr);
}

// --- Reader
// ----------------------------------------------------------------------------------------------------

const MXLightingPresetParams* MXCodeLibLightingSources::AsPreset(void* pObject,
                                                                 const MXReflectedDataType* pType) const
{
    // The types are compared for identity, so a type derived from the preset would yield null as
    // well.
    if (!pObject || pType != MXActorCode_LightingPreset::GetReflectedDataType())
        return nullptr;
    // The untyped pointer was made from an MXActorCode_LightingPreset, so it has to be cast back
    // to exactly that class. The implicit conversion to the parameter type then applies any base
    // offset, which a direct cast from void* would miss.
    return static_cast<MXActorCode_LightingPreset*>(pObject);
}

const MXLayeredGradientParams* MXCodeLibLightingSources::AsGradient(void* pObject,
                                                                    const MXReflectedDataType* pType) const
{
    if (!pObject || pType != MXActorCode_LayeredGradient::GetReflectedDataType())
        return nullptr;
    return static_cast<MXActorCode_LayeredGradient*>(pObject);
}

// Accepts two kinds of object: a light shape component itself, or the project data of an actor
// entry that contains one. Other types, and entries without a usable light shape record, give
// null.
const MXLightShapeParams* MXCodeLibLightingSources::AsLightShape(void* pObject,
                                                                 const MXReflectedDataType* pType) const
{
    if (!pObject)
        return nullptr;
    MXReflectedDataType* lightShape = MXActorComponent_LightShape::GetReflectedDataType();
    if (pType == lightShape)
        return static_cast<MXActorComponent_LightShape*>(pObject);
    if (pType != MXProjectData_Core_Raw_ActorEntry::GetReflectedDataType())
        return nullptr;
    // Project data: the first light-shape record among the entry's components.
    for (const MXProjectData_Core_Raw_ActorComponent* record :
         static_cast<MXProjectData_Core_Raw_ActorEntry*>(pObject)->m_apComponents)
        if (record && record->m_pDataType == lightShape && record->m_pData)
            return static_cast<MXActorComponent_LightShape*>(record->m_pData);
    return nullptr;
}

const MXCodeLibLightingSources& MXCodeLibLightingSources::Get()
{
    // The local static is constructed on the first call, which C++ guarantees to happen once even
    // with several threads.
    static const MXCodeLibLightingSources s_Sources;
    return s_Sources;
}
