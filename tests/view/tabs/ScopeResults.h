#pragma once

#include "ChainResult.h"

#include <algorithm>
#include <cmath>
#include <memory>

/** Made-up scope results for the scope tab's tests. */
namespace kelvo::test
{

/** The four test waveforms of peak `amplitude` at 100 Hz and 1 kHz, two periods each at
    48 kHz, through a clipper at +-`clip` (the output is the input cut there), latency
    `latency` samples. */
inline std::shared_ptr<ui::ChainResult> madeScope (double amplitude = 1, double clip = 0.5, int latency = 0)
{
    auto r = std::make_shared<ui::ChainResult>();
    r->fs = 48000;
    const int periods[] = { 480, 48 };
    for (size_t fi = 0; fi < 2; ++fi)
        for (size_t w = 0; w < 4; ++w)
        {
            auto& rec = r->scope[fi][w];
            const int period = periods[fi];
            rec.period = period;
            for (int k = 0; k < 2 * period; ++k)
            {
                const double phase = (k % period) / (double) period; // 0..1
                double v = 0;
                switch (w)
                {
                    case 0: v = std::sin (2 * M_PI * phase); break;
                    case 1: v = phase < 0.5 ? 1 : -1; break;
                    case 2: v = 2 * phase - 1; break;
                    default: v = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase; break;
                }
                v *= amplitude;
                rec.in.push_back (v);
                rec.out.push_back (std::clamp (v, -clip, clip));
            }
        }
    r->scopeLatency = latency;
    r->hasScope = true;
    return r;
}

} // namespace kelvo::test
