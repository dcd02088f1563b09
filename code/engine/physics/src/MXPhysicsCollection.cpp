/*
 * Converts a ragdoll's rigid bodies and the joints between them from XML to a compact
 * little-endian form and back. ReadXml parses and validates the text into a collection, Write
 * appends the cooked bytes, and Read rebuilds a collection from them. Write, Read and the two
 * byte-size constants describe the same layout, so they have to change together. Joints refer to
 * bodies by index, which makes the order of the bodies part of the data. Bind wraps cooked bytes
 * in a run data object that owns its copy until Release.
 */
#include "Physics/MXPhysicsRagdoll.h"
#include "Physics/MXProjectData_Core_Raw_PhysicsCollection.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"

#include "MemoryManager/MXMemoryManager.h"
#include "Toolbox/MXToolbox.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace
{
using tNode = rapidxml::xml_node<char>;

// A null node gives null back, so lookups can be nested and tested once at the end: a missing
// Shapes, PxShape or Geometry simply ends as a null box in ReadBody.
const tNode* Child(const tNode* node, const char* name)
{
    return node ? node->first_node(name) : nullptr;
}

// Reads the first count numbers separated by whitespace; text after them is ignored. On failure
// the leading entries of out may already be overwritten. Infinities and NaN are refused here, so
// callers only need range checks.
bool ReadFloats(const tNode* node, float* out, int count)
{
    if (!node)
        return false;
    std::istringstream stream(std::string(node->value(), node->value_size()));
    for (int i = 0; i < count; ++i)
        if (!(stream >> out[i]) || !std::isfinite(out[i]))
            return false;
    return true;
}

// Quaternion x y z w, then position x y z.
bool ReadPose(const tNode* node, MXRigidTransform& pose)
{
    float f[7];
    if (!ReadFloats(node, f, 7))
        return false;
    pose.m_qRotation = MXQuaternion(f[0], f[1], f[2], f[3]);
    // The length is tested before normalizing: 0.7071 0 0 0.7071 has a length of about 0.99999 and
    // passes, while a length of 1.01 or an all-zero quaternion is refused. Normalize therefore
    // only removes rounding error and never divides by zero.
    const float length = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2] + f[3] * f[3]);
    if (std::fabs(length - 1.0f) > 1e-3f)
        return false;
    pose.m_qRotation.Normalize();
    pose.m_vPosition = MXVector3(f[4], f[5], f[6]);
    return true;
}

// Id, GlobalPose and a box shape are required; Name, Mass, RigidBodyFlags and the shape's
// LocalPose may be missing and then keep the defaults of the body. The returns use the comma
// operator: the message is assigned to error first, then false is returned.
bool ReadBody(const tNode* node, tPhysicsCollectionBody& body, std::string& id, std::string& error)
{
    const tNode* name = Child(node, "Name");
    const tNode* idNode = Child(node, "Id");
    if (!idNode)
        return error = "A rigid body has no Id", false;
    // Taken before the other checks so that their messages can name the body.
    id.assign(idNode->value(), idNode->value_size());
    if (name)
        body.m_strName.assign(name->value(), name->value_size());
    if (!ReadPose(Child(node, "GlobalPose"), body.m_GlobalPose))
        return error = "Rigid body " + id + " has no valid GlobalPose", false;
    if (const tNode* mass = Child(node, "Mass");
        mass && (!ReadFloats(mass, &body.m_fMass, 1) || body.m_fMass <= 0.0f))
        return error = "Rigid body " + id + " has an invalid Mass", false;
    // A substring search, so the flag is found alone or in a list of several flags.
    if (const tNode* flags = Child(node, "RigidBodyFlags"))
        body.m_bKinematic =
            std::string(flags->value(), flags->value_size()).find("eKINEMATIC") != std::string::npos;
    // Only the first PxShape of a body is looked at, and its geometry has to be a box.
    const tNode* shape = Child(Child(node, "Shapes"), "PxShape");
    const tNode* box = Child(Child(shape, "Geometry"), "PxBoxGeometry");
    float half[3];
    if (!box || !ReadFloats(Child(box, "HalfExtents"), half, 3) || half[0] <= 0.0f || half[1] <= 0.0f ||
        half[2] <= 0.0f)
        return error = "Rigid body " + id + " has no box shape with positive HalfExtents", false;
    body.m_vHalfExtents = MXVector3(half[0], half[1], half[2]);
    if (const tNode* local = Child(shape, "LocalPose"); local && !ReadPose(local, body.m_ShapePose))
        return error = "Rigid body " + id + " has an invalid shape LocalPose", false;
    return true;
}

