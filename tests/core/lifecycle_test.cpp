#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/TestScene.h"

using namespace eng;
using testing_support::TestEngine;

namespace {

std::vector<std::string> journal;

// Records every lifecycle step as "<name>.<step>".
class Recorder : public Component {
public:
    std::string label = "?";
    int updates = 0;
    void Awake() override { journal.push_back(label + ".Awake"); }
    void OnEnable() override { journal.push_back(label + ".OnEnable"); }
    void Start() override { journal.push_back(label + ".Start"); }
    void Update() override { ++updates; }
    void OnDisable() override { journal.push_back(label + ".OnDisable"); }
    void OnDestroy() override { journal.push_back(label + ".OnDestroy"); }
};

Recorder* AddRecorder(GameObject& o, std::string label) {
    auto* r = o.AddComponent<Recorder>();
    r->label = std::move(label);
    return r;
}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    TestEngine t;
};

TEST_F(LifecycleTest, TemplateFieldsAreSetBeforeAwakeAndStartsRunInCreationOrderNextFrame) {
    t.Load([](Scene& s) {
        AddRecorder(*s.CreateGameObject("a"), "a");
        AddRecorder(*s.CreateGameObject("b"), "b");
    });
    // Inside the scene build, Awake waits until the builder is done, so the
    // label set after AddComponent is already in place.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    journal.clear();
    t.Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Start", "b.Start"}));
}

