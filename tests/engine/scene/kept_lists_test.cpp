#include <random>
#include <string>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

class Marker : public Behaviour {};
class OtherMarker : public Behaviour {};

// What the kept lists must equal: the whole scene gathered again, in creation order.
std::vector<Behaviour*> GatherLive(const Scene& scene) {
    std::vector<Behaviour*> out;
    for (GameObject* o : scene.Objects()) {
        if (!o->ActiveInHierarchy())
            continue;
        for (Behaviour* b : o->Behaviours()) {
            if (b->IsEnabled())
                out.push_back(b);
        }
    }
    return out;
}

template <class T>
std::vector<T*> GatherFound(const Scene& scene, bool includeInactive) {
    std::vector<T*> out;
    for (GameObject* o : scene.Objects()) {
        if (o->IsTemplate() || (!includeInactive && !o->ActiveInHierarchy()))
            continue;
        for (T* t : o->GetComponents<T>())
            out.push_back(t);
    }
    return out;
}

using KeptLists = testing_support::EngineFixture;

}  // namespace

// Every kind of structure change, mixed at random over many frames (few per frame, so the lists
// are mended object by object, and now and then many, so they are gathered again), with the lists
// read between changes, after the frame's flush and after handlers that change the scene.
TEST_F(KeptLists, MendedListsEqualAFreshGatheringAfterEveryKindOfChange) {
    StartEngine({[](Scene& s) {
        for (int i = 0; i < 40; ++i) {
            GameObject* o = s.CreateObject("o" + std::to_string(i));
            if (i % 3 == 0)
                o->AddComponent<Marker>();
            if (i % 4 == 1)
                o->AddComponent<OtherMarker>();
        }
    }});
    Scene& scene = *Active();
    std::mt19937 random(7);
    auto pick = [&]() -> GameObject* {
        std::vector<GameObject*> objects = scene.Objects();
        return objects.empty() ? nullptr : objects[random() % objects.size()];
    };
    auto check = [&](int frame, int step) {
        SCOPED_TRACE("frame " + std::to_string(frame) + " step " + std::to_string(step));
        EXPECT_EQ(scene.LiveBehaviours(), GatherLive(scene));
        EXPECT_EQ(scene.FindComponents<Marker>(), GatherFound<Marker>(scene, false));
        EXPECT_EQ(scene.FindComponents<Marker>(true), GatherFound<Marker>(scene, true));
        EXPECT_EQ(scene.FindComponents<OtherMarker>(true), GatherFound<OtherMarker>(scene, true));
        EXPECT_EQ(scene.FindComponent<OtherMarker>(), GatherFound<OtherMarker>(scene, false).empty()
                                                          ? nullptr
                                                          : GatherFound<OtherMarker>(scene, false)[0]);
    };
    check(0, 0);
    for (int frame = 1; frame <= 120; ++frame) {
        const int changes = frame % 17 == 0 ? 60 : 1 + static_cast<int>(random() % 4);
        for (int step = 0; step < changes; ++step) {
            GameObject* o = pick();
            GameObject* other = pick();
            if (!o)
                break;
            switch (random() % 9) {
                case 0:
                    scene.CreateObject("new", random() % 2 ? other : nullptr)->AddComponent<Marker>();
                    break;
                case 1:
                    Destroy(o);
                    break;
                case 2:
                    o->SetActive(!o->ActiveSelf());
                    break;
                case 3:
                    if (other)
                        o->GetTransform()->SetParent(random() % 3 ? other->GetTransform() : nullptr);
                    break;
                case 4:
                    o->AddComponent<OtherMarker>();
                    break;
                case 5:
                    if (Marker* m = o->GetComponent<Marker>())
                        m->SetEnabled(!m->IsEnabled());
                    break;
                case 6:
                    if (Marker* m = o->GetComponent<Marker>())
                        Destroy(m);
                    break;
                case 7:
                    Instantiate(o, other ? other->GetTransform() : nullptr);
                    break;
                default:
                    // A template's tree gives nothing; copies of it (case 7) do.
                    if (other)
                        scene.CreateTemplate("t")->GetTransform()->SetParent(other->GetTransform());
                    else
                        scene.CreateTemplate("t")->AddComponent<Marker>();
                    break;
            }
            if (step % 2 == 0)
                check(frame, step);
        }
        Frames(1);
        check(frame, -1);
    }
}

// The version is the change counter of caches built from one type's list (the interface's hit
// test keeps its catchers by the rectangles' and graphics' versions): a change to an object
// without that type must leave it alone, a change to one with it must move it.
TEST_F(KeptLists, AVersionMovesOnlyWhenAnObjectHoldingThatTypeChanges) {
    StartEngine({[](Scene& s) {
        s.CreateObject("plain");
        s.CreateObject("holder")->AddComponent<Marker>();
        s.CreateObject("parent");
    }});
    Scene& scene = *Active();
    struct Case {
        const char* what;
        void (*change)(Scene&);
        bool moves;
    };
    const Case cases[] = {
        {"plain deactivated", [](Scene& s) { s.FindObject("plain")->SetActive(false); }, false},
        {"plain given another type", [](Scene& s) { s.FindObject("plain")->AddComponent<OtherMarker>(); },
         false},
        {"plain destroyed", [](Scene& s) { Destroy(s.FindObject("plain")); }, false},
        {"object made", [](Scene& s) { s.CreateObject("new"); }, false},
        {"holder moved under a parent",
         [](Scene& s) {
             s.FindObject("holder")->GetTransform()->SetParent(s.FindObject("parent")->GetTransform());
         },
         true},
        {"holder's parent deactivated", [](Scene& s) { s.FindObject("parent")->SetActive(false); }, true},
        {"object given the type", [](Scene& s) { s.FindObject("new")->AddComponent<Marker>(); }, true},
        {"holder destroyed", [](Scene& s) { Destroy(s.FindObject("holder")); }, true},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = scene.ComponentsVersion<Marker>(true);
        c.change(scene);
        Frames(1);
        EXPECT_EQ(scene.ComponentsVersion<Marker>(true) != before, c.moves) << c.what;
    }
}
