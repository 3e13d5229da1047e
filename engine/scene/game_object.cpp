/*
 * Keeps an object's components, works out whether it is live, and drives the lifecycle handlers
 * from changes in that state. Structure changes move a global epoch, which makes cached answers
 * stale without visiting them. Destruction has two steps: objects and components are first only
 * marked, and their closing handlers and removal come through separate calls. Instantiate copies a
 * tree while its root is inactive, redirects handles that pointed into the source, and only then
 * activates the copy.
 */
#include "engine/scene/game_object.h"

#include <algorithm>
#include <unordered_map>

#include "engine/log/log.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"

namespace engine {

namespace {
// Starts above the zero every cache starts with, so nothing reads as cached before it is.
std::uint64_t gStructureEpoch = 1;
}  // namespace

std::uint64_t GameObject::StructureEpoch() {
    return gStructureEpoch;
}

void GameObject::NoteStructureChange() {
    ++gStructureEpoch;
}

// The epoch moves even without a scene, because cached chain states depend on it alone.
void GameObject::Changed(bool withChildren) {
    NoteStructureChange();
    if (mScene)
        mScene->NoteChanged(*this, withChildren);
}

// The transform is the first component and is owned by the list like the others; mTransform is
// only a shortcut to it.
GameObject::GameObject(Scene* scene) : mScene(scene) {
    auto transform = std::make_unique<Transform>();
    transform->mCloner = nullptr;  // the tree copy rebuilds transforms itself
    transform->mGameObject = this;
    mTransform = transform.get();
    mComponents.push_back(std::move(transform));
}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Warning("layer " + std::to_string(layer) + " of '" + Name() + "' is outside 0 to 31");
        return;
    }
    mLayer = layer;
}

// The mark on any ancestor is enough, so a child of a template counts as one without being marked
// itself.
bool GameObject::IsTemplate() const {
    for (const Transform* t = mTransform; t; t = t->Parent()) {
        if (t->GetGameObject()->mTemplate)
            return true;
    }
    return false;
}

// The answer is worked out at most once per epoch. Asking a child also fills in its ancestors up
// to the first inactive one, so siblings asked later in that epoch stop at their parent's kept
// answer.
bool GameObject::ActiveChain() const {
    if (mChainEpoch != gStructureEpoch) {
        const Transform* parent = mTransform->Parent();
        mChainActive = mActive && !mTemplate && (!parent || parent->GetGameObject()->ActiveChain());
        mChainEpoch = gStructureEpoch;
    }
    return mChainActive;
}

bool GameObject::ActiveInHierarchy() const {
    // These conditions are not part of the cached chain, so they are tested on each call.
    if (!mScene || !mScene->IsRunning() || !IsAlive()) {
        return false;
    }
    return ActiveChain();
}

namespace {
void ForTree(GameObject* root, const std::function<void(GameObject*)>& visit) {
    visit(root);
    // Works on a copy of the child list, so a visit that adds or moves children does not disturb
    // the loop. Parents are visited before their children.
    std::vector<Transform*> children = root->GetTransform()->Children();
    for (Transform* child : children) {
        ForTree(child->GetGameObject(), visit);
    }
}
}  // namespace

// Handlers follow the change in liveness, not the flag. Under an inactive parent both wasLive and
// isLive are false, so only the flag changes and no handler runs.
void GameObject::SetActive(bool active) {
    if (mActive == active) {
        return;
    }
    bool wasLive = ActiveInHierarchy();
    mActive = active;
    // Must come between the two liveness checks: without a new epoch the second would return the
    // chain state cached by the first.
    Changed(true);
    bool isLive = ActiveInHierarchy();
    if (!wasLive && isLive) {
        // Each object is tested again, as it may be switched off itself or an earlier handler may
        // have changed it.
        ForTree(this, [](GameObject* o) {
            if (o->ActiveInHierarchy())
                o->RefreshLifecycle();
        });
    } else if (wasLive && !isLive) {
        ForTree(this, [](GameObject* o) { o->DisableBehaviours(); });
    }
}

