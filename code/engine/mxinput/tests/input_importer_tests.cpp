/*
 * Feeds XML text to the input translator importer and checks the configuration it builds, or the
 * warning it logs when it builds none. Import wraps the text in a named memory stream, and
 * ExpectSample holds the expectations for kSample. The same expectations are applied to the
 * imported record, to a copy read back from an archive and to a clone, so all three must agree in
 * values and in how commands share element sets. The remaining tests use short texts, with a
 * MXTestLog alive around the import where messages matter.
 */
#include "IO/MXIOStream_Memory.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "ProjectData/MXProjectData_Core_Raw_InputTranslator.h"
#include "TestLog.h"
#include "importers/MXResourceImporter_InputTranslator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Shared sets, a set defined after its use, capitals where the format allows them, the attributes that
// must not rename a set, and two Controller elements.
const char kSample[] = R"(<InputTranslator>
  <Input name="Shoot" typematic="TRUE"><Set name="fire"/><Set name="pad_fire"/></Input>
  <Input name="ShootSecondWeapon"><Set name="fire"/></Input>
  <Input name="Back" typematic="on"><Set name="escape"/></Input>
  <ElementSet name="fire" typematic="yes"><Element name="renamed" type="key" button="A" active="Yes"/></ElementSet>
  <ElementSet name="pad_fire"><Element type="button" button="BUTTON_RIGHT_SHOULDER" active="1"/>
    <Element type="analog" control="ANALOGCONTROL_RIGHT_TRIGGER" trigger_value="1e40"/>
    <Element type="analog" control="ANALOGCONTROL_LEFT_THUMB_Y" trigger_value="-0.25"/>
    <Element type="button" button="button_b"/></ElementSet>
  <ElementSet name="escape"><Element type="key" button="ESCAPE" active="true"/></ElementSet>
  <Controller><Button name="BUTTON_A" button_index="3"/><Button name="BUTTON_B"/>
    <Axis name="ANALOGCONTROL_LEFT_THUMB_X" axis_index="0"/></Controller>
  <Controller><Button name="BUTTON_X" button_index="9"/></Controller>
</InputTranslator>)";

// Returns null when the importer refuses the text; otherwise the caller owns the record.
std::unique_ptr<MXProjectData_Core_Raw_InputTranslator> Import(const std::string& text,
                                                               const char* name = "sample.xml")
{
    // The importer's warnings quote the stream's name, so the stream has to answer GetName with a
    // name the tests can look for.
    struct tNamedStream final : MXIOStream_Memory
    {
        tNamedStream(std::string& text, const char* name)
            : MXIOStream_Memory(text.data(), text.size()), m_szName(name)
        {
        }
        std::string GetName() override { return m_szName; }
        const char* m_szName;
    };
    // The stream takes a non-const pointer, which the const text cannot give. The copy is declared
    // before the stream and so outlives it.
    std::string copy = text;
    tNamedStream stream(copy, name);
    MXResourceImporter_InputTranslator importer;
    return std::unique_ptr<MXProjectData_Core_Raw_InputTranslator>(importer.ConvertToRaw(&stream));
}

// A failed ASSERT in here leaves only this helper; the calling test runs on.
void ExpectSample(const MXProjectData_Core_Raw_InputTranslator& config)
{
    ASSERT_EQ(config.m_apCommands.size(), 3u);
    ASSERT_EQ(config.m_apElementSets.size(), 3u);
    const auto& shoot = *config.m_apCommands[0];
    EXPECT_EQ(shoot.m_strName, "Shoot");
    ASSERT_EQ(shoot.m_apElementSet.size(), 2u);
    ASSERT_NE(shoot.m_pTypematicInfo, nullptr);
    EXPECT_EQ(shoot.m_pTypematicInfo->m_fTypematicInitialDelay, 0.5f);
    EXPECT_EQ(shoot.m_pTypematicInfo->m_fTypematicRepeatDelay, 0.1f);
    // Back says typematic="on", which does not count as true, while the "TRUE" of Shoot does. The
    // "yes" on the set fire adds no entry either, so the list below holds the one of Shoot alone.
    EXPECT_EQ(config.m_apCommands[2]->m_pTypematicInfo, nullptr);
    EXPECT_EQ(config.m_apTypematicInfo.size(), 1u);
    // One set shared by two commands, the very object the configuration lists.
    EXPECT_EQ(shoot.m_apElementSet[0], config.m_apCommands[1]->m_apElementSet[0]);
    // Sets are listed in the order of their definitions: fire, pad_fire, escape.
    EXPECT_EQ(shoot.m_apElementSet[0], config.m_apElementSets[0]);
    EXPECT_EQ(config.m_apElementSets[0]->m_strName, "fire");

    const auto& fire = config.m_apElementSets[0]->m_aElements[0];
    EXPECT_EQ(fire.m_eType, INPUTELEMENT_KEY);
    EXPECT_EQ(fire.m_eKey, INPUTKEY_A);
    EXPECT_TRUE(fire.m_bActive);
    const auto& pad = config.m_apElementSets[1]->m_aElements;
    ASSERT_EQ(pad.size(), 4u);
    EXPECT_EQ(pad[0].m_eButton, BUTTON_RIGHT_SHOULDER);
    EXPECT_EQ(pad[1].m_eAnalogControl, ANALOGCONTROL_RIGHT_TRIGGER);
    // 1e40 is beyond the range of a float, which ends near 3.4e38, and reads as 0 instead of
    // infinity. The element has no active attribute and so is inactive.
    EXPECT_EQ(pad[1].m_fTriggerValue, 0.0f);
    EXPECT_FALSE(pad[1].m_bActive);
    EXPECT_EQ(pad[2].m_fTriggerValue, -0.25f);
    EXPECT_EQ(pad[3].m_eButton, BUTTON_A); // names are exact: lower case finds nothing
    EXPECT_EQ(config.m_apElementSets[2]->m_aElements[0].m_eKey, INPUTKEY_ESCAPE);

    ASSERT_NE(config.m_pControllerDescriptor, nullptr);
    const auto& descriptor = *config.m_pControllerDescriptor;
    // Only the first Controller element counts: BUTTON_X with index 9 from the second is absent.
    // BUTTON_B has no button_index and still gets an entry, with -1, so the two arrays stay
    // parallel: position 1 pairs BUTTON_B with -1.
    EXPECT_EQ(std::vector<int32_t>(descriptor.m_aFromButton.begin(), descriptor.m_aFromButton.end()),
              (std::vector<int32_t>{BUTTON_A, BUTTON_B}));
    EXPECT_EQ(std::vector<int32_t>(descriptor.m_aToButton.begin(), descriptor.m_aToButton.end()),
              (std::vector<int32_t>{3, -1}));
    EXPECT_EQ(descriptor.m_aToAnalog.size(), 1u);
}
} // namespace

