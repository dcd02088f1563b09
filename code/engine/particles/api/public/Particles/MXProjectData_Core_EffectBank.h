// Effect banks tie gameplay's named effects to what plays for them: each bank lists effect instances, and
// each instance says which effect key it answers, where it attaches and what its phase spawns. One
// "effectbank" resource holds effect keys and banks. Every pointer here is a cross-reference that may stay
// null when its target is not loaded.
#pragma once

#include "Geometry/MXVector3.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceTypes/MXResourceDescriptor_CoreType.h"

#include <string>

class MXProjectData_Core_Raw_ParticleSystem;
class MXProjectData_Core_Raw_AudioSoundEntry;
class MXProjectData_Core_Raw_ActorPrefab;
class MXProjectData_Core_CameraShake;
class MXProjectData_Core_ForceFeedback;
class MXAttachmentSlotTemplate;

enum eEffectPhase : int32_t
{
    EFFECTPHASE_SUSTAIN,
    EFFECTPHASE_COUNT
};

// A named key that game code plays; compared by identity.
class MXProjectData_Core_Raw_Effect : public MXXRefObject<MXProjectData_Core_Raw_Effect>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_Effect)

    std::string m_strName = "[UNNAMED]";
};

struct MXProjectData_Core_Raw_EffectPhase
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_EffectPhase)

    float m_fTimeout = -1.0f; // seconds; negative: none
    MXProjectData_Core_Raw_ActorPrefab* m_pPrefab = nullptr;
    MXProjectData_Core_Raw_ParticleSystem* m_pParticleShape = nullptr;
    MXProjectData_Core_Raw_AudioSoundEntry* m_pSoundSample = nullptr;
    MXProjectData_Core_CameraShake* m_pCameraShake = nullptr;
    MXProjectData_Core_ForceFeedback* m_pForceFeedback = nullptr;
};

struct MXProjectData_Core_Raw_EffectInstance
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_EffectInstance)

    MXProjectData_Core_Raw_Effect* m_pEffect = nullptr;
    MXAttachmentSlotTemplate* m_pAttachment = nullptr;
    MXVector3 m_vWorldOffset{0.0f, 0.0f, 0.0f};
    std::string m_strUnused; // never stored
    MXProjectData_Core_Raw_EffectPhase m_pEffectPhase[EFFECTPHASE_COUNT];
};

class MXProjectData_Core_Raw_EffectBank : public MXXRefObject<MXProjectData_Core_Raw_EffectBank>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_EffectBank)

    MXProjectData_Core_Raw_EffectBank() = default;
    // Frees its instances.
    ~MXProjectData_Core_Raw_EffectBank() override;
    MXProjectData_Core_Raw_EffectBank(const MXProjectData_Core_Raw_EffectBank&) = delete;
    MXProjectData_Core_Raw_EffectBank& operator=(const MXProjectData_Core_Raw_EffectBank&) = delete;

    std::string m_strName = "[UNNAMED]";
    MXArray<MXProjectData_Core_Raw_EffectInstance*> m_apEffects;
};

struct MXProjectData_Core_Raw_EffectBank_Ref
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_EffectBank_Ref)

    MXProjectData_Core_Raw_EffectBank* m_pBank = nullptr;
    MXVector3 m_vOffset{0.0f, 0.0f, 0.0f};
};

// The raw data of one "effectbank" resource; listed among the effects' cross-references by its name.
class MXProjectData_Core_Raw_EffectTopLevel : public MXXRefObject<MXProjectData_Core_Raw_Effect>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_EffectTopLevel)

    MXProjectData_Core_Raw_EffectTopLevel() = default;
    // Frees its effects and banks.
    ~MXProjectData_Core_Raw_EffectTopLevel() override;
    MXProjectData_Core_Raw_EffectTopLevel(const MXProjectData_Core_Raw_EffectTopLevel&) = delete;
    MXProjectData_Core_Raw_EffectTopLevel& operator=(const MXProjectData_Core_Raw_EffectTopLevel&) = delete;

    std::string m_strName = "[UNNAMED]";
    MXArray<MXProjectData_Core_Raw_Effect*> m_apEffectTemplates;
    MXArray<MXProjectData_Core_Raw_EffectBank*> m_apEffectBanks;
};

class MXResourcePlugin_EffectBanks : public MXResource
{
    MX_DECLARE_TYPE(MXResourcePlugin_EffectBanks)
};

class MXResourceDescriptor_EffectBanks final : public MXResourceDescriptor_CoreType
{
public:
    static MXResourceDescriptor_EffectBanks* GetInstance();
    const MXTypeInfo* GetResourceType() const override
    {
        return *MXResourcePlugin_EffectBanks::GetStaticType();
    }

private:
    MXResourceDescriptor_EffectBanks();
};
