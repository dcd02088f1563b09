// Archive write and read against cereal's binary archive of the same graph, clone against a hand-written
// deep copy, both measured in the same run: the figures that matter are the ratios. The graph is a level of
// nodes with names, transforms, sample arrays, embedded and owned leaves.
#include "IO/MXIOStream_Memory.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "Reflection/MXReflectionDeclaration.h"

#include <benchmark/benchmark.h>
#include <cereal/archives/binary.hpp>
#include <cereal/types/string.hpp>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

// One leaf type serves both ways a node holds a leaf: embedded by value and owned through a
// pointer.
struct MXBench_Leaf
{
    MX_DECLARE_REFLECTED_TYPE(MXBench_Leaf)
    std::string m_strLabel;
    int32_t m_iValue = 0;
    MXArray<float> m_afWeights;
};
// Serialize, Deserialize and Clone work from the members declared here. The cereal functions and
// HandCopy name the same members by hand, so a member added to a type has to be added in all of
// them, or the two sides no longer handle the same data.
MX_IMPLEMENT_REFLECTED_TYPE(MXBench_Leaf, declaration)
{
    MX_MEMBER(declaration, m_strLabel);
    MX_MEMBER(declaration, m_iValue);
    MX_MEMBER(declaration, m_afWeights);
}

// Owns its leaf.
struct MXBench_Node
{
    MX_DECLARE_REFLECTED_TYPE(MXBench_Node)
    MXBench_Node() = default;
    // A copied m_pOwned would be deleted by both nodes, so copying is ruled out.
    MXBench_Node(const MXBench_Node&) = delete;
    MXBench_Node& operator=(const MXBench_Node&) = delete;
    ~MXBench_Node() { delete m_pOwned; }
    uint32_t m_ulId = 0;
    std::string m_strName;
    MXVector3 m_vPosition;
    MXVector3 m_vRotation;
    MXVector3 m_vScale;
    MXGuid m_Guid;
    MXArray<float> m_afSamples;
    MXBench_Leaf m_Embedded;
    // Null means the node has no leaf. MakeLevel always sets one, while HandCopy and the cereal
    // functions also handle null.
    MXBench_Leaf* m_pOwned = nullptr;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXBench_Node, declaration)
{
    MX_MEMBER(declaration, m_ulId);
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_vPosition);
    MX_MEMBER(declaration, m_vRotation);
    MX_MEMBER(declaration, m_vScale);
    MX_MEMBER(declaration, m_Guid);
    MX_MEMBER(declaration, m_afSamples);
    MX_MEMBER(declaration, m_Embedded);
    MX_MEMBER(declaration, m_pOwned);
}

// Owns its nodes.
struct MXBench_Level
{
    MX_DECLARE_REFLECTED_TYPE(MXBench_Level)
    MXBench_Level() = default;
    MXBench_Level(const MXBench_Level&) = delete;
    MXBench_Level& operator=(const MXBench_Level&) = delete;
    // Deleting a level frees the whole graph, since each node in turn deletes its leaf. The
    // benchmarks rely on this to release a graph with a single delete.
    ~MXBench_Level()
    {
        for (MXBench_Node* node : m_apNodes)
            delete node;
    }
    std::string m_strName;
    MXArray<MXBench_Node*> m_apNodes;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXBench_Level, declaration)
{
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_apNodes);
}

