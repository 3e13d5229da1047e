#pragma once

#include <cstddef>
#include <type_traits>
#include <unordered_set>

#include "engine/core/object.h"

namespace engine {

class RefBase;

/// While one is alive on a thread, every handle constructed on that thread is recorded, so that a
/// template copy can remap the handles its component copies made (see Instantiate).
class RefRecorder {
public:
    RefRecorder();
    ~RefRecorder();
    RefRecorder(const RefRecorder&) = delete;
    RefRecorder& operator=(const RefRecorder&) = delete;

    const std::unordered_set<RefBase*>& Recorded() const { return mRefs; }

    static void Record(RefBase* ref);
    static void Forget(RefBase* ref);

private:
    std::unordered_set<RefBase*> mRefs;
    RefRecorder* mOuter = nullptr;
};

/// Untyped weak handle; see Ref.
class RefBase {
public:
    RefBase() = default;
    explicit RefBase(const Object* object) : mId(object ? object->Id() : ObjectId{}) {
        RefRecorder::Record(this);
    }
    RefBase(const RefBase& other) : mId(other.mId) { RefRecorder::Record(this); }
    RefBase& operator=(const RefBase& other) {
        mId = other.mId;
        return *this;
    }
    ~RefBase() { RefRecorder::Forget(this); }

    ObjectId Id() const { return mId; }
    /// Points the handle at another id (used when a template copy remaps its handles).
    void Retarget(ObjectId id) { mId = id; }
    Object* GetObject() const { return Object::Resolve(mId); }

protected:
    ObjectId mId;
};

/// Weak handle to a game object or component. Reads as absent (null) once the target is destroyed
/// or its scene unloaded; never keep a raw pointer to a scene object across frames, keep one of these.
template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : RefBase(object) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : RefBase(static_cast<T*>(other.Get())) {}

    /// The target, or null when absent.
    T* Get() const {
        Object* object = GetObject();
        return object ? dynamic_cast<T*>(object) : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
};

}  // namespace engine
