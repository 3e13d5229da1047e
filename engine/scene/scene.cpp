/*
 * Owns a scene's objects, runs their handlers phase by phase and keeps lists of live behaviours
 * and found components. A change is only noted, in mChanged or as mAllChanged, and the lists are
 * mended or gathered again at their next use or before objects are freed. This rests on mObjects
 * standing in creation order. The start and update phases walk a copy of a kept list and ask each
 * behaviour again before calling it, since an earlier handler may have changed the scene.
 */
#include "engine/scene/scene.h"

#include <algorithm>
#include <atomic>

#include "engine/log/log.h"
#include "engine/time/time.h"

namespace engine {

namespace {
// Raised before use, so the first scene gets 1, and a new scene at a freed one's address still has
// a number of its own.
std::atomic<std::uint64_t> gLastSceneSerial{0};

// What an object gives the kept lists: live behaviours come from live objects, found components
// from live or (when asked) inactive non-template objects.
bool GivesLive(const GameObject& object) {
    return object.IsAlive() && object.ActiveInHierarchy();
}

bool GivesFound(const GameObject& object, bool includeInactive) {
    return object.IsAlive() && !object.IsTemplate() && (includeInactive || object.ActiveInHierarchy());
}

// The enabled state is read only while gathering, so whatever turns a behaviour on or off must get
// its object noted as changed, or the list keeps the old answer.
void GatherLive(const GameObject& object, std::vector<Behaviour*>& out) {
    for (const auto& c : object.Components()) {
        Behaviour* b = c->AsBehaviour();
        if (b && b->IsAlive() && b->IsEnabled())
            out.push_back(b);
    }
}

void GatherFrame(const GameObject& object, std::vector<Behaviour*>& out) {
    for (const auto& c : object.Components()) {
        Behaviour* b = c->AsBehaviour();
        if (b && b->IsAlive() && b->IsEnabled() && b->RunsEachFrame())
            out.push_back(b);
    }
}
}  // namespace

Scene::Scene(std::string name, int buildIndex)
    : mName(std::move(name)),
      mBuildIndex(buildIndex),
      mSerial(++gLastSceneSerial),
      mLive(&GatherLive),
      mFrame(&GatherFrame) {}

Scene::~Scene() {
    Unload();
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    // With a parent from another scene the object is still made, as a root of this one.
    if (parent && parent->GetScene() != this) {
        Log::Error("object '" + name + "' can't be made under a parent of another scene");
        parent = nullptr;
    }
    auto object = std::make_unique<GameObject>(this);
    object->SetName(std::move(name));
    GameObject* raw = object.get();
    // Numbers start at 1 and only rise, and objects are appended, so mObjects stays sorted by
    // number. KeptList needs that for its binary search, and the routine pass for its cursor,
    // which starts at 0.
    raw->mOrder = ++mLastOrder;
    mObjects.push_back(std::move(object));
    GameObject::NoteStructureChange();
    NoteChanged(*raw, false);
    if (parent) {
        raw->GetTransform()->SetParent(parent->GetTransform(), false);
    }
    return raw;
}

GameObject* Scene::CreateTemplate(std::string name) {
    GameObject* object = CreateObject(std::move(name));
    object->SetTemplateFlag(true);
    return object;
}

// Also finds inactive objects and templates, which Find leaves out; among equal names both return
// the one made first.
GameObject* Scene::FindObject(std::string_view name) const {
    for (const auto& o : mObjects) {
        if (o->IsAlive() && o->Name() == name)
            return o.get();
    }
    return nullptr;
}

GameObject* Scene::Find(std::string_view name) const {
    for (const auto& o : mObjects) {
        if (o->IsAlive() && o->Name() == name && o->ActiveInHierarchy())
            return o.get();
    }
    return nullptr;
}

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> out;
    for (const auto& o : mObjects) {
        if (o->IsAlive() && !o->GetTransform()->Parent())
            out.push_back(o.get());
    }
    return out;
}

std::vector<GameObject*> Scene::Objects() const {
    std::vector<GameObject*> out;
    for (const auto& o : mObjects) {
        if (o->IsAlive())
            out.push_back(o.get());
    }
    return out;
}

// One counter serves all scenes and each call uses up a number, so a caller must keep the slot it
// got.
int Scene::NextTypeSlot() {
    static std::atomic<int> next{0};
    return next++;
}

Scene::FoundList& Scene::FoundOf(int slot, bool includeInactive, KeptList<void>::Gather gather) const {
    // Each slot has two neighbouring entries: slot 3 uses 6 for active objects only and 7 with the
    // inactive ones.
    const auto index = static_cast<std::size_t>(slot) * 2 + (includeInactive ? 1 : 0);
    if (index >= mFound.size())
        mFound.resize(index + 2);
    FoundList& found = mFound[index];
    if (!found.list.Built()) {
        found.list = KeptList<void>(gather);
        found.includeInactive = includeInactive;
    }
    return found;
}