std::vector<Behaviour*> GameObject::Behaviours() const {
    std::vector<Behaviour*> out;
    for (const auto& c : mComponents) {
        if (c->IsAlive()) {
            if (Behaviour* b = c->AsBehaviour())
                out.push_back(b);
        }
    }
    return out;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    component->mGameObject = this;
    mComponents.push_back(std::move(component));
    Changed(false);
    if (ActiveInHierarchy()) {
        RefreshLifecycle();
    }
}

// Runs no handlers, unlike Attach: the copied tree is still inactive, and they follow when its
// root is activated.
void GameObject::AttachCloned(std::unique_ptr<Component> component) {
    component->mGameObject = this;
    mComponents.push_back(std::move(component));
    Changed(false);
}

// Can be called repeatedly, since the flags let only outstanding handlers run. A disabled
// behaviour on a live object still gets Awake, but OnEnable waits until it is enabled.
void GameObject::RefreshLifecycle() {
    // Index loop: a handler may add components to this object.
    for (size_t i = 0; i < mComponents.size(); ++i) {
        Behaviour* b = mComponents[i]->AsBehaviour();
        if (!b || !b->IsAlive() || !ActiveInHierarchy()) {
            continue;
        }
        if (!b->mAwoken) {
            // Set before the call, so that an Awake which leads back here does not run twice.
            b->mAwoken = true;
            b->Awake();
        }
        // Everything is checked afresh because Awake may have disabled or destroyed the behaviour,
        // or deactivated its object.
        if (b->IsAlive() && b->IsEnabled() && !b->mEnabledCalled && ActiveInHierarchy()) {
            b->mEnabledCalled = true;
            b->OnEnable();
        }
    }
}

void GameObject::DisableBehaviours() {
    for (size_t i = 0; i < mComponents.size(); ++i) {
        Behaviour* b = mComponents[i]->AsBehaviour();
        if (!b)
            continue;
        // Routines stop for disabled behaviours too, while OnDisable goes only to those whose
        // OnEnable has run.
        b->StopAllCoroutines();
        if (b->mEnabledCalled) {
            b->mEnabledCalled = false;
            b->OnDisable();
        }
    }
}

// Calls no handlers and frees nothing; the scene is flagged so that it knows there is something to
// clear up.
void GameObject::MarkPendingDestroy() {
    ForTree(this, [](GameObject* o) {
        // Leaves only this visit: the walk still goes on to the children, which may not be marked
        // yet.
        if (o->mPendingDestroy)
            return;
        o->mPendingDestroy = true;
        for (auto& c : o->mComponents)
            c->Invalidate();
        o->Invalidate();
    });
    Changed(true);
    if (mScene) {
        mScene->mHasDestroyed = true;
    }
}

// The end of a behaviour: its routines stop, then OnDisable if it was enabled, OnDestroy if it woke.
void GameObject::Retire(Behaviour& b) {
    // Each flag is cleared before its handler runs, so retiring the same behaviour again calls
    // nothing twice.
    b.StopAllCoroutines();
    if (b.mEnabledCalled) {
        b.mEnabledCalled = false;
        b.OnDisable();
    }
    if (b.mAwoken) {
        b.mAwoken = false;
        b.OnDestroy();
    }
}

void GameObject::RetireBehaviours() {
    // Index loop: a destroy handler may add components.
    for (size_t i = 0; i < mComponents.size(); ++i) {
        if (Behaviour* b = mComponents[i]->AsBehaviour())
            Retire(*b);
    }
}

void GameObject::RemoveDeadComponents() {
    for (size_t i = 0; i < mComponents.size();) {
        Component* c = mComponents[i].get();
        if (c->IsAlive()) {
            ++i;
            continue;
        }
        // The component is still in the list while its last handlers run. Components they add go
        // to the end, so index i still names this one when it is erased.
        if (Behaviour* b = c->AsBehaviour())
            Retire(*b);
        mComponents.erase(mComponents.begin() + static_cast<std::ptrdiff_t>(i));
        NoteStructureChange();
    }
}

void Destroy(GameObject* object) {
    if (object && object->IsAlive()) {
        object->MarkPendingDestroy();
    }
}

