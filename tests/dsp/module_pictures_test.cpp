// The design window's module pictures: drawn once, drawn again only when what they show
// changes, and forgotten with their modules.
#include "design_fixture.h"

#include "dsp/module_picture.h"
#include "dsp/ui/module_pictures.h"

#include <functional>

using namespace design_test;

namespace {

class ModulePicturesTest : public DesignTest {};

} // namespace

TEST_F(ModulePicturesTest, APictureIsDrawnAgainOnlyWhenWhatItShowsChanges)
{
    dsp_node_s* a = place(kInvert, 100, 50);
    dsp_node_s* b = place(kInvert, 300, 50);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ModulePictures pictures;
    const QImage& first = pictures.shown(*a);
    EXPECT_EQ(first.size(), QSize(a->width + 1, a->height + 1));
    EXPECT_EQ(pictures.drawn(), 2) << "the plain picture and the shown one";

    struct step_s {
        const char* what;
        std::function<void()> change;
        int draws; // pictures drawn for module a after the change
    };
    const step_s steps[] = {
        {"nothing changed", [] {}, 0},
        {"moved", [&] { a->x += 40; place_module_pins(*a); }, 0},
        {"selected", [&] { a->selected = 1; }, 1},
        {"a pin marked", [&] { a->input_place(a->inputs[0].row).marked = 1; }, 1},
        {"a pin used", [&] { a->outputs[0].used = 1; }, 1},
        {"wider", [&] { a->width += 10; place_module_pins(*a); }, 2},
    };
    for (const step_s& s : steps) {
        const int before = pictures.drawn();
        s.change();
        pictures.shown(*a);
        EXPECT_EQ(pictures.drawn() - before, s.draws) << s.what;
    }
    EXPECT_EQ(pictures.shown(*a).width(), a->width + 1);

    // A selected module shows the red frame inside its pin strips; the plain one does not.
    EXPECT_EQ(pictures.shown(*a).pixelColor(kPinStrip, a->height / 2).rgba(), QColor(Qt::red).rgba());

    pictures.shown(*b);
    EXPECT_EQ(pictures.size(), 2);
    design->delete_module(b);
    pictures.keep_only(design->modules());
    EXPECT_EQ(pictures.size(), 1) << "the deleted module's pictures go";
}
