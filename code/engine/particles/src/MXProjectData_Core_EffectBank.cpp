/*
 * Describes the effect bank data to the reflection system and registers the resource type that
 * loads it. A top-level object owns effect templates and banks, and a bank owns its instances,
 * each with an embedded phase that points at the particle system, sound, prefab, camera shake and
 * force feedback to use. Types from other modules are looked up by name and forward declared if
 * not yet known. The descriptor's constructor ties this together: it makes sure reflection exists,
 * then requests the types, ending with the top-level one.
 */
#include "Particles/MXProjectData_Core_EffectBank.h"

#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"

namespace
{
// Types completed by their own modules; known here by name until they are.
MXReflectedDataType* TypeByName(const char* name)
{
    // The interface is used without a null test, so reflection must be initialised before a type
    // here is declared.
    MXReflectedDataType* type = MXReflectionInterface::GetInstance()->FindDataType(name);
    return type ? type : MXForwardDeclareReflectedDataType(name);
}

MXMemberDeclaration& DropDown(MXMemberDeclaration& member, bool flag = true)
{
    return member.With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", flag ? 1 : 0);
}

} // namespace

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_Effect, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    // The result is dropped; the call is made so that the name is at least forward declared.
    TypeByName("MXProjectData_Core_Raw_ActorPrefab");
    declaration.XRefKeys("%s");
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_EffectPhase, declaration)
{
    using tClass = MXProjectData_Core_Raw_EffectPhase;
    declaration.TypeAttribute<MXAttribute_SkipVirtualNode>();
    // The generic member parameter lets one lambda take pointers to members of different types, so
    // all five targets get the same three attributes.
    auto target = [&](auto member, const char* name, const char* typeName)
    {
        MXMemberDeclaration declared = declaration.Pointer(member, name, TypeByName(typeName));
        declared.With<MXAttribute_HideVirtualNode>();
        DropDown(declared);
        declared.With<MXAttribute_XRef>();
    };
    target(&tClass::m_pParticleShape, "m_pParticleShape", "MXProjectData_Core_Raw_ParticleSystem");
    target(&tClass::m_pSoundSample, "m_pSoundSample", "MXProjectData_Core_Raw_AudioSoundEntry");
    target(&tClass::m_pPrefab, "m_pPrefab", "MXProjectData_Core_Raw_ActorPrefab");
    target(&tClass::m_pCameraShake, "m_pCameraShake", "MXProjectData_Core_CameraShake");
    target(&tClass::m_pForceFeedback, "m_pForceFeedback", "MXProjectData_Core_ForceFeedback");
    MX_MEMBER(declaration, m_fTimeout);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_EffectInstance, declaration)
{
    using tClass = MXProjectData_Core_Raw_EffectInstance;
    // The reflected name contains the index text and spaces, unlike the C++ member name, so
    // renaming the member does not change it.
    declaration.Nested(&tClass::m_pEffectPhase, "m_pEffectPhase[ EFFECTPHASE_SUSTAIN ]",
                       MXProjectData_Core_Raw_EffectPhase::GetReflectedDataType());
    MXMemberDeclaration effect = declaration.Member(&tClass::m_pEffect, "m_pEffect");
    effect.With<MXAttribute_XRef>().With<MXAttribute_HideVirtualNode>();
    DropDown(effect).With<MXAttribute_DisplayNameFromMember>("Effect Instance: %s");
    MXMemberDeclaration attachment =
        declaration.Pointer(&tClass::m_pAttachment, "m_pAttachment", TypeByName("MXAttachmentSlotTemplate"));
    attachment.With<MXAttribute_XRef>().With<MXAttribute_HideVirtualNode>();
    DropDown(attachment);
    MX_MEMBER(declaration, m_vWorldOffset);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_EffectBank, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.XRefKeys("Effect Bank: %s");
    MX_MEMBER(declaration, m_apEffects);
}

MXProjectData_Core_Raw_EffectBank::~MXProjectData_Core_Raw_EffectBank()
{
    // The bank owns its instances through raw pointers, so an instance may be listed once only and
    // in one bank only. Null entries do no harm.
    for (MXProjectData_Core_Raw_EffectInstance* instance : m_apEffects)
        delete instance;
    m_apEffects.clear();
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_EffectBank_Ref, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MXMemberDeclaration bank = MX_MEMBER(declaration, m_pBank);
    bank.With<MXAttribute_XRef>().With<MXAttribute_HideVirtualNode>();
    // The only drop-down here that passes false, which hands 0 instead of 1 to the attribute.
    DropDown(bank, false).With<MXAttribute_DisplayNameFromMember>("Effect Bank Ref: %s");
    MX_MEMBER(declaration, m_vOffset);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_EffectTopLevel, declaration)
{
    MX_MEMBER(declaration, m_apEffectTemplates);
    MX_MEMBER(declaration, m_apEffectBanks);
}

MXProjectData_Core_Raw_EffectTopLevel::~MXProjectData_Core_Raw_EffectTopLevel()
{
    // Templates go before banks, so an instance's m_pEffect may already dangle when its bank is
    // deleted. Destructors of instances must not follow it.
    for (MXProjectData_Core_Raw_Effect* effect : m_apEffectTemplates)
        delete effect;
    m_apEffectTemplates.clear();
    for (MXProjectData_Core_Raw_EffectBank* bank : m_apEffectBanks)
        delete bank;
    m_apEffectBanks.clear();
}

MX_IMPLEMENT_TYPE(MXResourcePlugin_EffectBanks, MXResource)

namespace
{
// Type name, short name, import folder, then per render API, payload, cooked, raw load priority, static,
// critical, start-up import, payload at start-up.
constexpr tCoreTypeSettings kEffectBanks = {"effectbank", "effectbanks", nullptr, true, false, false, 0,
                                            true,         false,         false,   true};
} // namespace

MXResourceDescriptor_EffectBanks* MXResourceDescriptor_EffectBanks::GetInstance()
{
    // Built on the first call; C++ guarantees that this happens once even if several threads
    // arrive together.
    static MXResourceDescriptor_EffectBanks s_Instance;
    return &s_Instance;
}

MXResourceDescriptor_EffectBanks::MXResourceDescriptor_EffectBanks()
    : MXResourceDescriptor_CoreType(kEffectBanks)
{
    // Has to precede the type requests below, since their declarations look other types up through
    // the interface.
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    // These four results are dropped; the calls have the types described before the top-level type
    // that lists banks and effects. The phase type needs no call of its own, because the
    // instance's declaration asks for it.
    MXProjectData_Core_Raw_EffectInstance::GetReflectedDataType();
    MXProjectData_Core_Raw_EffectBank::GetReflectedDataType();
    MXProjectData_Core_Raw_EffectBank_Ref::GetReflectedDataType();
    MXProjectData_Core_Raw_Effect::GetReflectedDataType();
    m_pRawDataType = MXProjectData_Core_Raw_EffectTopLevel::GetReflectedDataType();
}
