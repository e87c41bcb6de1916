// The Machine Deployment layout: tile-count rules, link lines in placement order and the ring,
// dragging with the links following, and the tile picture's geometry.
#include "dsp/deployment_layout.h"

#include <gtest/gtest.h>

namespace {

struct placed_s {
    int x, y;
};
// Four drop points used throughout.
constexpr placed_s kDrops[] = {{10, 20}, {120, 30}, {230, 40}, {340, 50}};

DeploymentLayout with_tiles(int n)
{
    DeploymentLayout l;
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(l.add_tile(kBrixUnitEntry, kDrops[i].x, kDrops[i].y), tile_drop::placed);
    return l;
}

} // namespace

TEST(DeploymentLayout, LinksFollowThePlacementOrderAndCloseTheRingAtFour)
{
    // Links by count: each joins the right edge of the tile before (x + 68) to the left edge
    // of the tile, both 195 below the tiles' tops.
    struct case_s {
        int tiles;
        std::vector<int> drawn;
        std::array<tile_link_s, 4> links;
    };
    const tile_link_s l1{78, 215, 120, 225}, l2{188, 225, 230, 235}, l3{298, 235, 340, 245}, l0{408, 245, 10, 215};
    const case_s cases[] = {
        {0, {}, {}},
        {1, {}, {}},
        {2, {1}, {{tile_link_s{}, l1, tile_link_s{}, tile_link_s{}}}},
        {3, {1, 2}, {{tile_link_s{}, l1, l2, tile_link_s{}}}},
        {4, {0, 1, 2, 3}, {{l0, l1, l2, l3}}},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.tiles);
        const DeploymentLayout l = with_tiles(c.tiles);
        EXPECT_EQ(l.tile_count(), c.tiles);
        EXPECT_EQ(l.drawn_links(), c.drawn);
        EXPECT_EQ(l.links(), c.links);
    }
}

TEST(DeploymentLayout, AFifthTileOrAnotherEntryIsRefused)
{
    DeploymentLayout l = with_tiles(3);
    EXPECT_EQ(l.add_tile(QStringLiteral("Remote"), 5, 5), tile_drop::not_a_unit);
    EXPECT_EQ(l.add_tile(QString(), 5, 5), tile_drop::not_a_unit);
    EXPECT_EQ(l.add_tile(QStringLiteral("brix system"), 5, 5), tile_drop::not_a_unit);
    EXPECT_EQ(l.tile_count(), 3);
    EXPECT_EQ(l.add_tile(kBrixUnitEntry, 340, 50), tile_drop::placed);
    const auto links = l.links();
    // A fifth drop, whatever it carries, names the limit and changes nothing.
    EXPECT_EQ(l.add_tile(kBrixUnitEntry, 500, 60), tile_drop::too_many);
    EXPECT_EQ(l.add_tile(QStringLiteral("Remote"), 500, 60), tile_drop::too_many);
    EXPECT_EQ(l.tile_count(), 4);
    EXPECT_EQ(l.links(), links);
    EXPECT_EQ(l.tile_position(4), QPoint());
}

TEST(DeploymentLayout, DraggingMovesTheLinksThatTouchTheTile)
{
    struct case_s {
        const char* what;
        int tiles, tile, dx, dy;
        QPoint position;
        std::array<tile_link_s, 4> links;
    };
    const tile_link_s l1{78, 215, 120, 225}, l2{188, 225, 230, 235}, l3{298, 235, 340, 245}, l0{408, 245, 10, 215};
    const case_s cases[] = {
        // The last of three: the end of link 2 moves; there is no outgoing link.
        {"last of three", 3, 2, 5, 7, {235, 47}, {{tile_link_s{}, l1, {188, 225, 235, 242}, tile_link_s{}}}},
        // The same tile of four: the start of link 3 moves as well.
        {"third of four", 4, 2, 5, 7, {235, 47}, {{l0, l1, {188, 225, 235, 242}, {303, 242, 340, 245}}}},
        // The middle of three: its incoming and outgoing links.
        {"middle of three", 3, 1, -20, 10, {100, 40},
         {{tile_link_s{}, {78, 215, 100, 235}, {168, 235, 230, 235}, tile_link_s{}}}},
        // The first of four: the ring's link 0 ends at it, link 1 starts at it.
        {"first of four", 4, 0, 30, 0, {40, 20}, {{{408, 245, 40, 215}, {108, 215, 120, 225}, l2, l3}}},
        // The last of four: link 3 ends at it, link 0 starts at it.
        {"last of four", 4, 3, 0, -10, {340, 40}, {{{408, 235, 10, 215}, l1, l2, {298, 235, 340, 235}}}},
        // Past the left and top edges the tile stops at 0.
        {"past the edges", 2, 1, -500, -500, {0, 0}, {{tile_link_s{}, {78, 215, 0, 195}, tile_link_s{}, tile_link_s{}}}},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        DeploymentLayout l = with_tiles(c.tiles);
        l.move_tile(c.tile, c.dx, c.dy);
        EXPECT_EQ(l.tile_position(c.tile), c.position);
        EXPECT_EQ(l.links(), c.links);
    }
}

TEST(DeploymentLayout, DraggingATileThatIsNotPlacedChangesNothing)
{
    DeploymentLayout l = with_tiles(2);
    const auto links = l.links();
    l.move_tile(2, 10, 10);
    l.move_tile(-1, 10, 10);
    EXPECT_EQ(l.links(), links);
    EXPECT_EQ(l.tile_position(1), QPoint(120, 30));
}

TEST(DeploymentLayout, TilePictureGeometry)
{
    // Rectangles are left, top, right, bottom with the right and bottom edge outside.
    struct case_s {
        int cell;
        int left, top, right, bottom;
    };
    const case_s cases[] = {
        {0, 0, 19, 10, 28},    {1, 0, 29, 10, 38},    {15, 0, 169, 10, 178},
        {16, 58, 19, 68, 28},  {31, 58, 169, 68, 178}, {32, 0, 190, 10, 199},
        {33, 58, 190, 68, 199},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.cell);
        const QRect r = tile_cell_rect(c.cell);
        EXPECT_EQ(r.left(), c.left);
        EXPECT_EQ(r.top(), c.top);
        EXPECT_EQ(r.left() + r.width(), c.right);
        EXPECT_EQ(r.top() + r.height(), c.bottom);
    }
    EXPECT_TRUE(tile_cell_rect(-1).isNull());
    EXPECT_TRUE(tile_cell_rect(34).isNull());
    const QRect frame = tile_frame_rect();
    EXPECT_EQ(frame, QRect(5, 1, 59, 219));
    EXPECT_EQ(tile_caption_up(3), "ID #3");
    EXPECT_EQ(tile_caption_down(0), "Ring #0");
    EXPECT_EQ(tile_name(2), "DSP2");
}