void Scene::NoteChanged(GameObject& object, bool withChildren) {
    if (mAllChanged)
        return;
    std::vector<GameObject*> pending{&object};
    while (!pending.empty()) {
        GameObject* o = pending.back();
        pending.pop_back();
        if (!o->mNotedChange) {
            o->mNotedChange = true;
            mChanged.push_back(o);
        }
        // Children are walked even below an object already noted, because it may have been noted
        // alone.
        if (withChildren) {
            for (Transform* child : o->GetTransform()->Children())
                pending.push_back(child->GetGameObject());
        }
    }
    // Beyond a quarter of the scene, one gathering is cheaper than mending object by object.
    if (mChanged.size() > 64 && mChanged.size() * 4 > mObjects.size()) {
        // With 400 objects, 100 changed ones are still mended singly (100 * 4 is not above 400)
        // and the 101st tips the scale. The marks come down with the list, or a later change to
        // these objects would be taken for already noted.
        for (GameObject* o : mChanged)
            o->mNotedChange = false;
        mChanged.clear();
        mAllChanged = true;
    }
}

void Scene::MendKeptLists() const {
    if (mAllChanged) {
        mAllChanged = false;
        for (KeptList<Behaviour>* list : {&mLive, &mFrame}) {
            // A list nobody has asked for stays unbuilt; its first use gathers it.
            if (!list->Built())
                continue;
            list->StartRebuild();
            for (const auto& o : mObjects) {
                if (GivesLive(*o))
                    list->Append(o->mOrder, *o);
            }
        }
        for (FoundList& found : mFound) {
            if (!found.list.Built())
                continue;
            found.list.StartRebuild();
            for (const auto& o : mObjects) {
                if (GivesFound(*o, found.includeInactive))
                    found.list.Append(o->mOrder, *o);
            }
        }
        return;
    }
    for (GameObject* o : mChanged) {
        // Lowered so that the object's next change is noted again. The order of the changed
        // objects doesn't matter, as Mend finds entries by number.
        o->mNotedChange = false;
        for (KeptList<Behaviour>* list : {&mLive, &mFrame}) {
            if (list->Built())
                list->Mend(o->mOrder, *o, GivesLive(*o));
        }
        for (FoundList& found : mFound) {
            if (found.list.Built())
                found.list.Mend(o->mOrder, *o, GivesFound(*o, found.includeInactive));
        }
    }
    mChanged.clear();
}

void Scene::Refresh(FoundList& found) const {
    if (mAllChanged || !mChanged.empty())
        MendKeptLists();
    if (!found.list.Built()) {
        found.list.StartRebuild();
        for (const auto& o : mObjects) {
            if (GivesFound(*o, found.includeInactive))
                found.list.Append(o->mOrder, *o);
        }
    }
}

// Mends what is noted, then gathers if this is the list's first use. The result refers to the list
// itself, which a later call may rewrite, so callers that run handlers copy it first.
const std::vector<Behaviour*>& Scene::Kept(KeptList<Behaviour>& list) const {
    if (mAllChanged || !mChanged.empty())
        MendKeptLists();
    if (!list.Built()) {
        list.StartRebuild();
        for (const auto& o : mObjects) {
            if (GivesLive(*o))
                list.Append(o->mOrder, *o);
        }
    }
    return list.Items();
}

const std::vector<Behaviour*>& Scene::KeptLiveBehaviours() const {
    return Kept(mLive);
}

const std::vector<Behaviour*>& Scene::FrameBehaviours() const {
    return Kept(mFrame);
}

std::vector<Behaviour*> Scene::LiveBehaviours() const {
    return KeptLiveBehaviours();
}

void Scene::Activate() {
    // This comes first because no object counts as active in a scene that isn't running. The new
    // epoch voids the activity cached until now, and as any object may have become live, the lists
    // are gathered whole.
    mRunning = true;
    GameObject::NoteStructureChange();
    mAllChanged = true;
    // Index loop: waking handlers may make objects.
    for (size_t i = 0; i < mObjects.size(); ++i) {
        GameObject* o = mObjects[i].get();
        if (o->IsAlive() && o->ActiveInHierarchy())
            o->RefreshLifecycle();
    }
}

