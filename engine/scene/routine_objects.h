#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class GameObject;

/// The objects of a scene that may have routines to run: one of their behaviours started a routine
/// and the routine pass has not since found them all finished. The pass visits these instead of
/// every object of the scene, in creation order, and like a walk over all objects it also reaches
/// an object later in that order that starts a routine while the pass runs.
class RoutineObjects {
public:
    /// The object's may-run mark went up (it is not listed).
    void Add(GameObject& object);
    /// Starts a pass over the listed objects.
    void BeginPass();
    /// The pass's next object in creation order; null at its end.
    GameObject* Next();
    /// The object stays listed for the next pass (its mark stays up).
    void Keep(GameObject& object);
    void EndPass() { mRunning = false; }
    /// Lets go of the objects about to be freed.
    void DropDoomed();
    void Clear();

private:
    /// Heap order: the object made first on top.
    static bool LaterMade(const GameObject* a, const GameObject* b);

    std::vector<GameObject*> mListed;  ///< for the next pass
    std::vector<GameObject*> mPass;    ///< this pass's, a heap by creation number
    std::uint64_t mCursor = 0;         ///< creation number of the object the pass is at
    bool mRunning = false;
};

}  // namespace engine
