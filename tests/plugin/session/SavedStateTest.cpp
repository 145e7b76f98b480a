// The session's block in the host's project, as the Session writes and reads it: the XML,
// its clamps and fallbacks, labels, the memory-block text of the hosted plug-ins' states,
// and the guards that keep a forged block from crashing the host or allocating without bound.

#include "PlannerFakes.h"
#include "SessionBlock.h"
#include "Session.h"
#include "SessionProbe.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

using kelvo::test::SessionProbe;
using kelvo::ui::Session;
using kelvo::ui::Slot;

namespace
{
    Slot plugin (const juce::String& path, const juce::String& label, bool bypass = false)
    {
        Slot slot;
        slot.path = path;
        slot.label = label;
        slot.bypass = bypass;
        return slot;
    }

    juce::String oneLine (const juce::XmlElement& xml)
    {
        return xml.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

    std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        auto xml = juce::parseXML (text);
        EXPECT_NE (xml, nullptr) << text;
        return xml;
    }

    /** The chain as "key|label" per slot, bypassed ones marked with "*". */
    juce::String describe (const kelvo::ui::Chain& chain)
    {
        juce::StringArray slots;
        for (const auto& slot : chain)
            slots.add (kelvo::ui::slotKey (slot) + "|" + slot.label + (slot.bypass ? "*" : ""));
        return slots.joinIntoString (" ");
    }

    /** The framework's XML-in-a-block wrapping of `text`, built by hand: magic, declared
        length, the text and a zero byte. */
    juce::MemoryBlock wrapped (const juce::String& text, std::optional<int> declaredLength = {})
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt (declaredLength.value_or ((int) text.getNumBytesAsUTF8() + 1));
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    juce::String nested (int depth)
    {
        return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
    }

    const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);
}

//==============================================================================
TEST (SavedState, TheWriterPutsSettingsAndChainsInOrder)
{
    Session session;
    session.mode = 5;
    session.lang = kelvo::ui::kEnglish;
    session.level = -18.5;
    session.channel = "S";
    session.playing = 1;
    session.live = false;
    session.target = 1;
    session.chains[0] = { plugin ("/usr/lib/vst3/Zam EQ2.vst3", "Zam & \"EQ\""), Session::refSlot (2) };
    session.chains[0][1].bypass = true;
    // Not part of the session: view options, results, texts.
    session.compare = true;
    session.showA = false;
    session.status = "running";

    const auto xml = session.toXml();
    EXPECT_EQ (oneLine (*xml),
               "<KelvoSession mode=\"5\" lang=\"1\" level=\"-18.5\" channel=\"S\" playing=\"1\" live=\"0\" target=\"1\">"
               "<Chain>"
               "<Slot path=\"/usr/lib/vst3/Zam EQ2.vst3\" ref=\"-1\" label=\"Zam &amp; &quot;EQ&quot;\" bypass=\"0\"/>"
               "<Slot path=\"builtin\" ref=\"2\" label=\"HardClip &#8722;6\" bypass=\"1\"/>"
               "</Chain>"
               "<Chain/>"
               "</KelvoSession>");

    // What it writes, it reads back.
    Session loaded;
    loaded.fromXml (*xml);
    EXPECT_EQ (oneLine (*loaded.toXml()), oneLine (*xml));
}

