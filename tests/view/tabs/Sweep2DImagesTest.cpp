// The 2-D sweep's image cache on a nanovg back end that counts its live textures: images are
// made once per result and range, keyed by the result's identity, given back when their
// result leaves the State, and all deleted on close; 100 successive measurements keep at
// most the images a frame can show.
#include "HarmonicsResults.h"
#include "Sweep2DImages.h"
#include "Sweep2DView.h"

#include <gtest/gtest.h>
#include <nanovg.h>

#include <map>

namespace kelvo::ui
{
namespace
{

using test::madeSweep2D;

/** A nanovg context that draws nothing and keeps the textures it was asked for. Without
    fonts, text draws nothing either. */
class TextureCounter
{
public:
    TextureCounter()
    {
        NVGparams params {};
        params.userPtr = this;
        params.renderCreate = [] (void*, void*) { return 1; };
        params.renderCreateTexture = [] (void* user, int, int w, int h, int, const unsigned char*)
        {
            auto& c = *static_cast<TextureCounter*> (user);
            c.live[++c.lastId] = { w, h };
            return c.lastId;
        };
        params.renderDeleteTexture = [] (void* user, int image)
        {
            auto& c = *static_cast<TextureCounter*> (user);
            c.deletedUnknown += c.live.erase (image) == 0 ? 1 : 0;
            return 1;
        };
        params.renderUpdateTexture = [] (void*, int, int, int, int, int, const unsigned char*) { return 1; };
        params.renderGetTextureSize = [] (void* user, int image, int* w, int* h)
        {
            auto& c = *static_cast<TextureCounter*> (user);
            const auto found = c.live.find (image);
            if (found == c.live.end())
                return 0;
            *w = found->second.first;
            *h = found->second.second;
            return 1;
        };
        params.renderViewport = [] (void*, float, float, float) {};
        params.renderCancel = [] (void*) {};
        params.renderFlush = [] (void*) {};
        params.renderFill = [] (void*, NVGpaint*, NVGcompositeOperationState, NVGscissor*, float, const float*,
                                const NVGpath*, int) {};
        params.renderStroke = [] (void*, NVGpaint*, NVGcompositeOperationState, NVGscissor*, float, float,
                                  const NVGpath*, int) {};
        params.renderTriangles = [] (void*, NVGpaint*, NVGcompositeOperationState, NVGscissor*, const NVGvertex*,
                                     int, float) {};
        params.renderDelete = [] (void*) {};
        vg = nvgCreateInternal (&params, nullptr);
        fontAtlas = live.size();
    }

    ~TextureCounter()
    {
        if (vg != nullptr)
            nvgDeleteInternal (vg);
    }

    /** Live textures that are images (the font atlas nanovg made for itself aside). */
    size_t images() const { return live.size() - fontAtlas; }

    NVGcontext* vg = nullptr;
    std::map<int, std::pair<int, int>> live;
    int lastId = 0;
    size_t fontAtlas = 0;
    int deletedUnknown = 0;
};

SharedResult sweepResult (float level = -60)
{
    return madeSweep2D (36, 24, 6, [level] (int row, int col) { return row == col ? 0.0f : level; });
}

struct Sweep2DImageCache : ::testing::Test
{
    void SetUp() override { ASSERT_NE (canvas.vg, nullptr); }

    /** Draws the 2-D sweep view of `st` as one frame. */
    void draw (const State& st, bool diff = false)
    {
        Frame f;
        f.vg = canvas.vg;
        f.st = st;
        f.diff = diff;
        f.width = 1020;
        f.height = 800;
        std::vector<Hit> hits;
        f.hits = &hits;
        nvgBeginFrame (canvas.vg, 1020, 800, 1);
        drawSweep2D (f, images);
        nvgEndFrame (canvas.vg);
    }

