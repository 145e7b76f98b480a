#pragma once

#include "RunProcess.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

/** Documents written by the built KelvoCli during the test run, and an independent reading
    of them (Python's json module) to hold the readers' results against. */
namespace kelvo::test
{

/** Prints every leaf of a JSON document as one line "path<TAB>value": object keys and array
    indices joined by "."; an array also gives "path.#" with its length; numbers as Python's
    shortest exact repr, null as "null", bools as "true"/"false", strings as they are. */
inline const char* const kFlatten =
    "import json, sys\n"
    "def refuse(name): raise ValueError('not JSON: ' + name)\n"
    "doc = json.loads(open(sys.argv[1], 'rb').read().decode('utf-8'), parse_constant=refuse)\n"
    "out = []\n"
    "def walk(p, v):\n"
    "    if isinstance(v, dict):\n"
    "        for k, x in v.items(): walk(p + '.' + k if p else k, x)\n"
    "    elif isinstance(v, list):\n"
    "        out.append(p + '.#\\t' + str(len(v)))\n"
    "        for i, x in enumerate(v): walk(p + '.' + str(i), x)\n"
    "    elif v is None: out.append(p + '\\tnull')\n"
    "    elif isinstance(v, bool): out.append(p + '\\t' + ('true' if v else 'false'))\n"
    "    elif isinstance(v, (int, float)): out.append(p + '\\t' + repr(float(v)))\n"
    "    else: out.append(p + '\\t' + v)\n"
    "walk('', doc)\n"
    "sys.stdout.buffer.write(('\\n'.join(out) + '\\n').encode('utf-8'))\n";

/** A document as path -> value text, read by kFlatten. */
class FlatDocument
{
public:
    static FlatDocument read (const std::string& path)
    {
        FlatDocument flat;
        const auto r = runProcess ({ "/usr/bin/python3", "-c", kFlatten, path });
        if (r.status != 0)
        {
            ADD_FAILURE() << "cannot read " << path << ": " << r.err;
            return flat;
        }
        size_t start = 0;
        for (size_t end; (end = r.out.find ('\n', start)) != std::string::npos; start = end + 1)
        {
            const auto tab = r.out.find ('\t', start);
            if (tab < end)
                flat.leaves.emplace (r.out.substr (start, tab - start), r.out.substr (tab + 1, end - tab - 1));
        }
        return flat;
    }

    bool has (const std::string& path) const { return leaves.count (path) != 0; }

    std::string text (const std::string& path) const
    {
        const auto leaf = leaves.find (path);
        if (leaf == leaves.end())
        {
            ADD_FAILURE() << "no " << path << " in the document";
            return {};
        }
        return leaf->second;
    }

    /** A number (NaN for null). */
    double number (const std::string& path) const
    {
        const auto t = text (path);
        return t == "null" ? std::numeric_limits<double>::quiet_NaN() : std::strtod (t.c_str(), nullptr);
    }

    bool flag (const std::string& path) const { return text (path) == "true"; }

    /** Length of the array at `path`; 0 when absent. */
    int count (const std::string& path) const { return has (path + ".#") ? (int) number (path + ".#") : 0; }

    std::vector<double> list (const std::string& path) const
    {
        std::vector<double> values;
        for (int i = 0, n = count (path); i < n; ++i)
            values.push_back (number (path + "." + std::to_string (i)));
        return values;
    }

    std::vector<bool> flags (const std::string& path) const
    {
        std::vector<bool> values;
        for (int i = 0, n = count (path); i < n; ++i)
            values.push_back (flag (path + "." + std::to_string (i)));
        return values;
    }

    size_t size() const { return leaves.size(); }

private:
    std::unordered_map<std::string, std::string> leaves;
};

/** One document KelvoCli wrote: its text as the plug-in would load it, and its flat reading. */
struct ToolDocument
{
    ProcessResult process;
    juce::String text;
    FlatDocument flat;
};

/** Runs KelvoCli with `args` plus --out= a file in a private folder, and reads the document. */
inline ToolDocument runTool (std::vector<std::string> args)
{
    const auto folder = juce::File::createTempFile ("kelvo-plugin-test");
    folder.createDirectory();
    const auto file = folder.getChildFile ("result.json");

    ToolDocument doc;
    args.push_back ("--out=" + file.getFullPathName().toStdString());
    doc.process = runCli (args);
    doc.text = file.loadFileAsString();
    if (file.existsAsFile())
        doc.flat = FlatDocument::read (file.getFullPathName().toStdString());
    folder.deleteRecursively();
    return doc;
}

/** Two numbers agree: both NaN, or equal to the last digit or two. The tool writes at most 15
    decimals, and two correct parsers may round the 17th significant digit differently. */
inline bool same (double got, double want)
{
    if (std::isnan (want))
        return std::isnan (got);
    return std::abs (got - want) <= 1e-12 * std::max (1.0, std::abs (want));
}

inline ::testing::AssertionResult sameList (const std::vector<double>& got, const std::vector<double>& want)
{
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << got.size() << " values, " << want.size() << " expected";
    for (size_t i = 0; i < got.size(); ++i)
        if (! same (got[i], want[i]))
            return ::testing::AssertionFailure() << "at " << i << ": " << got[i] << ", " << want[i] << " expected";
    return ::testing::AssertionSuccess();
}

/** The index of the element of `xs` nearest to `x`. */
inline size_t nearestIndex (const std::vector<double>& xs, double x)
{
    size_t best = 0;
    for (size_t i = 1; i < xs.size(); ++i)
        if (std::abs (xs[i] - x) < std::abs (xs[best] - x))
            best = i;
    return best;
}

} // namespace kelvo::test
