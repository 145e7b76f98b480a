#pragma once

#include "RunProcess.h"
#include "TempFolder.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

/** Running `KelvoCli measure` end to end and reading its document back through an
    independent parser. */
namespace kelvo::test
{

/** Python's json module, run strictly (NaN and Infinity refused), after checking the bytes:
    no byte-order mark, every line break CR LF. Prints the document back compactly, keys in
    the file's order, for the test to read its values. */
inline const char* const kStrictReadBack =
    "import json, sys\n"
    "def refuse(name): raise ValueError('not JSON: ' + name)\n"
    "raw = open(sys.argv[1], 'rb').read()\n"
    "assert not raw.startswith(b'\\xef\\xbb\\xbf'), 'byte-order mark'\n"
    "assert b'\\n' not in raw.replace(b'\\r\\n', b''), 'a line break that is not CR LF'\n"
    "assert b'\\r\\n' in raw, 'no CR LF at all'\n"
    "doc = json.loads(raw.decode('utf-8'), parse_constant=refuse)\n"
    "print(json.dumps(doc, ensure_ascii=False, separators=(',', ':')))\n";

/** One finished `KelvoCli measure` run and its document. */
struct Measured
{
    ProcessResult process;
    juce::var doc;            // void when no document could be read
    std::string readProblem;  // why not, from the reader

    /** The document's top-level keys, comma-separated, in order. */
    std::string keys() const { return keysOf (doc); }

    static std::string keysOf (const juce::var& object)
    {
        std::string keys;
        if (auto* o = object.getDynamicObject())
            for (const auto& p : o->getProperties())
                keys += (keys.empty() ? "" : ",") + p.name.toString().toStdString();
        return keys;
    }
};

/** Reads the document at `path` with kStrictReadBack. */
inline juce::var readDocument (const std::string& path, std::string& problem)
{
    const auto read = runProcess ({ "/usr/bin/python3", "-c", kStrictReadBack, path });
    if (read.status != 0)
    {
        problem = read.err;
        return {};
    }
    return juce::JSON::parse (juce::String::fromUTF8 (read.out.c_str()));
}

/** Runs `KelvoCli measure` with `args` and --out= a file named `name` in `folder`, and reads
    the document back. */
inline Measured measure (const TempFolder& folder, const std::string& name, std::vector<std::string> args)
{
    Measured m;
    const std::string out = folder.path (name);
    args.insert (args.begin(), "measure");
    args.push_back ("--out=" + out);
    m.process = runCli (args);
    if (m.process.status == 0)
        m.doc = readDocument (out, m.readProblem);
    return m;
}

/** The number at `index` of array `key` of `object` (NaN when absent). */
inline double at (const juce::var& object, const char* key, int index)
{
    const juce::var& list = object[key];
    return list.isArray() && index < list.size() ? (double) list[index] : std::nan ("");
}

/** The index of the element of array `key` nearest to `value`. */
inline int nearest (const juce::var& object, const char* key, double value)
{
    const juce::var& list = object[key];
    int best = -1;
    for (int i = 0; list.isArray() && i < list.size(); ++i)
        if (best < 0 || std::abs ((double) list[i] - value) < std::abs ((double) list[best] - value))
            best = i;
    return best;
}

/** The lines of a process's output, without their line feeds. */
inline std::vector<std::string> lines (const std::string& text)
{
    std::vector<std::string> result;
    size_t start = 0;
    for (size_t end; (end = text.find ('\n', start)) != std::string::npos; start = end + 1)
        result.push_back (text.substr (start, end - start));
    if (start < text.size())
        result.push_back (text.substr (start));
    return result;
}

/** The keys every document starts with (without a difference measurement). */
inline const std::string kHeadKeys = "format,plugin,slots,channel,file,fs,block,level,measured_at";

} // namespace kelvo::test
