#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/** The one way the readers turn a result file's text into a JSON value, refusing text that
    could hurt the host before the framework's parser sees it.

    The parser recurses once per level of nesting, so text nested a few hundred thousand deep
    (a broken or hostile file) overflows the stack and takes the host down with the plug-in;
    and it holds every value of a document in memory at once, each costing far more than its
    text (an empty object two bytes of text, some hundred bytes parsed and read), so a file
    within the byte limit could still cost gigabytes. None of the limits comes anywhere near a
    document KelvoCli writes. */
namespace kelvo::ui
{

/** Largest document read, in UTF-8 bytes. KelvoCli's biggest document, every group of the
    reverb model, is about 2.3 MB at 48 kHz and 3.2 MB at 192 kHz; the scope traces grow
    with the rate and the impulse response with the tail, which at 768 kHz and a 60 s tail
    gives some 8 MB. 32 MiB leaves four times that. */
inline constexpr size_t kMaxDocumentBytes = 32u * 1024u * 1024u;

/** Deepest nesting of objects and arrays read. The writer nests at most 6 deep (document,
    "scope", "freqs", one frequency, one waveform, its trace); 16 leaves room for the
    documents to grow while keeping the parser's recursion trivially shallow. */
inline constexpr int kMaxDocumentNesting = 16;

/** Most values read, counted as the arrays and objects opened plus the commas between values
    (never fewer than half of the values the parser makes). KelvoCli's documents count some
    130 000 (every group of the reverb model at 48 kHz) to 370 000 (at 768 kHz with a 60 s
    impulse-response tail); a million leaves room for that while a document of small values
    at the bound stays within a few hundred MB once read. */
inline constexpr size_t kMaxDocumentElements = 1'000'000;

/** Whether `json` is within the three bounds: at most kMaxDocumentBytes long, nested at most
    kMaxDocumentNesting deep and holding at most kMaxDocumentElements values. Brackets and
    commas inside strings (either quote, with backslash escapes, as the framework's parser
    reads them) do not count. One pass; says nothing about whether the text is valid JSON. */
bool withinDocumentBounds (const juce::String& json);

/** The document's top-level object, parsed by the framework; a void var when the text is out
    of bounds, is not JSON, or is JSON but not an object. */
juce::var parseDocumentObject (const juce::String& json);

} // namespace kelvo::ui
