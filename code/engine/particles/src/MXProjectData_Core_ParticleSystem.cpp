/*
 * Describes particle systems to the reflection system, gives new layers usable defaults and
 * prepares loaded ones for the simulation. A system owns one data object, which owns its layers; a
 * layer embeds its emitter and owns its curves. Reflection fills in the declared members, after
 * which the PostLoad methods bake the curves and derive the distortion mode, which is not declared
 * itself. The descriptor registers the resource type, and the binder finally copies the system's
 * name into its data. Member names given to reflection can differ from the C++ names, so the
 * strings matter as much as the fields.
 */
#include "Particles/MXProjectData_Core_ParticleSystem.h"

#include "Foundation/MXError.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "ResourceSystem/MXResourceContexts.h"

#include <cfloat>

// Pairs each value with a text equal to its enumerator's name. The table knows just what is added
// here, so a new emitter type needs its own line; the same goes for the other enum tables below.
void MXEnumDeclaration<eParticleEmitterType>::Declare(MXEnumConverterBase& table)
{
    table.AddString(PARTICLE_EMITTER_POINT, "PARTICLE_EMITTER_POINT");
    table.AddString(PARTICLE_EMITTER_SPHERE, "PARTICLE_EMITTER_SPHERE");
    table.AddString(PARTICLE_EMITTER_BOX, "PARTICLE_EMITTER_BOX");
    table.AddString(PARTICLE_EMITTER_MESH, "PARTICLE_EMITTER_MESH");
    table.AddString(PARTICLE_EMITTER_PLANE, "PARTICLE_EMITTER_PLANE");
}

// Does more than fill its table: it also requests the curve types, provided the reflection
// interface already exists. Without the interface only the three strings are added.
void MXEnumDeclaration<eConeConstraint>::Declare(MXEnumConverterBase& table)
{
    table.AddString(PARTICLE_EMITTER_CONE_YAWPITCH, "PARTICLE_EMITTER_CONE_YAWPITCH");
    table.AddString(PARTICLE_EMITTER_CONE_YAW, "PARTICLE_EMITTER_CONE_YAW");
    table.AddString(PARTICLE_EMITTER_CONE_PITCH, "PARTICLE_EMITTER_CONE_PITCH");
    // The curve types exist before any particle type is declared.
    if (MXReflectionInterface::GetInstance())
    {
        // The returned descriptions are dropped, as the request itself is what counts. The single
        // curve comes first because the group curves are made of MXCurve components.
        MXCurve::GetReflectedDataType();
        MXGroupCurve<MXVector3, 3>::GetReflectedDataType();
        MXGroupCurve<MXColorF, 4>::GetReflectedDataType();
    }
}

void MXEnumDeclaration<eParticleType>::Declare(MXEnumConverterBase& table)
{
    table.AddString(PARTICLE_TYPE_SCREENALIGNED, "PARTICLE_TYPE_SCREENALIGNED");
    table.AddString(PARTICLE_TYPE_STRETCH_VELOCITY, "PARTICLE_TYPE_STRETCH_VELOCITY");
    table.AddString(PARTICLE_TYPE_STRETCH_FIXEDLENGTH, "PARTICLE_TYPE_STRETCH_FIXEDLENGTH");
    table.AddString(PARTICLE_TYPE_STRETCH_RINGWAVE, "PARTICLE_TYPE_STRETCH_RINGWAVE");
    table.AddString(PARTICLE_TYPE_STRETCH_MESH, "PARTICLE_TYPE_STRETCH_MESH");
}

void MXEnumDeclaration<eParticleAnimationMode>::Declare(MXEnumConverterBase& table)
{
    table.AddString(PARTICLE_ANIMATION_NONE, "PARTICLE_ANIMATION_NONE");
    table.AddString(PARTICLE_ANIMATION_WRAP, "PARTICLE_ANIMATION_WRAP");
    table.AddString(PARTICLE_ANIMATION_CLAMP, "PARTICLE_ANIMATION_CLAMP");
}

void MXEnumDeclaration<eParticleRotationMode>::Declare(MXEnumConverterBase& table)
{
    table.AddString(PARTICLE_ROTATE_NONE, "PARTICLE_ROTATE_NONE");
    table.AddString(PARTICLE_ROTATE_FIXEDSPEED, "PARTICLE_ROTATE_FIXEDSPEED");
    table.AddString(PARTICLE_ROTATE_CURVE, "PARTICLE_ROTATE_CURVE");
}