TEST (SavedState, TheReaderClampsAndFallsBack)
{
    struct Case
    {
        const char* attributes;
        std::function<bool (const Session&)> holds;
    };
    const Case cases[] = {
        { "", [] (const Session& s) { return s.mode == 0 && s.lang == 0 && s.level == -12.0 && s.channel == "L"
                                             && s.playing == 0 && s.live && s.target == 0; } },
        { "mode=\"12\"", [] (const Session& s) { return s.mode == kelvo::ui::kTabCount - 1; } },
        { "mode=\"-1\"", [] (const Session& s) { return s.mode == 0; } },
        { "mode=\"3\"", [] (const Session& s) { return s.mode == 3; } },
        { "lang=\"2\"", [] (const Session& s) { return s.lang == 0; } },
        { "lang=\"1\"", [] (const Session& s) { return s.lang == 1; } },
        { "target=\"5\"", [] (const Session& s) { return s.target == 1; } },
        { "target=\"-2\"", [] (const Session& s) { return s.target == 0; } },
        { "playing=\"7\"", [] (const Session& s) { return s.playing == 1; } },
        { "playing=\"-3\"", [] (const Session& s) { return s.playing == 0; } },
        { "live=\"0\"", [] (const Session& s) { return ! s.live; } },
        { "live=\"true\"", [] (const Session& s) { return s.live; } },
        { "live=\"no\"", [] (const Session& s) { return ! s.live; } },
        { "level=\"-6.25\"", [] (const Session& s) { return s.level == -6.25; } },
        { "channel=\"M\"", [] (const Session& s) { return s.channel == "M"; } },
        { "channel=\"Q\"", [] (const Session& s) { return s.channel == "L"; } },
        // A channel goes into the tool's request line: a tab would add an argument of its own.
        { "channel=\"R&#9;--out=/home/someone/.bashrc\"", [] (const Session& s) { return s.channel == "L"; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        Session session;
        session.mode = 4;
        session.live = false;
        session.fromXml (*parse ("<KelvoSession " + juce::String (c.attributes) + "/>"));
        EXPECT_TRUE (c.holds (session));
    }
}

// Every tab of the tab table reopens as itself; the first number past the table reopens as
// its last tab, so a tab added to the table is saved and restored without a second limit.
TEST (SavedState, EveryTabOfTheTableReopens)
{
    using kelvo::ui::kTabCount;
    for (int mode = 0; mode <= kTabCount; ++mode)
    {
        SCOPED_TRACE (mode);
        Session saved;
        saved.mode = mode < kTabCount ? mode : 0;
        const auto xml = mode < kTabCount ? saved.toXml()
                                          : parse ("<KelvoSession mode=\"" + juce::String (mode) + "\"/>");
        Session loaded;
        loaded.fromXml (*xml);
        EXPECT_EQ (loaded.mode, std::min (mode, kTabCount - 1));
    }
}

TEST (SavedState, TheReaderTakesSlotsByTheRulesAndSaysWhereEachWent)
{
    struct Case
    {
        const char* what;
        juce::String chainA;   // the "Slot" elements of the first "Chain"
        juce::String loaded;   // describe() of chain A after loading
        const char* positions; // where each written slot went
    };

    juce::String thousand;
    for (int i = 0; i < 1000; ++i)
        thousand << "<Slot ref=\"" << (i % 7) << "\"/>";

    const Case cases[] = {
        { "a reference slot ignores its path and label",
          "<Slot path=\"/evil\" ref=\"3\" label=\"x\" bypass=\"1\"/>", "builtin#3|PeakEQ 1k*", "0" },
        { "a plug-in slot", "<Slot path=\"/p/A.vst3\" label=\"A\"/>", "/p/A.vst3#-1|A", "0" },
        { "a model that does not exist is dropped, the next slot moves up",
          "<Slot ref=\"99\"/><Slot path=\"/p/A.vst3\" label=\"A\"/>", "/p/A.vst3#-1|A", "-1 0" },
        { "any negative number is a plug-in file",
          "<Slot path=\"/p/A.vst3\" ref=\"-7\" label=\"A\"/>", "/p/A.vst3#-1|A", "0" },
        { "a damaged model number is dropped, never read by its leading digits",
          "<Slot ref=\"3abc\"/><Slot ref=\"\"/><Slot ref=\"1e9\"/><Slot ref=\"+3\"/><Slot ref=\" 3\"/><Slot ref=\"3 \"/>"
          "<Slot ref=\"-0\"/><Slot ref=\"-\"/><Slot ref=\"7\"/><Slot ref=\"99999999999999999999\"/>"
          "<Slot path=\"/p/A.vst3\" ref=\"-1x\" label=\"A\"/><Slot ref=\"2\"/>",
          "builtin#2|HardClip " + minus + "6", "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 0" },
        { "paths that could split or extend a request line are dropped",
          "<Slot path=\"/p/a&#9;--out=/tmp/x.vst3\"/><Slot path=\"/p/b.vst3::state=/tmp/s\"/>"
          "<Slot path=\"/p/c&#10;d.vst3\"/><Slot ref=\"-1\"/><Slot ref=\"0\"/>", "builtin#0|Gain " + minus + "6", "-1 -1 -1 -1 0" },
        { "six slots at most", thousand,
          "builtin#0|Gain " + minus + "6 builtin#1|Poly builtin#2|HardClip " + minus + "6 builtin#3|PeakEQ 1k "
          "builtin#4|Delay 64 builtin#5|Comp", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Session session;
        const auto positions = session.fromXml (*parse ("<KelvoSession><Chain>" + c.chainA + "</Chain><Chain/></KelvoSession>"));
        EXPECT_EQ (describe (session.chains[0]), c.loaded);
        EXPECT_TRUE (session.chains[1].empty());

        juce::StringArray went;
        for (int p : positions[0])
            went.add (juce::String (p));
        if (c.positions != nullptr)
            EXPECT_EQ (went.joinIntoString (" "), c.positions);
        else
            EXPECT_EQ (went.joinIntoString (" "), "0 1 2 3 4 5" + juce::String::repeatedString (" -1", 994));
    }
}

TEST (SavedState, ChainsWithoutAnElementStayAndAThirdIsIgnoredAndLoadingLeavesTheRestAlone)
{
    Session session;
    session.chains[0] = { Session::refSlot (1) };
    session.chains[1] = { Session::refSlot (2), Session::refSlot (3) };
    session.results = { std::make_shared<const kelvo::ui::ChainResult>(), std::make_shared<const kelvo::ui::ChainResult>(),
                        std::make_shared<const kelvo::ui::ChainResult>() };
    session.compare = true;
    session.showB = false;
    session.sweep2dRange = 2;
    session.status = "A: running";
    session.lastError = "B: failed";
    session.lastAdded = "builtin#3";
    for (int t = 0; t < 3; ++t)
        SessionProbe::record (session, t).doneSig = t + 1;

    const auto positions = session.fromXml (*parse ("<KelvoSession mode=\"2\"><Chain><Slot ref=\"6\"/></Chain></KelvoSession>"));
    EXPECT_EQ (describe (session.chains[0]), "builtin#6|Reverb RT60");
    EXPECT_EQ (describe (session.chains[1]), "builtin#2|HardClip " + minus + "6 builtin#3|PeakEQ 1k");
    EXPECT_EQ (positions[1], (std::vector<int> { 0, 1 }));
    EXPECT_EQ (session.results[0], nullptr);
    EXPECT_EQ (session.results[1], nullptr);
    EXPECT_EQ (session.results[2], nullptr);
    EXPECT_TRUE (session.compare);
    EXPECT_FALSE (session.showB);
    EXPECT_EQ (session.sweep2dRange, 2);
    EXPECT_EQ (session.status, "A: running");
    EXPECT_EQ (session.lastError, "B: failed");
    EXPECT_EQ (session.lastAdded, "builtin#3");
    EXPECT_EQ (SessionProbe::record (session, 1).doneSig, 2);

    Session three;
    three.fromXml (*parse ("<KelvoSession><Chain/><Chain><Slot ref=\"0\"/></Chain><Chain><Slot ref=\"1\"/></Chain></KelvoSession>"));
    EXPECT_TRUE (three.chains[0].empty());
    EXPECT_EQ (describe (three.chains[1]), "builtin#0|Gain " + minus + "6");

    // Loading rebuilds nothing by itself: the processor's restore does.
    kelvo::test::FakeHost host;
    Session hosted;
    hosted.host = &host;
    hosted.fromXml (*parse ("<KelvoSession><Chain><Slot ref=\"0\"/></Chain><Chain/></KelvoSession>"));
    EXPECT_EQ (host.rebuilds.size(), 0);
}

TEST (SavedState, RepairLabel)
{
    const auto latin1 = [] (const char* utf8)
    {
        // Each byte of the UTF-8 text taken as one character.
        juce::String text;
        for (const char* p = utf8; *p != 0; ++p)
            text += juce::String::charToString ((juce::juce_wchar) (juce::uint8) *p);
        return text;
    };
    const auto u = [] (const char* utf8) { return juce::String::fromUTF8 (utf8); };

    struct Case
    {
        juce::String in, out;
    };
    const Case cases[] = {
        { latin1 ("Компрессор"), u ("Компрессор") },
        { u ("Компрессор"), u ("Компрессор") },            // already right
        { u ("Другие ZamEQ2"), "ZamEQ2" },
        { latin1 ("Другие ZamEQ2"), "ZamEQ2" },            // repaired first, then the prefix goes
        { u ("Другие"), u ("Другие") },                    // the prefix needs its space
        { "ZamEQ2", "ZamEQ2" },
        { latin1 ("caf\xc3\xa9"), u ("caf\xc3\xa9") },
        { u ("caf\xc3\xa9"), u ("caf\xc3\xa9") },          // "é" alone is not UTF-8: stays
        { latin1 ("\xd0\x9a\xd0"), latin1 ("\xd0\x9a\xd0") }, // cut off at the end
        { latin1 ("\xc0\xaf"), latin1 ("\xc0\xaf") },       // an overlong lead byte
        { latin1 ("\xf5\x80\x80\x80"), latin1 ("\xf5\x80\x80\x80") },
        { latin1 ("\xe2\x88\x92" "6 dB"), minus + "6 dB" },
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Session::repairLabel (c.in), c.out) << c.in;
}

//==============================================================================
TEST (SavedState, MemoryBlockTextIsDecodedOnlyWhenItsCountMatches)
{
    juce::Random random (7);
    for (int size = 0; size < 80; ++size)
    {
        juce::MemoryBlock block ((size_t) size);
        for (int i = 0; i < size; ++i)
            block[i] = (char) random.nextInt (256);

        juce::MemoryBlock decoded;
        ASSERT_TRUE (kelvo::ui::decodeBlockText (block.toBase64Encoding(), decoded)) << size;
        EXPECT_EQ (decoded, block);
    }

    struct Case
    {
        const char* text;
    };
    const Case refused[] = {
        { "2000000000.AB" },  // a forged count: never a 2 GB block
        { "99999999999999999999.AB" },
        { "-5.AAAA" },
        { "5.AAA" },          // truncated
        { "1.AAAA" },         // more text than the count
        { "3.AA AA" },
        { "3.AA=A" },
        { ".AAAA" },
        { "AAAA" },
        { "" },
        { "4x.AAAAAA" },
    };
    for (const auto& c : refused)
    {
        juce::MemoryBlock decoded ("left over", 9);
        EXPECT_FALSE (kelvo::ui::decodeBlockText (c.text, decoded)) << c.text;
        EXPECT_EQ (decoded.getSize(), 0u) << c.text;
    }

    juce::MemoryBlock empty ("x", 1);
    EXPECT_TRUE (kelvo::ui::decodeBlockText ("0.", empty));
    EXPECT_EQ (empty.getSize(), 0u);
}

TEST (SavedState, TheSavedLatencyIsTakenOnlyAsPlainDigitsWithinItsBound)
{
    // std::nullopt: the session is read as one saved before the attribute existed.
    struct Case
    {
        const char* text;  // the attribute's value; null for no attribute
        std::optional<int> read;
    };
    const Case cases[] = {
        { nullptr, std::nullopt },
        { "480", 480 },
        { "0", 0 },
        { "000064", 64 },
        { "4194304", kelvo::ui::kMaxSavedLatencySamples },
        { "4194305", std::nullopt },       // beyond the bound: no bypass line of that length
        { "2147483648", std::nullopt },    // beyond an int
        { "99999999999999999999", std::nullopt },
        { "-1", std::nullopt },
        { "+480", std::nullopt },
        { "4.8e2", std::nullopt },
        { "480abc", std::nullopt },
        { " 480", std::nullopt },
        { "0x1e0", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases)
    {
        juce::XmlElement session (kelvo::ui::kSessionTag);
        if (c.text != nullptr)
            session.setAttribute (kelvo::ui::kLatencyAttribute, juce::String (c.text));
        EXPECT_EQ (kelvo::ui::readSavedLatency (session), c.read) << (c.text != nullptr ? c.text : "(none)");
    }
}

TEST (SavedState, SlotStatesFollowTheirSlotsAndOnlyLoadedSlotsGetOne)
{
    const juce::MemoryBlock one ("first", 5), two ("second", 6);
    juce::XmlElement session ("KelvoSession");
    kelvo::ui::addSlotState (session, 0, 0, one);
    kelvo::ui::addSlotState (session, 0, 1, two);
    kelvo::ui::addSlotState (session, 0, 2, one);   // its slot was dropped
    kelvo::ui::addSlotState (session, 1, 0, two);
    kelvo::ui::addSlotState (session, 2, 0, one);   // no such chain
    kelvo::ui::addSlotState (session, 1, 9, one);   // no such slot
    kelvo::ui::addSlotState (session, 1, -1, one);
    session.createNewChildElement ("SlotState")->setAttribute ("data", "2000000000.AB");  // chain 0, slot 0, forged
    session.createNewChildElement ("SlotState");                                       // no data at all

    EXPECT_EQ (session.getChildElement (0)->getStringAttribute ("data"), one.toBase64Encoding());

    const kelvo::ui::SlotPositions positions { std::vector<int> { 1, 0, -1 }, std::vector<int> { 0 } };
    const auto states = kelvo::ui::readSlotStates (session, positions);

    juce::StringArray read;
    for (const auto& s : states)
        read.add (juce::String (s.chain) + ":" + juce::String (s.slot) + "=" + s.data.toString());
    EXPECT_EQ (read.joinIntoString (" "), "0:1=first 0:0=second 1:0=second 0:1= 0:1=");
}

//==============================================================================
TEST (SavedState, OnlyAWellFormedBlockOfSafeSizeAndDepthIsRead)
{
    const juce::String session ("<KelvoSession mode=\"3\"><Chain><Slot ref=\"1\"/></Chain><Chain/></KelvoSession>");

    // The framework's own wrapping, and the same built by hand.
    juce::MemoryBlock framework;
    juce::AudioProcessor::copyXmlToBinary (*parse (session), framework);
    for (const auto* block : { &framework })
    {
        const auto xml = kelvo::ui::readSessionBlock (block->getData(), (int) block->getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getIntAttribute ("mode"), 3);
    }
    const auto byHand = wrapped (session);
    EXPECT_NE (kelvo::ui::readSessionBlock (byHand.getData(), (int) byHand.getSize()), nullptr);

    // A declared length longer than the block is cut at the block's end; one shorter cuts
    // the text (what the parser makes of the rest holds no chain); zero or negative is no text.
    const auto longer = wrapped (session, 1 << 30);
    EXPECT_NE (kelvo::ui::readSessionBlock (longer.getData(), (int) longer.getSize()), nullptr);
    const auto shorter = wrapped (session, 30);
    if (const auto cut = kelvo::ui::readSessionBlock (shorter.getData(), (int) shorter.getSize()))
    {
        EXPECT_EQ (cut->getNumChildElements(), 0);
    }
    for (int declared : { 0, -5 })
    {
        const auto block = wrapped (session, declared);
        EXPECT_EQ (kelvo::ui::readSessionBlock (block.getData(), (int) block.getSize()), nullptr) << declared;
    }

    // Every cut of the block: never read beyond it (the copy below ends where the cut does).
    for (size_t cut = 0; cut < framework.getSize(); ++cut)
    {
        const juce::MemoryBlock part (framework.getData(), cut);
        kelvo::ui::readSessionBlock (part.getData(), (int) part.getSize());
    }

    // Random bytes, with and without the right magic.
    juce::Random random (11);
    for (int i = 0; i < 2000; ++i)
    {
        juce::MemoryBlock noise ((size_t) random.nextInt (300) + 1);
        for (size_t k = 0; k < noise.getSize(); ++k)
            noise[(int) k] = (char) random.nextInt (256);
        if (i % 2 == 0 && noise.getSize() > 8)
        {
            noise.copyFrom (framework.getData(), 0, 4);
            noise[4] = (char) random.nextInt (256);
        }
        EXPECT_EQ (kelvo::ui::readSessionBlock (noise.getData(), (int) noise.getSize()), nullptr);
    }
    EXPECT_EQ (kelvo::ui::readSessionBlock (nullptr, 100), nullptr);
    EXPECT_EQ (kelvo::ui::readSessionBlock (framework.getData(), 8), nullptr);

    // A text ending inside a multi-byte character, with no zero byte behind it.
    const char text[] = "<KelvoSession label=\"\xd0";
    juce::MemoryOutputStream cut;
    cut.writeInt (0x21324356);
    cut.writeInt ((int) sizeof (text) - 1);
    cut.write (text, sizeof (text) - 1);
    EXPECT_EQ (kelvo::ui::readSessionBlock (cut.getData(), (int) cut.getDataSize()), nullptr);
}

TEST (SavedState, BlocksTooDeepTooLargeOrWithConstructsNeverWrittenAreRefusedBeforeParsing)
{
    using kelvo::ui::kMaxSessionAttributes;
    using kelvo::ui::kMaxSessionDepth;
    using kelvo::ui::kMaxSessionElements;

    // A session element holding n chains of one slot each: 1 + 2n elements.
    const auto chains = [] (int n)
    {
        return "<KelvoSession>" + juce::String::repeatedString ("<Chain><Slot/></Chain>", n) + "</KelvoSession>";
    };
    // One element with n attributes.
    const auto attributes = [] (int n)
    {
        juce::String text ("<KelvoSession");
        for (int i = 0; i < n; ++i)
            text << " a" << i << "=\"\"";
        return text + "/>";
    };

    struct Case
    {
        juce::String text;
        bool read;
    };
    const Case cases[] = {
        { "<KelvoSession/>", true },
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KelvoSession/>", true },
        { nested (kMaxSessionDepth), true },
        { nested (kMaxSessionDepth + 1), false },
        { nested (200000), false },
        { "<a>" + nested (kMaxSessionDepth), false },  // never closed: deeper all the same
        // Self-closing and closed elements do not add up in depth, but each one counts.
        { chains ((kMaxSessionElements - 1) / 2), true },
        { chains ((kMaxSessionElements - 1) / 2 + 1), false },
        { juce::String::repeatedString ("<a/>", 1000000), false },
        { attributes (kMaxSessionAttributes), true },
        { attributes (kMaxSessionAttributes + 1), false },
        { "<a b='1' c=\"2\"/>", true },
        // Quotes hide what is inside them from the parser as well.
        { "<a b=\"" + juce::String::repeatedString ("<a>", 100) + "\"/>", true },
        { "<a b='<c>'>" + nested (kMaxSessionDepth - 1) + "</a>", true },
        // A '<' where a tag should go on: counted as another level.
        { "<a " + juce::String::repeatedString ("<a ", 40) + "/>", false },
        { "<!DOCTYPE a [<!ENTITY e \"" + nested (100) + "\">]><a>&e;</a>", false },
        { "<a><!-- x --></a>", false },
        { "<a><![CDATA[x]]></a>", false },
        { "<a><?pi x?></a>", false },
        // References cost the parser a copy of their run each: a label of a million of them
        // would take minutes.
        { "<KelvoSession><Chain><Slot label=\"" + juce::String::repeatedString ("&amp;", 1000000) + "\"/></Chain></KelvoSession>", false },
        { "<KelvoSession><Chain><Slot label=\"" + juce::String::repeatedString ("&amp;", 100) + "\"/></Chain></KelvoSession>", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.substring (0, 80));
        EXPECT_EQ (kelvo::ui::isPlainSessionText (c.text.toRawUTF8(), c.text.getNumBytesAsUTF8()), c.read);
        const auto block = wrapped (c.text);
        EXPECT_EQ (kelvo::ui::readSessionBlock (block.getData(), (int) block.getSize()) != nullptr, c.read);
    }

    // The scan reads exactly the bytes it is given: a tag cut at the end is not read past.
    const char cut[] = "<a b=\"<a><a>";
    EXPECT_TRUE (kelvo::ui::isPlainSessionText (cut, 7));
    EXPECT_FALSE (kelvo::ui::isPlainSessionText ("<!a>", 4));
    EXPECT_TRUE (kelvo::ui::isPlainSessionText ("<", 1));
    EXPECT_TRUE (kelvo::ui::isPlainSessionText ("", 0));

    // On a thread with a small stack, as some hosts call from.
    const auto deep = wrapped (nested (200000));
    struct SmallStack : juce::Thread
    {
        explicit SmallStack (const juce::MemoryBlock& b) : Thread ("small stack", 64 * 1024), block (b) {}
        void run() override { refused = kelvo::ui::readSessionBlock (block.getData(), (int) block.getSize()) == nullptr; }
        const juce::MemoryBlock& block;
        std::atomic<bool> refused { false };
    } thread (deep);
    ASSERT_TRUE (thread.startThread());
    ASSERT_TRUE (thread.waitForThreadToExit (60000));
    EXPECT_TRUE (thread.refused);
}

TEST (SavedState, ForgedBlocksAreReadWithinTheirBytesOrRefused)
{
    // The text's bytes exactly as a forged project holds them, then the framework's zero byte
    // behind them or not. `holds` is asked of the Session that read the block; null: refused.
    struct Case
    {
        const char* name;
        std::string text;
        std::function<bool (const Session&)> holds;
    };
    const auto level = [] (double expected) { return [expected] (const Session& s) { return s.level == expected; }; };
    const auto replaced = juce::String::charToString ((juce::juce_wchar) 0xFFFD);

    std::vector<Case> cases = {
        // A quoted value cut inside a multi-byte character: the framework's text walker would
        // step over the end of the text.
        { "cut two-byte", "<KelvoSession channel=\"R\" label=\"\xd0", nullptr },
        { "cut three-byte", "<KelvoSession channel=\"R\" label=\"\xe2", nullptr },
        { "cut three-byte after one", "<KelvoSession label=\"\xe2\x82", nullptr },
        { "cut four-byte", "<KelvoSession label=\"\xf0\x9f", nullptr },
        { "cut four-byte after two", "<KelvoSession label=\"\xf0\x9f\x98", nullptr },
        // Cut characters inside values: each stray byte becomes U+FFFD and no quote is lost.
        { "cut inside values",
          "<KelvoSession mode=\"3\xc3\"><Chain><Slot path=\"/p/X\xf0\x9f.vst3\" label=\"Ab\xe2\"/><Slot ref=\"2\"/></Chain></KelvoSession>",
          [replaced] (const Session& s)
          {
              return s.mode == 3 && s.chains[0].size() == 2 && s.chains[0][0].label == "Ab" + replaced
                  && s.chains[0][0].path == "/p/X" + replaced + replaced + ".vst3" && s.chains[0][1].ref == 2;
          } },
        { "stray bytes", "<KelvoSession channel=\"M\" a=\"\x80\xff\xc0\xaf\"/>", [] (const Session& s) { return s.channel == "M"; } },
        // Far more elements or attributes than a session has: refused before parsing.
        { "a million elements", "<KelvoSession>" + juce::String::repeatedString ("<a/>", 1000000).toStdString() + "</KelvoSession>", nullptr },
        { "a hundred thousand attributes", [] { std::string t ("<KelvoSession"); for (int i = 0; i < 100000; ++i) t += " a" + std::to_string (i) + "=''"; return t + "/>"; }(), nullptr },
        // Levels: held to the level control's range, and the default when not a finite number.
        { "level nan", "<KelvoSession level=\"nan\"/>", level (-12.0) },
        { "level inf", "<KelvoSession level=\"inf\"/>", level (-12.0) },
        { "level 1e999", "<KelvoSession level=\"1e999\"/>", level (-12.0) },
        { "level -1e999", "<KelvoSession level=\"-1e999\"/>", level (-12.0) },
        { "level 1e300", "<KelvoSession level=\"1e300\"/>", level (6.0) },
        { "level -1e300", "<KelvoSession level=\"-1e300\"/>", level (-24.0) },
        { "level 7", "<KelvoSession level=\"7\"/>", level (6.0) },
        { "level -24", "<KelvoSession level=\"-24\"/>", level (-24.0) },
        { "level -6.5", "<KelvoSession level=\"-6.5\"/>", level (-6.5) },
        // Anything but a number is the default, never 0 dBFS, the loudest level there is.
        { "level text", "<KelvoSession level=\"loud\"/>", level (-12.0) },
        { "level empty", "<KelvoSession level=\"\"/>", level (-12.0) },
        { "level number and text", "<KelvoSession level=\"-6dB\"/>", level (-12.0) },
        { "level hexadecimal", "<KelvoSession level=\"0x10\"/>", level (-12.0) },
        { "level with blanks", "<KelvoSession level=\" -6.5 \"/>", level (-6.5) },
        { "level with an exponent", "<KelvoSession level=\"-1.5e1\"/>", level (-15.0) },
    };

    for (const auto& c : cases)
        for (const bool terminated : { false, true })
        {
            SCOPED_TRACE (juce::String (c.name) + (terminated ? ", zero byte behind" : ", no zero byte"));

            // A block of exactly the text's size, so that a read past it is a read past the
            // host's memory (which the address sanitizer reports).
            juce::MemoryOutputStream out;
            out.writeInt (0x21324356);
            out.writeInt ((int) c.text.size() + (terminated ? 1 : 0));
            out.write (c.text.data(), c.text.size());
            if (terminated)
                out.writeByte (0);
            const juce::MemoryBlock block (out.getData(), out.getDataSize());

            const auto xml = kelvo::ui::readSessionBlock (block.getData(), (int) block.getSize());
            if (c.holds == nullptr)
            {
                EXPECT_EQ (xml, nullptr);
                continue;
            }
            ASSERT_NE (xml, nullptr);
            Session session;
            session.fromXml (*xml);
            EXPECT_TRUE (c.holds (session));

            // Saved again, the session reads back the same.
            Session again;
            again.fromXml (*Session::toXml (session.snapshot()));
            EXPECT_EQ (oneLine (*again.toXml()), oneLine (*session.toXml()));
        }
}

TEST (SavedState, TwoFullChainsWithTheLargestStatesStillLoad)
{
    // The bound on a block is what a real session can hold: six slots per chain, each with a
    // hosted state of the largest size kept.
    Session session;
    for (auto& chain : session.chains)
        for (int i = 0; i < kelvo::ui::kMaxSlots; ++i)
            chain.push_back (plugin ("/p/Plug-in number " + juce::String (i) + ".vst3", "Plug-in " + juce::String (i)));

    auto xml = session.toXml();
    juce::MemoryBlock state (kelvo::ui::kMaxSlotStateBytes);
    for (int chain = 0; chain < 2; ++chain)
        for (int slot = 0; slot < kelvo::ui::kMaxSlots; ++slot)
        {
            std::memset (state.getData(), 'a' + chain * kelvo::ui::kMaxSlots + slot, state.getSize());
            EXPECT_TRUE (kelvo::ui::addSlotState (*xml, chain, slot, state));
        }

    // One byte more and the writer leaves the state out, so that the rest still loads.
    const juce::MemoryBlock tooLarge (kelvo::ui::kMaxSlotStateBytes + 1);
    EXPECT_FALSE (kelvo::ui::addSlotState (*xml, 0, 0, tooLarge));
    state.reset();

    juce::MemoryBlock block;
    kelvo::ui::writeSessionBlock (*xml, block);
    xml.reset();
    EXPECT_LE ((juce::int64) block.getSize() - 9, kelvo::ui::kMaxSessionTextBytes);

    const auto read = kelvo::ui::readSessionBlock (block.getData(), (int) block.getSize());
    block.reset();
    ASSERT_NE (read, nullptr);

    Session loaded;
    const auto positions = loaded.fromXml (*read);
    EXPECT_EQ (loaded.chains, session.chains);
    const auto states = kelvo::ui::readSlotStates (*read, positions);
    ASSERT_EQ (states.size(), 12u);
    for (const auto& s : states)
    {
        ASSERT_EQ (s.data.getSize(), kelvo::ui::kMaxSlotStateBytes);
        const char expected = (char) ('a' + s.chain * kelvo::ui::kMaxSlots + s.slot);
        EXPECT_EQ (s.data[0], expected);
        EXPECT_EQ (s.data[(int) s.data.getSize() - 1], expected);
    }

    // A state text claiming more than the largest size is never decoded.
    juce::MemoryBlock decoded;
    EXPECT_FALSE (kelvo::ui::decodeBlockText (tooLarge.toBase64Encoding(), decoded));
    EXPECT_TRUE (decoded.isEmpty());
}

TEST (SavedState, ABlockLargerThanTheBoundIsRefusedWithoutCopying)
{
    // Zero-filled and untouched beyond its first bytes: the memory is never really used.
    const size_t size = (size_t) kelvo::ui::kMaxSessionTextBytes + 9 + 1;
    juce::MemoryBlock huge (size, true);
    const auto head = wrapped ("<KelvoSession/>");
    huge.copyFrom (head.getData(), 0, head.getSize() - 1);
    const juce::int32 declared = (juce::int32) (kelvo::ui::kMaxSessionTextBytes + 1);
    huge.copyFrom (&declared, 4, 4);

    EXPECT_EQ (kelvo::ui::readSessionBlock (huge.getData(), (int) huge.getSize()), nullptr);

    // The bound is on the text: declared shorter, the same block is read.
    const juce::int32 atBound = (juce::int32) head.getSize() - 8;
    huge.copyFrom (&atBound, 4, 4);
    EXPECT_NE (kelvo::ui::readSessionBlock (huge.getData(), (int) huge.getSize()), nullptr);
}
