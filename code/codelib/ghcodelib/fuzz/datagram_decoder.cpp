// Arbitrary bytes as a game datagram or trigger payload from another peer, decoded against the table of
// every game network type: each input decodes or is dropped, never crashes, leaks or stops the program.
#include "DatagramFuzzing.h"
#include "Framework/MXPluginInitContext.h"
#include "Reflection/MXAttributes.h"
#include "codelib/GHCodeLib_Registration.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
bool SetUpGameTypes()
{
    // The declarations print their names; the fuzzer's output stays readable without them.
    std::freopen("/dev/null", "w", stdout);
    MXReflectionInterface* reflection = datagram_fuzzing::Reflection();
    GHCodeLib_RegisterTypes(MXPluginInitContext{});
    std::vector<MXReflectedDataType*> types;
    reflection->GetDataTypesWithAttribute(types, *MXAttribute_Network::GetStaticType());
    datagram_fuzzing::SetTypeTable(types);
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bReady = SetUpGameTypes();
    (void)s_bReady;
    datagram_fuzzing::DecodeDatagram(data, size);
    return 0;
}