void MXEnumDeclaration<eParticleTransparency>::Declare(MXEnumConverterBase& table)
{
    table.AddString(PARTICLE_TRANSPARENCY_NONE, "PARTICLE_TRANSPARENCY_NONE");
    table.AddString(PARTICLE_TRANSPARENCY_MULTIPLICATIVE, "PARTICLE_TRANSPARENCY_MULTIPLICATIVE");
    table.AddString(PARTICLE_TRANSPARENCY_ALPHA, "PARTICLE_TRANSPARENCY_ALPHA");
    table.AddString(PARTICLE_TRANSPARENCY_ADDITIVE, "PARTICLE_TRANSPARENCY_ADDITIVE");
}

namespace
{
// A list of name=value pairs, each closed by a semicolon; the compiler joins the two literals into
// one string. Each colour transform has sixteen numbers with ones in places 1, 6, 11 and 16, which
// is a 4x4 identity matrix and so changes no colour.
constexpr const char* kDefaultParameters =
    "g_CameraOffset=0;g_fSoftEdgeDistance=30;g_colortransformcute=1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;"
    "g_colortransformdark=1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;";

// Member declarations of one class with the category every layer member carries; random values are two
// reflected floats named "<member>.m_fAverage" and "<member>.m_fVariance".
template <typename T> class tCategorised
{
public:
    // Keeps a reference to the declaration, so the helper must not outlive it. Here it is only
    // used as a local inside a declaration body.
    explicit tCategorised(MXReflectedTypeDeclaration<T>& declaration) : m_Declaration(declaration) {}

    template <typename U> MXMemberDeclaration Add(U T::*member, const char* name, const char* category)
    {
        // A null category leaves the attribute off altogether. The declaration is returned so that
        // the caller can chain further attributes.
        MXMemberDeclaration declared = m_Declaration.Member(member, name);
        if (category)
            declared.template With<MXAttribute_CategoryName>(category);
        return declared;
    }
    void Random(MXRandomFloat T::*member, const char* averageName, const char* varianceName,
                const char* category)
    {
        // Both floats are addressed by offset, so MXRandomFloat must begin with m_fAverage and
        // have m_fVariance directly after it. A member at offset 40 is reflected as floats at 40
        // and 44. Reordering or adding fields in that struct would make the names point at the
        // wrong values without a compile error.
        const uint32_t offset = static_cast<uint32_t>(MXGetMemberOffset<T>(member));
        Float(averageName, offset, category);
        Float(varianceName, offset + static_cast<uint32_t>(sizeof(float)), category);
    }

private:
    void Float(const char* name, uint32_t offset, const char* category)
    {
        // The builder adds the plain float first. The category is then attached through a second
        // declaration object made from the same name and offset, so both must match the ones just
        // registered.
        m_Declaration.GetBuilder().AddMemberFloat(name, offset, static_cast<uint32_t>(sizeof(float)));
        if (category)
            MXMemberDeclaration(m_Declaration.GetBuilder(), name, offset)
                .With<MXAttribute_CategoryName>(category);
    }

    MXReflectedTypeDeclaration<T>& m_Declaration;
};

// Needs a tClass alias in the calling scope. The names come from the member's own spelling:
// m_Delay gives "m_Delay.m_fAverage" and "m_Delay.m_fVariance", so renaming a member also renames
// its two reflected values.
#define MX_RANDOM(declarer, member, category)                                                                \
    (declarer).Random(&tClass::member, #member ".m_fAverage", #member ".m_fVariance", category)
} // namespace

// --- Emitter -----------------------------------------------------------------------------------------------

MX_IMPLEMENT_REFLECTED_TYPE_WITH_POSTLOAD(MXProjectData_Core_Raw_ParticleEmitter, declaration)
{
    using tClass = MXProjectData_Core_Raw_ParticleEmitter;
    declaration.TypeAttribute<MXAttribute_InvalidateRenderPipeline>();
    tCategorised<tClass> members(declaration);
    // The emitter's members carry no category, so null is passed for each of them.
    members.Add(&tClass::m_fConeAngle, "m_fConeAngle", nullptr);
    members.Add(&tClass::m_fMinAngle, "m_fMinAngle", nullptr);
    members.Add(&tClass::m_eType, "m_eType", nullptr);
    members.Add(&tClass::m_eConeConstraint, "m_eConeConstraint", nullptr);
    MX_RANDOM(members, m_SpawnRate, nullptr);
    MX_RANDOM(members, m_FixedParticleCount, nullptr);
    MX_RANDOM(members, m_StartupFillPerecntage, nullptr);
    members.Add(&tClass::m_fLookupPos, "m_fLookupPos", nullptr);
    members.Add(&tClass::m_bRandomizedStart, "m_bRandomizedStart", nullptr);
    members.Add(&tClass::m_fCountLookupTime, "m_fCountLookupTime", nullptr);
    members.Add(&tClass::m_vSizeOrRadius, "m_vSizeOrRadius", nullptr);
    members.Add(&tClass::m_pCountCurve, "m_pCountCurve", nullptr);
}

MXProjectData_Core_Raw_ParticleEmitter::~MXProjectData_Core_Raw_ParticleEmitter()
{
    // The curve is optional and owned by the emitter; deleting null does nothing.
    delete m_pCountCurve;
}

void MXProjectData_Core_Raw_ParticleEmitter::PostLoad()
{
    // Bake receives the address of the average spawn rate rather than its value, so this belongs
    // after the emitter's fields have been loaded. An emitter without a count curve needs no work.
    if (m_pCountCurve)
        m_pCountCurve->Bake(32, &m_SpawnRate.m_fAverage);
}

// --- Layer -------------------------------------------------------------------------------------------------

MX_IMPLEMENT_REFLECTED_TYPE_WITH_POSTLOAD(MXProjectData_Core_Raw_ParticleLayer, declaration)
{
    using tClass = MXProjectData_Core_Raw_ParticleLayer;
    declaration.TypeAttribute<MXAttribute_NoSorting>();
    declaration.TypeAttribute<MXAttribute_InvalidateRenderPipeline>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_particle_layer");
    tCategorised<tClass> m(declaration);
    // The layer's display name is taken from this member through the "%s" pattern.
    m.Add(&tClass::m_strName, "m_strName", "Generic").With<MXAttribute_DisplayNameFromMember>("%s");
    m.Add(&tClass::m_strDescription, "m_strDescription", "Generic");
    m.Add(&tClass::m_bAlwaysUpdate, "m_bAlwaysUpdate", "Generic");
    m.Add(&tClass::m_strDiffuse, "m_strDiffuse", "Rendering");
    m.Add(&tClass::m_strShaderName, "m_strShaderName", "Rendering");
    m.Add(&tClass::m_strParameter, "m_strParameter", "Rendering");
    m.Add(&tClass::m_Emitter, "m_Emitter", "Emitter").With<MXAttribute_HideVirtualNode>();
    m.Add(&tClass::m_eAnimationMode, "m_eAnimationMode", "Animation");
    m.Add(&tClass::m_eRotationMode, "m_eRotationMode", "Animation");
    m.Add(&tClass::m_eType, "m_eType", "Animation");
    m.Add(&tClass::m_eTransp, "m_eTransp", "Animation");
    // The four curves are declared without a category, unlike the members around them.
    m.Add(&tClass::m_pColorCurve, "m_pColorCurve", nullptr);
    m.Add(&tClass::m_pSizeCurve, "m_pSizeCurve", nullptr);
    m.Add(&tClass::m_pAnimCurve, "m_pAnimCurve", nullptr);
    m.Add(&tClass::m_pRotationCurve, "m_pRotationCurve", nullptr);
    m.Add(&tClass::m_vParticleCenter, "m_vParticleCenter", "Simulation");
    // The reflected names here and in the next three lines are paths into a vector and a box,
    // while the class keeps separate fields. Data is described under the path, so the string must
    // stay even if a field is renamed.
    m.Add(&tClass::m_vAnimSubdivX, "m_vAnimSubdiv.x", "Animation");
    m.Add(&tClass::m_vAnimSubdivY, "m_vAnimSubdiv.y", "Animation");
    m.Add(&tClass::m_vBoundingBoxMin, "m_BoundingBox.m_vMin", "Animation");
    m.Add(&tClass::m_vBoundingBoxMax, "m_BoundingBox.m_vMax", "Animation");
    MX_RANDOM(m, m_GroupLifeTime, "Simulation");
    MX_RANDOM(m, m_TimeScale, "Simulation");
    MX_RANDOM(m, m_Delay, "Simulation");
    MX_RANDOM(m, m_Inertia, "Simulation");
    MX_RANDOM(m, m_FixDistortionLength, "Simulation");
    MX_RANDOM(m, m_SpeedMultiplier, "Simulation");
    MX_RANDOM(m, m_LifeTime, "Simulation");
    MX_RANDOM(m, m_AnimTime, "Simulation");
    MX_RANDOM(m, m_StartSize, "Simulation");
    MX_RANDOM(m, m_Speed, "Simulation");
    MX_RANDOM(m, m_Growth, "Simulation");
    m.Add(&tClass::m_ulNumAnimFrames, "m_ulNumAnimFrames", "Animation");
    // Declared directly, because the helper's Add has no parameter for the explicit
    // REFLECTED_COLOR type. The category therefore has to be attached by hand.
    declaration.Member(&tClass::m_ModColor, "m_ModColor", REFLECTED_COLOR)
        .With<MXAttribute_CategoryName>("Rendering");
    m.Add(&tClass::m_bStartRandomAnimFrame, "m_bStartRandomAnimFrame", "Animation");
    m.Add(&tClass::m_bRepeat, "m_bRepeat", "Simulation");
    m.Add(&tClass::m_bAllowFlippedUV, "m_bAllowFlippedUV", "Animation");
    m.Add(&tClass::m_bAllowColorShift, "m_bAllowColorShift", "Animation");
    m.Add(&tClass::m_bRandomRotationCurveOffset, "m_bRandomRotationCurveOffset", "Simulation");
    m.Add(&tClass::m_bInertiaAffectsGravity, "m_bInertiaAffectsGravity", "Physics");
    m.Add(&tClass::m_bLocalSpace, "m_bLocalSpace", "Rendering");
    m.Add(&tClass::m_bDistorted, "m_bDistorted", "Distortion");
    m.Add(&tClass::m_bDistortionSizeMode, "m_bDistortionSizeMode", "Distortion");
    m.Add(&tClass::m_bDistortionPlaneAligned, "m_bDistortionPlaneAligned", "Distortion");
    m.Add(&tClass::m_bUseNormal, "m_bUseNormal", "Distortion");
    m.Add(&tClass::m_fFadeStart, "m_fFadeStart", "Rendering");
    m.Add(&tClass::m_fFadeEnd, "m_fFadeEnd", "Rendering");
    m.Add(&tClass::m_fSizeAspect, "m_fSizeAspect", "Rendering");
    m.Add(&tClass::m_fDepthOffset, "m_fDepthOffset", "Rendering");
    m.Add(&tClass::m_fRotationCurveDuration, "m_fRotationCurveDuration", "Simulation");
    m.Add(&tClass::m_fFriction, "m_fFriction", "Physics");
    m.Add(&tClass::m_fApplyEmitterSpeed, "m_fApplyEmitterSpeed", "Simulation");
    m.Add(&tClass::m_fTransformationCurveTime, "m_fTransformationCurveTime", "Simulation");
    m.Add(&tClass::m_fPosCurveMult, "m_fPosCurveMult", "Simulation");
    m.Add(&tClass::m_vInitialAngle, "m_vInitialAngle", "Animation");
    m.Add(&tClass::m_vGravity, "m_vGravity", "Physics");
    m.Add(&tClass::m_vSizeMultiplier, "m_vSizeMultiplier", "Animation");
    m.Add(&tClass::m_vRotationSpeed, "m_vRotationSpeed", "Animation");
    m.Add(&tClass::m_vNormal, "m_vNormal", "Rendering");
    m.Add(&tClass::m_vLocalPos, "m_vLocalPos", "Simulation");
    m.Add(&tClass::m_vLocalOri, "m_vLocalOri", "Simulation");
}

// Leaves a layer that can be used without PostLoad, as its curves are baked here. The box starts
// inside out, with the minimum at FLT_MAX and the maximum at -FLT_MAX, so it contains nothing and
// the first point merged in sets both ends: merging x = 5 gives 5 to 5.
MXProjectData_Core_Raw_ParticleLayer::MXProjectData_Core_Raw_ParticleLayer()
    : m_vBoundingBoxMin(FLT_MAX, FLT_MAX, FLT_MAX), m_vBoundingBoxMax(-FLT_MAX, -FLT_MAX, -FLT_MAX)
{
    m_pColorCurve = new MXGroupCurve<MXColorF, 4>;
    // A group curve holds one MXCurve per colour component, and each of the four must be reset by
    // itself.
    for (MXCurve& component : m_pColorCurve->m_pCurve)
        component.ResetToLine(false);
    m_pColorCurve->Bake(128);
    m_pSizeCurve = new MXCurve;
    m_pSizeCurve->ResetToLine(false);
    m_pAnimCurve = new MXCurve;
    // The animation curve is the only one reset with true; the colour and size curves use false.
    m_pAnimCurve->ResetToLine(true);
    m_strParameter = kDefaultParameters;
    m_strName = "NEW LAYER";
    m_Emitter.m_fConeAngle = 360.0f;
    m_Emitter.m_FixedParticleCount.m_fAverage = -1.0f;
    m_Emitter.m_SpawnRate.m_fAverage = 100.0f;
    m_GroupLifeTime.m_fAverage = 1.0f;
    m_TimeScale.m_fAverage = 1.0f;
    m_StartSize.m_fAverage = 100.0f;
    m_LifeTime.m_fAverage = 1.0f;
    m_Speed.m_fAverage = 100.0f;
    // Must be set before the bakes below, because the size curve's bake is handed the address of
    // this value.
    m_Growth.m_fAverage = 1.0f;
    m_pColorCurve->Bake(128);
    m_pSizeCurve->Bake(128, &m_Growth.m_fAverage);
    // No rotation curve is created here, so code that uses m_pRotationCurve has to allow for null,
    // as PostLoad does.
    m_pAnimCurve->Bake(128);
}

MXProjectData_Core_Raw_ParticleLayer::~MXProjectData_Core_Raw_ParticleLayer()
{
    // The layer is the sole owner of its curves, so one curve must not be shared between two
    // layers. The rotation curve is often null, which delete accepts.
    delete m_pColorCurve;
    delete m_pSizeCurve;
    delete m_pAnimCurve;
    delete m_pRotationCurve;
}

// Brings the derived data in line with the loaded fields. Run it again after changing a curve, the
// average growth or a distortion setting, otherwise the baked curves and the distortion mode keep
// their earlier state.
void MXProjectData_Core_Raw_ParticleLayer::PostLoad()
{
    // Each curve is tested, since loaded data may lack any of them even though the constructor
    // creates three.
    if (m_pColorCurve)
        m_pColorCurve->Bake(128);
    if (m_pSizeCurve)
        m_pSizeCurve->Bake(128, &m_Growth.m_fAverage);
    if (m_pAnimCurve)
        m_pAnimCurve->Bake(128);
    if (m_pRotationCurve)
        m_pRotationCurve->Bake(128);
    // The embedded emitter's bake is idempotent; running it here covers readers that skip nested post-loads.
    m_Emitter.PostLoad();
    // Folds three settings into one mode, and the order of the tests decides which wins. A layer
    // that is not distorted gets 0 whatever else is set. With distortion on, size mode gives 3
    // even if a fixed length is present; otherwise an average length of 25 gives 2 and a length of
    // 0 gives 1. The variance of the length plays no part.
    if (!m_bDistorted)
        m_iDistortionMode = 0;
    else if (m_bDistortionSizeMode)
        m_iDistortionMode = 3;
    else
        m_iDistortionMode = m_FixDistortionLength.m_fAverage > 0.0f ? 2 : 1;
}

// --- Data and system ---------------------------------------------------------------------------------------

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_ParticleData, declaration)
{
    declaration.TypeAttribute<MXAttribute_InvalidateRenderPipeline>();
    // Only the layers are declared. The m_strName of this class is left out, so it is not filled
    // through this description and BindData sets it instead.
    MX_MEMBER(declaration, m_apLayers);
}

