// Hero classes and the other content records a class, a mover or the interface set-up reads: defaults,
// references made from item templates, what an archive keeps, the font library chosen for a locale and a
// path's root transform.
#include "GHNetworkTestSupport.h"
#include "Geometry/MXTransformSpace.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "IO/MXReflectedObjCtorContext.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "projectdata/GHFontMapping.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHPathNodes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
void* ArchiveAndReload(const void* object, MXReflectedDataType* type)
{
    MXIOStream_MemoryDynamic stream;
    GHTestReflection()->Serialize(&stream, object, type, nullptr, true);
    stream.Seek(0);
    MXReflectedDataType* expected = type;
    return GHTestReflection()->Deserialize(&stream, &expected, true, false, true);
}
} // namespace

TEST(HeroClass, AFullClassArchivesAndReloadsWithItsOwnedRecordsAndIsANetworkType)
{
    MXReflectedDataType* type = GHProjectData_HeroClass::GetReflectedDataType();
    EXPECT_NE(type->GetAttribute<MXAttribute_Network>(), nullptr);
    EXPECT_TRUE(type->IsXRefType());

    GHProjectData_HeroClass heroClass;
    EXPECT_FLOAT_EQ(heroClass.m_overridesPlayer.m_fUniformWeaponScale, 1.0f);
    EXPECT_EQ(heroClass.m_eCooldownAbility, COOLDOWNABILITY_NONE);
    heroClass.m_strName = "class_gunner";
    heroClass.m_eCooldownAbility = COOLDOWNABILITY_HERO_CUSTOM;
    heroClass.m_eDefenseAbility = DEFENSEABILITY_DEFLECT;
    heroClass.m_fHeroCustomShotActivation = 40.0f;
    heroClass.m_iStartingGold = 150;
    heroClass.m_iStartingKeys = 2;
    heroClass.m_fSortingKey = 3.5f;
    heroClass.m_apTemplateReferences.push_back(new GHProjectData_ItemTemplateRef);
    heroClass.m_overridesPlayer.m_strAnimationPrefixText = "gunner_";
    auto* equipment = new GHProjectData_OverridePlayerEquipment;
    EXPECT_EQ(equipment->m_eType, ITEMTYPE_ARMOR_3_CHESTPLATE);
    equipment->m_eType = ITEMTYPE_ARMOR_1_HELMET;
    heroClass.m_overridesPlayer.m_apEquipment.push_back(equipment);

    auto* loaded = static_cast<GHProjectData_HeroClass*>(ArchiveAndReload(&heroClass, type));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_strName, "class_gunner");
    EXPECT_EQ(loaded->m_eCooldownAbility, COOLDOWNABILITY_HERO_CUSTOM);
    EXPECT_EQ(loaded->m_eDefenseAbility, DEFENSEABILITY_DEFLECT);
    EXPECT_FLOAT_EQ(loaded->m_fHeroCustomShotActivation, 40.0f);
    EXPECT_EQ(loaded->m_iStartingGold, 150);
    EXPECT_EQ(loaded->m_iStartingKeys, 2);
    EXPECT_FLOAT_EQ(loaded->m_fSortingKey, 3.5f);
    EXPECT_EQ(loaded->m_apTemplateReferences.size(), 1u);
    EXPECT_EQ(loaded->m_overridesPlayer.m_strAnimationPrefixText, "gunner_");
    ASSERT_EQ(loaded->m_overridesPlayer.m_apEquipment.size(), 1u);
    EXPECT_EQ(loaded->m_overridesPlayer.m_apEquipment[0]->m_eType, ITEMTYPE_ARMOR_1_HELMET);
    EXPECT_EQ(loaded->m_overridesPlayer.FindEquipmentMesh(ITEMTYPE_AMMO), nullptr);
    void* raw = loaded;
    type->GetObjectConstructor()->Destroy(raw);

    EXPECT_STREQ(MXEnumConverter<eQVNCooldownAbility>::Get().GetString(COOLDOWNABILITY_HARPOON_BUZZSAW),
                 "harpoon buzzsaw");
    EXPECT_STREQ(MXEnumConverter<eQVNSpawnAbility>::Get().GetString(SPAWNABILITY_COUNT), "[NONE]");
}

