#include "WrapperState.h"

#include <juce_core/juce_core.h>

#include <cstring>

namespace kelvo
{
namespace
{

/** The markers of the framework's binary form of a value. */
enum ValueMarker : char
{
    intValue = 1,
    trueValue = 2,
    falseValue = 3,
    doubleValue = 4,
    stringValue = 5,
    int64Value = 6,
    arrayValue = 7,
    binaryValue = 8
};

/** One pass over a value tree's bytes, reading them with the very stream calls the framework's
    reader makes, in its order, so that both take the same path through any bytes: what the
    walk lets through, the reader reads within the same bounds. */
class TreeWalk
{
public:
    TreeWalk (const void* data, size_t size, const TextBounds& b)
        : in (data, size, false), bounds (b)
    {
    }

    /** A tree as ValueTree::readFromStream reads it; `valid` as its result is valid (a tree
        without a type ends the list of children it stands in). */
    bool tree (int depth, bool& valid)
    {
        valid = false;
        if (depth > bounds.nesting)
            return false;
        if (in.readString().isEmpty())
            return true;
        valid = true;

        const int properties = in.readCompressedInt();
        if (properties < 0)
            return true;
        for (int i = 0; i < properties; ++i)
        {
            // A property without a name is skipped, and the next one read from where it stopped.
            if (! step() || (in.readString().isNotEmpty() && ! value (depth + 1)))
                return false;
        }

        // The reader makes room for as many children as claimed before it reads one.
        const int children = in.readCompressedInt();
        if (children > 0 && (size_t) children > bounds.elements)
            return false;
        for (int i = 0; i < children; ++i)
        {
            bool childValid = false;
            if (! step() || ! tree (depth + 1, childValid))
                return false;
            if (! childValid)
                return true;
        }
        return true;
    }

private:
    /** A value as var::readFromStream reads it. */
    bool value (int depth)
    {
        if (depth > bounds.nesting)
            return false;
        const int numBytes = in.readCompressedInt();
        if (numBytes <= 0)
            return true;

        switch (in.readByte())
        {
            case intValue:    in.readInt(); return true;
            case int64Value:  in.readInt64(); return true;
            case trueValue:
            case falseValue:  return true;
            case doubleValue: in.readDouble(); return true;
            case binaryValue:
                // The reader allocates the claimed size before it reads.
                if (numBytes - 1 > in.getNumBytesRemaining())
                    return false;
                in.skipNextBytes (numBytes - 1);
                return true;
            case arrayValue:
                for (int i = in.readCompressedInt(); --i >= 0;)
                    if (! step() || ! value (depth + 1))
                        return false;
                return true;
            case stringValue:
            default:
                in.skipNextBytes (numBytes - 1);
                return true;
        }
    }

    bool step() { return ++steps <= bounds.elements; }

    juce::MemoryInputStream in;
    const TextBounds& bounds;
    size_t steps = 0;
};

} // namespace

bool endsWithPrivateSection (const char* block, size_t size, const char* identifier)
{
    constexpr size_t kSizeBytes = 8;
    const size_t identifierBytes = std::strlen (identifier);
    if (block == nullptr || size < identifierBytes + 2 * kSizeBytes)
        return false;

    const char* const identifierAt = block + size - identifierBytes;
    if (std::memcmp (identifierAt, identifier, identifierBytes) != 0)
        return false;

    const juce::uint64 sectionBytes = juce::ByteOrder::littleEndianInt64 (identifierAt - kSizeBytes);
    return sectionBytes <= size - identifierBytes - 2 * kSizeBytes;
}

bool withinValueTreeBounds (const void* data, size_t size, const TextBounds& bounds)
{
    if (data == nullptr || size > bounds.bytes)
        return false;
    bool valid = false;
    return TreeWalk (data, size, bounds).tree (1, valid);
}

} // namespace kelvo
