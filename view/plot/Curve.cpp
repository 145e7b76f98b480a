#include "Curve.h"

#include "Ranges.h"

#include <algorithm>
#include <cmath>

namespace kelvo::ui
{

std::vector<Polyline> curveRuns (const Plot& plot, const std::vector<double>& xs, const std::vector<double>& ys)
{
    std::vector<Polyline> runs (1);
    const size_t n = std::min (xs.size(), ys.size());
    for (size_t i = 0; i < n; ++i)
    {
        const bool taken = xs[i] >= plot.xMin - 1e-9 && xs[i] <= plot.xMax + 1e-9 && drawable (ys[i]);
        if (! taken)
        {
            if (! runs.back().empty())
                runs.emplace_back();
            continue;
        }
        const float y = std::clamp (plotY (plot, ys[i]), plot.y - 4, plot.y + plot.h + 4);
        runs.back().push_back ({ plotX (plot, xs[i]), y });
    }
    if (runs.back().empty())
        runs.pop_back();
    return runs;
}

std::vector<std::pair<juce::Point<float>, juce::Point<float>>> dashPieces (const Polyline& run, float dashOn, float dashOff)
{
    std::vector<std::pair<juce::Point<float>, juce::Point<float>>> pieces;
    if (! (dashOn > 0))
        return pieces;
    const float off = dashOff > 0 ? dashOff : 0.0f; // no room between dashes: one solid line in pieces

    bool drawn = true;
    float consumed = 0;
    for (size_t i = 1; i < run.size(); ++i)
    {
        const auto a = run[i - 1], b = run[i];
        const float length = a.getDistanceFrom (b);
        if (! (length > 0))
            continue;
        auto at = a;
        float remaining = length;
        while (remaining > 0)
        {
            const float dash = drawn ? dashOn : off;
            const float step = std::max (0.0f, std::min (remaining, dash - consumed));
            const auto end = at + (b - at) * (step / remaining);
            if (drawn && step > 0)
                pieces.push_back ({ at, end });
            consumed += step;
            if (consumed >= dash)
            {
                consumed = 0;
                drawn = ! drawn;
            }
            if (step > 0 && remaining - step == remaining)
                break; // a dash below the float resolution of this segment would never get along it
            remaining -= step;
            at = end;
        }
    }
    return pieces;
}

void curve (NVGcontext* vg, const Plot& plot, const std::vector<double>& xs, const std::vector<double>& ys,
            NVGcolor colour, float width, float dashOn, float dashOff)
{
    nvgStrokeColor (vg, colour);
    nvgStrokeWidth (vg, width);
    nvgLineJoin (vg, NVG_ROUND);
    nvgLineCap (vg, NVG_ROUND);
    nvgSave (vg);
    nvgIntersectScissor (vg, plot.x, plot.y - 1, plot.w, plot.h + 2);

    for (const auto& run : curveRuns (plot, xs, ys))
    {
        if (run.size() < 2)
            continue;
        nvgBeginPath (vg);
        if (dashOn > 0)
        {
            for (const auto& [from, to] : dashPieces (run, dashOn, dashOff))
            {
                nvgMoveTo (vg, from.x, from.y);
                nvgLineTo (vg, to.x, to.y);
            }
        }
        else
        {
            nvgMoveTo (vg, run[0].x, run[0].y);
            for (size_t i = 1; i < run.size(); ++i)
                nvgLineTo (vg, run[i].x, run[i].y);
        }
        nvgStroke (vg);
    }
    nvgRestore (vg);
}

} // namespace kelvo::ui
