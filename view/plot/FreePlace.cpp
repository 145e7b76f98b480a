/*
 * Decides where each floating text goes. A wanted rectangle stays put when it lies inside its
 * bounds and overlaps nothing already taken. Otherwise a search tries places whose edges sit on
 * the bounds or against taken rectangles, and keeps the nearest free one. placeText runs that
 * search and appends the result to the shared TakenList, so texts placed earlier in a frame keep
 * their places and later ones move around them; the call order within a frame decides which text
 * moves.
 */
#include "FreePlace.h"

#include "TextFit.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace kelvo::ui
{
namespace
{

constexpr float kSlack = 1e-3f; // a place this far past an edge of its bounds (float rounding) still lies inside

// The slack lets a candidate built as hi - size, which float rounding may push a hair past the
// edge, still count as inside.
bool inside (const juce::Rectangle<float>& place, const juce::Rectangle<float>& bounds)
{
    return place.getX() >= bounds.getX() - kSlack && place.getRight() <= bounds.getRight() + kSlack
        && place.getY() >= bounds.getY() - kSlack && place.getBottom() <= bounds.getBottom() + kSlack;
}

/** The positions along one axis where a free place's near edge may lie: the wanted one, both
    ends of the bounds, and against either side of each taken rectangle. */
std::vector<float> edgePositions (float wanted, float size, float lo, float hi, const TakenList& taken, bool horizontal)
{
    // wanted keeps the text's own coordinate, lo puts its near edge on the bounds' start, and hi -
    // size puts its far edge on the bounds' end.
    std::vector<float> positions { wanted, lo, hi - size };
    for (const auto& t : taken)
    {
        const float start = horizontal ? t.getX() : t.getY();
        const float end = horizontal ? t.getRight() : t.getBottom();
        // start - size puts the text's far edge against the taken rectangle's start, and end puts
        // its near edge against that rectangle's end; touching is free because labelsCollide
        // compares strictly.
        positions.push_back (start - size);
        positions.push_back (end);
    }
    return positions;
}

} // namespace

bool labelsCollide (const juce::Rectangle<float>& a, const juce::Rectangle<float>& b)
{
    // Strict comparisons mean shared edges do not collide, and an empty rectangle never collides
    // with anything.
    return a.getWidth() > 0 && a.getHeight() > 0 && b.getWidth() > 0 && b.getHeight() > 0
        && a.getX() < b.getRight() && b.getX() < a.getRight()
        && a.getY() < b.getBottom() && b.getY() < a.getBottom();
}

bool isFreePlace (const juce::Rectangle<float>& place, const TakenList& taken, const juce::Rectangle<float>& bounds)
{
    return inside (place, bounds)
        && std::none_of (taken.begin(), taken.end(), [&] (const auto& t) { return labelsCollide (place, t); });
}

std::optional<juce::Rectangle<float>> nearestFreePlace (const juce::Rectangle<float>& wanted, const TakenList& taken,
                                                        const juce::Rectangle<float>& bounds)
{
    if (isFreePlace (wanted, taken, bounds))
        return wanted;
    const float w = wanted.getWidth(), h = wanted.getHeight();
    // A non-finite position, or a size larger than the bounds, leaves no candidate that could fit,
    // so the search is skipped.
    if (! (std::isfinite (wanted.getX()) && std::isfinite (wanted.getY()) && w <= bounds.getWidth() + kSlack
           && h <= bounds.getHeight() + kSlack))
        return std::nullopt;

    const auto xs = edgePositions (wanted.getX(), w, bounds.getX(), bounds.getRight(), taken, true);
    const auto ys = edgePositions (wanted.getY(), h, bounds.getY(), bounds.getBottom(), taken, false);
    std::optional<juce::Rectangle<float>> best;
    std::tuple<float, float, float> bestKey;
    for (float x : xs)
        for (float y : ys)
        {
            const float dx = x - wanted.getX(), dy = y - wanted.getY();
            // Nearest first; then the smaller sideways move; then up before down.
            const auto key = std::make_tuple (dx * dx + dy * dy, std::abs (dx), dy);
            // Candidates that cannot beat the best so far skip the collision check; a key that is
            // only equal keeps the first place found.
            if (best && ! (key < bestKey))
                continue;
            const juce::Rectangle<float> place { x, y, w, h };
            if (isFreePlace (place, taken, bounds))
            {
                best = place;
                bestKey = key;
            }
        }
    return best;
}

juce::Rectangle<float> textPlace (float x, float baseline, float width, float size, int align)
{
    // For example, a left-aligned text at x 100, baseline 50, width 30 and size 11 takes (98, 39,
    // 34, 14).
    return { alignedLeft (x, width, align) - 2, baseline - size, width + 4, size + 3 };
}

juce::Point<float> placeText (const juce::Rectangle<float>& wanted, TakenList& taken,
                              const juce::Rectangle<float>& bounds)
{
    // With no free place, the text keeps its wanted place and is still appended, so that later
    // texts avoid it.
    const auto place = nearestFreePlace (wanted, taken, bounds).value_or (wanted);
    taken.push_back (place);
    // The offset is zero when the text stays where it was wanted.
    return place.getPosition() - wanted.getPosition();
}

} // namespace kelvo::ui