void Scene::RunPendingStarts() {
    // A behaviour added by a Start is not in this copy; mStarted keeps the update phases off it
    // until a later call starts it.
    for (Behaviour* b : std::vector<Behaviour*>(FrameBehaviours())) {
        if (!b->mStarted && b->IsActiveAndEnabled()) {
            b->mStarted = true;
            b->Start();
        }
    }
}

void Scene::RunFixedUpdate() {
    for (Behaviour* b : std::vector<Behaviour*>(FrameBehaviours())) {
        if (b->mStarted && b->IsActiveAndEnabled())
            b->FixedUpdate();
    }
    for (SceneSystem* system : mSystemOrder) {
        system->FixedStep(Time::FixedDeltaTime());
    }
}

void Scene::RunUpdate() {
    for (Behaviour* b : std::vector<Behaviour*>(FrameBehaviours())) {
        if (b->mStarted && b->IsActiveAndEnabled())
            b->Update();
    }
}

void Scene::RunRoutines() {
    mRoutineObjects.BeginPass();
    while (GameObject* o = mRoutineObjects.Next()) {
        // The object is not stepped but stays listed, because its mark is still up and Add is
        // called only when a mark goes up; dropped here, it would not be listed again.
        if (!o->IsAlive() || !o->ActiveInHierarchy()) {
            mRoutineObjects.Keep(*o);
            continue;
        }
        // Set again below, or by a routine started meanwhile (on this object too).
        o->mMayRunRoutines = false;
        // The components there now: one added by a routine waits for the next frame. Components
        // are only freed at the end of the frame, so indices stay valid.
        const auto& components = o->Components();
        const size_t count = components.size();
        for (size_t j = 0; j < count; ++j) {
            Behaviour* b = components[j]->AsBehaviour();
            if (b && b->IsAlive() && b->RunningRoutines() > 0) {
                b->StepRoutines();
                if (b->RunningRoutines() > 0)
                    o->mMayRunRoutines = true;
            }
        }
        if (o->mMayRunRoutines)
            mRoutineObjects.Keep(*o);
    }
    mRoutineObjects.EndPass();
}

void Scene::RunLateUpdate() {
    for (Behaviour* b : std::vector<Behaviour*>(FrameBehaviours())) {
        if (b->mStarted && b->IsActiveAndEnabled())
            b->LateUpdate();
    }
}

void Scene::RunApplicationQuit() {
    for (Behaviour* b : LiveBehaviours()) {
        b->OnApplicationQuit();
    }
}

void Scene::FlushDestroyed() {
    while (mHasDestroyed) {
        // Lowered before the work, so that a destroy which raises it during this round brings
        // another round.
        mHasDestroyed = false;
        // Components destroyed on their own (a destroyed object takes its components with it).
        if (mHasDeadComponents) {
            mHasDeadComponents = false;
            for (size_t i = 0; i < mObjects.size(); ++i) {
                if (!mObjects[i]->PendingDestroy())
                    mObjects[i]->RemoveDeadComponents();
            }
        }
        // Whole objects: every handler runs before anything is freed.
        std::vector<GameObject*> doomed;
        for (const auto& o : mObjects) {
            if (o->PendingDestroy())
                doomed.push_back(o.get());
        }
        for (GameObject* o : doomed) {
            o->RetireBehaviours();
        }
        // Only the top of each doomed tree is detached, so that a surviving parent doesn't keep a
        // child about to be freed; links between two doomed objects go with them. It precedes the
        // mend because a new parent is itself a structure change.
        for (GameObject* o : doomed) {
            Transform* t = o->GetTransform();
            if (t->Parent() && !t->Parent()->GetGameObject()->PendingDestroy())
                t->SetParent(nullptr, false);
        }
        // The kept lists let go of the doomed objects' entries before they are freed.
        MendKeptLists();
        mRoutineObjects.DropDoomed();
        std::erase_if(mObjects, [](const std::unique_ptr<GameObject>& o) { return o->PendingDestroy(); });
        GameObject::NoteStructureChange();
    }
}

void Scene::Unload() {
    // A scene that isn't running skips the handlers and just frees its objects. In a running one
    // mRunning stays up through the flush, so the handlers still see a running scene. After an
    // explicit Unload, the destructor's call finds it down and only clears again.
    if (mRunning) {
        for (const auto& o : mObjects) {
            if (o->IsAlive() && !o->PendingDestroy())
                o->MarkPendingDestroy();
        }
        FlushDestroyed();
    }
    mRunning = false;
    mRoutineObjects.Clear();
    mObjects.clear();
    mLive.Clear();
    mFrame.Clear();
    mFound.clear();
    mChanged.clear();
    mAllChanged = true;
    GameObject::NoteStructureChange();
    mSystemOrder.clear();
    mSystems.clear();
}

}  // namespace engine
