/*
 * Tests how Session edits its two slot chains. A table of edits runs against a session whose host
 * is a RecordingHost, and each case is compared on the chains' labels, the rebuilds the host
 * recorded, which of the three results survive, lastAdded and target. Further tests cover slot
 * texts that are refused because they could break a tab-separated request line, edits with no
 * host, the labels and keys of reference slots, the defaults, and the fact that a snapshot copies
 * chains but shares results.
 */
#include "RecordingHost.h"
#include "Session.h"
#include "SessionProbe.h"

#include <gtest/gtest.h>

#include <functional>

using kelvo::test::SessionProbe;
using kelvo::test::RecordingHost;
using kelvo::ui::Session;
using kelvo::ui::Slot;

namespace
{
    /** A plug-in slot whose label is `name`, at /p/<name>.vst3. */
    Slot plugin (const juce::String& name)
    {
        Slot slot;
        // ref is left at its default, which slotKey renders as -1, so plugin("x") keys as
        // "/p/x.vst3#-1".
        slot.path = "/p/" + name + ".vst3";
        slot.label = name;
        return slot;
    }

    /** The labels of a chain, bypassed ones marked with "*": "a0 a1* a2". */
    juce::String describe (const kelvo::ui::Chain& chain)
    {
        // A bypassed slot gets "*" appended, so a chain of a0 plus a bypassed a1 reads "a0 a1*";
        // an empty chain gives "".
        juce::StringArray labels;
        for (const auto& slot : chain)
            labels.add (slot.label + (slot.bypass ? "*" : ""));
        return labels.joinIntoString (" ");
    }

    /** Which of the three results are still there: "A", "B", "D" in that order. */
    juce::String resultsKept (const kelvo::ui::State& state)
    {
        juce::String kept;
        // results[t] maps to the t-th letter of "ABD", so if only results[2] remains the answer is
        // "D"; at least three results are read.
        for (int t = 0; t < 3; ++t)
            if (state.results[(size_t) t] != nullptr)
                kept << "ABD"[t];
        return kept;
    }

    // Each row starts chain A as a0..a(sizeA-1) and chain B as b0..b(sizeB-1), applies one edit,
    // then lists what must hold afterwards.
    struct EditCase
    {
        const char* name;
        int sizeA, sizeB;  // chain A starts as a0 a1 ..., chain B as b0 b1 ...
        // Copied into session.live before the edit; the rows show live on keeping every result
        // that live off would drop.
        bool live;
        std::function<void (Session&)> edit;
        const char* chainA;
        const char* chainB;
        // Compared with host.calls(), so a cross-chain move that rebuilds A then B reads "0 1",
        // and no rebuild reads "".
        const char* rebuilds;   // chains rebuilt, in call order
        const char* results;    // results still held afterwards
        const char* lastAdded;  // "before" when unchanged
        // Rows that insert with insertSlot set it to the chain inserted into, while putSlot and
        // the other edits leave it at 1.
        int target;             // 1 when unchanged
    };

    // The key of plugin("new"), its path plus "#" plus the default ref -1.
    const juce::String kNewKey = "/p/new.vst3#-1";
}

