// How a finished job's document becomes the target's result: read away from the message
// thread, then swapped in under the Session's lock, onto the result it was read onto.

#include "../worker/WorkerTestSupport.h"
#include "DocumentGuard.h"
#include "PlannerFakes.h"
#include "SessionProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using kelvo::test::SessionProbe;
using kelvo::test::PlannerFixture;
using kelvo::test::TempFolder;
using kelvo::ui::Job;
using kelvo::ui::Session;

namespace
{
    /** `count` copies of `element` separated by commas, between `head` and `tail`. */
    juce::String listOf (const char* head, const char* element, size_t count, const char* tail)
    {
        std::string text (head);
        for (size_t i = 0; i < count; ++i)
        {
            if (i > 0)
                text += ',';
            text += element;
        }
        text += tail;
        return juce::String::fromUTF8 (text.data(), (int) text.size());
    }

    // As many empty tone objects as the readers' element bound allows: read, they cost the
    // better part of a second and some hundred MB (build/bench/result_read_bench).
    const size_t kTonesAtTheBound = (kelvo::ui::kMaxDocumentElements - 1) / 2;

    const juce::String kCheckDoc = R"({"plugin":"P","checks":[{"id":"finite","verdict":"pass","value":0}]})";
}

TEST (ResultHandOver, ADocumentAtTheElementBoundIsReadWithoutHoldingTheMessageThread)
{
    TempFolder temp;
    const juce::File measured = temp.file ("measured.json");
    ASSERT_TRUE (measured.replaceWithText (listOf ("{\"plugin\":\"P\",\"tones\":[", "{}", kTonesAtTheBound, "]}")));
    ASSERT_TRUE (temp.file ("checked.json").replaceWithText (kCheckDoc));

    // A stand-in KelvoCli that answers every measure request with the large document and
    // every check with a small one.
    const juce::File tool = kelvo::test::writeStub (temp, "KelvoCli",
        "if [ \"$1\" = serve ]; then\n"
        "  while read -r line; do " + juce::String (kelvo::test::kReadOutPath) + "; cp '" + measured.getFullPathName()
            + "' \"$out\"; echo ok; done\n"
        "else\n"
        "  " + juce::String (kelvo::test::kReadOutArgument) + "; cp '" + temp.file ("checked.json").getFullPathName() + "' \"$out\"\n"
        "fi");

    kelvo::test::FakeHost host;
    Session session (kelvo::test::toolAt (tool), temp.folder);
    session.host = &host;
    session.chains[0] = { Session::refSlot (0) };

    // Each job's document is read, and its result swapped in, within the worker's hand-over
    // on its own thread: by the time that returns the result is there, and the message
    // thread (which would freeze a host's window for the second the large one takes) never
    // sees the document.
    struct HandOver
    {
        bool offMessageThread;
        bool resultThere;
    };
    std::vector<HandOver> handOvers;  // written on the worker's thread, read once it has stopped
    auto& worker = SessionProbe::worker (session);
    worker.onFinished = [&, wired = worker.onFinished] (const Job& job, bool ok, const juce::String& text)
    {
        wired (job, ok, text);
        const juce::ScopedLock guard (session.lock);
        handOvers.push_back ({ ! juce::MessageManager::getInstance()->isThisTheMessageThread(),
                               session.results[0] != nullptr && session.results[0]->tones.size() == kTonesAtTheBound });
    };

    session.startMeasure();
    ASSERT_TRUE (SessionProbe::planner (session).isBusy());
    ASSERT_TRUE (kelvo::test::pumpMessagesUntil ([&] { return ! SessionProbe::planner (session).isBusy(); }))
        << "the batch never ended";
    ASSERT_TRUE (worker.waitForThreadToExit (60000));

    ASSERT_EQ (handOvers.size(), 2u);
    for (const auto& h : handOvers)
    {
        EXPECT_TRUE (h.offMessageThread);
        EXPECT_TRUE (h.resultThere) << "the document was read elsewhere";
    }

    const juce::ScopedLock guard (session.lock);
    EXPECT_EQ (session.lastError, "");
    ASSERT_NE (session.results[0], nullptr);
    EXPECT_EQ (session.results[0]->tones.size(), kTonesAtTheBound);
    ASSERT_EQ (session.results[0]->checks.size(), 1u) << "the check merges into the measured result";
    EXPECT_EQ (session.results[0]->checks[0].verdict, "pass");
}

TEST (ResultHandOver, AResultDroppedWhileADocumentIsReadIsNotBroughtBack)
{
    PlannerFixture f;
    auto& s = f.session;
    s.live = false;
    s.chains[0] = { Session::refSlot (0) };
    s.startMeasure();
    const auto batch = f.runner.batches.back();

    s.jobDone (batch[0], true, R"({"plugin":"P","imd":{"f1":60,"f2":7000,"sides":[]}})");
    ASSERT_NE (s.results[0], nullptr);
    ASSERT_TRUE (s.results[0]->imd.valid);

    // The check document of the same configuration merges into that result; a chain edit
    // drops it while the document is being read (on the worker's thread). The merged record
    // would bring the dropped measurement back: it is read again onto nothing.
    const auto checks = listOf ("{\"plugin\":\"P\",\"checks\":[", "{\"id\":\"finite\",\"verdict\":\"pass\"}",
                                (kelvo::ui::kMaxDocumentElements - 2) / 3, "]}");
    // The reader holds the result it reads onto (a second owner of it) from when it takes it
    // until it publishes: the edit comes within that time, whatever the machine's pace.
    ASSERT_EQ (s.results[0].use_count(), 1);
    std::atomic<bool> returned { false };
    std::thread worker ([&]
    {
        s.jobDone (batch[1], true, checks);
        returned = true;
    });
    bool droppedWhileRead = false;
    while (! droppedWhileRead && ! returned)
    {
        {
            const juce::ScopedLock guard (s.lock);
            if (s.results[0].use_count() > 1)
            {
                s.results[0] = nullptr;  // as a chain edit with live measuring off does
                droppedWhileRead = true;
            }
        }
        std::this_thread::yield();
    }
    worker.join();
    ASSERT_TRUE (droppedWhileRead) << "the document was read without holding the result it was read onto";

    const juce::ScopedLock guard (s.lock);
    ASSERT_NE (s.results[0], nullptr);
    EXPECT_FALSE (s.results[0]->imd.valid) << "the dropped measurement came back";
    EXPECT_EQ (s.results[0]->checks.size(), (kelvo::ui::kMaxDocumentElements - 2) / 3);
    EXPECT_EQ (SessionProbe::record (s, 0).doneGroups.joinIntoString (","), "checks");
}
