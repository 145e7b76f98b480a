#pragma once

#include <cstddef>

/** Bounds on JSON and XML text from outside, counted on its bytes before the framework's
    parsers see it.

    Those parsers recurse once per level of nesting, so text nested a few hundred thousand
    deep overflows the stack of whatever thread parses it (a host's, with the plug-in); and
    they hold every value or element of a document in memory at once, each costing far more
    than its text, so a few megabytes of small values become gigabytes. Each reader sets the
    bounds of what it reads; nothing it reads for real comes near them. */
namespace kelvo
{

struct TextBounds
{
    size_t bytes = 0;       // longest text
    int nesting = 0;        // deepest nesting: of arrays and objects (JSON), of elements (XML)
    size_t elements = 0;    // most values (JSON) or elements (XML)
    size_t attributes = 0;  // most attributes (XML only)
};

/** Whether the `length` bytes of JSON text at `text` are within `bounds`. Values are counted
    as the arrays and objects opened plus the commas between values, which is never fewer than
    half of the values the parser makes. Brackets and commas inside strings (either quote,
    with backslash escapes, as the framework's parser reads them) do not count. One pass;
    reads exactly those bytes (a zero among them as any other byte); says nothing about
    whether the text is valid JSON. */
bool withinJsonBounds (const char* text, size_t length, const TextBounds& bounds);

/** What may stand between an XML text's declaration and its first element. */
enum class XmlProlog
{
    plain,                 // nothing: no document type, comment or processing instruction anywhere
    externalDocumentType   // also one document type that declares nothing itself (as a plist's)
};

/** The most the framework's XML parser may pay for character and entity references ("&amp;",
    "&#1087;"), in bytes copied. It builds each attribute value and each run of text between
    tags by appending to a string that grows a few bytes at a time, so every reference copies
    all of the run before it: a value of a few megabytes of references takes minutes. Text is
    charged, per reference, one more than the bytes of its run before it, an upper bound of
    what the parser copies. 2^26 is a few milliseconds at worst, and ten times what a feed of
    twenty promotional links in Russian costs as the framework writes it (a reference per
    letter), a hundred and sixty times a feed of five. */
inline constexpr size_t kMaxXmlReferenceCost = size_t (1) << 26;

/** Whether the `length` bytes of XML text at `text` are within `bounds` and hold nothing but
    elements, attributes and text after an optional leading XML declaration (and the document
    type `prolog` allows), with references that cost the parser at most kMaxXmlReferenceCost.
    A document type with declarations of its own, comments and processing instructions are
    refused: an entity could expand into elements this count does not see. Reads exactly those
    bytes (a zero among them as any other byte). Errs towards refusing: text the framework's
    parser would read as smaller or shallower may be refused, never the other way round. */
bool withinXmlBounds (const char* text, size_t length, const TextBounds& bounds, XmlProlog prolog);

} // namespace kelvo
