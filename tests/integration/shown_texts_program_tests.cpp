// What the booted sample shows a player reads as words, not as the data's names: every text drawn by every
// movie on screen in the mission's HUD, the pause menu and the results is checked against the string-table
// keys and the identifiers of the sample's upgrades and equipment, with two upgrades taken and the run's
// weapon and chest plate shown.
#include "Framework/MXTime.h"
#include "Interface/MXInterfaceProcess.h"
#include "MissionPlay.h"
#include "Movie/MXMovie.h"
#include "Reflection/MXReflectionInterface.h"
#include "SDLInputScript.h"
#include "SampleSession.h"
#include "actorcode/GHActorCode_Hero.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHGameStates_MissionMenus.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCode_MissionResults.h"
#include "interfacecode/GHInterfaceCodes.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHEquipmentVariant.h"
#include "projectdata/GHUpgrades.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr float kTextsStep = 1.0f / 30.0f;

std::set<std::string> TableKeysOf(const char* table)
{
    std::set<std::string> keys;
    std::ifstream file(table, std::ios::binary);
    std::string line;
    while (std::getline(file, line))
    {
        if (line.rfind("\xEF\xBB\xBF", 0) == 0)
            line.erase(0, 3);
        if (const size_t equals = line.find('='); equals != std::string::npos && equals > 0)
            keys.insert(line.substr(0, equals));
    }
    return keys;
}

// The names the data gives upgrades and equipment, which a screen shows only through the string tables.
template <typename T> std::vector<T*> ReflectedObjectsOf()
{
    std::vector<void*> objects;
    MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(objects, T::GetReflectedDataType(), false);
    std::vector<T*> typed;
    for (void* object : objects)
        typed.push_back(static_cast<T*>(object));
    return typed;
}

// The names the data gives upgrades and equipment, which a screen shows only through the string tables.
std::set<std::string> SampleNameIdentifiers()
{
    std::set<std::string> names;
    for (const auto* upgrade : ReflectedObjectsOf<GHProjectData_MetaUpgrade>())
    {
        names.insert(upgrade->m_strName);
        names.insert(upgrade->m_strIcon);
    }
    for (const auto* variant : ReflectedObjectsOf<GHProjectData_EquipmentVariant>())
    {
        names.insert(variant->m_strName);
        names.insert(variant->m_strNameInterface);
    }
    names.erase("");
    return names;
}

struct tDrawnText
{
    std::string m_strMovie;
    std::string m_strText;
};

// Every text the visible movies drew in their latest capture.
std::vector<tDrawnText> DrawnTexts()
{
    std::vector<tDrawnText> texts;
    for (const MXRefPtr<MXMovieInstance>& movie : MXInterfaceProcess::GetInstance()->GetInterfaces())
    {
        MXMovie* playing = movie->FindMovie();
        const auto capture = playing ? playing->GetDisplayHandle().GetLatestCapture() : nullptr;
        if (!capture)
            continue;
        for (const tMovieDrawItem& item : capture->m_aItems)
            if (item.m_eKind == tMovieDrawItem::KIND_TEXT && !item.m_strText.empty())
                texts.push_back({movie->GetName(), MXMovieUtf16ToUtf8(item.m_strText)});
    }
    return texts;
}

std::string FieldText(MXInterface* movie, const char* path)
{
    std::string text;
    if (MXMovie* playing = movie ? static_cast<MXMovieInstance*>(movie)->FindMovie() : nullptr)
        playing->GetText(path, false, text);
    return text;
}

class ShownTextsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(chdir(MX_DATA_DIR), 0);
        m_Keys = TableKeysOf("import/common/i18n/pc_en_us.i18n");
        ASSERT_FALSE(m_Keys.empty());
        m_pMission = std::make_unique<tScopedEnv>("KELVARAN_MISSION", "1");
        m_pEngine = std::make_unique<tSampleSessionEngine>();
    }
    void TearDown() override
    {
        if (MXTime::GetTimeData())
            MXTime::GetTimeData()->m_fFixedDelta = 0.0f;
        m_pEngine.reset();
        m_pMission.reset();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_At.m_pFramework->RunFrame();
    }
    void Tap(SDL_Scancode key)
    {
        PushKey(key, true);
        Frames(3);
        PushKey(key, false);
        Frames(3);
    }
    bool RunUntil(const std::function<bool()>& done, float seconds)
    {
        for (float t = 0.0f; t < seconds; t += kTextsStep)
        {
            if (done())
                return true;
            m_At.m_pFramework->RunFrame();
        }
        return done();
    }
    template <typename T> T* Top() const
    {
        return dynamic_cast<T*>(MXGameLogicInterface::GetInstance()->GetGameStateManager()->GetTopState());
    }
    // A text is unresolved when it is a key the table knows (the translator would have replaced it) or
    // when it holds one of the data's identifiers as a word.
    void ExpectNoIdentifierShown(const char* where)
    {
        SCOPED_TRACE(where);
        const std::vector<tDrawnText> texts = DrawnTexts();
        ASSERT_FALSE(texts.empty()) << "no movie drew a text";
        for (const tDrawnText& shown : texts)
        {
            EXPECT_EQ(m_Keys.count(shown.m_strText), 0u)
                << shown.m_strMovie << " shows the key \"" << shown.m_strText << "\"";
            std::istringstream words(shown.m_strText);
            for (std::string word; words >> word;)
            {
                while (!word.empty() && std::string(",.:;()").find(word.back()) != std::string::npos)
                    word.pop_back();
                if (word.find('_') == std::string::npos)
                    continue; // a plain word may be a key as well ("health") and read right
                EXPECT_EQ(m_Identifiers.count(word) + m_Keys.count(word), 0u)
                    << shown.m_strMovie << " shows the identifier \"" << word << "\" in \"" << shown.m_strText
                    << "\"";
            }
        }
    }

    std::unique_ptr<tScopedEnv> m_pMission;
    std::set<std::string> m_Keys;
    std::set<std::string> m_Identifiers;
    std::unique_ptr<tSampleSessionEngine> m_pEngine;
    tMissionAtHand m_At;
};
} // namespace