TEST (SessionEdits, EveryEditByTheRules)
{
    // The rows imply six slots as a chain's capacity: at six, insertSlot and putSlot at -1 change
    // nothing, but putSlot at an existing index still replaces. With live off, an edit to chain 0
    // keeps only result B, an edit to chain 1 keeps only A, and a move between chains keeps none.
    const EditCase cases[] = {
        { "insert into a full chain", 6, 0, false, [] (Session& s) { s.insertSlot (0, 2, plugin ("new")); },
          "a0 a1 a2 a3 a4 a5", "", "", "ABD", "before", 1 },
        { "insert at -3 goes first", 2, 0, false, [] (Session& s) { s.insertSlot (0, -3, plugin ("new")); },
          "new a0 a1", "", "0", "B", "new", 0 },
        { "insert at 99 appends", 2, 0, false, [] (Session& s) { s.insertSlot (0, 99, plugin ("new")); },
          "a0 a1 new", "", "0", "B", "new", 0 },
        { "insert with live on keeps results", 0, 1, true, [] (Session& s) { s.insertSlot (1, 0, plugin ("new")); },
          "", "new b0", "1", "ABD", "new", 1 },
        { "put at -1 appends", 2, 0, false, [] (Session& s) { s.putSlot (0, -1, plugin ("new")); },
          "a0 a1 new", "", "0", "B", "new", 1 },
        { "put at -1 on a full chain", 6, 0, false, [] (Session& s) { s.putSlot (0, -1, plugin ("new")); },
          "a0 a1 a2 a3 a4 a5", "", "", "ABD", "before", 1 },
        { "put replaces in place, even in a full chain", 6, 0, false, [] (Session& s) { s.putSlot (0, 1, plugin ("new")); },
          "a0 new a2 a3 a4 a5", "", "0", "B", "new", 1 },
        { "move to another full chain", 6, 6, false, [] (Session& s) { s.moveSlot (0, 5, 1, 0); },
          "a0 a1 a2 a3 a4 a5", "b0 b1 b2 b3 b4 b5", "", "ABD", "before", 1 },
        { "move within a full chain", 6, 0, false, [] (Session& s) { s.moveSlot (0, 5, 0, 0); },
          "a5 a0 a1 a2 a3 a4", "", "0", "B", "before", 1 },
        { "move 0 to 3 of three puts it last", 3, 0, false, [] (Session& s) { s.moveSlot (0, 0, 0, 3); },
          "a1 a2 a0", "", "0", "B", "before", 1 },
        { "move to the other chain rebuilds both", 2, 2, false, [] (Session& s) { s.moveSlot (0, 0, 1, 1); },
          "a1", "b0 a0 b1", "0 1", "", "before", 1 },
        { "move from past the end", 2, 2, false, [] (Session& s) { s.moveSlot (0, 2, 1, 0); },
          "a0 a1", "b0 b1", "", "ABD", "before", 1 },
        { "bypass with live off drops B and A-B", 1, 2, false, [] (Session& s) { s.setBypass (1, 0, true); },
          "a0", "b0* b1", "1", "A", "before", 1 },
        { "bypass with live on drops nothing", 1, 2, true, [] (Session& s) { s.setBypass (1, 0, true); },
          "a0", "b0* b1", "1", "ABD", "before", 1 },
        { "bypass past the end does nothing", 2, 2, false, [] (Session& s) { s.setBypass (0, 2, true); },
          "a0 a1", "b0 b1", "", "ABD", "before", 1 },
        { "remove", 3, 0, false, [] (Session& s) { s.removeSlot (0, 1); },
          "a0 a2", "", "0", "B", "before", 1 },
        { "remove past the end still drops and rebuilds", 2, 0, false, [] (Session& s) { s.removeSlot (0, 5); },
          "a0 a1", "", "0", "B", "before", 1 },
        { "clear", 2, 3, false, [] (Session& s) { s.clearChain (1); },
          "a0 a1", "", "1", "A", "before", 1 },
        { "no such chain", 1, 1, false, [] (Session& s) { s.insertSlot (2, 0, plugin ("new")); s.clearChain (-1); s.setBypass (2, 0, true); },
          "a0", "b0", "", "ABD", "before", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh host and session for every case, so no recorded call or dropped result carries
        // over.
        RecordingHost host;
        Session session;
        session.host = &host;
        session.live = c.live;
        // "before" and 1 are sentinels: if they survive, the edit did not touch lastAdded or
        // target.
        session.lastAdded = "before";
        session.target = 1;
        for (int i = 0; i < c.sizeA; ++i)
            session.chains[0].push_back (plugin ("a" + juce::String (i)));
        for (int i = 0; i < c.sizeB; ++i)
            session.chains[1].push_back (plugin ("b" + juce::String (i)));
        // Every result starts non-null, so a dropped one shows up as nullptr in resultsKept.
        for (auto& result : session.results)
            result = std::make_shared<const kelvo::ui::ChainResult>();

        c.edit (session);

        EXPECT_EQ (describe (session.chains[0]), c.chainA);
        EXPECT_EQ (describe (session.chains[1]), c.chainB);
        EXPECT_EQ (host.calls(), c.rebuilds);
        EXPECT_EQ (resultsKept (session), c.results);
        // The row's "new" stands for kNewKey; any other text, "before" included, is compared as it
        // is.
        EXPECT_EQ (session.lastAdded, juce::String (c.lastAdded) == "new" ? kNewKey : juce::String (c.lastAdded));
        EXPECT_EQ (session.target, c.target);
    }
}

TEST (SessionEdits, TextsThatCouldSplitARequestLineAreRefused)
{
    // A slot path ends up inside a tab-separated request line, followed by "::" parts.
    Slot withTab = plugin ("a\tb"), withReturn = plugin ("a\rb"), withFeed = plugin ("a\nb");
    // Appending "::state=..." gives the path a "::" separator, which would add a part of its own
    // to the request line.
    Slot withState = plugin ("x");
    withState.path += "::state=/home/someone/else.bin";
    // refSlot(7) is one past the seven reference models (0..6), and the ref of -2 is below them;
    // both are refused, as is the emptied path.
    Slot noSuchModel = Session::refSlot (7), negative = plugin ("n"), empty = plugin ("e");
    negative.ref = -2;
    empty.path = {};

    for (const Slot& slot : { withTab, withReturn, withFeed, withState, noSuchModel, negative, empty })
    {
        SCOPED_TRACE (slot.path.quoted() + " ref " + juce::String (slot.ref));
        RecordingHost host;
        Session session;
        session.host = &host;
        session.chains[0].push_back (plugin ("a0"));

        // Inserting, replacing at an existing index and putting past the end must all be refused:
        // the chain stays "a0", nothing is rebuilt and lastAdded keeps its empty default.
        session.insertSlot (0, 0, slot);
        session.putSlot (0, 0, slot);
        session.putSlot (0, 5, slot);
        EXPECT_EQ (describe (session.chains[0]), "a0");
        EXPECT_EQ (host.calls(), "");
        EXPECT_EQ (session.lastAdded, "");
    }

    // A path that merely holds a single colon or a space is fine.
    RecordingHost host;
    Session session;
    session.host = &host;
    // A single colon and a space are accepted because only tab, CR, LF and "::" threaten the
    // request line.
    session.insertSlot (0, 0, plugin ("My Plug:in"));
    EXPECT_EQ (describe (session.chains[0]), "My Plug:in");
}

TEST (SessionEdits, WithoutAHostNothingIsRebuilt)
{
    Session session;
    // host is null by default (see the defaults test), yet the edit still lands and lastAdded is
    // set; only the rebuild is skipped.
    session.insertSlot (0, 0, Session::refSlot (3));
    ASSERT_EQ (session.chains[0].size(), 1u);
    EXPECT_EQ (session.lastAdded, "builtin#3");
}

TEST (ReferenceSlots, LabelsKeysAndSlots)
{
    // Labels use U+2212 MINUS SIGN, not ASCII '-', so "Gain −6" must be built from that code point
    // to compare equal.
    const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);
    const juce::String labels[] = { "Gain " + minus + "6", "Poly", "HardClip " + minus + "6", "PeakEQ 1k",
                                    "Delay 64", "Comp", "Reverb RT60" };
    for (int n = 0; n < 7; ++n)
    {
        EXPECT_EQ (kelvo::ui::refLabel (n), labels[n]) << n;
        // Every reference slot shares the path "builtin" and differs only by ref, so its key is
        // "builtin#" followed by n.
        const Slot slot = Session::refSlot (n);
        EXPECT_EQ (slot.path, "builtin");
        EXPECT_EQ (slot.path, kelvo::ui::kBuiltin);
        EXPECT_EQ (slot.ref, n);
        EXPECT_EQ (slot.label, labels[n]);
        EXPECT_FALSE (slot.bypass);
        EXPECT_EQ (kelvo::ui::slotKey (slot), "builtin#" + juce::String (n));
    }
    // Indexes outside 0..6 give an empty label instead of failing.
    EXPECT_EQ (kelvo::ui::refLabel (7), "");
    EXPECT_EQ (kelvo::ui::refLabel (-1), "");
    EXPECT_EQ (kelvo::ui::slotKey (plugin ("x")), "/p/x.vst3#-1");
}

