#pragma once

#include "ChainResult.h"

#include <cmath>
#include <memory>

/** Made-up dynamics results for the dynamics tab's tests. */
namespace kelvo::test
{

/** A hard-knee compressor's static curve, threshold `threshold` dBFS and ratio 1:`ratio`,
    inputs -60..+6 every 2 dB, and a step from -36 to -12 dBFS at 1 s and back at 2 s whose
    gain reduction moves exponentially (10 ms up, 100 ms down) to `stepDb` and back to 0,
    sampled every 5 ms over 3.5 s. */
inline std::shared_ptr<ui::ChainResult> madeDynamics (double threshold = -20, double ratio = 4, double stepDb = 4)
{
    auto r = std::make_shared<ui::ChainResult>();
    auto& d = r->dyn;
    for (double in = -60; in <= 6; in += 2)
    {
        d.in.push_back (in);
        d.out.push_back (in > threshold ? threshold + (in - threshold) / ratio : in);
    }
    d.compresses = ratio > 1;
    d.knee_db = threshold + 1 / (1 - 1 / ratio);
    d.ratio = ratio;
    d.makeup_db = 0;
    d.low = -36;
    d.high = -12;
    d.t_up = 1;
    d.t_down = 2;
    for (int i = 0; i <= 700; ++i)
    {
        const double t = i * 0.005;
        double gr = 0;
        if (t >= 1 && t < 2)
            gr = stepDb * (1 - std::exp (-(t - 1) / 0.010));
        else if (t >= 2)
            gr = stepDb * std::exp (-(t - 2) / 0.100);
        d.t.push_back (t);
        d.gr_db.push_back (gr);
    }
    d.attack_ms = 10;
    d.release_ms = 100;
    d.valid = true;
    return r;
}

} // namespace kelvo::test
