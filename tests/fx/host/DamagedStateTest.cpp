// A host hands "Quorvex Kelvo FX" whatever its project file holds. Damaged saved states go in
// through the plug-in's real VST3 entry, in a host of the tests' own: a block the framework's
// wrapper once read far outside of, every cut and every bit of what the wrapper appends to a
// real saved state, its own size forged, and seeded flips anywhere. The host lives through
// all of them; a block that holds no session leaves the session as it was, and one whose
// session is whole loads it. A session whose slot names a reference model by a damaged number
// loses that slot, never plays some other model in its place.

#include "HostedState.h"
#include "OpenBundle.h"
#include "StderrCapture.h"
#include "Utf8Text.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
    using kelvo::test::asHostedState;
    using kelvo::test::sessionIn;

    const juce::File kBundle (KELVO_KELVOFX_VST3);

    /** What the wrapper writes after the plug-in's own bytes: its identifier, last. */
    const char* const kIdentifier = "JUCEPrivateData";
    const size_t kIdentifierBytes = std::strlen (kIdentifier);

    juce::MemoryBlock blockOf (const juce::XmlElement& session)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (session, block);
        return block;
    }

    /** Hands `component` to the plug-in as its component's state, as a host loading a project. */
    void load (juce::AudioPluginInstance& instance, const juce::MemoryBlock& component)
    {
        const auto hosted = asHostedState (component);
        instance.setStateInformation (hosted.getData(), (int) hosted.getSize());
    }

    std::unique_ptr<juce::XmlElement> sessionOf (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock hosted;
        instance.getStateInformation (hosted);
        return sessionIn (hosted);
    }

    /** Whether the plug-in's bytes hold a session: the framework's XML-in-a-block wrapping (its
        magic number, a 32-bit length, the text up to that length or a zero byte), its text as
        UTF-8 (U+FFFD for bytes that are not) parsed by the framework into an element named
        "KelvoSession". */
    bool holdsSession (const juce::MemoryBlock& own)
    {
        const auto* bytes = static_cast<const char*> (own.getData());
        if (own.getSize() <= 8 || juce::ByteOrder::littleEndianInt (bytes) != 0x21324356)
            return false;
        const auto declared = (juce::int64) (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
        if (declared <= 0)
            return false;
        const auto length = (size_t) juce::jmin ((juce::int64) own.getSize() - 8, declared);
        const void* zero = std::memchr (bytes + 8, 0, length);
        const size_t text = zero != nullptr ? (size_t) (static_cast<const char*> (zero) - (bytes + 8)) : length;
        const auto xml = juce::parseXML (kelvo::utf8WithReplacements (bytes + 8, text));
        return xml != nullptr && xml->hasTagName ("KelvoSession");
    }

    /** The plug-in's own bytes in a component's state, by the layout of what the wrapper
        appends: a block that ends with the identifier, after a section size that leaves room
        for the section and the 8 bytes before it, holds them before those; any other block
        holds no section and is the plug-in's whole. */
    juce::MemoryBlock pluginBytesIn (const juce::MemoryBlock& component)
    {
        const auto* bytes = static_cast<const char*> (component.getData());
        const size_t size = component.getSize();
        if (size < kIdentifierBytes + 16 || std::memcmp (bytes + size - kIdentifierBytes, kIdentifier, kIdentifierBytes) != 0)
            return component;
        const juce::uint64 section = juce::ByteOrder::littleEndianInt64 (bytes + size - kIdentifierBytes - 8);
        if (section > size - kIdentifierBytes - 16)
            return component;
        return juce::MemoryBlock (bytes, size - kIdentifierBytes - 16 - (size_t) section);
    }

    struct Damaged
    {
        juce::String what;
        juce::MemoryBlock bytes;
    };

    /** `own` followed by what the wrapper appends, with `section` as its private section. */
    juce::MemoryBlock withSection (const juce::MemoryBlock& own, const juce::MemoryBlock& section)
    {
        juce::MemoryOutputStream block;
        block << own;
        block.writeInt64 (0);
        block << section;
        block.writeInt64 ((juce::int64) section.getSize());
        block << kIdentifier;
        return block.getMemoryBlock();
    }

    /** A private section in the framework's binary value-tree form whose counts claim what its
        bytes do not hold. */
    juce::MemoryBlock forgedTree (const char* kind)
    {
        const auto count = [] (juce::MemoryOutputStream& out, int n) { out.writeCompressedInt (n); };
        juce::MemoryOutputStream tree;
        if (std::strcmp (kind, "values") == 0)
        {
            // One property, an array of 2^31 - 1 values: the reader appends each, read or not.
            tree.writeString (kIdentifier);
            count (tree, 1);
            tree.writeString ("Bypass");
            count (tree, 6);
            tree.writeByte (7);
            count (tree, 0x7fffffff);
        }
        else if (std::strcmp (kind, "children") == 0)
        {
            // Room made for 2^31 - 1 children before any is read.
            tree.writeString ("a");
            count (tree, 0);
            count (tree, 0x7fffffff);
        }
        else
        {
            // Trees nested a million deep: the reader recurses once per level.
            for (int i = 0; i < 1000000; ++i)
            {
                tree.writeString ("a");
                count (tree, 0);
                count (tree, 1);
            }
        }
        return tree.getMemoryBlock();
    }

    juce::MemoryBlock withBitFlipped (const juce::MemoryBlock& block, size_t bit)
    {
        juce::MemoryBlock flipped (block);
        flipped[(int) (bit / 8)] = (char) (flipped[(int) (bit / 8)] ^ (1 << (bit % 8)));
        return flipped;
    }
}

