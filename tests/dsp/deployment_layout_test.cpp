// The Machine Deployment layout: tile-count rules, link lines in placement order and the ring,
// dragging with the links following, and the tile picture's geometry.
#include "dsp/deployment_layout.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <limits>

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

// A tile lies inside its window whatever the drop or the drag asks: never left of or above 0,
// never past the right or bottom edge, and the link geometry never overflows.
TEST(DeploymentLayout, TilesStayInsideTheWindow)
{
    constexpr int kMax = std::numeric_limits<int32_t>::max();
    constexpr int kMin = std::numeric_limits<int32_t>::min();
    struct case_s {
        const char* what;
        QSize area;
        int x, y;       // the drop
        int dx, dy;     // then a drag
        QPoint dropped, dragged;
    };
    const case_s cases[] = {
        {"inside", {696, 480}, 10, 20, 5, 5, {10, 20}, {15, 25}},
        {"dropped at the bottom-right corner", {696, 480}, 690, 470, 0, 0, {628, 260}, {628, 260}},
        {"dragged past the right and bottom edges", {696, 480}, 600, 200, 500, 500, {600, 200}, {628, 260}},
        {"a drop at INT_MAX", {696, 480}, kMax, kMax, 0, 0, {628, 260}, {628, 260}},
        {"a drop at INT_MIN", {696, 480}, kMin, kMin, 0, 0, {0, 0}, {0, 0}},
        {"a drag by INT_MAX", {696, 480}, 10, 10, kMax, kMax, {10, 10}, {628, 260}},
        {"a drag by INT_MIN", {696, 480}, 10, 10, kMin, kMin, {10, 10}, {0, 0}},
        {"a million", {696, 480}, 1000000, -1000000, 0, 0, {628, 0}, {628, 0}},
        {"a window smaller than a tile", {50, 100}, 30, 30, 10, 10, {0, 0}, {0, 0}},
        {"no area set: the largest window", {}, kMax, kMax, 0, 0, {kMaxTileLeft, kMaxTileTop},
         {kMaxTileLeft, kMaxTileTop}},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        DeploymentLayout l;
        if (c.area.isValid())
            l.set_area(c.area);
        ASSERT_EQ(l.add_tile(kBrixUnitEntry, c.x, c.y), tile_drop::placed);
        EXPECT_EQ(l.tile_position(0), c.dropped);
        ASSERT_EQ(l.add_tile(kBrixUnitEntry, kMax, kMax), tile_drop::placed);
        l.move_tile(0, c.dx, c.dy);
        EXPECT_EQ(l.tile_position(0), c.dragged);
        const tile_link_s link = l.links()[1];
        EXPECT_EQ(link.x1, c.dragged.x() + kTileWidth);
        EXPECT_EQ(link.y1, c.dragged.y() + kTileLinkY);
        EXPECT_GE(link.x2, 0);
        EXPECT_LE(link.x2, kMaxTileLeft);
    }
}

// A tile read from a document keeps the place it was saved at, however small the window it
// opens in (only the range of window coordinates bounds it), the links and the extent follow
// it, and a drag moves it by what the pointer moved, never farther out than it lies: toward
// the area it goes as far as asked, outward it stays.
TEST(DeploymentLayout, ATileOfADocumentKeepsItsPlaceBeyondTheArea)
{
    constexpr int kMax = std::numeric_limits<int32_t>::max();
    struct case_s {
        const char* what;
        int x, y;       // the stored place
        int dx, dy;     // then a drag
        QPoint stored, dragged;
    };
    const case_s cases[] = {
        {"beyond the area, dragged inward", 1040, 630, -20, -10, {1040, 630}, {1020, 620}},
        {"beyond the area, dragged outward", 1040, 630, 30, 40, {1040, 630}, {1040, 630}},
        {"beyond the right edge, dragged down and left", 1040, 100, -30, 50, {1040, 100}, {1010, 150}},
        {"beyond the right edge, dragged past the bottom", 1040, 100, 0, 1000, {1040, 100}, {1040, 260}},
        {"inside the area", 10, 20, 5, 5, {10, 20}, {15, 25}},
        {"past the range of window coordinates", kMax, -5, 0, 0, {kMaxTileLeft, 0}, {kMaxTileLeft, 0}},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        DeploymentLayout l;
        l.set_area({696, 480});
        ASSERT_EQ(l.add_tile(kBrixUnitEntry, 40, 30), tile_drop::placed);
        ASSERT_EQ(l.add_tile(kBrixUnitEntry, c.x, c.y, tile_place::as_stored), tile_drop::placed);
        EXPECT_EQ(l.tile_position(1), c.stored);
        EXPECT_EQ(l.links()[1], DeploymentLayout::link_between({40, 30}, c.stored));
        EXPECT_EQ(l.extent(), QSize(std::max(40, c.stored.x()) + kTileWidth, std::max(30, c.stored.y()) + kTileHeight));
        l.move_tile(1, c.dx, c.dy);
        EXPECT_EQ(l.tile_position(1), c.dragged);
        EXPECT_EQ(l.links()[1].x2, c.dragged.x());
    }
    // A drop still stays inside the area.
    DeploymentLayout l;
    l.set_area({696, 480});
    ASSERT_EQ(l.add_tile(kBrixUnitEntry, 1040, 630), tile_drop::placed);
    EXPECT_EQ(l.tile_position(0), QPoint(628, 260));
    EXPECT_TRUE(DeploymentLayout().extent().isEmpty());
}
