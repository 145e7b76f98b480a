#include "SettingsFile.h"

#include "ConsoleSafe.h"
#include "OutsideFile.h"
#include "TextBounds.h"
#include "Utf8Text.h"
#include "WriteAll.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvo::ui
{
namespace
{

/** What a settings file may hold before it is parsed. Ours have one element per key (seven at
    most) and, from an older writer that stored a value that was XML as an element, a little
    nesting under it. */
constexpr TextBounds kSettingsBounds { kMaxSettingsBytes, 16, 256, 512 };

/** Moves whatever stands at `file` (a link itself, not what it leads to) to the first free
    refusedName(); false when it could not be moved. Never over another file. */
bool moveAside (const juce::File& file)
{
    for (int attempt = 1; attempt <= 100; ++attempt)
    {
        const juce::File aside = file.getSiblingFile (SettingsFile::refusedName (file.getFileName(), attempt));
        if (::renameat2 (AT_FDCWD, file.getFullPathName().toRawUTF8(), AT_FDCWD, aside.getFullPathName().toRawUTF8(),
                         RENAME_NOREPLACE) == 0)
        {
            std::fprintf (stderr, "KelvoFx: файл настроек не прочитан, он сохранён как %s\n",
                          consoleSafe (aside.getFullPathName()).c_str());
            return true;
        }
        if (errno == ENOENT)
            return true;  // gone meanwhile: nothing left to keep
        if (errno != EEXIST)
            return false;
    }
    return false;
}

/** Puts `text` at `file` whole: written to a new file beside it, then renamed into place, so
    that a failure leaves the earlier file as it was. `mode`, when given, is the replaced
    file's, set before any byte is written; a new file is made as any (0666 less the umask). */
bool replaceWhole (const juce::File& file, const juce::String& text, std::optional<mode_t> mode)
{
    const juce::File temporary = file.getSiblingFile ("." + file.getFileName() + "-"
                                                      + juce::String::toHexString (juce::Random().nextInt()));
    const int fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           mode.has_value() ? 0600 : 0666);
    if (fd < 0)
        return false;

    bool written = ! mode.has_value() || ::fchmod (fd, *mode) == 0;
    written = written && kelvo::writeAll (fd, text.toRawUTF8(), text.getNumBytesAsUTF8());
    written = ::close (fd) == 0 && written;
    written = written && ::rename (temporary.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0;
    if (! written)
        (void) ::unlink (temporary.getFullPathName().toRawUTF8());
    return written;
}

} // namespace

SettingsFile::SettingsFile (const juce::File& f)
    : file (f)
{
    const OutsideFile read = readOutsideFile (file, kMaxSettingsBytes, Links::follow);
    if (read.ok())
        refused = ! readSettingsText (utf8WithReplacements (read.bytes.data(), read.bytes.size()), values);
    else
        refused = read.outcome != OutsideFile::missing;
}

SettingsFile::~SettingsFile()
{
    saveIfNeeded();
}

juce::String SettingsFile::getValue (const juce::String& key, const juce::String& fallback) const
{
    return values.containsKey (key) ? values[key] : fallback;
}

bool SettingsFile::containsKey (const juce::String& key) const
{
    return values.containsKey (key);
}

void SettingsFile::setValue (const juce::String& key, const juce::String& value)
{
    if (values.containsKey (key) && values[key] == value)
        return;
    values.set (key, value);
    changed = true;
}

bool SettingsFile::saveIfNeeded()
{
    if (! changed)
        return true;

    // Every value as an attribute: the framework's writer parses each value and stores one
    // that is XML as an element, which both costs a parse of text from the network on every
    // save and can nest deeper than any reader takes.
    juce::XmlElement doc ("PROPERTIES");
    for (int i = 0; i < values.size(); ++i)
    {
        auto* value = doc.createNewChildElement ("VALUE");
        value->setAttribute ("name", values.getAllKeys()[i]);
        value->setAttribute ("val", values.getAllValues()[i]);
    }

    const juce::String text = doc.toString();
    juce::StringPairArray readBack (false);
    if (! readSettingsText (text, readBack))
        return false;
    if (file.isDirectory() || ! makeSettingsFolder (file.getParentDirectory()))
        return false;

    // What could not be read is the user's still: kept beside, never overwritten.
    if (refused)
    {
        if (! moveAside (file))
            return false;
        refused = false;
    }

    // A file nobody may write is someone's "keep this", even for root, whom the system lets
    // write anything; one this user may not write is not ours to replace.
    std::optional<mode_t> mode;
    struct stat existing {};
    if (::stat (file.getFullPathName().toRawUTF8(), &existing) == 0)
    {
        if ((existing.st_mode & 0222) == 0 || ::access (file.getFullPathName().toRawUTF8(), W_OK) != 0)
            return false;
        mode = existing.st_mode & 0777;
    }

    if (! replaceWhole (file, text, mode))
        return false;

    changed = false;
    return true;
}

juce::String SettingsFile::refusedName (const juce::String& name, int attempt)
{
    return name + ".refused" + (attempt > 1 ? "-" + juce::String (attempt) : juce::String());
}

bool readSettingsText (const juce::String& text, juce::StringPairArray& values)
{
    values.clear();
    if (! withinXmlBounds (text.toRawUTF8(), text.getNumBytesAsUTF8(), kSettingsBounds, XmlProlog::plain))
        return false;

    const auto xml = juce::parseXML (text);
    if (xml == nullptr || ! xml->hasTagName ("PROPERTIES"))
        return false;

    for (const auto* value : xml->getChildWithTagNameIterator ("VALUE"))
    {
        const juce::String name = value->getStringAttribute ("name");
        if (name.isEmpty())
            continue;
        if (const auto* element = value->getFirstChildElement())
            values.set (name, element->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
        else
            values.set (name, value->getStringAttribute ("val"));
    }
    return true;
}

bool makeSettingsFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return true;

    // Inside a home that exists, the folders up to it are made as needed; a home that is not
    // there (HOME naming a folder that was never made) is never made in its place.
    const juce::File home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    if (home.isDirectory() && folder.isAChildOf (home))
        return folder.createDirectory().wasOk();

    // A settings home elsewhere ($XDG_CONFIG_HOME) is the user's to make: only our folder in it.
    return folder.getParentDirectory().isDirectory() && folder.createDirectory().wasOk();
}

} // namespace kelvo::ui