TEST (PluginHost, NoDamagedStateCrashesItAndOnlyAWholeSessionLoads)
{
    ::unsetenv ("KELVO_DEV_ARGS");  // the chains come from the states only

    juce::VST3PluginFormat format;
    auto plugin = kelvo::test::openBundle (format, kBundle.getFullPathName(), 48000.0, 512);
    ASSERT_NE (plugin, nullptr);

    // The session the damaged blocks were saved from, and the one the plug-in holds when they
    // arrive; reference models only, so that every load is quick.
    const auto saved = juce::parseXML (
        "<KelvoSession mode=\"4\" lang=\"1\" level=\"-18\" channel=\"R\" playing=\"1\" live=\"0\" target=\"1\">"
        "<Chain><Slot ref=\"2\"/><Slot ref=\"6\" bypass=\"1\"/></Chain><Chain><Slot ref=\"3\"/></Chain></KelvoSession>");
    // (It names the editor's size: a session without one keeps the size it finds.)
    const auto current = juce::parseXML ("<KelvoSession mode=\"1\" w=\"1100\" h=\"700\"><Chain><Slot ref=\"0\"/></Chain><Chain/></KelvoSession>");
    ASSERT_NE (saved, nullptr);
    ASSERT_NE (current, nullptr);

    load (*plugin, blockOf (*saved));
    const auto savedSession = sessionOf (*plugin);
    ASSERT_NE (savedSession, nullptr);
    juce::MemoryBlock real;
    {
        juce::MemoryBlock hosted;
        plugin->getStateInformation (hosted);
        real = kelvo::test::componentOf (hosted);
    }
    load (*plugin, blockOf (*current));
    const auto currentSession = sessionOf (*plugin);
    ASSERT_NE (currentSession, nullptr);
    ASSERT_FALSE (savedSession->isEquivalentTo (currentSession.get(), false));

    // The real saved state: the session's wrapping, then what the wrapper appends (8 zero
    // bytes, its section, the section's size in 8 bytes, its identifier).
    const size_t size = real.getSize();
    ASSERT_GT (size, kIdentifierBytes + 16);
    ASSERT_EQ (std::memcmp (static_cast<const char*> (real.getData()) + size - kIdentifierBytes, kIdentifier, kIdentifierBytes), 0);
    const size_t sizeAt = size - kIdentifierBytes - 8;
    const auto section = (size_t) juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (real.getData()) + sizeAt);
    const size_t sessionEnd = sizeAt - section - 8;  // where the plug-in's own bytes end
    ASSERT_EQ (sessionEnd, blockOf (*savedSession).getSize());

    std::vector<Damaged> blocks;

    // The size 0x10000000 and the identifier alone: 23 bytes that claim 256 MiB before them.
    {
        juce::MemoryOutputStream forged;
        forged.writeInt64 (0x10000000);
        forged << kIdentifier;
        blocks.push_back ({ "23 bytes claiming 256 MiB", forged.getMemoryBlock() });
    }

    // The real state with its section's size forged: past the block, just past or just within
    // its start, and one off either way.
    const juce::uint64 forgedSizes[] = { 0x10000000, ~juce::uint64 (0), juce::uint64 (1) << 63, size,
                                         size - kIdentifierBytes - 15, size - kIdentifierBytes - 16,
                                         section + 1, section - 1 };
    for (const auto value : forgedSizes)
    {
        juce::MemoryBlock forged (real);
        for (int b = 0; b < 8; ++b)
            forged[(int) sizeAt + b] = (char) ((value >> (8 * b)) & 0xff);
        blocks.push_back ({ "section size " + juce::String ((juce::int64) value), forged });
    }

    // The session whole, with a private section the wrapper's reader would loop, allocate or
    // recurse on without end.
    for (const char* kind : { "values", "children", "nesting" })
        blocks.push_back ({ juce::String ("a section forging ") + kind, withSection (blockOf (*savedSession), forgedTree (kind)) });

    // Every cut.
    for (size_t cut = 0; cut < size; ++cut)
        blocks.push_back ({ "cut at " + juce::String (cut), juce::MemoryBlock (real.getData(), cut) });

    // Every bit of what the wrapper appends, and seeded flips anywhere.
    for (size_t bit = sessionEnd * 8; bit < size * 8; ++bit)
        blocks.push_back ({ "appended bit " + juce::String (bit), withBitFlipped (real, bit) });
    juce::Random random (4401);
    for (int i = 0; i < 1000; ++i)
    {
        const auto bit = (size_t) random.nextInt ((int) size * 8);
        blocks.push_back ({ "bit " + juce::String (bit), withBitFlipped (real, bit) });
    }

    // The session's text as it was saved, but for its zero byte at the end.
    const juce::MemoryBlock savedText (real.getData(), sessionEnd - 1);

    bool holdsCurrent = true;
    int loadedWhole = 0, leftAsItWas = 0;
    for (const auto& damaged : blocks)
    {
        if (! holdsCurrent)
            load (*plugin, blockOf (*current));

        load (*plugin, damaged.bytes);
        const auto after = sessionOf (*plugin);
        ASSERT_NE (after, nullptr) << damaged.what;
        holdsCurrent = after->isEquivalentTo (currentSession.get(), false);
        const juce::String reads = damaged.what + ": " + after->toString (juce::XmlElement::TextFormat().singleLine());

        const juce::MemoryBlock own = pluginBytesIn (damaged.bytes);
        if (own.getSize() >= savedText.getSize() && std::memcmp (own.getData(), savedText.getData(), savedText.getSize()) == 0)
        {
            EXPECT_TRUE (after->isEquivalentTo (savedSession.get(), false)) << reads;
            ++loadedWhole;
        }
        else if (! holdsSession (own))
        {
            EXPECT_TRUE (holdsCurrent) << reads;
            ++leftAsItWas;
        }
        // Otherwise the damage lies in the session's text and it still reads as one.
    }

    // Both kinds were there in numbers: the table tests what it means to.
    EXPECT_GT (leftAsItWas, 100);
    EXPECT_GT (loadedWhole, 100);
    plugin.reset();
}

