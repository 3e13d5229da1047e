#include "engine/scene/scene.h"

#include <algorithm>
#include <atomic>

#include "engine/log/log.h"
#include "engine/time/time.h"

namespace engine {

namespace {
std::atomic<std::uint64_t> gLastSceneSerial{0};
}  // namespace

Scene::Scene(std::string name, int buildIndex)
    : mName(std::move(name)), mBuildIndex(buildIndex), mSerial(++gLastSceneSerial) {}

Scene::~Scene() {
    Unload();
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    if (parent && parent->GetScene() != this) {
        Log::Error("object '" + name + "' can't be made under a parent of another scene");
        parent = nullptr;
    }
    auto object = std::make_unique<GameObject>(this);
    object->SetName(std::move(name));
    GameObject* raw = object.get();
    mObjects.push_back(std::move(object));
    GameObject::NoteStructureChange();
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

int Scene::NextTypeSlot() {
    static std::atomic<int> next{0};
    return next++;
}

Scene::FoundList& Scene::FoundOf(int slot, bool includeInactive) const {
    const auto index = static_cast<std::size_t>(slot) * 2 + (includeInactive ? 1 : 0);
    if (index >= mFound.size())
        mFound.resize(index + 2);
    return mFound[index];
}

const std::vector<Behaviour*>& Scene::KeptLiveBehaviours() const {
    if (mLiveEpoch != GameObject::StructureEpoch()) {
        mLive.clear();
        for (const auto& o : mObjects) {
            if (!o->IsAlive() || !o->ActiveInHierarchy())
                continue;
            for (const auto& c : o->Components()) {
                Behaviour* b = c->AsBehaviour();
                if (b && b->IsAlive() && b->IsEnabled())
                    mLive.push_back(b);
            }
        }
        mLiveEpoch = GameObject::StructureEpoch();
    }
    return mLive;
}

std::vector<Behaviour*> Scene::LiveBehaviours() const {
    return KeptLiveBehaviours();
}

void Scene::Activate() {
    mRunning = true;
    GameObject::NoteStructureChange();
    // Index loop: waking handlers may make objects.
    for (size_t i = 0; i < mObjects.size(); ++i) {
        GameObject* o = mObjects[i].get();
        if (o->IsAlive() && o->ActiveInHierarchy())
            o->RefreshLifecycle();
    }
}

void Scene::RunPendingStarts() {
    for (Behaviour* b : LiveBehaviours()) {
        if (!b->mStarted && b->IsActiveAndEnabled()) {
            b->mStarted = true;
            b->Start();
        }
    }
}

void Scene::RunFixedUpdate() {
    for (Behaviour* b : LiveBehaviours()) {
        if (b->mStarted && b->IsActiveAndEnabled())
            b->FixedUpdate();
    }
    for (SceneSystem* system : mSystemOrder) {
        system->FixedStep(Time::FixedDeltaTime());
    }
}

void Scene::RunUpdate() {
    for (Behaviour* b : LiveBehaviours()) {
        if (b->mStarted && b->IsActiveAndEnabled())
            b->Update();
    }
}

void Scene::RunRoutines() {
    for (size_t i = 0; i < mObjects.size(); ++i) {
        GameObject* o = mObjects[i].get();
        if (!o->IsAlive() || !o->ActiveInHierarchy())
            continue;
        // The components there now: one added by a routine waits for the next frame. Components
        // are only freed at the end of the frame, so indices stay valid.
        const auto& components = o->Components();
        const size_t count = components.size();
        for (size_t j = 0; j < count; ++j) {
            Behaviour* b = components[j]->AsBehaviour();
            if (b && b->IsAlive() && b->RunningRoutines() > 0)
                b->StepRoutines();
        }
    }
}

void Scene::RunLateUpdate() {
    for (Behaviour* b : LiveBehaviours()) {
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
        for (GameObject* o : doomed) {
            Transform* t = o->GetTransform();
            if (t->Parent() && !t->Parent()->GetGameObject()->PendingDestroy())
                t->SetParent(nullptr, false);
        }
        std::erase_if(mObjects, [](const std::unique_ptr<GameObject>& o) { return o->PendingDestroy(); });
        GameObject::NoteStructureChange();
    }
}

void Scene::Unload() {
    if (mRunning) {
        for (const auto& o : mObjects) {
            if (o->IsAlive() && !o->PendingDestroy())
                o->MarkPendingDestroy();
        }
        FlushDestroyed();
    }
    mRunning = false;
    mObjects.clear();
    mLive.clear();
    mFound.clear();
    GameObject::NoteStructureChange();
    mSystemOrder.clear();
    mSystems.clear();
}

}  // namespace engine