namespace
{
MXReflectionInterface* Reflection()
{
    // The first declaration creates the reflection system.
    MXBench_Level::GetReflectedDataType();
    return MXReflectionInterface::GetInstance();
}

// Builds the graph that the benchmarks here run on; the caller deletes it. Each node carries 16 +
// 2 + 4 = 22 floats in its three arrays, 88 bytes, so 1000 nodes hold 88,000 bytes of array data
// beside the strings, vectors and GUIDs.
MXBench_Level* MakeLevel(int nodes)
{
    auto* level = new MXBench_Level();
    level->m_strName = "bench level";
    for (int i = 0; i < nodes; ++i)
    {
        auto* node = new MXBench_Node();
        node->m_ulId = static_cast<uint32_t>(i);
        node->m_strName = "node_" + std::to_string(i);
        node->m_vPosition = MXVector3(float(i), 2.0f, 3.0f);
        node->m_vScale = MXVector3(1.0f, 1.0f, 1.0f);
        MXGuid::GenerateNew(node->m_Guid);
        node->m_afSamples.resize(16);
        node->m_Embedded.m_strLabel = "embedded";
        node->m_Embedded.m_afWeights = {0.25f, 0.75f};
        node->m_pOwned = new MXBench_Leaf();
        node->m_pOwned->m_strLabel = "owned leaf";
        node->m_pOwned->m_afWeights.resize(4);
        level->m_apNodes.push_back(node);
    }
    return level;
}

// Writes the object into a growing memory stream, then copies the stream into a vector of exactly
// the archive's size, so callers can read the bytes repeatedly after the object and the stream are
// gone.
std::vector<uint8_t> WriteArchive(const void* object, MXReflectedDataType* type)
{
    MXIOStream_MemoryDynamic stream;
    Reflection()->Serialize(&stream, object, type, nullptr, true);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(stream.GetSize()));
    stream.Seek(0);
    stream.Read(bytes.data(), bytes.size());
    return bytes;
}

// Shared by the archive, memcpy and cereal benchmarks, so their times belong to graphs of the same
// size. The two copy benchmarks take their node count as an argument instead.
constexpr int kLevelNodes = 1000;
} // namespace

static void BM_ArchiveWrite(benchmark::State& state)
{
    MXBench_Level* level = MakeLevel(kLevelNodes);
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        // A new stream for each iteration starts empty, so its size is that of one archive. Its
        // creation and growth are part of the measured time.
        MXIOStream_MemoryDynamic stream;
        Reflection()->Serialize(&stream, level, MXBench_Level::GetReflectedDataType(), nullptr, true);
        bytes = static_cast<std::size_t>(stream.GetSize());
        benchmark::DoNotOptimize(bytes);
    }
    // The graph does not change between iterations, so the last size stands for all of them: 10
    // iterations of a 200,000 byte archive count as 2,000,000 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["archive_bytes"] = static_cast<double>(bytes);
    delete level;
}
BENCHMARK(BM_ArchiveWrite)->Unit(benchmark::kMillisecond);