TEST (PluginHost, ADamagedModelNumberDropsItsSlotWithALineAndTheRestLoads)
{
    ::unsetenv ("KELVO_DEV_ARGS");  // the chains come from the states only

    juce::VST3PluginFormat format;
    auto plugin = kelvo::test::openBundle (format, kBundle.getFullPathName(), 48000.0, 512);
    ASSERT_NE (plugin, nullptr);

    // Each once read as a model by the framework's leading-number reading: "3abc" the peaking
    // EQ, "" the -6 dB gain, "1e9" model 1; and what lies past the models or carries a sign.
    struct Case { const char* ref; const char* shown; };
    const Case cases[] {
        { "3abc", "3abc" }, { "", "" }, { "1e9", "1e9" }, { "+3", "+3" }, { " 3", " 3" }, { "7", "7" }, { "-0", "-0" },
        { "4294967299", "4294967299" }, { "3\x1b[2J", "3\\x1b[2J" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ref);
        juce::XmlElement session ("KelvoSession");
        auto* chainA = session.createNewChildElement ("Chain");
        chainA->createNewChildElement ("Slot")->setAttribute ("ref", 1);
        chainA->createNewChildElement ("Slot")->setAttribute ("ref", c.ref);
        chainA->createNewChildElement ("Slot")->setAttribute ("ref", 4);
        session.createNewChildElement ("Chain")->createNewChildElement ("Slot")->setAttribute ("ref", c.ref);

        kelvo::test::StderrCapture capture;
        load (*plugin, blockOf (session));
        const std::string said = capture.text();

        const auto loaded = sessionOf (*plugin);
        ASSERT_NE (loaded, nullptr);
        juce::StringArray refs[2];
        int chain = 0;
        for (const auto* element : loaded->getChildWithTagNameIterator ("Chain"))
        {
            for (const auto* slot : element->getChildWithTagNameIterator ("Slot"))
                refs[chain].add (slot->getStringAttribute ("ref"));
            ++chain;
        }
        EXPECT_EQ (refs[0].joinIntoString (" "), "1 4");
        EXPECT_EQ (refs[1].joinIntoString (" "), "");

        for (const char* slot : { "A2", "B1" })
        {
            const std::string line = std::string ("KelvoFx: слот ") + slot + " из проекта отброшен: нет эталона с номером \"" + c.shown + "\"\n";
            EXPECT_NE (said.find (line), std::string::npos) << said;
        }
    }
    plugin.reset();
}
