// Arbitrary bytes as a datagram from another peer: every input must decode or be dropped, never crash,
// leak, read past the bytes or stop the program.
#include "DatagramFuzzing.h"
#include "IO/MXIOStream_Memory.h"
#include "Reflection/MXNetworkTypeTable.h"
#include "Reflection/MXReflectionDeclaration.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A packet refers to actors but does not own them. Constructing one registers it, which is how
// SetUpTable finds both through GetXRefObjectsOfType without keeping a pointer.
class FuzzNet_Actor : public MXXRefObject<FuzzNet_Actor>
{
    MX_DECLARE_REFLECTED_TYPE(FuzzNet_Actor)
    std::string m_strName;
};
MX_IMPLEMENT_REFLECTED_TYPE(FuzzNet_Actor, declaration)
{
    declaration.XRefKeys();
    declaration.TypeAttribute<MXAttribute_Network>();
}

struct FuzzNet_Item
{
    MX_DECLARE_REFLECTED_TYPE(FuzzNet_Item)
    std::string m_strLabel;
    std::u16string m_wstrWide;
    int32_t m_iCount = 0;
};
MX_IMPLEMENT_REFLECTED_TYPE(FuzzNet_Item, declaration)
{
    MX_MEMBER(declaration, m_strLabel);
    MX_MEMBER(declaration, m_wstrWide);
    MX_MEMBER(declaration, m_iCount);
    declaration.TypeAttribute<MXAttribute_Network>();
}

// Owns its pointees, as received objects do.
struct FuzzNet_Packet
{
    MX_DECLARE_REFLECTED_TYPE(FuzzNet_Packet)
    FuzzNet_Packet() = default;
    FuzzNet_Packet(const FuzzNet_Packet&) = delete;
    FuzzNet_Packet& operator=(const FuzzNet_Packet&) = delete;
    // Frees the owned item, the items in m_apOwned and, through m_pNext, each further packet in
    // turn. The actors are left alone, since they stay registered for the whole run and can be
    // shared between packets.
    ~FuzzNet_Packet()
    {
        delete m_pOwned;
        for (FuzzNet_Item* item : m_apOwned)
            delete item;
        delete m_pNext;
    }
    uint32_t m_ulDirty = 0;
    uint32_t m_ulSequence = 0;
    std::string m_strText;
    FuzzNet_Item m_Embedded;
    FuzzNet_Item* m_pOwned = nullptr;
    MXArray<FuzzNet_Item*> m_apOwned;
    MXArray<FuzzNet_Item> m_aInline;
    MXArray<std::string> m_astrWords;
    MXArray<std::u16string> m_awstrWide;
    MXArray<float> m_afValues;
    FuzzNet_Actor* m_pActor = nullptr;
    MXArray<FuzzNet_Actor*> m_apActors;
    FuzzNet_Packet* m_pNext = nullptr;
};
MX_IMPLEMENT_REFLECTED_TYPE(FuzzNet_Packet, declaration)
{
    MX_MEMBER(declaration, m_ulDirty).With<MXAttribute_DirtyMaskMember>();
    MX_MEMBER(declaration, m_ulSequence);
    MX_MEMBER(declaration, m_strText);
    MX_MEMBER(declaration, m_Embedded);
    MX_MEMBER(declaration, m_pOwned);
    MX_MEMBER(declaration, m_apOwned);
    MX_MEMBER(declaration, m_aInline);
    MX_MEMBER(declaration, m_astrWords);
    MX_MEMBER(declaration, m_awstrWide);
    MX_MEMBER(declaration, m_afValues);
    // Marked as a cross-reference, unlike m_pOwned and m_apOwned, so the pointer stands for a
    // registered actor rather than an object that belongs to the packet.
    MX_MEMBER(declaration, m_pActor).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_apActors).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pNext);
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_SparseNetwork>();
}

namespace
{
// The table both peers share: packet 0, item 1, actor 2 with two registered actors.
void SetUpTable()
{
    // The initialiser of a function-local static runs once, so the first input sets up the table
    // and later ones reuse it. Running it again would create two further actors.
    static const bool s_bDone = []
    {
        for (const char* name : {"one", "two"})
            (new FuzzNet_Actor())->m_strName = name;
        std::vector<tNetworkTypeRecord> records(3);
        records[0].m_pType = FuzzNet_Packet::GetReflectedDataType();
        records[1].m_pType = FuzzNet_Item::GetReflectedDataType();
        MXReflectedDataType* actorType = FuzzNet_Actor::GetReflectedDataType();
        records[2].m_pType = actorType;
        std::vector<void*> actors;
        // The actors have to exist before this call, because their records are built from what it
        // returns.
        MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(actors, actorType, false);
        for (void* actor : actors)
        {
            tNetworkXRefRecord& xref = records[2].m_aXRefs.emplace_back();
            xref.m_strName = actorType->GetXRefName(actor);
            actorType->GetXRefGUID(xref.m_Guid, actor);
            xref.m_usNetworkIndex = static_cast<uint16_t>(actorType->GetXRefIndex(actor));
        }
        MXReflectionInterface::GetInstance()->SetNetworkTypeTable(records);
        return true;
    }();
    (void)s_bDone;
}
} // namespace

// The size picks the path: an even size, 0 included, goes to the datagram decoder, an odd one is
// read into an existing packet. 12 bytes take the first way, 13 the second.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpTable();
    if (size % 2 == 0)
    {
        datagram_fuzzing::DecodeDatagram(data, size);
        return 0;
    }
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0); // the memory stream needs a buffer even for no bytes
    // The stream gets the input's size, not the vector's, so the added zero byte lies outside it:
    // 13 input bytes make a 14 byte buffer and a 13 byte stream.
    MXIOStream_Memory stream(bytes.data(), size);
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    // Into an object the receiver already has.
    FuzzNet_Packet target;
    // The packet starts with owned objects in place, so the decoder also meets a pointer and an
    // array that are already filled. Whatever the packet owns afterwards is freed by its
    // destructor on return.
    target.m_pOwned = new FuzzNet_Item();
    target.m_apOwned.push_back(new FuzzNet_Item());
    reflection->DeserializeNetwork(&stream, &target, FuzzNet_Packet::GetReflectedDataType(), nullptr, true);
    return 0;
}