TEST_F(LifecycleTest, ComponentCreatedDuringAFrameStartsOnTheNext) {
    struct Spawner : Component {
        Recorder* spawned = nullptr;
        void Update() override {
            // Outside a scene build Awake runs inside AddComponent, so the
            // label comes through the template, set before Awake.
            if (!spawned)
                spawned = scene().Instantiate([](GameObject& o) { AddRecorder(o, "late"); })->GetComponent<Recorder>();
        }
    };
    Spawner* spawner = nullptr;
    t.Load([&](Scene& s) { spawner = s.CreateGameObject("spawner")->AddComponent<Spawner>(); });
    t.Frames(1);  // Start of the spawner; its Update spawns.
    ASSERT_NE(spawner->spawned, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
    EXPECT_EQ(spawner->spawned->updates, 0);
    t.Frames(1);
    EXPECT_EQ(journal.back(), "late.Start");
    EXPECT_EQ(spawner->spawned->updates, 1);
}

// The update pass skips components that have no Update of their own; the
// others keep their creation order through destruction, disabling, additions
// and moves to the persistent scene made by Updates earlier in the same pass.
TEST_F(LifecycleTest, UpdatesKeepCreationOrderAmongComponentsWithoutUpdate) {
    struct Quiet : Component {};
    struct Step : Component {
        std::string label = "?";
        std::function<void(Step&)> act;
        void Update() override {
            journal.push_back(label);
            if (act) act(*this);
        }
    };
    std::vector<Step*> steps;
    int frame = 0;
    t.Load([&](Scene& s) {
        for (const char* label : {"a", "b", "c", "d", "e"}) {
            GameObject* o = s.CreateGameObject(label);
            o->AddComponent<Quiet>();
            steps.push_back(o->AddComponent<Step>());
            steps.back()->label = label;
            o->AddComponent<Quiet>();
        }
    });
    // In the second frame a destroys d (which still updates in that frame),
    // b disables c (which then does not), e adds f (which starts next frame)
    // and moves itself to the persistent scene.
    steps[0]->act = [&](Step& self) { if (frame == 2) self.scene().Destroy(&steps[3]->gameObject()); };
    steps[1]->act = [&](Step&) { if (frame == 2) steps[2]->SetEnabled(false); };
    steps[4]->act = [&](Step& self) {
        if (frame != 2) return;
        self.gameObject().AddComponent<Step>()->label = "f";
        self.engine().scenes.DontDestroyOnLoad(&self.gameObject());
    };
    auto runFrame = [&] {
        ++frame;
        journal.clear();
        t.Frames(1);
        std::string order;
        for (const std::string& entry : journal) order += entry;
        return order;
    };
    EXPECT_EQ(runFrame(), "abcde");
    EXPECT_EQ(runFrame(), "abde");
    // The persistent scene goes first.
    EXPECT_EQ(runFrame(), "efab");
    steps[2]->SetEnabled(true);
    EXPECT_EQ(runFrame(), "efabc");
}

// Classes whose Update is the base's are left off the update list from the
// start; every class with an Update of its own, or one it inherits from a
// class between, or one out of reach of the check, is still called.
struct Counting : Component {
    int updates = 0;
    void Update() override { ++updates; }
};
struct InheritsCounting : Counting {};
class HiddenUpdate : public Component {
public:
    int updates = 0;

private:
    void Update() override { ++updates; }
};
struct NoUpdate : Component {};
static_assert(InheritsBaseUpdate<NoUpdate>());
static_assert(!InheritsBaseUpdate<Counting>());
static_assert(!InheritsBaseUpdate<InheritsCounting>());
static_assert(!InheritsBaseUpdate<HiddenUpdate>());

TEST_F(LifecycleTest, EveryUpdateOfItsOwnOrInheritedRunsEveryFrame) {
    Counting* own = nullptr;
    InheritsCounting* inherited = nullptr;
    HiddenUpdate* hidden = nullptr;
    t.Load([&](Scene& s) {
        GameObject* o = s.CreateGameObject("o");
        o->AddComponent<NoUpdate>();
        own = o->AddComponent<Counting>();
        inherited = o->AddComponent<InheritsCounting>();
        hidden = o->AddComponent<HiddenUpdate>();
    });
    t.Frames(3);
    EXPECT_EQ(own->updates, 3);
    EXPECT_EQ(inherited->updates, 3);
    EXPECT_EQ(hidden->updates, 3);
}

TEST_F(LifecycleTest, InstantiateAwakesAfterTheTemplateAndPlacesTheRoot) {
    t.Load([](Scene&) {});
    Template ballTemplate = [](GameObject& o) {
        o.transform.SetLocalPosition({5, 5, 0});
        AddRecorder(o, "ball");
        GameObject* child = o.scene().CreateGameObject("glow", &o.transform);
        child->transform.SetLocalPosition({0, 1, 0});
    };
    GameObject* ball = t.scene().Instantiate(ballTemplate, {1, 2, 0}, {0, 0, 90});
    EXPECT_EQ(journal, (std::vector<std::string>{"ball.Awake", "ball.OnEnable"}));
    EXPECT_EQ(ball->transform.position(), (Vec3{1, 2, 0}));
    // The child follows the root's rotation: local up becomes world left.
    const Vec3 childWorld = ball->transform.GetChild(0)->position();
    EXPECT_NEAR(childWorld.x, 0.0f, 1e-5f);
    EXPECT_NEAR(childWorld.y, 2.0f, 1e-5f);
}

TEST_F(LifecycleTest, InactiveObjectAwakesWhenFirstActivatedAndDisabledComponentStartsWhenEnabled) {
    Recorder* hidden = nullptr;
    Recorder* off = nullptr;
    t.Load([&](Scene& s) {
        GameObject* o = s.CreateGameObject("hidden");
        o->SetActive(false);
        hidden = AddRecorder(*o, "hidden");
        off = AddRecorder(*s.CreateGameObject("off"), "off");
        off->SetEnabled(false);
    });
    EXPECT_EQ(journal, (std::vector<std::string>{"off.Awake"}));
    t.Frames(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"off.Awake"}));
    hidden->gameObject().SetActive(true);
    off->SetEnabled(true);
    t.Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"off.Awake", "hidden.Awake", "hidden.OnEnable", "off.OnEnable",
                                                 "hidden.Start", "off.Start"}));
}

TEST_F(LifecycleTest, ActiveStateFollowsTheHierarchy) {
    Recorder* child = nullptr;
    GameObject* parent = nullptr;
    t.Load([&](Scene& s) {
        parent = s.CreateGameObject("parent");
        child = AddRecorder(*s.CreateGameObject("child", &parent->transform), "child");
    });
    t.Frames(1);
    journal.clear();
    parent->SetActive(false);
    EXPECT_FALSE(child->gameObject().activeInHierarchy());
    EXPECT_TRUE(child->gameObject().activeSelf());
    const int updates = child->updates;
    t.Frames(3);
    EXPECT_EQ(child->updates, updates);
    parent->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"child.OnDisable", "child.OnEnable"}));
}