    TextureCounter canvas;
    Sweep2DImages images;
};

TEST_F (Sweep2DImageCache, OneImagePerResultAndRangeReusedByLaterFrames)
{
    State st;
    st.results[kTargetA] = sweepResult();
    for (int frame = 0; frame < 5; ++frame)
        draw (st);
    EXPECT_EQ (images.imagesMade(), 1);
    ASSERT_EQ (canvas.images(), 1u);
    EXPECT_EQ (canvas.live.rbegin()->second, std::make_pair (36, 24)); // cols x rows

    // The range changes: the image is made again once, the old one deleted.
    st.sweep2dRange = 0;
    draw (st);
    draw (st);
    EXPECT_EQ (images.imagesMade(), 2);
    EXPECT_EQ (canvas.images(), 1u);
    // And back.
    st.sweep2dRange = 1;
    draw (st);
    EXPECT_EQ (images.imagesMade(), 3);
    EXPECT_EQ (canvas.images(), 1u);

    // Chain B shown beside A: each has its image, switching between them makes none.
    st.results[kTargetB] = sweepResult (-30);
    st.viewChain = 1;
    draw (st);
    st.viewChain = 0;
    draw (st);
    st.viewChain = 1;
    draw (st);
    EXPECT_EQ (images.imagesMade(), 4);
    EXPECT_EQ (canvas.images(), 2u);
    EXPECT_EQ (images.size(), 2u);

    images.close (canvas.vg);
    EXPECT_EQ (canvas.images(), 0u);
    EXPECT_EQ (images.size(), 0u);
    EXPECT_EQ (canvas.deletedUnknown, 0);
}

TEST_F (Sweep2DImageCache, HundredMeasurementsKeepAtMostTheImagesAFrameCanShow)
{
    State st;
    st.results[kTargetB] = sweepResult (-40);
    for (int measurement = 0; measurement < 100; ++measurement)
    {
        // Each measurement publishes a new result for A and for A-B; the frames show them in turn.
        st.results[kTargetA] = sweepResult ((float) -measurement);
        st.results[kTargetDiff] = sweepResult ((float) -measurement / 2);
        st.viewChain = measurement % 2;
        draw (st);
        // In A-B mode the frame holds the A-B result in A's place and no B.
        auto diffFrame = st;
        diffFrame.results[kTargetA] = st.results[kTargetDiff];
        diffFrame.results[kTargetB] = nullptr;
        draw (diffFrame, true);
        EXPECT_LE (canvas.images(), Sweep2DImages::kMaxImages) << "after measurement " << measurement;
        EXPECT_LE (images.size(), Sweep2DImages::kMaxImages);
    }
    // The replaced results gave their images back as soon as they left the State.
    EXPECT_GE (images.imagesMade(), 100);
    st.results = {};
    draw (st);
    EXPECT_EQ (canvas.images(), 0u);
    EXPECT_EQ (canvas.deletedUnknown, 0);
}

TEST_F (Sweep2DImageCache, ANewResultNeverTakesAFreedResultsImage)
{
    // Without keepOnly between them (results drawn straight through imageFor): the freed
    // result's entry stays, so its memory cannot be handed to the next result, and the next
    // result, equal in content or not, gets its own image.
    auto first = sweepResult();
    const int image = images.imageFor (canvas.vg, first, 1);
    EXPECT_NE (image, 0);
    const ChainResult* firstAddress = first.get();
    first.reset();
    const auto second = sweepResult();
    EXPECT_NE (second.get(), firstAddress); // the entry still holds the freed result's memory
    EXPECT_NE (images.imageFor (canvas.vg, second, 1), image);
    EXPECT_EQ (images.imagesMade(), 2);

    // More results than a State holds: the oldest entries go, with their images.
    for (int i = 0; i < 10; ++i)
        images.imageFor (canvas.vg, sweepResult(), 1);
    EXPECT_EQ (images.imagesMade(), 12);
    EXPECT_EQ (images.size(), Sweep2DImages::kMaxImages);
    EXPECT_EQ (canvas.images(), Sweep2DImages::kMaxImages);

    // keepOnly drops what the State does not hold, the freed result's entry included.
    State st;
    const auto kept = sweepResult();
    images.imageFor (canvas.vg, kept, 1);
    st.results[kTargetB] = kept;
    images.keepOnly (canvas.vg, st);
    EXPECT_EQ (images.size(), 1u);
    EXPECT_EQ (canvas.images(), 1u);
    images.close (canvas.vg);
    EXPECT_EQ (canvas.images(), 0u);
}

TEST_F (Sweep2DImageCache, NoImageForAnUnusableSweep)
{
    auto broken = std::make_shared<ChainResult> (*sweepResult());
    broken->sweep2d.db.resize (10); // valid says yes, the cells say no
    EXPECT_EQ (images.imageFor (canvas.vg, broken, 1), 0);
    EXPECT_EQ (images.imageFor (canvas.vg, nullptr, 1), 0);
    EXPECT_EQ (images.imageFor (nullptr, broken, 1), 0);
    EXPECT_EQ (canvas.images(), 0u);
    images.close (canvas.vg);
}

} // namespace
} // namespace kelvo::ui
