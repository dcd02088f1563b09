// Arbitrary bytes as an effect datagram from another peer (event batches with sparse events, key frames
// with their entries and statuses): every input must decode or be dropped, never crash, leak, read past
// the bytes or stop the program.
#include "IO/MXIOStream_Memory.h"
#include "Particles/MXProjectData_Core_EffectBank.h"
#include "Reflection/MXNetworkTypeTable.h"
#include "Reflection/MXReflectionInterface.h"
#include "worldcomponents/MXWorldCode_NetworkEffectDispatcher.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
// The order the seed corpus is written for: batch 0, event 1, key frame 2, entry 3, status 4, effect 5,
// bank 6.
void SetUpEffectDatagramTable()
{
    static const bool s_bDone = []
    {
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        std::vector<tNetworkTypeRecord> records;
        for (MXReflectedDataType* type :
             {MXNetwork_EffectEvents_P2P::GetReflectedDataType(), MXNetwork_EffectEvent::GetReflectedDataType(),
              MXNetwork_EffectKeyFrame_P2P::GetReflectedDataType(),
              MXNetwork_EffectKeyFrame_Entry::GetReflectedDataType(), MXNetwork_EffectStatus::GetReflectedDataType(),
              MXProjectData_Core_Raw_Effect::GetReflectedDataType(),
              MXProjectData_Core_Raw_EffectBank::GetReflectedDataType()})
            records.emplace_back().m_pType = type;
        MXReflectionInterface::GetInstance()->SetNetworkTypeTable(records);
        return true;
    }();
    (void)s_bDone;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpEffectDatagramTable();
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0); // the memory stream needs a buffer even for no bytes
    MXIOStream_Memory stream(bytes.data(), size);
    MXReflectedDataType* type = nullptr;
    if (void* object = MXReflectionInterface::GetInstance()->DeserializeNetwork(&stream, nullptr, nullptr, &type, true))
        type->GetObjectConstructor()->Destroy(object);
    return 0;
}
