#include "Sweep2DImages.h"

#include "Sweep2DPicture.h"

#include <algorithm>

namespace kelvo::ui
{

bool Sweep2DImages::same (const Entry& e, const SharedResult& r) const
{
    // Owner order compares control blocks, which the weak reference keeps allocated: a
    // freed result's block cannot be handed to a new one while the entry lives.
    return e.address == r.get() && ! e.result.owner_before (r) && ! r.owner_before (e.result);
}

void Sweep2DImages::remove (NVGcontext* vg, size_t index)
{
    if (entries[index].image != 0 && vg != nullptr)
        nvgDeleteImage (vg, entries[index].image);
    entries.erase (entries.begin() + (std::ptrdiff_t) index);
}

void Sweep2DImages::keepOnly (NVGcontext* vg, const State& st)
{
    for (size_t i = entries.size(); i-- > 0;)
    {
        const bool held = std::any_of (st.results.begin(), st.results.end(),
                                       [&] (const SharedResult& r) { return r != nullptr && same (entries[i], r); });
        if (! held)
            remove (vg, i);
    }
}

int Sweep2DImages::imageFor (NVGcontext* vg, const SharedResult& result, int rangeSetting)
{
    if (result == nullptr || vg == nullptr)
        return 0;

    const auto found = std::find_if (entries.begin(), entries.end(), [&] (const Entry& e) { return same (e, result); });
    if (found != entries.end() && found->rangeSetting == rangeSetting)
        return found->image;
    if (found != entries.end())
        remove (vg, (size_t) (found - entries.begin()));

    const auto& d = result->sweep2d;
    int image = 0;
    const auto pixels = heatMapPixels (d, sweep2DRangeDb (rangeSetting));
    if (! pixels.empty())
    {
        image = nvgCreateImageRGBA (vg, d.cols, d.rows, 0, pixels.data());
        ++made;
    }

    // A frame shows one result at a time: when more than a State can hold are kept (results
    // drawn without keepOnly), the oldest goes.
    if (entries.size() >= kMaxImages)
        remove (vg, 0);
    entries.push_back ({ result, result.get(), image, rangeSetting });
    return image;
}

void Sweep2DImages::close (NVGcontext* vg)
{
    while (! entries.empty())
        remove (vg, entries.size() - 1);
}

} // namespace kelvo::ui