MXProjectData_Core_Raw_ParticleData::~MXProjectData_Core_Raw_ParticleData()
{
    // The data object owns its layers, and each delete also frees that layer's curves and emitter
    // curve. A layer listed twice would be deleted twice.
    for (MXProjectData_Core_Raw_ParticleLayer* layer : m_apLayers)
        delete layer;
    m_apLayers.clear();
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_ParticleSystem, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_particle");
    // Name, GUID and local index all carry the key attribute, but only the first two are set from
    // the resource name. The local index is also marked as not serialised, read-only and hidden
    // from the property grid.
    MX_MEMBER(declaration, m_strName).With<MXAttribute_XRefKey>().With<MXAttribute_SetFromResourceName>();
    MX_MEMBER(declaration, m_XRefGUID).With<MXAttribute_XRefKey>().With<MXAttribute_SetFromResourceName>();
    MX_MEMBER(declaration, m_ulLocalIndex)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_NoSerialize>()
        .With<MXAttribute_ReadOnly>()
        .With<MXAttribute_HideInPropertyGrid>();
    MX_MEMBER(declaration, m_pEffect);
}

// A new system starts with an empty data object, so layers can be added straight away. A loaded
// system may still end up with none, which is why BindData tests the pointer.
MXProjectData_Core_Raw_ParticleSystem::MXProjectData_Core_Raw_ParticleSystem()
    : m_pEffect(new MXProjectData_Core_Raw_ParticleData)
{
}