TEST_F(LifecycleTest, DestructionHappensAtTheEndOfTheFrameAndEmptiesRefs) {
    Recorder* r = nullptr;
    t.Load([&](Scene& s) { r = AddRecorder(*s.CreateGameObject("victim"), "victim"); });
    t.Frames(1);
    Ref<Recorder> ref(r);
    Ref<GameObject> objectRef(&r->gameObject());
    t.scene().Destroy(&r->gameObject());
    // Still present until the end of the frame that carries it out.
    EXPECT_TRUE(ref);
    EXPECT_EQ(t.scene().FindObjectOfType<Recorder>(), r);
    t.Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objectRef);
    EXPECT_EQ(t.scene().FindObjectOfType<Recorder>(), nullptr);
    EXPECT_EQ(journal.back(), "victim.OnDestroy");
}

TEST_F(LifecycleTest, DestroyingAParentDestroysItsChildrenAndDelayedDestroyWaitsGameTime) {
    GameObject* parent = nullptr;
    Recorder* child = nullptr;
    Recorder* later = nullptr;
    t.Load([&](Scene& s) {
        parent = s.CreateGameObject("parent");
        child = AddRecorder(*s.CreateGameObject("child", &parent->transform), "child");
        later = AddRecorder(*s.CreateGameObject("later"), "later");
    });
    Ref<Recorder> childRef(child), laterRef(later);
    t.scene().Destroy(parent);
    t.scene().Destroy(&later->gameObject(), 0.5f);
    t.Frames(1);
    EXPECT_FALSE(childRef);
    t.Seconds(0.4f);
    EXPECT_TRUE(laterRef);
    t.Seconds(0.2f);
    EXPECT_FALSE(laterRef);
}

TEST_F(LifecycleTest, DestroyingOnlyAComponentKeepsItsObject) {
    Recorder* r = nullptr;
    t.Load([&](Scene& s) { r = AddRecorder(*s.CreateGameObject("o"), "o"); });
    GameObject* o = &r->gameObject();
    Ref<GameObject> objectRef(o);
    t.scene().Destroy(r);
    t.Frames(1);
    EXPECT_TRUE(objectRef);
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
}

// Objects destroyed a few at a time, early, late and in between, a tree and a
// lone component among them: after each frame the scene's lists hold the
// survivors in creation order and nothing else, and searches agree.
TEST_F(LifecycleTest, DestructionInRoundsKeepsTheSurvivorsInCreationOrder) {
    const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f", "g", "h"};
    t.Load([&](Scene& s) {
        for (const std::string& name : names) AddRecorder(*s.CreateGameObject(name), name);
        // A child of "f": it goes with its parent.
        AddRecorder(*s.CreateGameObject("f.child", &s.Find("f")->transform), "f.child");
    });
    struct Round {
        std::vector<std::string> objects;
        std::string component;  // a lone component whose object stays
        std::vector<std::string> left;
    };
    const std::vector<Round> rounds = {
        {{"h"}, "", {"a", "b", "c", "d", "e", "f", "g", "f.child"}},
        {{"c", "f"}, "", {"a", "b", "d", "e", "g"}},
        {{"a"}, "e", {"b", "d", "g"}},
        {{}, "d", {"b", "g"}},
        {{"g", "b"}, "", {}},
    };
    for (const Round& round : rounds) {
        for (const std::string& name : round.objects) t.scene().Destroy(t.scene().Find(name));
        if (!round.component.empty()) t.scene().Destroy(t.scene().Find(round.component)->GetComponent<Recorder>());
        t.Frames(1);
        std::vector<std::string> labels;
        for (Component* c : t.scene().components()) {
            ASSERT_NE(c, nullptr);
            if (auto* r = dynamic_cast<Recorder*>(c)) labels.push_back(r->label);
        }
        EXPECT_EQ(labels, round.left);
        std::vector<std::string> found;
        for (Recorder* r : t.scene().FindObjectsOfType<Recorder>()) found.push_back(r->label);
        EXPECT_EQ(found, round.left);
        for (GameObject* o : t.scene().objects()) ASSERT_NE(o, nullptr);
    }
    // Objects made after the rounds come last, and are destroyed as well.
    AddRecorder(*t.scene().CreateGameObject("late"), "late");
    t.scene().Destroy(t.scene().Find("late"));
    t.Frames(1);
    EXPECT_EQ(t.scene().FindObjectOfType<Recorder>(), nullptr);
    // Objects without a Recorder ("d" and "e" lost theirs) are all that is left.
    std::vector<std::string> left;
    for (GameObject* o : t.scene().objects()) left.push_back(o->name);
    EXPECT_EQ(left, (std::vector<std::string>{"d", "e"}));
}