// Little-endian, field by field.
class tWriter
{
public:
    explicit tWriter(std::vector<uint8_t>& out) : m_Out(out) {}
    void U32(uint32_t v)
    {
        // Shifting makes the byte order independent of the host: 0x01020304 is stored as 04 03 02
        // 01.
        for (int i = 0; i < 4; ++i)
            m_Out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void F32(float f)
    {
        uint32_t v;
        // Copies the bit pattern, so a float survives the round trip exactly; 1.0f is 0x3F800000
        // and is stored as 00 00 80 3F.
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void Vector(const MXVector3& v)
    {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
    void Pose(const MXRigidTransform& t)
    {
        F32(t.m_qRotation.x);
        F32(t.m_qRotation.y);
        F32(t.m_qRotation.z);
        F32(t.m_qRotation.w);
        Vector(t.m_vPosition);
    }

private:
    std::vector<uint8_t>& m_Out;
};

// Reads back what tWriter wrote. The position never passes the size, so the subtraction that gives
// the bytes left cannot wrap. A read that lacks bytes returns false without moving the position.
class tReader
{
public:
    tReader(const uint8_t* data, size_t size) : m_pData(data), m_uSize(size) {}
    bool U32(uint32_t& v)
    {
        if (m_uSize - m_uAt < 4)
            return m_bOk = false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(m_pData[m_uAt + i]) << (8 * i);
        m_uAt += 4;
        return true;
    }
    bool F32(float& f)
    {
        uint32_t v = 0;
        if (!U32(v))
            return false;
        std::memcpy(&f, &v, 4);
        // A non-finite value fails the read even though its four bytes were there and have been
        // consumed.
        return std::isfinite(f) || (m_bOk = false);
    }
    bool Vector(MXVector3& v) { return F32(v.x) && F32(v.y) && F32(v.z); }
    bool Pose(MXRigidTransform& t)
    {
        return F32(t.m_qRotation.x) && F32(t.m_qRotation.y) && F32(t.m_qRotation.z) && F32(t.m_qRotation.w) &&
               Vector(t.m_vPosition);
    }
    bool Bytes(std::string& out, uint32_t count)
    {
        // Comparing with the bytes left avoids adding count to the position, which could overflow;
        // a corrupt length such as 0xFFFFFFFF is refused before the string allocates anything.
        if (m_uSize - m_uAt < count)
            return m_bOk = false;
        out.assign(reinterpret_cast<const char*>(m_pData + m_uAt), count);
        m_uAt += count;
        return true;
    }
    size_t Left() const { return m_uSize - m_uAt; }

private:
    const uint8_t* m_pData;
    size_t m_uSize;
    size_t m_uAt = 0;
    bool m_bOk = true;
};

// Pose, mass, kinematic flag, half extents and shape pose: 76 bytes. A pose is seven floats, hence
// 28.
constexpr size_t kBodyBytes = 28 + 4 + 4 + 12 + 28; // after the name
// Two body indices, two frames and four limits: 80 bytes.
constexpr size_t kJointBytes = 8 + 2 * 28 + 16;
} // namespace

// Works in two passes, bodies first, so a joint may stand before its bodies in the text. On
// failure error holds the reason and out may be partly filled, so use out only after true.
bool MXPhysicsCollection::ReadXml(const std::vector<uint8_t>& text, MXPhysicsCollection& out,
                                  std::string& error)
{
    out = MXPhysicsCollection();
    // The parser needs writable, null-terminated text, hence the copy. The document's names and
    // values point into this buffer, so it has to outlive the document.
    std::vector<char> buffer(text.begin(), text.end());
    if (buffer.empty() || buffer.back() != '\0')
        buffer.push_back('\0');
    rapidxml::xml_document<char> document;
    MXToolbox::tXmlParseError parseError;
    if (!MXToolbox::ParseXml(document, buffer.data(), &parseError))
    {
        error = "The collection is not well-formed XML: " + parseError.m_strWhat;
        return false;
    }
    const tNode* root = document.first_node();
    if (!root)
        return error = "The collection has no root element", false;
    // Runs parallel to out.m_aBodies: ids[i] is the Id of body i. Both grow by one in each step of
    // the first pass.
    std::vector<std::string> ids;
    for (const tNode* node = root->first_node(); node; node = node->next_sibling())
    {
        const std::string kind(node->name(), node->name_size());
        if (kind != "PxRigidDynamic")
            continue;
        tPhysicsCollectionBody& body = out.m_aBodies.emplace_back();
        if (!ReadBody(node, body, ids.emplace_back(), error))
            return false;
    }
    for (const tNode* node = root->first_node(); node; node = node->next_sibling())
    {
        const std::string kind(node->name(), node->name_size());
        if (kind == "PxRigidDynamic")
            continue;
        // Any other element fails the whole read instead of being dropped silently.
        if (kind != "PxD6Joint" && kind != "PxSphericalJoint")
            return error = "The collection holds an unsupported " + kind, false;
        tPhysicsCollectionJoint& joint = out.m_aJoints.emplace_back();
        const tNode* actors = Child(node, "Actors");
        const tNode* poses = Child(node, "LocalPose");
        for (int side = 0; side < 2; ++side)
        {
            const tNode* actor = Child(actors, side == 0 ? "actor0" : "actor1");
            if (!actor)
                return error = kind + " names no actor" + std::to_string(side), false;
            const std::string id(actor->value(), actor->value_size());
            auto it = std::find(ids.begin(), ids.end(), id);
            if (it == ids.end())
                return error = kind + " names the unknown actor " + id, false;
            // The position in ids is the body index: with the Ids 7 and 12 read in that order, a
            // joint naming 12 gets index 1. If an Id occurs twice, the first body is taken.
            joint.m_aulBodies[side] = static_cast<uint32_t>(it - ids.begin());
            if (!ReadPose(Child(poses, side == 0 ? "eACTOR0" : "eACTOR1"), joint.m_aFrames[side]))
                return error = kind + " has no valid LocalPose for actor" + std::to_string(side), false;
        }
        // A joint holds two different bodies together; the cooked form refuses one joined to itself.
        if (joint.m_aulBodies[0] == joint.m_aulBodies[1])
            return error = kind + " joins the actor " + ids[joint.m_aulBodies[0]] + " to itself", false;
        // A joint without a limit element keeps zeros for it. An element that is present must hold
        // both of its values, and a lower twist equal to the upper one is accepted.
        float swing[2] = {0.0f, 0.0f}, twist[2] = {0.0f, 0.0f};
        if (const tNode* limit = Child(node, "SwingLimit");
            limit && (!ReadFloats(Child(limit, "YAngle"), &swing[0], 1) ||
                      !ReadFloats(Child(limit, "ZAngle"), &swing[1], 1)))
            return error = kind + " has an invalid SwingLimit", false;
        if (const tNode* limit = Child(node, "TwistLimit");
            limit && (!ReadFloats(Child(limit, "Lower"), &twist[0], 1) ||
                      !ReadFloats(Child(limit, "Upper"), &twist[1], 1) || twist[0] > twist[1]))
            return error = kind + " has an invalid TwistLimit", false;
        joint.m_fSwingLimitY = swing[0];
        joint.m_fSwingLimitZ = swing[1];
        joint.m_fTwistLower = twist[0];
        joint.m_fTwistUpper = twist[1];
    }
    if (out.m_aBodies.empty())
        return error = "The collection holds no rigid body", false;
    return true;
}

// Appends to out without clearing it. After a 16-byte header come all bodies, then all joints; one
// body with a four-letter name and no joints takes 16 + 4 + 4 + 76 = 100 bytes.
void MXPhysicsCollection::Write(std::vector<uint8_t>& out) const
{
    tWriter writer(out);
    writer.U32(kMagic);
    writer.U32(kVersion);
    writer.U32(static_cast<uint32_t>(m_aBodies.size()));
    writer.U32(static_cast<uint32_t>(m_aJoints.size()));
    for (const tPhysicsCollectionBody& body : m_aBodies)
    {
        // The name is stored as its length and its characters, without a terminator.
        writer.U32(static_cast<uint32_t>(body.m_strName.size()));
        out.insert(out.end(), body.m_strName.begin(), body.m_strName.end());
        writer.Pose(body.m_GlobalPose);
        writer.F32(body.m_fMass);
        writer.U32(body.m_bKinematic ? 1u : 0u);
        writer.Vector(body.m_vHalfExtents);
        writer.Pose(body.m_ShapePose);
    }
    for (const tPhysicsCollectionJoint& joint : m_aJoints)
    {
        writer.U32(joint.m_aulBodies[0]);
        writer.U32(joint.m_aulBodies[1]);
        writer.Pose(joint.m_aFrames[0]);
        writer.Pose(joint.m_aFrames[1]);
        writer.F32(joint.m_fSwingLimitY);
        writer.F32(joint.m_fSwingLimitZ);
        writer.F32(joint.m_fTwistLower);
        writer.F32(joint.m_fTwistUpper);
    }
}

// Succeeds only if the header matches, every value passes its check and the bytes are used up
// exactly. On false, out may be partly filled.
bool MXPhysicsCollection::Read(const uint8_t* data, size_t size, MXPhysicsCollection& out)
{
    out = MXPhysicsCollection();
    if (!data)
        return false;
    tReader reader(data, size);
    uint32_t magic = 0, version = 0, bodies = 0, joints = 0;
    if (!reader.U32(magic) || !reader.U32(version) || !reader.U32(bodies) || !reader.U32(joints) ||
        magic != kMagic || version != kVersion)
        return false;
    // Counts the bytes cannot hold are rejected before anything is reserved.
    if (bodies > reader.Left() / (4 + kBodyBytes) || joints > reader.Left() / kJointBytes)
        return false;
    // A body takes at least 80 bytes, so 800 bytes left allow a count of 10 at most, and the
    // allocation stays in proportion to the input. Both counts were tested against the same
    // remainder; if they do not fit together, the reader runs short later.
    out.m_aBodies.resize(bodies);
    for (tPhysicsCollectionBody& body : out.m_aBodies)
    {
        uint32_t length = 0, kinematic = 0;
        if (!reader.U32(length) || !reader.Bytes(body.m_strName, length) || !reader.Pose(body.m_GlobalPose) ||
            !reader.F32(body.m_fMass) || !reader.U32(kinematic) || !reader.Vector(body.m_vHalfExtents) ||
            !reader.Pose(body.m_ShapePose) || kinematic > 1 || !(body.m_fMass > 0.0f) ||
            !(body.m_vHalfExtents.x > 0.0f && body.m_vHalfExtents.y > 0.0f && body.m_vHalfExtents.z > 0.0f))
            return false;
        body.m_bKinematic = kinematic != 0;
    }
    out.m_aJoints.resize(joints);
    // Both indices must lie below the body count and differ, so code that uses a collection after
    // a successful read can index m_aBodies with them directly.
    for (tPhysicsCollectionJoint& joint : out.m_aJoints)
        if (!reader.U32(joint.m_aulBodies[0]) || !reader.U32(joint.m_aulBodies[1]) ||
            !reader.Pose(joint.m_aFrames[0]) || !reader.Pose(joint.m_aFrames[1]) ||
            !reader.F32(joint.m_fSwingLimitY) || !reader.F32(joint.m_fSwingLimitZ) ||
            !reader.F32(joint.m_fTwistLower) || !reader.F32(joint.m_fTwistUpper) ||
            joint.m_aulBodies[0] >= bodies || joint.m_aulBodies[1] >= bodies ||
            joint.m_aulBodies[0] == joint.m_aulBodies[1])
            return false;
    // Bytes left over after the last joint mean that the data does not match the layout.
    return reader.Left() == 0;
}

// Compares the cooked bytes, so names and the order of bodies and joints count, and floats are
// compared by bits: 0.0 and -0.0 differ.
bool MXPhysicsCollection::operator==(const MXPhysicsCollection& other) const
{
    std::vector<uint8_t> a, b;
    Write(a);
    other.Write(b);
    return a == b;
}

// The caller gets ownership and has to hand the result to Release, since a plain delete here would
// not go through FreeSystem. The cooked bytes are copied, so the vector may be destroyed
// afterwards.
MXPhysicsCollectionRunData* MXPhysicsCollectionRunData::Bind(const std::string& name, const MXGuid& guid,
                                                             const std::vector<uint8_t>& cooked)
{
    auto* runData = new MXPhysicsCollectionRunData;
    runData->m_strName = name;
    runData->m_Guid = guid;
    runData->m_ulSize = static_cast<uint32_t>(cooked.size());
    if (!cooked.empty())
    {
        runData->m_pBlock = MXMemoryManager::GetInstance()->AllocateSystem(runData->m_ulSize, 128);
        std::memcpy(runData->m_pBlock, cooked.data(), cooked.size());
    }
    return runData;
}

// Accepts null. The block is freed first because its pointer is stored in the object being
// deleted.
void MXPhysicsCollectionRunData::Release(MXPhysicsCollectionRunData* runData)
{
    if (!runData)
        return;
    if (runData->m_pBlock)
        MXMemoryManager::GetInstance()->FreeSystem(runData->m_pBlock);
    delete runData;
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_PhysicsCollection, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_ragdoll");
    MX_MEMBER(declaration, m_strName).With<MXAttribute_XRefKey>();
    MX_MEMBER(declaration, m_XRefGUID).With<MXAttribute_XRefKey>();
    // A key like the name and the GUID, but the only one of the three marked to stay out of
    // serialization and editing.
    MX_MEMBER(declaration, m_ulLocalIndex)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_NoSerialize>()
        .With<MXAttribute_ReadOnly>()
        .With<MXAttribute_HideInPropertyGrid>();
    MX_MEMBER(declaration, m_acData).With<MXAttribute_HideInPropertyGrid>();
}
