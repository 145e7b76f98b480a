#pragma once

#include <juce_core/juce_core.h>

/** One small settings file of the window's online helpers: texts by key, kept in the form the
    framework's properties files have (a "PROPERTIES" element with a "VALUE" element per key,
    its "name" and "val" attributes), so a file either of them wrote reads in the other.

    The file lies in the user's settings folder, where anything can stand at its name, and the
    window reads it on the message thread as it opens: it is read as every file from outside is
    (engine/outside: a regular file only, opened without waiting, within kMaxSettingsBytes; its
    text bounded in nesting, elements and reference cost before the framework's parser sees
    it), and a file that is not there, not a regular file, too large, out of bounds or not a
    properties file gives no values, so every key its default. Not thread-safe: its owner
    guards it.

    What it writes never costs the user a file: whatever stood at the name and was refused is
    moved aside before the new file takes its place (refusedName()), a file nobody may write
    (0444) or this user may not is never replaced, and a replaced file keeps its permissions. */
namespace kelvo::ui
{

/** The largest settings file read: its largest value is a promo feed, itself at most 64 KiB
    as downloaded, a few times that as the file writes it. */
inline constexpr size_t kMaxSettingsBytes = size_t (1) << 20;

class SettingsFile
{
public:
    /** Reads `file` now. */
    explicit SettingsFile (const juce::File& file);

    /** Saves pending changes. */
    ~SettingsFile();

    juce::String getValue (const juce::String& key, const juce::String& fallback = {}) const;
    bool containsKey (const juce::String& key) const;
    void setValue (const juce::String& key, const juce::String& value);

    /** Writes the file when a value changed since it was read or last written: replaced whole,
        never left half written, with the permissions of the file it replaces. Its folder is
        made when missing, but only inside the user's home when that exists, or as the one
        missing folder of a settings home elsewhere, so that a home that is not there is never
        made. What was refused when read is first moved aside (refusedName(), one line on
        standard error). False when nothing could be written: the values would make a file
        this class refuses to read, the file is read-only (no write permission for anyone,
        or none for this user), or what stood there could not be moved aside; the values are
        then kept for a later save, and the file on disk stays as it was. */
    bool saveIfNeeded();

    /** The name a refused file is moved aside to: "<name>.refused", or "<name>.refused-2",
        "-3", ... when that is taken. */
    static juce::String refusedName (const juce::String& name, int attempt);

private:
    const juce::File file;
    juce::StringPairArray values { false };
    bool changed = false;
    bool refused = false;  // something stood at the name when it was read, and gave no values

    JUCE_DECLARE_NON_COPYABLE (SettingsFile)
};

/** The values in the text of a settings file; false when it is out of bounds or no properties
    file. */
bool readSettingsText (const juce::String& text, juce::StringPairArray& values);

/** Makes `folder` for a settings file unless it exists: with its missing parents when it lies
    inside the user's home and that exists, otherwise only when its parent exists. */
bool makeSettingsFolder (const juce::File& folder);

} // namespace kelvo::ui