MXProjectData_Core_Raw_ParticleSystem::~MXProjectData_Core_Raw_ParticleSystem()
{
    // Frees the whole tree: the data object deletes its layers, and those delete their curves.
    delete m_pEffect;
}

// --- Resource type -----------------------------------------------------------------------------------------

MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_ParticleSystem, MXResource)

namespace
{
// Type name, short name, import folder, then per render API, payload, cooked, raw load priority, static,
// critical, start-up import, payload at start-up.
constexpr tCoreTypeSettings kParticleSystem = {
    "Rendering_ParticleSystem", "particle", nullptr, true, false, false, 1, true, false, false, true};
} // namespace

MXResourceDescriptor_Core_ParticleSystem* MXResourceDescriptor_Core_ParticleSystem::GetInstance()
{
    // Created on first use, and only once even with several threads calling.
    static MXResourceDescriptor_Core_ParticleSystem s_Instance;
    return &s_Instance;
}

MXResourceDescriptor_Core_ParticleSystem::MXResourceDescriptor_Core_ParticleSystem()
    : MXResourceDescriptor_CoreType(kParticleSystem)
{
    // Reflection has to exist before the particle system's type can be requested, and this
    // descriptor may be the first code to need it.
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    m_pRawDataType = MXProjectData_Core_Raw_ParticleSystem::GetReflectedDataType();
}

