#include "SettingsFile.h"

#include "OutsideFile.h"
#include "TextBounds.h"
#include "Utf8Text.h"

namespace kelvo::ui
{
namespace
{

/** What a settings file may hold before it is parsed. Ours have one element per key (seven at
    most) and, from an older writer that stored a value that was XML as an element, a little
    nesting under it. */
constexpr TextBounds kSettingsBounds { kMaxSettingsBytes, 16, 256, 512 };

} // namespace

SettingsFile::SettingsFile (const juce::File& f)
    : file (f)
{
    const OutsideFile read = readOutsideFile (file, kMaxSettingsBytes, Links::follow);
    if (read.ok())
        readSettingsText (utf8WithReplacements (read.bytes.data(), read.bytes.size()), values);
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

    juce::StringPairArray readBack (false);
    if (! readSettingsText (doc.toString(), readBack))
        return false;
    if (file.isDirectory() || ! makeSettingsFolder (file.getParentDirectory()) || ! doc.writeTo (file))
        return false;

    changed = false;
    return true;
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
