#pragma once

#include "Frame.h"

#include <nanovg.h>

#include <memory>
#include <vector>

namespace kelvo::ui
{

/** The 2-D sweep view's heat-map images on one nanovg canvas, one per result, made when a
    result is first shown or its display range changes and reused by every later frame.

    Entries are keyed by the result's identity, not by an address: each holds a weak
    reference to the result it was made from, which keeps the result's control block alive,
    so a later result can never be taken for it even where it reuses the freed result's
    memory. Only the images of results the frame's State still holds are kept (the A, B and
    A-B results, so at most three), so replaced results give their images back at once.

    Owned by the view; touched only on the render thread with its canvas's OpenGL context
    current. The owner calls close() before it deletes the canvas (when the context closes),
    which deletes every image; the destructor deletes none, since the context is gone by then. */
class Sweep2DImages
{
public:
    Sweep2DImages() = default;
    Sweep2DImages (const Sweep2DImages&) = delete;
    Sweep2DImages& operator= (const Sweep2DImages&) = delete;

    /** The most images kept: one per result a State holds. */
    static constexpr size_t kMaxImages = 3;

    /** Deletes the images of results that `st` no longer holds (or that are gone). */
    void keepOnly (NVGcontext* vg, const State& st);

    /** The image of the result's 2-D sweep for the range setting (the State's sweep2dRange as
        it is, unclamped): the one made before for that setting, or a new one (an image made
        for another setting is deleted first). 0 when the sweep is not usable or nanovg could
        not make the image; such a failure is remembered for the setting, not retried every
        frame. */
    int imageFor (NVGcontext* vg, const SharedResult& result, int rangeSetting);

    /** Deletes every image. */
    void close (NVGcontext* vg);

    /** How many images are held (entries with a failed image included). */
    size_t size() const { return entries.size(); }

    /** How many images were made so far, for tests of reuse. */
    int imagesMade() const { return made; }

private:
    struct Entry
    {
        std::weak_ptr<const ChainResult> result; // identity: its control block stays while the entry does
        const ChainResult* address = nullptr;    // the object it pointed at, with the block the whole identity
        int image = 0;
        int rangeSetting = 0;
    };

    bool same (const Entry& e, const SharedResult& r) const;
    void remove (NVGcontext* vg, size_t index);

    std::vector<Entry> entries;
    int made = 0;
};

} // namespace kelvo::ui