// Called with an untyped object and its description. Every path reports the load as complete, so
// neither a missing object nor one of the wrong type holds up or fails the resource.
int32_t MXResourceBinder_ParticleSystem::BindData(MXResource*, int32_t, void* object,
                                                  MXReflectedDataType* type)
{
    if (!object)
        return PHASE_LOAD_COMPLETE;
    // The cast below has no check of its own, so the type must match exactly before the pointer is
    // used. A null type also ends here and is reported as "(none)".
    if (type != MXProjectData_Core_Raw_ParticleSystem::GetReflectedDataType())
    {
        MXWarning("Particle binder was given an object of type '%s'; nothing bound",
                  type ? type->GetName() : "(none)");
        return PHASE_LOAD_COMPLETE;
    }
    auto* system = static_cast<MXProjectData_Core_Raw_ParticleSystem*>(object);
    // Gives the data object the name of its system. The address comparison merely rules out
    // assigning a string to itself.
    if (system->m_pEffect && &system->m_pEffect->m_strName != &system->m_strName)
        system->m_pEffect->m_strName = system->m_strName;
    return PHASE_LOAD_COMPLETE;
}

int32_t MXResourceBinder_ParticleSystem::UnbindData(MXResource*, int32_t, void*, MXReflectedDataType*)
{
    // Binding only copies a name inside the object, so there is nothing to undo and none of the
    // arguments are used.
    return kUnloadComplete;
}
