/*
 * Destroys whole worlds and checks what happens on the way down, and in which order. Each test
 * fills a world, clears the journal, resets the world pointer and then reads the journal and the
 * log, which the fixture shares so that they outlive the world. Objects go first, in creation
 * order, with their routines and pending invocations ended while the behaviour still exists.
 * Threaded services are stopped after that, newest first, and work they posted is dropped without
 * being run.
 */
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/RoutineScheduler.h"
#include "engine/SceneObject.h"
#include "engine/ServiceRegistry.h"
#include "engine/ThreadedService.h"
#include "support/Recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using engine::Behaviour;
using engine::Engine;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using testing_support::Journal;
using testing_support::Recorder;

// A world that the test destroys, with a journal and a log capture that outlive it.
struct TeardownTest : ::testing::Test {
    // The world must stay the first member, because the log capture below is taken from it during
    // construction.
    std::unique_ptr<Engine> world = std::make_unique<Engine>();
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    std::shared_ptr<engine::LogCapture> log = world->Logs().Capture();

    void SetUp() override {
        world->Logs().SetConsoleLevel(spdlog::level::off);
        // Puts the test's own journal in the world's services before any component writes, so the
        // entries can still be read after the world has gone.
        world->Services().Provide(journal);
    }
    Recorder& Add(engine::SceneObject& object, std::string label) {
        auto& recorder = object.AddComponent<Recorder>();
        recorder.label = std::move(label);
        return recorder;
    }
    // The journal from here on.
    const Journal& After() {
        // Returns the same list it has just emptied, not a copy, so entries written later appear
        // through the reference.
        journal->clear();
        return *journal;
    }
};

TEST_F(TeardownTest, EveryObjectIsDestroyedTheUsualWayKeptOnesToo) {
    Add(world->CreateObject("a"), "a");
    auto& b = world->CreateObject("b");
    Add(b, "b");
    Add(world->CreateObject("b1", &b), "b1");
    auto& kept = world->CreateObject("kept");
    Add(kept, "kept");
    world->DontDestroyOnLoad(kept);
    auto& hidden = world->CreateObject("hidden");
    hidden.SetActive(false);
    // A component on an inactive object has not woken, so it gets no OnDestroy and its label must
    // be missing from the journal.
    Add(hidden, "never woken");
    world->Step(0.016f);
    const Journal& journal = After();

    world.reset();
    // Roots go in creation order, a child follows its parent, and being kept across loads makes no
    // difference at the end.
    EXPECT_THAT(journal,
                ElementsAre("a.OnDestroy", "b.OnDestroy", "b1.OnDestroy", "kept.OnDestroy"));
}

// Holds a lease in a suspended routine; the lease's destructor reads its holder.
struct Holder : Behaviour {
    struct Lease {
        Holder& holder;
        // Reads the holder and its owner's name, which is valid only while both still exist. This
        // is what the order of teardown has to guarantee.
        ~Lease() { testing_support::Note(holder, "lease of " + holder.Owner().name + " released"); }
    };
    engine::Routine Hold() {
        Lease lease{*this};
        // The loop has no exit, so the lease is released when the suspended coroutine is destroyed
        // and not by the routine finishing.
        for (;;) co_await engine::NextFrame();
    }
    void Ping() { testing_support::Note(*this, "ping"); }
    void OnDestroy() override { testing_support::Note(*this, "holder.OnDestroy"); }
};

// Destroyed after the holder, in the same teardown: sees what the holder left.
struct Watcher : Behaviour {
    engine::Ref<Holder> holder;
    // Follows the reference without asking whether it is alive: the holder's behaviour has to be
    // standing even after its own OnDestroy has run.
    void OnDestroy() override {
        testing_support::Note(*this, "routines " + std::to_string(World().Routines().Count()));
        testing_support::Note(*this, holder->IsInvoking("Ping") ? "invoking" : "not invoking");
    }
};

TEST_F(TeardownTest, RoutinesStopAndInvocationsAreCancelledWhileTheirBehaviourStands) {
    world->Registry().Register<Holder>("Holder").Operation("Ping", &Holder::Ping);
    auto& holder = world->CreateObject("holder").AddComponent<Holder>();
    holder.StartCoroutine(holder.Hold());
    // Ten seconds is far beyond the single 16 ms frame, so the call is still pending when the
    // teardown begins.
    holder.Invoke("Ping", 10.0f);
    world->CreateObject("watcher").AddComponent<Watcher>().holder = &holder;
    world->Step(0.016f);
    const Journal& journal = After();

    world.reset();
    // The holder hears OnDestroy first, then its routine is dropped. By the time the watcher is
    // reached, no routine and no invocation is left.
    EXPECT_THAT(journal, ElementsAre("holder.OnDestroy", "lease of holder released", "routines 0",
                                     "not invoking"));
}

// Makes and destroys objects from its OnDestroy, as a careless game might.
struct Spawner : Behaviour {
    engine::Ref<engine::SceneObject> victim;
    engine::Routine Idle() { co_await engine::NextFrame(); }
    // Tries the ways in which an OnDestroy can disturb the teardown: new objects, a new child, a
    // new component, destroying another object and starting a routine. The late object carries a
    // Spawner too, so if it were woken and destroyed in turn, the teardown would keep producing
    // objects.
    void OnDestroy() override {
        testing_support::Note(*this, "OnDestroy of " + Owner().name);
        World().CreateObject("late").AddComponent<Spawner>();
        World().CreateObject("late child", &Owner());
        World().Destroy(World().CreateObject("doomed"));
        Owner().AddComponent<Spawner>();
        if (victim) World().Destroy(*victim);
        StartCoroutine(Idle());
    }
};

