#pragma once

#include "NotMeasured.h"

#include <juce_core/juce_core.h>

#include <vector>

/** How KelvoCli writes its JSON documents (the measurement and the check document alike).

    A document is built from juce::var values: JsonObject for objects (keys keep the order in
    which they are first set), arr() for arrays of doubles, bools() for arrays of flags, plain
    values for the rest. A non-finite double inside arr() becomes kNotMeasured; a non-finite
    double written as a single value becomes null. writeJsonFile() turns the document into
    the framework's multi-line JSON text and writes it, as UTF-8 without a byte-order mark and
    with CR LF line breaks.
*/
namespace kelvo::cli
{

/** A JSON object whose keys are written in the order they are first set (setting a key
    again replaces its value in place). Converts to juce::var for nesting and writing. */
class JsonObject
{
public:
    JsonObject();

    /** Sets `key` to `value` and returns this object, so that keys read top to bottom.
        Numbers keep their C++ type: an int is written as an integer, a double as a number
        (null when not finite). */
    JsonObject& set (const juce::Identifier& key, const juce::var& value);

    operator juce::var() const { return juce::var (object.get()); }

private:
    juce::DynamicObject::Ptr object;
};

/** An array of doubles: one number per element, in order, with every NaN, +inf and -inf
    replaced by kNotMeasured. */
juce::var arr (const std::vector<double>& values);

/** An array of true/false values, in order. */
juce::var bools (const std::vector<bool>& values);

/** The document's text: the framework's multi-line JSON writer with at most 15 decimals.
    Its line breaks are CR LF; non-ASCII text is written as \u escapes. */
juce::String jsonText (const juce::var& document);

/** Writes the document's text to `path` (relative paths from the working folder), as UTF-8
    without a byte-order mark and with CR LF line breaks.

    - Nothing there, or a regular file: the file is replaced whole. The text goes to a hidden
      temporary file beside it first (a short name, so a document's name may take the
      system's whole limit), so a failed write leaves any earlier file as it was. A new file
      is made as any is (0666 less the umask); a replaced one keeps its permissions and, where
      the system allows, its owner and group. A file the user may not write is not replaced:
      one without any write permission (0444) even for root, otherwise as the system answers
      for the user.
    - A link: kept; what it leads to is written by these rules (a link to nowhere fails).
    - A FIFO or a character device (/dev/null, a terminal, /dev/stdout's pipe): written in
      place as it is, never replaced by a file.
    - A folder, even an empty one, a block device or a socket: never written.
    - The path keepStandardOutputForDocument() kept standard output for: written there.

    Fails with one Russian line when the path is empty, or, naming the path and the reason,
    when the document could not be written whole (a full device, a reader that went away). */
juce::Result writeJsonFile (const juce::var& document, const juce::String& path);

/** For a one-shot run whose --out= names the very file standard output writes to
    (/dev/stdout, or the pipe, terminal or file standard output was given): from here on the
    console report goes to standard error, and writeJsonFile() writes that path's document to
    what standard output was, so that a person piping the document gets it alone. Does
    nothing for any other path. */
void keepStandardOutputForDocument (const juce::String& path);

} // namespace kelvo::cli