void Destroy(Component* component) {
    if (!component || !component->IsAlive()) {
        return;
    }
    GameObject* owner = component->GetGameObject();
    // The object keeps a direct pointer to its transform and relies on it throughout, so removing
    // it alone is refused.
    if (owner && component == owner->GetTransform()) {
        Log::Warning("a transform can't be destroyed on its own; destroy its object '" + owner->Name() + "'");
        return;
    }
    // From here on it counts as dead, but its memory stays until RemoveDeadComponents retires and
    // erases it.
    component->Invalidate();
    if (owner)
        owner->Changed(false);
    else
        GameObject::NoteStructureChange();
    if (owner && owner->GetScene()) {
        owner->GetScene()->FlagDestroyed();
    }
}

using IdMap = std::unordered_map<ObjectId, Object*, ObjectIdHash>;

// The template copy, the one place outside the object that attaches cloned components.
struct TreeCopy {
    static GameObject* Copy(const GameObject* source, Scene& scene, GameObject* parent, IdMap& map);
};

// Fills map with source id to copy for the objects, transforms and components it copies. Dead
// components and children are left out, as are components without a cloner.
GameObject* TreeCopy::Copy(const GameObject* source, Scene& scene, GameObject* parent, IdMap& map) {
    GameObject* copy = scene.CreateObject(source->Name(), parent);
    // Only the root has no parent here, and it is kept inactive. Children take their own flag at
    // once, yet none becomes live beneath an inactive root.
    copy->SetActive(parent ? source->ActiveSelf() : false);
    copy->SetTag(source->Tag());
    copy->SetLayer(source->Layer());
    Transform* from = source->GetTransform();
    Transform* to = copy->GetTransform();
    to->SetLocalPosition(from->LocalPosition());
    to->SetLocalRotation(from->LocalRotation());
    to->SetLocalScale(from->LocalScale());
    map[source->Id()] = copy;
    map[from->Id()] = to;
    for (const auto& component : source->Components()) {
        if (component.get() == from || !component->IsAlive())
            continue;
        std::unique_ptr<Component> cloned = component->CloneComponent();
        if (!cloned) {
            Log::Warning("a component of '" + source->Name() + "' can't be copied and is left out");
            continue;
        }
        // Noted before ownership moves on; the raw pointer stays valid because the component
        // itself does not move.
        map[component->Id()] = cloned.get();
        copy->AttachCloned(std::move(cloned));
    }
    for (Transform* child : from->Children()) {
        if (child->GetGameObject()->IsAlive()) {
            Copy(child->GetGameObject(), scene, copy, map);
        }
    }
    return copy;
}

GameObject* Instantiate(const GameObject* source, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
    GameObject* copy = Instantiate(source, parent);
    if (copy) {
        copy->GetTransform()->SetPositionAndRotation(position, rotation);
    }
    return copy;
}

GameObject* Instantiate(const GameObject* source, Transform* parent) {
    if (!source || !source->IsAlive()) {
        Log::Error("Instantiate: the object to copy is missing");
        return nullptr;
    }
    // The parent's scene comes first, then the active scene, and the source's own scene is the
    // last resort.
    Scene* scene = parent ? parent->GetGameObject()->GetScene() : nullptr;
    if (!scene && SceneManager::Current())
        scene = SceneManager::Current()->ActiveScene();
    if (!scene)
        scene = source->GetScene();
    if (!scene) {
        Log::Error("Instantiate: no scene to copy '" + source->Name() + "' into");
        return nullptr;
    }
    IdMap map;
    GameObject* root = nullptr;
    {
        RefRecorder recorder;
        root = TreeCopy::Copy(source, *scene, nullptr, map);
        // A handle to something inside the source tree now leads to its counterpart in the copy.
        // One to an outside object has no entry in the map and keeps its target.
        for (RefBase* ref : recorder.Recorded()) {
            auto it = map.find(ref->Id());
            if (it != map.end())
                ref->Retarget(it->second->Id());
        }
    }
    // Parenting comes before activation, so the parent's state counts when the copy's liveness is
    // decided and handlers find it in its place.
    root->GetTransform()->SetParent(parent, false);
    // The root was held inactive while copying, so no handler saw unmapped handles.
    root->SetActive(source->ActiveSelf());
    return root;
}

}  // namespace engine