TEST_F(TeardownTest, AnOnDestroyThatMakesOrDestroysObjectsEndsTheTeardown) {
    auto& victim = world->CreateObject("victim");
    Add(victim, "victim");
    auto& first = world->CreateObject("first").AddComponent<Spawner>();
    // The victim was created first and is torn down before this behaviour asks for its
    // destruction; the journal must still show a single OnDestroy for it.
    first.victim = &victim;
    world->CreateObject("second").AddComponent<Spawner>();
    const Journal& journal = After();

    world.reset();
    // What an OnDestroy made is never woken, so it gets no OnDestroy of its own.
    EXPECT_THAT(journal,
                ElementsAre("victim.OnDestroy", "OnDestroy of first", "OnDestroy of second"));
    // One for each of the two spawners.
    EXPECT_EQ(log->Count("\"late\" was created while its world was being destroyed"), 2);
    // Destroyed before the end, with their parent or by a call.
    EXPECT_FALSE(log->Contains("late child"));
    EXPECT_FALSE(log->Contains("doomed"));
    EXPECT_TRUE(log->Contains("not started: the object is inactive or being destroyed"));
}

// Posts one task from its own thread, then waits to be stopped.
class Poster : public engine::ThreadedService {
public:
    // Returns only after the thread has posted its task, so the task is certain to be in the queue
    // when the test goes on.
    Poster(std::string name, Engine& world, std::shared_ptr<Journal> stops,
           std::shared_ptr<std::atomic<int>> ran)
        : name_(std::move(name)), stops_(std::move(stops)) {
        thread_ = std::thread([this, &queue = world.MainThread(), ran] {
            // The task holds its own copy of the counter's pointer, which lets the test see from
            // the use count whether the task was dropped.
            queue.Post([ran] { ++*ran; });
            std::unique_lock lock(mutex_);
            posted_ = true;
            changed_.notify_all();
            // The predicate covers both a stop that was requested before the wait began and a
            // spurious wake-up.
            changed_.wait(lock, [this] { return stopping_; });
        });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return posted_; });
    }
    ~Poster() override {
        // A thread that can still be joined here was not stopped beforehand. The entry then ends
        // in " running", which the expectations would not match.
        stops_->push_back(name_ + " destroyed" + (thread_.joinable() ? " running" : ""));
        if (thread_.joinable()) {
            Stop();
        }
    }
    // The lock is released before the join. The thread needs the mutex to leave its wait, so
    // joining while holding it would hang. A second call would make join throw, as the thread is
    // no longer joinable.
    void Stop() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
        stops_->push_back(name_ + " stopped");
    }

private:
    std::string name_;
    std::shared_ptr<Journal> stops_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Both flags are read and written under mutex_, and changed_ announces a change to either.
    bool posted_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

// Stands for a platform port that a threaded implementation serves.
struct Port {
    virtual ~Port() = default;
};
// Has Port and the threaded service as separate bases, so one object can be provided under either
// type.
struct PortOnAThread : Port, Poster {
    using Poster::Poster;
};

TEST_F(TeardownTest, ThreadsStopAfterTheObjectsNewestFirstAndWhatTheyPostedNeverRuns) {
    auto ran = std::make_shared<std::atomic<int>>(0);
    Add(world->CreateObject("object"), "object");
    world->Services().Provide(std::make_shared<Poster>("first", *world, journal, ran));
    // Provided under its port's type and its own: one service, stopped once.
    auto second = std::make_shared<PortOnAThread>("second", *world, journal, ran);
    world->Services().Provide<Port>(second);
    world->Services().Provide(second);
    // Gives up the test's share, so the service is destroyed together with the world's services.
    second.reset();
    const Journal& journal = After();

    world.reset();
    // Checked first because the slices below need at least three entries.
    ASSERT_EQ(journal.size(), 5u);
    EXPECT_THAT(Journal(journal.begin(), journal.begin() + 3),
                ElementsAre("object.OnDestroy", "second stopped", "first stopped"));
    // Dropped with the services, in no set order, and never still running.
    EXPECT_THAT(Journal(journal.begin() + 3, journal.end()),
                UnorderedElementsAre("first destroyed", "second destroyed"));
    // The queue outlived the frames, and nothing drained it on the way down.
    EXPECT_EQ(*ran, 0);
    EXPECT_EQ(ran.use_count(), 1);  // the posted tasks were dropped, not kept
}

TEST_F(TeardownTest, AServiceWhoseStopThrowsIsLoggedAndTheOthersStillStop) {
    struct Stuck : engine::ThreadedService {
        void Stop() override { throw std::runtime_error("thread would not join"); }
    };
    auto ran = std::make_shared<std::atomic<int>>(0);
    world->Services().Provide(std::make_shared<Poster>("poster", *world, journal, ran));
    // Provided last and therefore stopped first, so its exception comes before the poster's turn.
    world->Services().Provide(std::make_shared<Stuck>());
    const Journal& journal = After();

    world.reset();
    EXPECT_TRUE(log->Contains("a service's thread did not stop cleanly: thread would not join"));
    EXPECT_THAT(journal, ElementsAre("poster stopped", "poster destroyed"));
}

}  // namespace