TEST_F(LifecycleTest, OnDestroyMayDestroyOthers) {
    struct Chain : Component {
        GameObject* next = nullptr;
        void OnDestroy() override { if (next) scene().Destroy(next); }
    };
    GameObject* second = nullptr;
    GameObject* first = nullptr;
    t.Load([&](Scene& s) {
        second = s.CreateGameObject("second");
        first = s.CreateGameObject("first");
        first->AddComponent<Chain>()->next = second;
    });
    Ref<GameObject> secondRef(second);
    t.scene().Destroy(first);
    t.Frames(1);
    EXPECT_FALSE(secondRef);
}

TEST_F(LifecycleTest, SearchByTypeSkipsInactiveObjectsInCreationOrder) {
    t.Load([](Scene& s) {
        AddRecorder(*s.CreateGameObject("one"), "one");
        GameObject* hidden = s.CreateGameObject("hidden");
        AddRecorder(*hidden, "hidden");
        hidden->SetActive(false);
        AddRecorder(*s.CreateGameObject("two"), "two");
        s.CreateGameObject("tagged")->tag = "Ball";
    });
    auto found = t.scene().FindObjectsOfType<Recorder>();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->label, "one");
    EXPECT_EQ(found[1]->label, "two");
    ASSERT_NE(t.scene().FindWithTag("Ball"), nullptr);
    EXPECT_EQ(t.scene().FindWithTag("Ball")->name, "tagged");
}

// A search repeated while the scene changes sees each change: a component
// added or destroyed since, an object shown or hidden since, a component
// that moved to another scene, a subclass found through its base.
TEST_F(LifecycleTest, SearchByTypeRepeatedFollowsEveryChangeOfTheScene) {
    struct Special : Recorder {};
    GameObject* first = nullptr;
    t.Load([&](Scene& s) {
        first = s.CreateGameObject("one");
        AddRecorder(*first, "one");
    });
    Scene& scene = t.scene();
    auto labels = [&scene] {
        std::vector<std::string> out;
        for (Recorder* r : scene.FindObjectsOfType<Recorder>()) out.push_back(r->label);
        return out;
    };
    using Labels = std::vector<std::string>;
    EXPECT_EQ(labels(), Labels{"one"});

    Special* special = scene.CreateGameObject("special")->AddComponent<Special>();
    special->label = "special";
    EXPECT_EQ(labels(), (Labels{"one", "special"}));
    EXPECT_EQ(scene.FindObjectOfType<Special>(), special);

    first->SetActive(false);
    EXPECT_EQ(scene.FindObjectOfType<Recorder>(), special);
    first->SetActive(true);
    EXPECT_EQ(scene.FindObjectOfType<Recorder>()->label, "one");

    scene.Destroy(first->GetComponent<Recorder>());
    t.Frames(1);
    EXPECT_EQ(labels(), Labels{"special"});
    AddRecorder(*first, "one again");
    EXPECT_EQ(labels(), (Labels{"special", "one again"}));

    scene.Destroy(&special->gameObject());
    t.Frames(1);
    EXPECT_EQ(scene.FindObjectOfType<Special>(), nullptr);
    EXPECT_EQ(labels(), Labels{"one again"});

    // Moved into the persistent scene: found there, no longer here.
    Scene& persistent = t.engine.scenes.persistentScene();
    EXPECT_EQ(persistent.FindObjectOfType<Recorder>(), nullptr);
    scene.TransferTo(first, persistent);
    EXPECT_EQ(scene.FindObjectOfType<Recorder>(), nullptr);
    ASSERT_NE(persistent.FindObjectOfType<Recorder>(), nullptr);
    EXPECT_EQ(persistent.FindObjectOfType<Recorder>()->label, "one again");
}

