// The two states that data puts on the stack, in a running program: the attract video over the title, left
// again for the title, and the check of a movie template, which hands over to the main menu after its
// second. Each step waits for the state the program reports.
#include "ProgramProcesses.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace
{
constexpr const char* kTitle = "LAN play: states GHGameStateInterface_MainMenu";

class DataStatesProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(chdir(MX_DATA_DIR), 0);
        // From the front end, paced as a player sees it, whatever the suite's own settings.
        m_Program = StartProgram({MX_KELVARAN_EXECUTABLE},
                                 {"KELVARAN_LAN_COMMANDS=1", "XDG_DATA_HOME=" + (m_Scratch / "user"),
                                  "KELVARAN_PREVIEW=0", "KELVARAN_UNPACED=0"},
                                 true);
        ASSERT_GT(m_Program.m_iPid, 0);
        // The title: the logo skipped, the main menu alone on the stack once press start (when it asks:
        // a player already engaged passes it by itself) is answered.
        ASSERT_TRUE(Said("LAN play: state GHGameState_BumperVideo\n"));
        ASSERT_TRUE(Tap("Escape"));
        ASSERT_TRUE(Said("LAN play: state GHGameStateInterface_MainMenu\n"));
        for (std::string now = Stack(); now != kTitle; now = Stack())
        {
            ASSERT_FALSE(now.empty());
            if (now.ends_with("GHGameStateInterface_MainMenu_PressStart"))
                ASSERT_TRUE(Tap("Space"));
            else
                ASSERT_TRUE(WaitFrames(m_Program, 3, m_Deadline));
        }
    }
    void TearDown() override
    {
        if (m_Program.m_iPid > 0)
            KillProgram(m_Program);
    }

    ::testing::AssertionResult Said(const std::string& text, size_t from = 0)
    {
        if (WaitForOutput(m_Program, text, m_Deadline, from))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "never said '" << text << "'\n" << m_Program.m_strOutput;
    }
    ::testing::AssertionResult Tap(const char* key)
    {
        const size_t from = m_Program.m_strOutput.size();
        SendLine(m_Program, std::string("tap ") + key);
        return Said(std::string("LAN play: key ") + key + " up\n", from);
    }
    // The stack as the program tells it, bottom first, on one line.
    std::string Stack()
    {
        const size_t from = m_Program.m_strOutput.size();
        SendLine(m_Program, "states");
        if (!Said("LAN play: states ", from))
            return {};
        const size_t start = m_Program.m_strOutput.find("LAN play: states ", from);
        if (!Said("\n", start))
            return {};
        return m_Program.m_strOutput.substr(start, m_Program.m_strOutput.find('\n', start) - start);
    }

    // A state uncovered by a pop tells nobody it is on top again: the stack is asked until it is the
    // expected one, a few frames apart.
    bool StackBecomes(const std::string& expected)
    {
        for (std::string now = Stack(); !now.empty(); now = Stack())
        {
            if (now == expected)
                return true;
            if (!WaitFrames(m_Program, 3, m_Deadline))
                return false;
        }
        return false;
    }

    tScratchFolder m_Scratch;
    tDeadline m_Deadline = ProgramDeadline();
    tProcess m_Program;
};
} // namespace

// Pushed over the title, the attract video runs in its own state; the input after its first second ends
// it, and the title is on top again, as before.
TEST_F(DataStatesProgramTest, TheAttractVideoRunsOverTheTitleAndInputReturnsToIt)
{
    size_t from = m_Program.m_strOutput.size();
    SendLine(m_Program, "push attract");
    ASSERT_TRUE(Said("LAN play: pushing attract\n", from));
    ASSERT_TRUE(Said("LAN play: state GHGameState_Attract\n", from));
    // Every frame hands the stack its input state, so the attract ends on the first frame past its second
    // whether a key comes or not; the key stands for the player who takes over, one the menu has no use
    // for, should the attract be gone already.
    ASSERT_TRUE(Tap("F12"));
    EXPECT_TRUE(StackBecomes(kTitle)) << "the attract left the title as it found it\n"
                                      << m_Program.m_strOutput;

    // A name that no definition has is said, and nothing is pushed.
    from = m_Program.m_strOutput.size();
    SendLine(m_Program, "push no_such_state");
    ASSERT_TRUE(Said("LAN play: no state definition no_such_state\n", from));
    EXPECT_EQ(Stack(), kTitle);
    EXPECT_EQ(StopProgram(m_Program, m_Deadline), 0) << m_Program.m_strOutput;
}

// In the title's place, the movie check shows its movie and then replaces itself with the main menu.
TEST_F(DataStatesProgramTest, TheMovieCheckHandsOverToTheMainMenu)
{
    size_t from = m_Program.m_strOutput.size();
    SendLine(m_Program, "switch movie_test");
    ASSERT_TRUE(Said("LAN play: switching to movie_test\n", from));
    ASSERT_TRUE(Said("LAN play: state GHGameStateScaleformTest\n", from));
    from = m_Program.m_strOutput.find("LAN play: state GHGameStateScaleformTest\n", from);
    ASSERT_TRUE(Said("LAN play: state GHGameStateInterface_MainMenu\n", from));
    EXPECT_TRUE(StackBecomes(kTitle)) << m_Program.m_strOutput;
    EXPECT_EQ(StopProgram(m_Program, m_Deadline), 0) << m_Program.m_strOutput;
}
