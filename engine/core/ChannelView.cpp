/*
 * Passes a stereo pair through the viewed device, then writes the chosen view of its output into
 * channels 0 and 1. With fewer than two channels the device runs with no view applied.
 */
#include "ChannelView.h"

namespace kelvo
{

void ChannelView::process (float* const* channels, int numChannels, int numSamples)
{
    if (numChannels <= 1)
    {
        inner->process (channels, numChannels, numSamples);
        return;
    }

    float* l = channels[0];
    float* r = channels[1];

    // The right input is overwritten with the negated left, so the device sees (x, -x), and an
    // identity gives the side (x - (-x)) / 2 = x.
    if (channelMode == side)
        for (int i = 0; i < numSamples; ++i)
            r[i] = -l[i];

    inner->process (channels, numChannels, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        float v;
        switch (channelMode)
        {
            case left:  v = l[i]; break;
            case right: v = r[i]; break;
            case mid:   v = (l[i] + r[i]) * 0.5f; break;
            case side:  v = (l[i] - r[i]) * 0.5f; break;
            default:    return;
        }
        l[i] = v;
        r[i] = v;
    }
}

} // namespace kelvo
