// The text table against the code that asks it: every key the plug-in's sources ask for has a
// row with both languages, and every row is asked for. The sources are read as text: the
// key of each tr(...) call, the key-shaped texts written elsewhere (keys handed on by name,
// as the tab table's titles are) and the keys built from a family's prefix and a part at run
// time, whose parts come from the lists declared below.
#include "ChecksPicture.h"
#include "State.h"
#include "TextTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace kelvo::ui
{
namespace
{

/** A key the code builds at run time: a family's prefix and a part from a list of the
    program's own. A prefix found in a tr(...) call must be declared here, so that a new one
    cannot go unchecked. */
struct BuiltKeys
{
    const char* prefix;
    std::vector<juce::String> parts;
};

std::vector<juce::String> listed (const char* const* begin, const char* const* end)
{
    return { begin, end };
}

const std::vector<BuiltKeys>& builtKeys()
{
    static const std::vector<BuiltKeys> built {
        { "st.ch.", listed (kChannelNames.data(), kChannelNames.data() + kChannelNames.size()) }, // the status line's channel
        { "chk.", listed (kCheckIds.data(), kCheckIds.data() + kCheckIds.size()) },               // a check's name
        // A verdict of the check document; any other shows the missing-key text on purpose.
        { "v.", { "pass", "warn", "fail", "unknown" } },
    };
    return built;
}

/** A source file with its comments blanked out and its string literals listed. */
struct Source
{
    juce::String path;       // relative to the source tree
    std::string code;        // the text, comments replaced by spaces, literals kept
    std::vector<std::string> literals;
};

/** Blanks the comments of C++ text and lists its string literals (raw ones included). */
Source readSource (const juce::File& root, const juce::File& file)
{
    Source src;
    src.path = file.getRelativePathFrom (root);
    const std::string text = file.loadFileAsString().toStdString();
    std::string& code = src.code;
    code = text;
    size_t i = 0;
    const auto blank = [&] (size_t from, size_t to)
    {
        for (size_t k = from; k < to && k < code.size(); ++k)
            if (code[k] != '\n')
                code[k] = ' ';
    };
    while (i < text.size())
    {
        if (text.compare (i, 2, "//") == 0)
        {
            const size_t end = text.find ('\n', i);
            blank (i, end == std::string::npos ? text.size() : end);
            i = end == std::string::npos ? text.size() : end;
        }
        else if (text.compare (i, 2, "/*") == 0)
        {
            const size_t end = text.find ("*/", i + 2);
            const size_t stop = end == std::string::npos ? text.size() : end + 2;
            blank (i, stop);
            i = stop;
        }
        else if (text.compare (i, 2, "R\"") == 0 && (i == 0 || ! std::isalnum ((unsigned char) text[i - 1])))
        {
            const size_t open = text.find ('(', i + 2);
            const std::string close = ")" + text.substr (i + 2, open - (i + 2)) + "\"";
            const size_t end = text.find (close, open);
            src.literals.push_back (text.substr (open + 1, end - open - 1));
            i = end + close.size();
        }
        else if (text[i] == '"' || text[i] == '\'')
        {
            const char quote = text[i];
            size_t k = i + 1;
            std::string literal;
            while (k < text.size() && text[k] != quote)
            {
                if (text[k] == '\\' && k + 1 < text.size())
                    literal += text[k++];
                literal += text[k++];
            }
            if (quote == '"')
                src.literals.push_back (literal);
            i = k + 1;
        }
        else
        {
            ++i;
        }
    }
    return src;
}

/** The plug-in's own sources that may ask for texts: the plug-in core, the view and the
    processor, without the table itself. */
std::vector<Source> pluginSources()
{
    const juce::File root (KELVO_SOURCE_DIR);
    std::vector<Source> sources;
    for (const char* folder : { "plugin", "view", "fx" })
        for (const auto& entry : juce::RangedDirectoryIterator (root.getChildFile (folder), true, "*.cpp;*.h"))
        {
            const auto file = entry.getFile();
            if (file.getFileNameWithoutExtension() != "TextTable")
                sources.push_back (readSource (root, file));
        }
    return sources;
}

/** The arguments of the call whose "(" is at `open`, split at its top-level commas; string
    and character literals are skipped whole. */
std::vector<std::string> callArguments (const std::string& code, size_t open)
{
    std::vector<std::string> args (1);
    int depth = 0;
    for (size_t i = open; i < code.size(); ++i)
    {
        const char c = code[i];
        if (c == '"' || c == '\'')
        {
            size_t k = i + 1;
            while (k < code.size() && code[k] != c)
                k += code[k] == '\\' ? 2u : 1u;
            args.back() += code.substr (i, k + 1 - i);
            i = k;
            continue;
        }
        if (c == '(' || c == '[' || c == '{')
            if (++depth == 1)
                continue;
        if (c == ')' || c == ']' || c == '}')
            if (--depth == 0)
                break;
        if (c == ',' && depth == 1)
            args.emplace_back();
        else
            args.back() += c;
    }
    for (auto& a : args)
        a = juce::String (a).trim().toStdString();
    return args;
}

/** The text of `arg` when it is one string literal and nothing else. */
std::optional<std::string> soleLiteral (const std::string& arg)
{
    if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"' && arg.find ('"', 1) == arg.size() - 1)
        return arg.substr (1, arg.size() - 2);
    return std::nullopt;
}

/** What the key argument of one tr(...) call asks for. */
struct KeyArgument
{
    std::vector<std::string> keys;   // keys written whole: a literal, or either branch of a choice
    std::optional<std::string> prefix; // a key built from this prefix and a part at run time
};

KeyArgument readKeyArgument (const std::string& arg)
{
    KeyArgument read;
    if (const auto key = soleLiteral (arg))
    {
        read.keys.push_back (*key);
        return read;
    }
    // cond ? "a" : "b"
    if (const size_t question = arg.rfind ('?'); question != std::string::npos)
    {
        const std::string branches = arg.substr (question + 1);
        const size_t colon = branches.find (" : ");
        if (colon != std::string::npos)
        {
            const auto first = soleLiteral (juce::String (branches.substr (0, colon)).trim().toStdString());
            const auto second = soleLiteral (juce::String (branches.substr (colon + 3)).trim().toStdString());
            if (first && second)
            {
                read.keys = { *first, *second };
                return read;
            }
        }
    }
    // "prefix" + part, or juce::String ("prefix") + part
    std::string head = arg;
    if (head.rfind ("juce::String", 0) == 0)
        head = juce::String (head.substr (head.find ('(') + 1)).trim().toStdString();
    if (! head.empty() && head.front() == '"')
    {
        const size_t close = head.find ('"', 1);
        const std::string rest = juce::String (head.substr (close + 1)).trim().toStdString();
        if (rest.find ('+') != std::string::npos && rest.find ('+') <= 2)
            read.prefix = head.substr (1, close - 1);
    }
    return read; // otherwise a key handed on by name, written as a literal where it comes from
}

bool isIdentifierChar (char c)
{
    return std::isalnum ((unsigned char) c) || c == '_';
}

/** What the sources ask of the table. */
struct Asked
{
    std::map<std::string, juce::String> keys;      // key -> the first file that asks for it
    std::map<std::string, juce::String> prefixes;  // built prefix -> the first file that builds it
    int calls = 0;
};

Asked askedBy (const std::vector<Source>& sources, const std::set<std::string>& families)
{
    Asked asked;
    for (const auto& src : sources)
    {
        const std::string& code = src.code;
        for (size_t at = code.find ("tr"); at != std::string::npos; at = code.find ("tr", at + 2))
        {
            if ((at > 0 && (isIdentifierChar (code[at - 1]) || code[at - 1] == '.' || code[at - 1] == '>'))
                || (at + 2 < code.size() && isIdentifierChar (code[at + 2])))
                continue;
            size_t open = at + 2;
            while (open < code.size() && code[open] == ' ')
                ++open;
            if (open >= code.size() || code[open] != '(')
                continue;
            const auto args = callArguments (code, open);
            if (args.size() < 2)
                continue;
            ++asked.calls;
            const auto read = readKeyArgument (args[1]);
            for (const auto& key : read.keys)
                asked.keys.emplace (key, src.path);
            if (read.prefix)
                asked.prefixes.emplace (*read.prefix, src.path);
        }

        // A key handed on by name is written somewhere as a literal of a table family.
        for (const auto& literal : src.literals)
        {
            const size_t dot = literal.find ('.');
            if (dot == std::string::npos || families.count (literal.substr (0, dot)) == 0)
                continue;
            if (literal.back() == '.')
                asked.prefixes.emplace (literal, src.path);
            else
                asked.keys.emplace (literal, src.path);
        }
    }
    return asked;
}

TEST (TextKeys, EveryKeyAskedForHasARowAndEveryRowIsAskedFor)
{
    const auto sources = pluginSources();
    ASSERT_FALSE (sources.empty()) << "no sources under " << KELVO_SOURCE_DIR;

    std::set<std::string> families;
    for (const auto& [key, texts] : table())
        families.insert (key.upToFirstOccurrenceOf (".", false, false).toStdString());

    const auto asked = askedBy (sources, families);
    ASSERT_GT (asked.calls, 0) << "no tr(...) call found: the scan is blind";

    std::set<std::string> used;
    for (const auto& [key, file] : asked.keys)
    {
        const auto row = table().find (juce::String (key));
        if (row == table().end())
        {
            ADD_FAILURE() << file << " asks for \"" << key << "\", which the text table lacks";
            continue;
        }
        EXPECT_TRUE (juce::String::fromUTF8 (row->second.first).isNotEmpty()
                     && juce::String::fromUTF8 (row->second.second).isNotEmpty())
            << key << " lacks a language";
        used.insert (key);
    }

    for (const auto& [prefix, file] : asked.prefixes)
    {
        const auto declared = std::find_if (builtKeys().begin(), builtKeys().end(),
                                            [&] (const BuiltKeys& b) { return prefix == b.prefix; });
        if (declared == builtKeys().end())
        {
            ADD_FAILURE() << file << " builds keys from \"" << prefix << "\": declare their parts in builtKeys()";
            continue;
        }
        for (const auto& part : declared->parts)
        {
            const juce::String key = juce::String (prefix) + part;
            EXPECT_EQ (table().count (key), 1u) << file << " builds \"" << key << "\", which the text table lacks";
            used.insert (key.toStdString());
        }
    }
    for (const auto& built : builtKeys())
        EXPECT_EQ (asked.prefixes.count (built.prefix), 1u) << "no source builds keys from \"" << built.prefix << "\" any more";

    for (const auto& [key, texts] : table())
        EXPECT_EQ (used.count (key.toStdString()), 1u) << "nothing asks for \"" << key << "\"";
}

// The scan itself, on texts whose answer is known.
TEST (TextKeys, TheScanReadsEachFormOfAKey)
{
    struct Case { const char* arg; std::vector<std::string> keys; const char* prefix; };
    const Case cases[] = {
        { "\"top.measure\"", { "top.measure" }, nullptr },
        { "busy ? \"top.measuring\" : \"top.measure\"", { "top.measuring", "top.measure" }, nullptr },
        { "job.kind == \"measure\" ? \"job.measure\" : \"job.check\"", { "job.measure", "job.check" }, nullptr },
        { "\"st.ch.\" + r->channel", {}, "st.ch." },
        { "juce::String (\"chk.\") + id", {}, "chk." },
        { "kTabs[(size_t) i].titleKey", {}, nullptr },
        { "key", {}, nullptr },
    };
    for (const auto& c : cases)
    {
        const auto read = readKeyArgument (c.arg);
        EXPECT_EQ (read.keys, c.keys) << c.arg;
        EXPECT_EQ (read.prefix.has_value(), c.prefix != nullptr) << c.arg;
        if (read.prefix && c.prefix != nullptr)
        {
            EXPECT_EQ (*read.prefix, c.prefix) << c.arg;
        }
    }

    const std::string code = "x = tr (f.st.lang, \"lib.count\", { juce::String (count) }), y (a, \")\");";
    const auto args = callArguments (code, code.find ('('));
    ASSERT_EQ (args.size(), 3u);
    EXPECT_EQ (args[1], "\"lib.count\"");
    EXPECT_EQ (args[2], "{ juce::String (count) }");
}

} // namespace
} // namespace kelvo::ui
