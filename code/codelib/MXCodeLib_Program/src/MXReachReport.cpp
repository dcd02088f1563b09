/*
 * Builds a table of how often each creatable class, trigger payload, datagram record and
 * separately named item was created or run, and writes it as tab-separated text. Classes come
 * first, because that pass also gathers the trigger payloads, which the later pass over reflected
 * records must leave out. Classes, payloads and datagram-named records are listed even at zero, so
 * what a run never reached is visible. The sorted lines go to a temporary file that is renamed
 * once complete. An environment variable turns the report on and gives its path.
 */
#include "MXReachReport.h"

#include "Animation/MXAnimGraph.h"
#include "Foundation/MXError.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceSystem/MXResource.h"
#include "TypeManager/MXReachCounter.h"
#include "TypeManager/MXTypeManager.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "actortrigger/MXActorTrigger.h"
#include "gamestates/MXGameState.h"
#include "interfacecode/GHInterfaceCodes.h"
#include "world/MXWorldCode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string_view>
#include <tuple>

namespace
{
struct tClassKind
{
    const char* m_szKind;
    // Points to the slot that holds the base's type info, not to the type info itself. The slot is
    // read when a class is matched, and one that is still null is passed over.
    MXTypeInfo** m_ppBase;
};

// A class counts under the first base it derives from.
std::vector<tClassKind> ClassKinds()
{
    return {
        {"actorcode", MXActorCode::GetStaticType()},     {"component", MXActorComponentCode::GetStaticType()},
        {"trigger", MXActorTrigger::GetStaticType()},    {"animstate", MXAnimStateCode::GetStaticType()},
        {"worldcode", MXWorldCode::GetStaticType()},     {"gamestate", MXGameState::GetStaticType()},
        {"interface", GHInterfaceCode::GetStaticType()}, {"resource", MXResource::GetStaticType()},
    };
}

// Datagram records carry no mark of their own: they are known by the names the session and the engine
// give them. A record outside these names that a run sent or received still shows, under its count.
bool IsDatagramName(std::string_view name)
{
    // The length test must come first: for a name shorter than the tail the subtraction would wrap
    // round and substr would throw. "Move_P2P" has eight characters, so the last four are
    // compared.
    auto endsWith = [&](std::string_view tail)
    { return name.size() >= tail.size() && name.substr(name.size() - tail.size()) == tail; };
    return name.find("Datagram") != std::string_view::npos ||
           name.find("NetworkMessage") != std::string_view::npos || endsWith("_P2P") || endsWith("_P2S") ||
           endsWith("_S2P");
}
} // namespace

std::vector<tReachLine> MXCollectReachLines()
{
    std::vector<tReachLine> lines;
    // A set, because several trigger classes may share one payload type, which should get one
    // line. It also serves as the exclusion list for the record pass.
    std::set<const MXReflectedDataType*> payloads;
    const std::vector<tClassKind> kinds = ClassKinds();
    MXTypeManagerImpl* types = MXTypeManagerImpl::GetInstance();
    for (uint32_t index = 0; index < types->GetTypeCount(); ++index)
    {
        const MXTypeInfo* type = types->GetTypeByIndex(index);
        // Abstract bases and names registered only as someone's parent are never made.
        if (!type || type->m_bAbstract || !type->m_pfnCreate)
            continue;
        for (const tClassKind& kind : kinds)
        {
            if (!*kind.m_ppBase || !type->IsDerivedFrom(*kind.m_ppBase))
                continue;
            // The count is read before the trigger instance below is made, so that instance cannot
            // raise the number reported for its own class.
            lines.push_back({kind.m_szKind, type->m_strName, MXGetReachedCount(type)});
            if (kind.m_ppBase == MXActorTrigger::GetStaticType())
            {
                // A trigger class names its payload only through an instance.
                std::unique_ptr<MXTypedObject> object(type->Create());
                if (auto* trigger = MXTypedCast<MXActorTrigger>(object.get()))
                    if (const MXReflectedDataType* payload = trigger->GetPayloadType())
                        payloads.insert(payload);
            }
            // One line for each class: without this, a class derived from two of the bases would
            // be listed twice.
            break;
        }
    }
    for (const MXReflectedDataType* payload : payloads)
        lines.push_back({"payload", payload->GetName(), MXGetReachedCount(payload)});

    std::vector<MXReflectedDataType*> records;
    if (MXReflectionInterface* reflection = MXReflectionInterface::GetInstance())
        reflection->GetAllDataTypes(records);
    for (const MXReflectedDataType* record : records)
    {
        if (!record || record->IsRemoved() || payloads.count(record))
            continue;
        // Class-backed records are counted through their class above.
        if (types->FindTypeByName(record->GetName()))
            continue;
        const uint32_t count = MXGetReachedCount(record);
        // A record at zero is listed only if its name marks it as a datagram: "Chat_P2S" shows
        // with 0, while a plain "tSettings" shows only once its count is above 0.
        if (count > 0 || IsDatagramName(record->GetName()))
            lines.push_back({"datagram", record->GetName(), count});
    }

    for (tMXReachedName& named : MXGetReachedNames())
        lines.push_back({std::move(named.m_strKind), std::move(named.m_strName), named.m_ulCount});
    // The payload set is ordered by address, which differs from run to run. Sorting by kind and
    // then name lets two reports be compared line by line.
    std::sort(lines.begin(), lines.end(),
              [](const tReachLine& a, const tReachLine& b)
              { return std::tie(a.m_strKind, a.m_strName) < std::tie(b.m_strKind, b.m_strName); });
    return lines;
}

bool MXWriteReachReport(const char* path)
{
    const std::vector<tReachLine> lines = MXCollectReachLines();
    // Test runs point many programs at one folder that nobody made yet.
    std::error_code error;
    // A bare file name such as "reach.txt" has no parent, so no folder is made. The error is not
    // examined, because a folder that could not be made shows up as a failed open below.
    if (const std::filesystem::path parent = std::filesystem::path(path).parent_path(); !parent.empty())
        std::filesystem::create_directories(parent, error);
    // Written beside and renamed: a reader never meets half a report.
    const std::string temporary = std::string(path) + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file)
    {
        MXWarning("The reach report '%s' cannot be written", path);
        return false;
    }
    bool written = std::fputs("# kind\tname\ttimes created or run\n", file) >= 0;
    // After the first failed write the flag stays false and the remaining lines are skipped.
    for (const tReachLine& line : lines)
        written = written && std::fprintf(file, "%s\t%s\t%u\n", line.m_strKind.c_str(),
                                          line.m_strName.c_str(), line.m_ulCount) > 0;
    // The close stands first so that the file is closed even after a failed write. Its result
    // counts too, since buffered text may reach the disk only here and a full disk may show only
    // now.
    written = std::fclose(file) == 0 && written;
    // The rename is tried only for a complete file; on either failure the temporary is removed and
    // an existing report is left as it was.
    if (!written || std::rename(temporary.c_str(), path) != 0)
    {
        std::remove(temporary.c_str());
        MXWarning("The reach report '%s' cannot be written", path);
        return false;
    }
    return true;
}

void MXWriteReachReportIfAsked()
{
    const char* path = std::getenv("KELVARAN_REACH_REPORT");
    // Unset and empty both mean that no report is wanted. The result is dropped because a failure
    // has already been logged as a warning.
    if (path && *path)
        MXWriteReachReport(path);
}