TEST_F(LifecycleTest, NegativeFrameTimeIsRefused) {
    t.Load([](Scene&) {});
    t.Frames(1, 0.5f);
    t.engine.Frame(-1.0f);
    EXPECT_DOUBLE_EQ(t.engine.time.time, 0.5);
}

// Class-level instance as the game uses it: the first live one stays, a
// destroyed one counts as absent so the next scene's component takes over.
class Singleton : public Component {
public:
    static inline Ref<Singleton> instance;
    void Awake() override {
        if (!instance) instance = this;
    }
};

TEST_F(LifecycleTest, ClassLevelInstanceIsTakenOverAfterASceneReload) {
    t.engine.scenes.Register("A", 0, [](Scene& s) {
        s.CreateGameObject("first")->AddComponent<Singleton>();
        s.CreateGameObject("second")->AddComponent<Singleton>();
    });
    t.engine.scenes.LoadSceneNow("A");
    Singleton* first = Singleton::instance.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().name, "first");
    t.engine.scenes.LoadScene("A");
    t.Frames(1);
    ASSERT_TRUE(Singleton::instance);
    EXPECT_NE(Singleton::instance.Get(), nullptr);
    EXPECT_EQ(Singleton::instance->gameObject().name, "first");
    EXPECT_EQ(&Singleton::instance->scene(), t.engine.activeScene());
    Singleton::instance.Reset();
}

TEST_F(LifecycleTest, PersistentObjectsSurviveLoads) {
    t.engine.scenes.Register("Menu", 0, [](Scene& s) {
        GameObject* manager = s.CreateGameObject("PlatformSceneManager");
        AddRecorder(*manager, "manager");
        s.engine().scenes.DontDestroyOnLoad(manager);
    });
    t.engine.scenes.Register("Game", 1, [](Scene& s) { AddRecorder(*s.CreateGameObject("peg"), "peg"); });
    t.engine.scenes.LoadSceneNow("Menu");
    auto* manager = t.engine.scenes.persistentScene().FindObjectOfType<Recorder>();
    ASSERT_NE(manager, nullptr);
    Ref<Recorder> ref(manager);
    t.Frames(1);
    auto op = t.engine.scenes.LoadSceneAsync(1);
    t.Frames(1);
    EXPECT_FALSE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    t.Frames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(t.engine.activeScene()->name(), "Game");
    EXPECT_TRUE(ref);
    EXPECT_GT(manager->updates, 1);
}

}  // namespace

// Objects switched on and off by Updates of the same pass: one switched on
// later in creation order updates in that pass, one switched on earlier
// waits for the next; one switched off after its Update has had it.
TEST_F(LifecycleTest, ObjectsSwitchedDuringThePassUpdateInCreationOrder) {
    struct Step : Component {
        std::string label = "?";
        std::function<void()> act;
        void Update() override {
            journal.push_back(label);
            if (act) act();
        }
    };
    std::vector<Step*> steps;
    t.Load([&](Scene& s) {
        for (const char* label : {"a", "b", "c", "d"}) {
            steps.push_back(s.CreateGameObject(label)->AddComponent<Step>());
            steps.back()->label = label;
        }
    });
    auto object = [&](int i) -> GameObject& { return steps[static_cast<size_t>(i)]->gameObject(); };
    // Frame by frame: what each Update switches, and the order of the pass.
    struct Case {
        std::function<void()> a, b, c, d;
        std::string order;
    };
    const std::vector<Case> frames = {
        {{}, {}, {}, {}, "abcd"},
        {{}, {}, [&] { object(3).SetActive(false); }, {}, "abc"},
        {{}, [&] { object(3).SetActive(true); object(0).SetActive(false); }, {}, {}, "abcd"},
        {{}, {}, {}, [&] { object(0).SetActive(true); }, "bcd"},
        {[&] { steps[1]->SetEnabled(false); steps[2]->SetEnabled(false); steps[1]->SetEnabled(true); }, {}, {}, {},
         "abd"},
        {{}, {}, {}, {}, "abd"},
        {[&] { steps[2]->SetEnabled(true); }, {}, {}, [&] { steps[0]->SetEnabled(false); }, "abcd"},
        {{}, {}, {}, [&] { steps[0]->SetEnabled(true); }, "bcd"},
        {{}, {}, {}, {}, "abcd"},
    };
    for (size_t f = 0; f < frames.size(); ++f) {
        steps[0]->act = frames[f].a;
        steps[1]->act = frames[f].b;
        steps[2]->act = frames[f].c;
        steps[3]->act = frames[f].d;
        journal.clear();
        t.Frames(1);
        std::string order;
        for (const std::string& entry : journal) order += entry;
        EXPECT_EQ(order, frames[f].order) << "frame " << f + 1;
    }
}

