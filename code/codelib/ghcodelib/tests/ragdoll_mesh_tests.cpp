// The ragdoll-mesh resource: a new entry points at nothing, entries keep their mesh, collection and hero
// class through the archive by reference, and unloading frees each entry once.
#include "GHNetworkTestSupport.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHRagdollMeshs.h"
#include "resources/GHResourcePlugin_GameData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

TEST(RagdollMeshs, EntriesKeepTheirHeroClassByReferenceAndTheRootFreesEachOnce)
{
    GHTestReflection();
    GHResourceDescriptor_RagdollMeshs::GetInstance();
    EXPECT_EQ(GHMemberNames(GHProjectData_RagdollMesh_Ref::GetReflectedDataType()),
              (std::vector<std::string>{"m_pMesh", "m_pPhysics", "m_pHeroClass"}));
    EXPECT_STREQ(
        GHProjectData_RagdollMesh_Ref::GetReflectedDataType()->GetMembers()[2]->m_pPointerType->GetName(),
        "GHProjectData_HeroClass");
    const GHProjectData_RagdollMesh_Ref fresh;
    EXPECT_EQ(fresh.m_pMesh, nullptr);
    EXPECT_EQ(fresh.m_pPhysics, nullptr);
    EXPECT_EQ(fresh.m_pHeroClass, nullptr);

    GHProjectData_HeroClass gunner;
    gunner.m_strName = "ragdoll_test_gunner";
    GHProjectData_HeroClass brawler;
    brawler.m_strName = "ragdoll_test_brawler";
    auto top = std::make_unique<GHProjectData_RagdollMeshsTopLevel>();
    for (GHProjectData_HeroClass* heroClass : {&gunner, &brawler, &gunner})
    {
        auto* entry = new GHProjectData_RagdollMesh_Ref;
        entry->m_pHeroClass = heroClass;
        top->m_apMeshs.push_back(entry);
    }
    top->m_apMeshs.push_back(nullptr);
    MXReflectedDataType* type = GHProjectData_RagdollMeshsTopLevel::GetReflectedDataType();
    const std::vector<uint8_t> bytes = GHArchive(top.get(), type);
    auto* loaded = static_cast<GHProjectData_RagdollMeshsTopLevel*>(GHReadArchive(bytes, type));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->m_apMeshs.size(), 4u);
    EXPECT_EQ(loaded->m_apMeshs[0]->m_pHeroClass, &gunner) << "the class itself, not a copy";
    EXPECT_EQ(loaded->m_apMeshs[1]->m_pHeroClass, &brawler);
    EXPECT_EQ(loaded->m_apMeshs[2]->m_pHeroClass, &gunner);
    EXPECT_EQ(loaded->m_apMeshs[3], nullptr);
    EXPECT_NE(loaded->m_apMeshs[0], top->m_apMeshs[0]);
    // Unloading frees every entry once; the address sanitizer sees a second free or a leak.
    type->GetObjectConstructor()->Destroy(loaded);
}