TEST_F(ShownTextsTest, TheHudThePauseMenuAndTheResultsShowNamesNotKeysOrIdentifiers)
{
    ASSERT_TRUE(EnterMissionWithHero(*m_pEngine, kTextsStep, m_At, eHeroHits::Ignored));
    m_Identifiers = SampleNameIdentifiers();
    ASSERT_TRUE(m_Identifiers.count("sturdy_frame") && m_Identifiers.count("upgrade_rapid"));
    FocusProgramWindow();

    // Two upgrades taken as their pickups give them: into the run, and onto the HUD's list.
    auto* hero = m_At.m_pHero->GetActorCode<GHActorCode_Hero>();
    GHPlayerRunData* run = hero->GetRunData();
    ASSERT_NE(run, nullptr);
    ASSERT_NE(run->m_pWeapon, nullptr) << "the pause menu's weapon text needs the run's weapon";
    auto* hud = dynamic_cast<GHInterfaceCode_HUD*>(m_At.m_pSession->GetHUD());
    ASSERT_NE(hud, nullptr);
    for (const char* name : {"sample_rapid_fire", "sample_companion"})
    {
        GHProjectData_MetaUpgrade* upgrade = GHProjectData_MetaUpgrade::FindByName(name);
        ASSERT_NE(upgrade, nullptr) << name;
        ASSERT_TRUE(upgrade->m_bIsVisible) << name;
        run->AddMetaUpgrade(upgrade);
        hud->CollectUpgrade(0, upgrade->m_strIcon.c_str());
    }
    Frames(10);
    MXInterface* hudMovie = hud->GetInterface();
    EXPECT_EQ(FieldText(hudMovie, "panel0.upgrades.u0"), "Rapid Fire");
    EXPECT_EQ(FieldText(hudMovie, "panel0.upgrades.u1"), "Companion");
    ExpectNoIdentifierShown("the HUD in the mission");

    Tap(SDL_SCANCODE_ESCAPE);
    auto* pause = Top<GHGameStateInterface_PauseMenu>();
    ASSERT_NE(pause, nullptr);
    Frames(10);
    MXInterface* pauseMovie = pause->GetMovie();
    EXPECT_EQ(FieldText(pauseMovie, "info.upgrades.u0.label"), "Rapid Fire");
    EXPECT_EQ(FieldText(pauseMovie, "info.upgrades.u1.label"), "Companion");
    EXPECT_NE(FieldText(pauseMovie, "info.weapon").find("Sturdy Frame"), std::string::npos)
        << FieldText(pauseMovie, "info.weapon");
    ExpectNoIdentifierShown("the pause menu");

    Tap(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(RunUntil([&] { return Top<GHGameStateGame_PlayMission>() != nullptr; }, 2.0f));
    m_At.m_pSession->FinishMission(true, 0.0f, 0.0f, false);
    ASSERT_TRUE(RunUntil([&] { return Top<GHGameStateInterface_SuccessfulMissionMenu>() != nullptr; }, 2.0f));
    auto* results = Top<GHGameStateInterface_SuccessfulMissionMenu>();
    const MXRefPtr<MXGameState> keep(results);
    ASSERT_TRUE(RunUntil([&] { return results->GetCode() && results->GetCode()->GetInterface(); }, 2.0f));
    MXInterface* resultsMovie = results->GetCode()->GetInterface();
    ASSERT_TRUE(RunUntil([&] { return !FieldText(resultsMovie, "nextLabel").empty(); }, 2.0f));
    Frames(5);
    ExpectNoIdentifierShown("the mission's results");
}