TEST (SessionState, DefaultsAndSnapshot)
{
    Session session;
    const kelvo::ui::State s = session.snapshot();
    EXPECT_EQ (s.mode, 0);
    EXPECT_EQ (s.lang, 0);
    EXPECT_TRUE (s.showA && s.showB);
    EXPECT_FALSE (s.phase);
    EXPECT_EQ (s.level, -12.0);
    EXPECT_EQ (s.aliasTone, 2);
    EXPECT_EQ (s.channel, "L");
    EXPECT_TRUE (s.chains[0].empty() && s.chains[1].empty());
    EXPECT_FALSE (s.compare);
    EXPECT_EQ (s.sweep2dRange, 1);
    EXPECT_FALSE (s.inPlugin);
    EXPECT_EQ (s.playing, 0);
    EXPECT_TRUE (s.live);
    EXPECT_EQ (s.target, 0);
    EXPECT_EQ (s.lastResultMs, 0.0);
    EXPECT_EQ (session.host, nullptr);
    EXPECT_FALSE (SessionProbe::planner (session).isBusy());
    EXPECT_EQ (SessionProbe::worker (session).getThreadName(), "KelvoWorker");

    // A snapshot shares the results and copies the chains.
    session.results[0] = std::make_shared<const kelvo::ui::ChainResult>();
    // The chain is changed after results[0] is set and before the snapshot, then cleared
    // afterwards, so the copy's single slot proves the chain was copied.
    session.chains[0].push_back (Session::refSlot (0));
    const kelvo::ui::State copy = session.snapshot();
    session.chains[0].clear();
    EXPECT_EQ (copy.chains[0].size(), 1u);
    // The two compare as shared_ptrs, so equality means the snapshot holds the same ChainResult
    // object.
    EXPECT_EQ (copy.results[0], session.results[0]);
}