static void BM_ArchiveRead(benchmark::State& state)
{
    MXBench_Level* level = MakeLevel(kLevelNodes);
    std::vector<uint8_t> bytes = WriteArchive(level, MXBench_Level::GetReflectedDataType());
    delete level;
    for (auto _ : state)
    {
        // Stream and type are set up again for each iteration: the stream so that reading begins
        // at the first byte, the type because Deserialize takes its address and could change it.
        MXIOStream_Memory stream(bytes.data(), bytes.size());
        MXReflectedDataType* type = MXBench_Level::GetReflectedDataType();
        // Argument 1 regenerates every GUID, as Clone does.
        auto* read = static_cast<MXBench_Level*>(
            Reflection()->Deserialize(&stream, &type, true, state.range(0) != 0, true));
        benchmark::DoNotOptimize(read);
        // Freeing the graph is kept out of the time, so the figure covers reading and building
        // alone. BM_CerealBinaryRead does the same.
        state.PauseTiming();
        delete read;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ArchiveRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same number of bytes copied as one block: the ceiling for any format.
static void BM_MemcpyArchiveBytes(benchmark::State& state)
{
    MXBench_Level* level = MakeLevel(kLevelNodes);
    const std::vector<uint8_t> bytes = WriteArchive(level, MXBench_Level::GetReflectedDataType());
    delete level;
    std::vector<uint8_t> target(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_MemcpyArchiveBytes);

// A template as game code clones it: a level of 1, 20 or 200 nodes, each with its leaves.
static void BM_CloneTypicalGraph(benchmark::State& state)
{
    MXBench_Level* level = MakeLevel(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        // The delete is timed here together with the clone. BM_HandWrittenDeepCopy times its
        // delete too, so both figures include it.
        auto* copy =
            static_cast<MXBench_Level*>(Reflection()->Clone(level, MXBench_Level::GetReflectedDataType()));
        benchmark::DoNotOptimize(copy);
        delete copy;
    }
    delete level;
}
BENCHMARK(BM_CloneTypicalGraph)->Arg(1)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

// --- Peers ----------------------------------------------------------------------------------------------

// cereal serialisation of the same classes; owned pointers as a presence flag and the object, which is
// all this graph needs (cereal refuses raw pointers).
template <class Archive, typename T> void SaveArray(Archive& archive, const MXArray<T>& array)
{
    // The count goes first, as LoadArray needs it to size the array before the elements arrive.
    // The elements follow as one raw block, which suits only types that can be copied byte by
    // byte; here T is float. 16 samples make a block of 64 bytes.
    archive(cereal::make_size_tag(static_cast<cereal::size_type>(array.size())));
    archive(cereal::binary_data(array.data(), array.size() * sizeof(T)));
}
template <class Archive, typename T> void LoadArray(Archive& archive, MXArray<T>& array)
{
    cereal::size_type count = 0;
    archive(cereal::make_size_tag(count));
    // The resize must come before the block is read: it provides the memory that data() points to
    // and the size from which the byte count is computed.
    array.resize(static_cast<std::size_t>(count));
    archive(cereal::binary_data(array.data(), array.size() * sizeof(T)));
}
template <class Archive> void serialize(Archive& archive, MXVector3& vector)
{
    archive(vector.x, vector.y, vector.z);
}
template <class Archive> void serialize(Archive& archive, MXGuid& guid)
{
    archive(guid.m_uqData1, guid.m_uqData2);
}
// The binary archive stores no member names, so load has to read in exactly the order used here:
// label, value, weights.
template <class Archive> void save(Archive& archive, const MXBench_Leaf& leaf)
{
    archive(leaf.m_strLabel, leaf.m_iValue);
    SaveArray(archive, leaf.m_afWeights);
}
template <class Archive> void load(Archive& archive, MXBench_Leaf& leaf)
{
    archive(leaf.m_strLabel, leaf.m_iValue);
    LoadArray(archive, leaf.m_afWeights);
}
template <class Archive> void save(Archive& archive, const MXBench_Node& node)
{
    archive(node.m_ulId, node.m_strName, node.m_vPosition, node.m_vRotation, node.m_vScale, node.m_Guid);
    SaveArray(archive, node.m_afSamples);
    // The flag tells load whether a leaf follows. For a null m_pOwned it is false and nothing more
    // is written for the node.
    archive(node.m_Embedded, node.m_pOwned != nullptr);
    if (node.m_pOwned)
        archive(*node.m_pOwned);
}
// Expects a newly built node: m_pOwned is assigned without releasing an earlier leaf. With a false
// flag it stays null.
template <class Archive> void load(Archive& archive, MXBench_Node& node)
{
    archive(node.m_ulId, node.m_strName, node.m_vPosition, node.m_vRotation, node.m_vScale, node.m_Guid);
    LoadArray(archive, node.m_afSamples);
    bool owned = false;
    archive(node.m_Embedded, owned);
    if (owned)
    {
        node.m_pOwned = new MXBench_Leaf();
        archive(*node.m_pOwned);
    }
}
template <class Archive> void save(Archive& archive, const MXBench_Level& level)
{
    // Nodes are written through their pointers without a flag, so every entry in m_apNodes must be
    // non-null, as MakeLevel ensures.
    archive(level.m_strName, cereal::make_size_tag(static_cast<cereal::size_type>(level.m_apNodes.size())));
    for (const MXBench_Node* node : level.m_apNodes)
        archive(*node);
}
// Nodes are appended, so the level has to be empty at the start. A node belongs to the level once
// it is pushed, and the level's destructor frees it.
template <class Archive> void load(Archive& archive, MXBench_Level& level)
{
    cereal::size_type count = 0;
    archive(level.m_strName, cereal::make_size_tag(count));
    for (cereal::size_type i = 0; i < count; ++i)
    {
        auto* node = new MXBench_Node();
        archive(*node);
        level.m_apNodes.push_back(node);
    }
}

static void BM_CerealBinaryWrite(benchmark::State& state)
{
    MXBench_Level* level = MakeLevel(kLevelNodes);
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        std::ostringstream stream;
        {
            cereal::BinaryOutputArchive archive(stream);
            archive(*level);
        }
        bytes = static_cast<std::size_t>(stream.tellp());
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["archive_bytes"] = static_cast<double>(bytes);
    delete level;
}
BENCHMARK(BM_CerealBinaryWrite)->Unit(benchmark::kMillisecond);

// The stored GUIDs are read back unchanged, so the counterpart is BM_ArchiveRead with argument 0.
static void BM_CerealBinaryRead(benchmark::State& state)
{
    MXBench_Level* level = MakeLevel(kLevelNodes);
    std::ostringstream out;
    {
        cereal::BinaryOutputArchive archive(out);
        archive(*level);
    }
    delete level;
    const std::string bytes = out.str();
    for (auto _ : state)
    {
        // The string stream takes its own copy of the bytes in each iteration, and that copy is
        // part of the measured time.
        std::istringstream stream(bytes);
        auto* read = new MXBench_Level();
        {
            cereal::BinaryInputArchive archive(stream);
            archive(*read);
        }
        benchmark::DoNotOptimize(read);
        state.PauseTiming();
        delete read;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_CerealBinaryRead)->Unit(benchmark::kMillisecond);

// What a programmer writes by hand for one clone: every owned object copied, every GUID fresh.
MXBench_Level* HandCopy(const MXBench_Level& source)
{
    auto* level = new MXBench_Level();
    level->m_strName = source.m_strName;
    level->m_apNodes.reserve(source.m_apNodes.size());
    for (const MXBench_Node* from : source.m_apNodes)
    {
        auto* node = new MXBench_Node();
        node->m_ulId = from->m_ulId;
        node->m_strName = from->m_strName;
        node->m_vPosition = from->m_vPosition;
        node->m_vRotation = from->m_vRotation;
        node->m_vScale = from->m_vScale;
        MXGuid::GenerateNew(node->m_Guid);
        node->m_afSamples = from->m_afSamples;
        node->m_Embedded.m_strLabel = from->m_Embedded.m_strLabel;
        node->m_Embedded.m_iValue = from->m_Embedded.m_iValue;
        node->m_Embedded.m_afWeights = from->m_Embedded.m_afWeights;
        // The copy needs a leaf of its own, because both nodes delete theirs. Without one in the
        // source the pointer stays null.
        if (from->m_pOwned)
        {
            node->m_pOwned = new MXBench_Leaf();
            node->m_pOwned->m_strLabel = from->m_pOwned->m_strLabel;
            node->m_pOwned->m_iValue = from->m_pOwned->m_iValue;
            node->m_pOwned->m_afWeights = from->m_pOwned->m_afWeights;
        }
        level->m_apNodes.push_back(node);
    }
    return level;
}

static void BM_HandWrittenDeepCopy(benchmark::State& state)
{
    MXBench_Level* level = MakeLevel(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        MXBench_Level* copy = HandCopy(*level);
        benchmark::DoNotOptimize(copy);
        delete copy;
    }
    delete level;
}
BENCHMARK(BM_HandWrittenDeepCopy)->Arg(1)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);
