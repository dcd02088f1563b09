// Arbitrary bytes as an input-translator source: every input must end in a configuration or a refusal,
// never in a crash, a leak, a sanitizer report or a fatal stop; an imported configuration then drives a
// translator for a frame of input.
#include "IO/MXIOStream_Memory.h"
#include "Platform/MXPlatformController.h"
#include "ProjectData/MXProjectData_Core_Raw_InputTranslator.h"
#include "State/MXInputStateImpl.h"
#include "Translator/MXInputTranslatorImpl.h"
#include "importers/MXResourceImporter_InputTranslator.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

enum eFuzzCommand : int32_t
{
    FUZZCOMMAND_NONE,
    FUZZCOMMAND_SHOOT,
    FUZZCOMMAND_JUMP,
    FUZZCOMMAND_COUNT,
};

template <> struct MXEnumDeclaration<eFuzzCommand>
{
    static constexpr int32_t kCount = FUZZCOMMAND_COUNT;
    static void Declare(MXEnumConverterBase& table)
    {
        table.AddString(FUZZCOMMAND_SHOOT, "Shoot");
        table.AddString(FUZZCOMMAND_JUMP, "Jump");
    }
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    // One spare byte: a memory stream needs a buffer even for empty input.
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0);
    MXIOStream_Memory stream(bytes.data(), size);
    MXResourceImporter_InputTranslator importer;
    std::unique_ptr<MXProjectData_Core_Raw_InputTranslator> config(importer.ConvertToRaw(&stream));
    if (!config)
        return 0;
    static MXRefPtr<MXPlatformController_SDL> s_pKeyboard(new MXPlatformController_SDL(
        1, MX_CONTROLLER_KIND_KEYBOARD_MOUSE, MX_CONTROLLER_PROVIDER_SDLJOYSTICK, 0, true, -1));
    MXInputStateImpl state;
    state.RegisterController(s_pKeyboard.get());
    MXInputTranslatorImpl translator(config.get(), &MXEnumConverter<eFuzzCommand>::Get());
    for (int frame = 0; frame < 2; ++frame)
    {
        state.SetKey(s_pKeyboard.get(), static_cast<tInputKey>(frame + 1), true);
        state.SetFrameInfo(1.0f / 60.0f, 0);
        translator.OnStartInput(&state);
        for (uint32_t id = 0; id <= FUZZCOMMAND_COUNT; ++id)
        {
            int32_t type = 0;
            (void)translator.GetCommandState(nullptr, id);
            (void)translator.GetCommandMappedInput(0, id, type);
        }
        state.AdvanceFrame();
        translator.OnEndInput(&state);
    }
    return 0;
}
