// Arbitrary bytes as an effect datagram from another peer (event batches with sparse events, key frames
// with their entries and statuses): every input must decode or be dropped, never crash, leak, read past
// the bytes or stop the program.
#include "DatagramFuzzing.h"
#include "Particles/MXProjectData_Core_EffectBank.h"
#include "worldcomponents/MXWorldCode_NetworkEffectDispatcher.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The order the seed corpus is written for: batch 0, event 1, key frame 2, entry 3, status 4, effect 5,
    // bank 6.
    static const bool s_bReady = []
    {
        datagram_fuzzing::Reflection();
        datagram_fuzzing::SetTypeTable({MXNetwork_EffectEvents_P2P::GetReflectedDataType(),
                                        MXNetwork_EffectEvent::GetReflectedDataType(),
                                        MXNetwork_EffectKeyFrame_P2P::GetReflectedDataType(),
                                        MXNetwork_EffectKeyFrame_Entry::GetReflectedDataType(),
                                        MXNetwork_EffectStatus::GetReflectedDataType(),
                                        MXProjectData_Core_Raw_Effect::GetReflectedDataType(),
                                        MXProjectData_Core_Raw_EffectBank::GetReflectedDataType()});
        return true;
    }();
    (void)s_bReady;
    datagram_fuzzing::DecodeDatagram(data, size);
    return 0;
}
