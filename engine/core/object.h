#pragma once

#include <cstdint>
#include <string>

namespace engine {

/// Identity of an engine object: a slot index and the generation the slot had when the object was
/// made. A destroyed object's slot moves to a new generation, so old ids stop resolving.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 is never handed out: a default id is the null id

    bool IsNull() const { return generation == 0; }
    friend bool operator==(ObjectId a, ObjectId b) = default;
};

/// Hash of an id for unordered containers. The index and generation are joined in 64 bits first:
/// shifting a 32-bit size_t by 32 is undefined, and where size_t is that narrow a multiplicative
/// mix keeps both halves in the 32 bits kept.
struct ObjectIdHash {
    size_t operator()(ObjectId id) const {
        const uint64_t key = (uint64_t{id.index} << 32) ^ id.generation;
        if constexpr (sizeof(size_t) >= sizeof(uint64_t))
            return static_cast<size_t>(key);
        else
            return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32);
    }
};

/// Base of everything a handle can point at (game objects and components). Main thread only.
/// Copying an object gives the copy a fresh identity.
class Object {
public:
    Object();
    Object(const Object& other);
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    ObjectId Id() const { return mId; }
    const std::string& Name() const { return mName; }
    void SetName(std::string name) { mName = std::move(name); }

    /// False from the moment the object is destroyed (its handles read absent from then on).
    bool IsAlive() const { return !mId.IsNull(); }

    /// The live object with that id, or null when it was destroyed.
    static Object* Resolve(ObjectId id);

    /// Engine side: makes every handle to this object read absent; the memory stays until its owner
    /// frees it.
    void Invalidate();

private:
    ObjectId mId;
    std::string mName;
};

}  // namespace engine
