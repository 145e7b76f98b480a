#include "JsonWriting.h"
#include "Options.h"
#include "UserPath.h"

#include <cmath>
#include <cstdio>

namespace kelvo::cli
{

namespace
{
    /** The framework writes a BEL character inside a string as "\a", which JSON does not
        have; every other escape it writes is valid. Outside strings its text holds no
        backslash, and inside one a backslash always starts a two-character escape, so
        walking escape by escape finds exactly the BEL ones. */
    juce::String withValidEscapes (const juce::String& text)
    {
        if (! text.contains ("\\a"))
            return text;

        juce::String fixed;
        fixed.preallocateBytes (text.getNumBytesAsUTF8() + 16);

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const juce::juce_wchar c = p.getAndAdvance();
            if (c != '\\' || p.isEmpty())
            {
                fixed << juce::String::charToString (c);
                continue;
            }

            const juce::juce_wchar escaped = p.getAndAdvance();
            if (escaped == 'a')
                fixed << "\\u0007";
            else
                fixed << "\\" << juce::String::charToString (escaped);
        }

        return fixed;
    }

    juce::Result notWritten (const juce::String& path, const juce::String& reason)
    {
        return juce::Result::fail (utf8 ("не записан файл ") + path + ": " + reason);
    }
}

JsonObject::JsonObject() : object (new juce::DynamicObject()) {}

JsonObject& JsonObject::set (const juce::Identifier& key, const juce::var& value)
{
    object->setProperty (key, value);
    return *this;
}

juce::var arr (const std::vector<double>& values)
{
    juce::Array<juce::var> list;
    list.ensureStorageAllocated ((int) values.size());

    for (const double v : values)
        list.add (std::isfinite (v) ? v : kNonFinite);

    return juce::var (std::move (list));
}

juce::var bools (const std::vector<bool>& values)
{
    juce::Array<juce::var> list;
    list.ensureStorageAllocated ((int) values.size());

    for (const bool v : values)
        list.add (v);

    return juce::var (std::move (list));
}

juce::String jsonText (const juce::var& document)
{
    return withValidEscapes (juce::JSON::toString (document, false, 15));
}

juce::Result writeJsonFile (const juce::var& document, const juce::String& path)
{
    if (path.isEmpty())
        return juce::Result::fail (utf8 ("не задан путь файла"));

    // The same bytes the framework's replaceWithText (text, false, false, "\r\n") writes.
    juce::MemoryOutputStream bytes;
    bytes.writeText (jsonText (document), false, false, "\r\n");

    // A folder is never replaced by a document. (The framework's own replacing would delete
    // an empty one to make room.)
    const juce::File file = userFile (path);
    if (file.isDirectory())
        return notWritten (path, utf8 ("это папка"));

    // replaceWithText itself ignores a failed write and would put a truncated file in place,
    // so the same steps are taken here with every one checked.
    const juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        // No buffer: the one write goes straight to the file and reports a short write.
        juce::FileOutputStream out (temporary.getFile(), 0);
        if (out.failedToOpen())
            return notWritten (path, out.getStatus().getErrorMessage());

        if (! out.write (bytes.getData(), bytes.getDataSize()) || out.getStatus().failed())
            return notWritten (path, out.getStatus().failed() ? out.getStatus().getErrorMessage()
                                                              : utf8 ("записано не всё"));
    }

    // One rename puts the whole file in place at once, and refuses to put it where a folder
    // has appeared meanwhile.
    if (std::rename (temporary.getFile().getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
        return notWritten (path, utf8 ("прежний файл не заменён"));

    return juce::Result::ok();
}

} // namespace kelvo::cli
