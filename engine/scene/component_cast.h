#pragma once

#include <cstddef>
#include <cstdint>
#include <typeinfo>

#include "engine/scene/component.h"

namespace engine {

/// dynamic_cast<T*>(component), remembered per most-derived type. A component holds exactly one
/// Component base, so the cast gives the same offset (or no T) for every component of one type;
/// each thread casts a type once and then reads the offset back. A failing cast walks the whole
/// class tree comparing type names, and typed lookups over a scene's components are mostly
/// failing casts, so this is what keeps rebuilding the kept lookups cheap after a structure change.
template <class T>
T* ComponentCast(Component* component) {
    if (component == nullptr) {
        return nullptr;
    }
    // A small direct-mapped table per target type and thread; a collision only costs a cast.
    struct Slot {
        const std::type_info* type;
        std::ptrdiff_t offset;
    };
    constexpr int kSlots = 64;
    constexpr std::ptrdiff_t kNoT = PTRDIFF_MIN;
    thread_local Slot slots[kSlots] = {};
    const std::type_info* type = &typeid(*component);
    Slot& slot = slots[(reinterpret_cast<std::uintptr_t>(type) >> 4) % kSlots];
    char* base = reinterpret_cast<char*>(component);
    if (slot.type != type) {
        T* cast = dynamic_cast<T*>(component);
        slot.type = type;
        slot.offset = cast != nullptr ? reinterpret_cast<char*>(cast) - base : kNoT;
        return cast;
    }
    return slot.offset == kNoT ? nullptr : reinterpret_cast<T*>(base + slot.offset);
}

}  // namespace engine
