// Arbitrary bytes as a game datagram or trigger payload from another peer, decoded against the table of
// every game network type: each input decodes or is dropped, never crashes, leaks or stops the program.
#include "Framework/MXPluginInitContext.h"
#include "IO/MXIOStream_Memory.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXNetworkTypeTable.h"
#include "Reflection/MXReflectionInterface.h"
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
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    GHCodeLib_RegisterTypes(MXPluginInitContext{});
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    std::vector<MXReflectedDataType*> types;
    reflection->GetDataTypesWithAttribute(types, *MXAttribute_Network::GetStaticType());
    std::vector<tNetworkTypeRecord> records;
    for (MXReflectedDataType* type : types)
        records.emplace_back().m_pType = type;
    reflection->SetNetworkTypeTable(records);
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bReady = SetUpGameTypes();
    (void)s_bReady;
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0); // the memory stream needs a buffer even for no bytes
    MXIOStream_Memory stream(bytes.data(), size);
    MXReflectedDataType* type = nullptr;
    void* object =
        MXReflectionInterface::GetInstance()->DeserializeNetwork(&stream, nullptr, nullptr, &type, true);
    if (object && type && type->GetObjectConstructor())
        type->GetObjectConstructor()->Destroy(object);
    return 0;
}