TEST(InputTranslatorImporter, SampleImports)
{
    auto config = Import(kSample);
    ASSERT_NE(config, nullptr);
    ExpectSample(*config);
}

TEST(InputTranslatorImporter, SampleRoundTripsThroughAnArchive)
{
    auto config = Import(kSample);
    ASSERT_NE(config, nullptr);
    config->m_strName = "round_trip";
    MXReflectedDataType* type = MXProjectData_Core_Raw_InputTranslator::GetReflectedDataType();
    MXIOStream_MemoryDynamic stream;
    MXReflectionInterface::GetInstance()->Serialize(&stream, config.get(), type, nullptr, true);
    stream.Seek(0);
    MXReflectedDataType* expected = type;
    std::unique_ptr<MXProjectData_Core_Raw_InputTranslator> copy(
        static_cast<MXProjectData_Core_Raw_InputTranslator*>(
            MXReflectionInterface::GetInstance()->Deserialize(&stream, &expected, true, true, true)));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_strName, "round_trip");
    // ExpectSample compares pointers inside one record, so the archive must restore a shared set
    // as one object and not as two equal ones.
    ExpectSample(*copy);
    // And a clone, as the player's settings make one.
    std::unique_ptr<MXProjectData_Core_Raw_InputTranslator> clone(
        static_cast<MXProjectData_Core_Raw_InputTranslator*>(
            MXReflectionInterface::GetInstance()->Clone(copy.get(), type)));
    ASSERT_NE(clone, nullptr);
    ExpectSample(*clone);
}

TEST(InputTranslatorImporter, BadFilesGiveAWarningNamingTheFileAndNoRecord)
{
    struct tCase
    {
        const char* m_szText;
        const char* m_szWarning;
    };
    // The type match is exact, so Button with a capital fails, and a missing type is reported as
    // an empty one. For the unclosed element only the file name is required of the message.
    const tCase cases[] = {
        {"<R><ElementSet name=\"s\"><Element type=\"Button\"/></ElementSet></R>",
         "Invalid input element type 'Button' in file 'bad.xml'"},
        {"<R><ElementSet name=\"s\"><Element/></ElementSet></R>",
         "Invalid input element type '' in file 'bad.xml'"},
        {"<R><Input name=\"Shoot\"><Set name=\"missing\"/></Input></R>",
         "Failed to find element set 'missing' in 'bad.xml'"},
        {"", "Empty input translator config file 'bad.xml'"},
        {"<R><unclosed></R>", "bad.xml"},
    };
    for (const tCase& c : cases)
    {
        // A new log for each case, so a warning from an earlier one cannot satisfy the check.
        MXTestLog log;
        EXPECT_EQ(Import(c.m_szText, "bad.xml"), nullptr) << c.m_szText;
        EXPECT_TRUE(log.Contains(MX_LOG_WARNING, c.m_szWarning)) << c.m_szText;
    }
    // A root without children is a valid, empty configuration.
    auto empty = Import("<R/>");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->m_apCommands.empty());
    EXPECT_EQ(empty->m_pControllerDescriptor, nullptr);
}

TEST(InputTranslatorImporter, DuplicateSetNamesWarnAndTheLaterWins)
{
    MXTestLog log;
    auto config = Import(R"(<R><ElementSet name="s"><Element type="key" button="q"/></ElementSet>
        <ElementSet name="s"><Element type="key" button="w"/></ElementSet><Input name="X"><Set name="s"/></Input></R>)");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->m_apElementSets.size(), 2u);
    // Both sets stay in the list; the name leads to the one at index 1, defined later.
    EXPECT_EQ(config->m_apCommands[0]->m_apElementSet[0], config->m_apElementSets[1]);
    EXPECT_EQ(log.Count("More than one input element set with name 's' registered for file 'sample.xml'"), 1);
}
