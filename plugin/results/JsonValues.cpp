/*
 * Pulls typed values out of a parsed document: each lookup goes through one shared find() on the
 * var's dynamic object, so a non-object or a missing key yields a fallback instead of an error.
 * Nulls become NaN through toNumber, and the gap functions rewrite already-read lists in place.
 */
#include "JsonValues.h"

#include "DocumentKeys.h"
#include "NotMeasured.h"

#include <limits>

namespace kelvo::ui::detail
{

namespace
{
    constexpr double kGap = std::numeric_limits<double>::quiet_NaN();

    /** The value under `key`, or null when `object` has no such key (or is no object). */
    const juce::var* find (const juce::var& object, const juce::Identifier& key)
    {
        auto* o = object.getDynamicObject();
        return o != nullptr ? o->getProperties().getVarPointer (key) : nullptr;
    }

    double toNumber (const juce::var& value)
    {
        // Only a void var becomes NaN; any other value, text or bool included, goes through the
        // framework's double conversion.
        return value.isVoid() ? kGap : (double) value;
    }
}

std::vector<double> vec (const juce::var& list)
{
    std::vector<double> values;
    if (auto* elements = list.getArray())
    {
        values.reserve ((size_t) elements->size());
        for (const auto& e : *elements)
            values.push_back (toNumber (e));
    }
    return values;
}

std::vector<bool> flags (const juce::var& list)
{
    std::vector<bool> values;
    if (auto* elements = list.getArray())
    {
        values.reserve ((size_t) elements->size());
        for (const auto& e : *elements)
            values.push_back ((bool) e);
    }
    return values;
}

bool has (const juce::var& object, const juce::Identifier& key)
{
    return find (object, key) != nullptr;
}

double number (const juce::var& object, const juce::Identifier& key, double missing)
{
    const auto* value = find (object, key);
    return value != nullptr ? toNumber (*value) : missing;
}

int32_t integer (const juce::var& object, const juce::Identifier& key)
{
    const auto* value = find (object, key);
    // The conversion goes through int before int32_t, so a fraction is cut toward zero (2.7 gives
    // 2), and a null reads as 0.
    return value != nullptr ? (int32_t) (int) *value : 0;
}

std::optional<int32_t> integerOrNone (const juce::var& object, const juce::Identifier& key)
{
    const auto* value = find (object, key);
    // A present null is the only case that yields none; an absent key still reads as 0 through
    // integer().
    if (value != nullptr && value->isVoid())
        return std::nullopt;
    return integer (object, key);
}

juce::String text (const juce::var& object, const juce::Identifier& key, const juce::String& missing)
{
    const auto* value = find (object, key);
    return value != nullptr ? value->toString() : missing;
}

int documentFormat (const juce::var& document)
{
    const auto* value = find (document, doc::kFormat);
    if (value == nullptr)
        return doc::kUnnumberedFormat;
    const double format = toNumber (*value);
    // A format below the unnumbered one, above a million, or NaN (which fails both tests) reads as
    // unnumbered; a fractional 2.9 reads as 2.
    return format >= doc::kUnnumberedFormat && format <= 1e6 ? (int) format : doc::kUnnumberedFormat;
}

void gapsWhereNotMeasured (std::vector<double>& values)
{
    for (auto& v : values)
        if (notMeasured (v))
            v = kGap;
}

void gapsAtOrBelow (std::vector<double>& values, double threshold)
{
    for (auto& v : values)
        if (v <= threshold)
            v = kGap;
}

} // namespace kelvo::ui::detail