TEST(HeroClass, ATemplateReferenceIsMadeFromAnItemTemplateAndNamedAfterIt)
{
    MXReflectedDataType* type = GHProjectData_ItemTemplateRef::GetReflectedDataType();
    auto* fromTemplate = type->GetAttribute<MXAttribute_CtorByContext>();
    ASSERT_NE(fromTemplate, nullptr);
    EXPECT_STREQ(fromTemplate->GetLabel(), "From Item Template");

    auto itemTemplate = std::make_unique<GHEquipmentItemTemplate>();
    itemTemplate->m_strName = "equipment_hero_weapon_frame_basic";
    std::vector<MXRefPtr<MXAttribute_ConstructorBase>> choices;
    fromTemplate->GetCtorAttribs(choices, nullptr, nullptr, nullptr);
    GHProjectData_ItemTemplateRef* reference = nullptr;
    for (const MXRefPtr<MXAttribute_ConstructorBase>& choice : choices)
    {
        const auto* context = static_cast<MXAttribute_CtorByContext*>(choice.get())->GetBoundContext();
        if (context && reinterpret_cast<void*>(context->m_uqValue4) == itemTemplate.get())
            reference =
                static_cast<GHProjectData_ItemTemplateRef*>(choice->CreateObject(nullptr, nullptr, nullptr));
    }
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->m_pTemplate, itemTemplate.get());

    std::string name;
    GHProjectData_ItemTemplateRef::GetDisplayName(name, type, reference);
    EXPECT_EQ(name, "Ref: equipment_hero_weapon_frame_basic");
    reference->m_pTemplate = nullptr;
    GHProjectData_ItemTemplateRef::GetDisplayName(name, type, reference);
    EXPECT_EQ(name, "GHProjectData_ItemTemplateRef");
    GHProjectData_ItemTemplateRef::GetDisplayName(name, type, nullptr);
    EXPECT_EQ(name, "GHProjectData_ItemTemplateRef");
    delete reference;
}

TEST(HeroClassDeathTest, TheTemplateReferenceNamesNoOtherType)
{
    std::string name;
    GHProjectData_ItemTemplateRef reference;
    EXPECT_DEATH(GHProjectData_ItemTemplateRef::GetDisplayName(
                     name, GHProjectData_HeroClass::GetReflectedDataType(), &reference),
                 "Data type 'GHProjectData_HeroClass' not supported in "
                 "'GHProjectData_ItemTemplateRef.GetDisplayName'");
}

TEST(FontMapping, TheLanguagesMappingWinsElseTheFirstFallbackAmongMappingsWithAMovie)
{
    MXReflectedDataType* type = GHProjectData_FontMapping::GetReflectedDataType();
    EXPECT_TRUE(type->IsXRefType());
    EXPECT_EQ(type->FindMemberIndex("m_strName"), -1);

    MXProjectData_Core_Raw_Interface latin, japanese, other;
    std::vector<std::unique_ptr<GHProjectData_FontMapping>> owned;
    auto mapping = [&](int locale, MXProjectData_Core_Raw_Interface* movie)
    {
        owned.push_back(std::make_unique<GHProjectData_FontMapping>());
        owned.back()->m_eLocale = static_cast<tLocale>(locale);
        owned.back()->m_pInterface = movie;
        return owned.back().get();
    };
    MXArray<GHProjectData_FontMapping*> mappings;
    mappings.push_back(mapping(LOCALE_JA_JA, nullptr)); // without a movie: passed over
    mappings.push_back(mapping(0, &latin));
    mappings.push_back(mapping(LOCALE_JA_JA, &japanese));
    mappings.push_back(mapping(LOCALE_JA_JA, &other));
    mappings.push_back(mapping(0, &other));
    EXPECT_EQ(GHSelectFontMapping(mappings, LOCALE_JA_JA)->m_pInterface, &japanese);
    EXPECT_EQ(GHSelectFontMapping(mappings, LOCALE_DE_DE)->m_pInterface, &latin);
    MXArray<GHProjectData_FontMapping*> none;
    none.push_back(mapping(LOCALE_DE_DE, &latin));
    EXPECT_EQ(GHSelectFontMapping(none, LOCALE_FR_FR), nullptr);
}

TEST(PathNodes, NodesStartWithTheirOwnTransformAndFollowTheRootAMoverHandsThePath)
{
    GHProjectData_PathNodes path;
    EXPECT_NE(path.m_pTransform, nullptr);
    auto* node = new GHProjectData_PathNode;
    EXPECT_FLOAT_EQ(node->m_fSpeed, 300.0f);
    ASSERT_NE(node->m_pTransform, nullptr);
    path.m_apNodes.push_back(node);

    MXProjectData_Core_Raw_MXObjectTransform moverRoot;
    path.SetTransform(&moverRoot);
    EXPECT_EQ(path.m_pTransform, &moverRoot);
    EXPECT_FALSE(path.m_bOwnsTransform);
    EXPECT_EQ(node->m_pTransform->m_pParentTransform, &moverRoot);

    node->m_fSpeed = 120.0f;
    node->m_strName = "node_a";
    path.SetTransform(new MXProjectData_Core_Raw_MXObjectTransform);
    delete path.m_pTransform; // handed in, so never the path's to free
    path.m_pTransform = nullptr;

    GHProjectData_PathNodes stored;
    auto* storedNode = new GHProjectData_PathNode;
    storedNode->m_fSpeed = 120.0f;
    stored.m_apNodes.push_back(storedNode);
    auto* loaded = static_cast<GHProjectData_PathNodes*>(
        ArchiveAndReload(&stored, GHProjectData_PathNodes::GetReflectedDataType()));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->m_apNodes.size(), 1u);
    EXPECT_FLOAT_EQ(loaded->m_apNodes[0]->m_fSpeed, 120.0f);
    EXPECT_NE(loaded->m_apNodes[0]->m_pTransform, nullptr);
    delete loaded;
}
