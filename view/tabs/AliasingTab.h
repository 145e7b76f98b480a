#pragma once

#include "Frame.h"

namespace kelvo::ui
{

/** The aliasing tab (tab 2): for one chain (the State's viewChain) and one test tone of 1, 5
    or 10 kHz (aliasTone 1, 2, 3), the output spectrum re the fundamental from 20 Hz to
    20 kHz with each harmonic product as a bar (in-band harmonics in ink, products folded back
    from above Nyquist in the accent colour), the method's own floor, the fundamental, a
    cursor that picks the product nearest the pointer (else the first aliased one), a summary
    of the tone's THD and aliasing and the legend. Its header, drawn in every case, holds the
    tone selector (Act::Tone 1, 2, 3), the chain selector (Act::Chain 0, 1) and the level and
    channel controls.

    `f` is the plot area's frame, drawn in its own coordinates; in A-B mode (f.diff) result A
    is the A-B result and chain B has none. With no result or no tones it draws the empty
    picture, with a result that lacks the tone the no-tone message. Render thread only; reads
    nothing but the frame. */
void drawAliasing (Frame& f);

} // namespace kelvo::ui