// A component resting out of the update pass (SetUpdating(false)) is passed
// over, keeps its enabled flag and hears no OnDisable; woken by a later one
// in the same pass it updates in that pass, by an earlier one on the next;
// it stays resting through its object's deactivation and activation, and
// one woken while its object is inactive comes back when it is activated.
TEST_F(LifecycleTest, ARestingComponentIsPassedOverUntilWokenAndKeepsItsPlace) {
    struct Step : Recorder {
        std::function<void()> act;
        void Update() override {
            journal.push_back(label);
            if (act) act();
        }
    };
    std::vector<Step*> steps;
    t.Load([&](Scene& s) {
        for (const char* label : {"a", "b", "c"}) {
            steps.push_back(s.CreateGameObject(label)->AddComponent<Step>());
            steps.back()->label = label;
        }
    });
    t.Frames(1);
    auto rest = [&](int i, bool updating) { return [&, i, updating] { steps[static_cast<size_t>(i)]->SetUpdating(updating); }; };
    auto active = [&](int i, bool on) { return [&, i, on] { steps[static_cast<size_t>(i)]->gameObject().SetActive(on); }; };
    struct Case {
        std::function<void()> a, b, c;
        std::string order;
    };
    const std::vector<Case> frames = {
        {rest(1, false), {}, {}, "ac"},
        {{}, {}, {}, "ac"},
        {rest(1, true), {}, {}, "abc"},
        {{}, {}, rest(1, false), "abc"},
        {{}, {}, rest(1, true), "ac"},
        {rest(2, false), {}, {}, "ab"},
        {active(2, false), {}, {}, "ab"},
        {active(2, true), {}, {}, "ab"},
        {[&] { active(2, false)(); rest(2, true)(); }, {}, {}, "ab"},
        {active(2, true), {}, {}, "abc"},
    };
    for (size_t f = 0; f < frames.size(); ++f) {
        steps[0]->act = frames[f].a;
        steps[1]->act = frames[f].b;
        steps[2]->act = frames[f].c;
        journal.clear();
        t.Frames(1);
        std::string order;
        for (const std::string& entry : journal)
            if (entry.size() == 1) order += entry;
        EXPECT_EQ(order, frames[f].order) << "frame " << f + 1;
    }
    // Resting is not disabling: no OnDisable or OnEnable came of it.
    journal.clear();
    steps[0]->act = {};
    steps[0]->SetUpdating(false);
    t.Frames(1);
    EXPECT_TRUE(steps[0]->enabled());
    EXPECT_FALSE(steps[0]->updating());
    EXPECT_EQ(journal, (std::vector<std::string>{"b", "c"}));
}

