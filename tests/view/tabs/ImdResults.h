#pragma once

#include "ChainResult.h"

#include <cmath>
#include <memory>
#include <vector>

/** Made-up IMD results for the IMD tab's tests. */
namespace kelvo::test
{

/** An IMD result at -12 dBFS with tones of 60 Hz and 7 kHz, IMD -49 dB (limit -160): a
    level curve from -40 to +6 dBFS rising 1 dB per dB from -76 dB (every point detected),
    four sidebands (first order -54 dB, second -56.4 dB) and a zoomed spectrum around the
    high tone with a floor of -140 dB and peaks at the tone and its sidebands. */
inline std::shared_ptr<ui::ChainResult> madeImd (double offsetDb = 0)
{
    auto r = std::make_shared<ui::ChainResult>();
    auto& d = r->imd;
    d.f1 = 60;
    d.f2 = 7000;
    d.level = -12;
    d.db = -49 + offsetDb;
    d.limit_db = -160;
    d.detected = true;
    for (double level = -40; level <= 6; level += 2)
    {
        d.levelCurve.levels.push_back (level);
        d.levelCurve.db.push_back (-76 + (level + 40) + offsetDb);
        d.levelCurve.limit_db.push_back (-160);
        d.levelCurve.detected.push_back (true);
    }
    d.sides = { { -1, 6940, -54 + offsetDb }, { 1, 7060, -54 + offsetDb }, { -2, 6880, -56.4 + offsetDb },
                { 2, 7120, -56.4 + offsetDb } };
    for (double f = 6280; f <= 7720; f += 2)
    {
        double v = -140;
        if (std::abs (f - 7000) < 1)
            v = 0;
        for (const auto& s : d.sides)
            if (std::abs (f - s.f) < 1)
                v = s.db;
        d.zoom.x.push_back (f);
        d.zoom.y.push_back (v);
    }
    d.valid = true;
    return r;
}

} // namespace kelvo::test