// Moving an object under another parent changes whether it and its
// descendants are active in the hierarchy (without OnEnable or OnDisable);
// a component that was never active then starts and updates.
TEST_F(LifecycleTest, ReparentingChangesTheActiveAnswerOfTheWholeSubtree) {
    GameObject* shelf = nullptr;
    GameObject* stage = nullptr;
    GameObject* box = nullptr;
    Recorder* inner = nullptr;
    t.Load([&](Scene& s) {
        shelf = s.CreateGameObject("shelf");
        shelf->SetActive(false);
        stage = s.CreateGameObject("stage");
        box = s.CreateGameObject("box", &shelf->transform);
        inner = AddRecorder(*s.CreateGameObject("inner", &box->transform), "inner");
    });
    t.Frames(2);
    EXPECT_FALSE(inner->gameObject().activeInHierarchy());
    EXPECT_EQ(inner->updates, 0);

    // Activated through its parent first: it awakes, starts and updates.
    shelf->SetActive(true);
    t.Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"inner.Awake", "inner.OnEnable", "inner.Start"}));
    EXPECT_EQ(inner->updates, 1);

    // Under an inactive parent the subtree counts as inactive at once.
    shelf->SetActive(false);
    journal.clear();
    box->transform.SetParent(&stage->transform);
    EXPECT_TRUE(box->activeInHierarchy());
    EXPECT_TRUE(inner->gameObject().activeInHierarchy());
    t.Frames(1);
    EXPECT_EQ(inner->updates, 2);
    stage->SetActive(false);
    EXPECT_FALSE(inner->gameObject().activeInHierarchy());
    box->transform.SetParent(nullptr);
    EXPECT_TRUE(inner->gameObject().activeInHierarchy());
    t.Frames(1);
    EXPECT_EQ(inner->updates, 3);
    box->transform.SetParent(&stage->transform);
    t.Frames(1);
    EXPECT_EQ(inner->updates, 3);
}

// A component that is disabled before its first Start, moved under an
// active parent while disabled, and enabled later starts exactly once.
TEST_F(LifecycleTest, AComponentWaitingToStartStartsOnceWhenItIsFinallyActiveAndEnabled) {
    GameObject* hidden = nullptr;
    GameObject* stage = nullptr;
    Recorder* late = nullptr;
    t.Load([&](Scene& s) {
        hidden = s.CreateGameObject("hidden");
        stage = s.CreateGameObject("stage");
        late = AddRecorder(*s.CreateGameObject("late"), "late");
    });
    late->SetEnabled(false);
    t.Frames(2);
    late->gameObject().transform.SetParent(&hidden->transform);
    hidden->SetActive(false);
    late->SetEnabled(true);
    t.Frames(2);
    EXPECT_EQ(late->updates, 0);
    journal.clear();
    late->gameObject().transform.SetParent(&stage->transform);
    t.Frames(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"late.Start"}));
    EXPECT_EQ(late->updates, 2);
}

// A remembered search answers like the plain search as its answer goes
// inactive, is destroyed, or belongs to a scene that has been replaced.
TEST_F(LifecycleTest, ARememberedSearchByTypeAnswersAsTheSearchDoesWhenItsAnswerGoes) {
    Recorder* first = nullptr;
    Recorder* second = nullptr;
    t.Load([&](Scene& s) {
        first = AddRecorder(*s.CreateGameObject("first"), "first");
        second = AddRecorder(*s.CreateGameObject("second"), "second");
    });
    Scene& scene = t.scene();
    Ref<Recorder> remembered;
    EXPECT_EQ(scene.FindObjectOfType(remembered), first);
    EXPECT_EQ(remembered.Get(), first);

    first->gameObject().SetActive(false);
    EXPECT_EQ(scene.FindObjectOfType(remembered), scene.FindObjectOfType<Recorder>());
    EXPECT_EQ(remembered.Get(), second);

    scene.Destroy(&second->gameObject());
    t.Frames(1);
    EXPECT_EQ(scene.FindObjectOfType(remembered), nullptr);
    first->gameObject().SetActive(true);
    EXPECT_EQ(scene.FindObjectOfType(remembered), first);

    // A new scene: the old answer is gone with its scene.
    Recorder* fresh = nullptr;
    Scene& next = t.Load([&](Scene& s) { fresh = AddRecorder(*s.CreateGameObject("fresh"), "fresh"); }, "Next", 1);
    EXPECT_EQ(next.FindObjectOfType(remembered), fresh);
}
