/*
 * Keeps the top-left corners of up to kMaxDspTiles tiles and the link line into each one, and
 * gives the fixed geometry of a tile's picture. Tiles are only ever appended, so tile n exists
 * exactly when n is below count_. Link n runs from tile n-1 into tile n, and link 0 runs from the
 * last slot into tile 0. add_tile and move_tile keep links_ in step by recomputing each link that
 * touches the tile they change, and drawn_links reports which links are in use.
 */
#include "dsp/deployment_layout.h"

#include <algorithm>

namespace {
// A rectangle given as left, top, right, bottom with the right and bottom edges outside it.
QRect ltrb(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }
} // namespace

tile_link_s DeploymentLayout::link_between(QPoint from_tile, QPoint to_tile)
{
    // The link leaves the right edge of one tile and enters the left edge of the next. Tiles at
    // (0, 0) and (100, 0) give (68, 195)-(100, 195).
    return {from_tile.x() + kTileWidth, from_tile.y() + kTileLinkY, to_tile.x(), to_tile.y() + kTileLinkY};
}

void DeploymentLayout::update_link(int n)
{
    // Link 0 always reads slot 3, so callers update it only once four tiles exist.
    const int from = n == 0 ? kMaxDspTiles - 1 : n - 1;
    links_[static_cast<size_t>(n)] = link_between(tiles_[static_cast<size_t>(from)], tiles_[static_cast<size_t>(n)]);
}

void DeploymentLayout::set_area(QSize area)
{
    // Negative sizes become 0, and sizes above 32767 are held at 32767.
    area_ = QSize(std::clamp(area.width(), 0, kMaxDeploymentArea), std::clamp(area.height(), 0, kMaxDeploymentArea));
}

QPoint DeploymentLayout::place_inside(int64_t x, int64_t y) const
{
    // An area narrower than a tile gives right 0, so every x clamps to 0. A width of 500 gives
    // right 432, so an x of 600 becomes 432.
    const int64_t right = std::max(0, area_.width() - kTileWidth);
    const int64_t bottom = std::max(0, area_.height() - kTileHeight);
    // The 64-bit arguments let out-of-range inputs clamp without overflowing int.
    return QPoint(static_cast<int>(std::clamp<int64_t>(x, 0, right)), static_cast<int>(std::clamp<int64_t>(y, 0, bottom)));
}

tile_drop DeploymentLayout::add_tile(const QString& text, int32_t x, int32_t y, tile_place place)
{
    if (count_ >= kMaxDspTiles)
        return tile_drop::too_many;
    if (text != kBrixUnitEntry)
        return tile_drop::not_a_unit;
    const int c = count_;
    // as_stored clamps only to the largest area, so a stored tile can lie outside the current
    // area.
    tiles_[static_cast<size_t>(c)] = place == tile_place::as_stored
                                         ? QPoint(std::clamp(x, 0, kMaxTileLeft), std::clamp(y, 0, kMaxTileTop))
                                         : place_inside(x, y);
    // The first tile has no incoming link. The fourth tile gets its own link, and link 0 from it
    // back to tile 0 closes the ring.
    if (c >= 1)
        update_link(c);
    if (c == kMaxDspTiles - 1)
        update_link(0);
    count_ = c + 1;
    return tile_drop::placed;
}

void DeploymentLayout::move_tile(int n, int32_t dx, int32_t dy)
{
    if (n < 0 || n >= count_)
        return;
    QPoint& p = tiles_[static_cast<size_t>(n)];
    // A tile that lies beyond the area (as a document placed it) goes no farther out.
    const int right = std::max({0, area_.width() - kTileWidth, p.x()});
    const int bottom = std::max({0, area_.height() - kTileHeight, p.y()});
    // The sums are taken in 64 bits, so a huge dx or dy cannot overflow before clamping.
    p = QPoint(static_cast<int>(std::clamp<int64_t>(int64_t(p.x()) + dx, 0, right)),
               static_cast<int>(std::clamp<int64_t>(int64_t(p.y()) + dy, 0, bottom)));
    // The incoming link: from the tile before (the ring's link 0 only once it is closed).
    if (n != 0 || count_ == kMaxDspTiles)
        update_link(n);
    // The outgoing link: to the tile after, when there is one.
    const int next = (n + 1) % kMaxDspTiles;
    // For tile 3 in a full ring, next wraps to 0 and link 0 follows the tile.
    if (n + 1 < count_ || count_ == kMaxDspTiles)
        update_link(next);
}

QSize DeploymentLayout::extent() const
{
    QSize out;
    // Tiles at (0, 0) and (100, 50) give an extent of 168 x 270.
    for (int n = 0; n < count_; ++n) {
        const QPoint& p = tiles_[static_cast<size_t>(n)];
        out = out.expandedTo(QSize(p.x() + kTileWidth, p.y() + kTileHeight));
    }
    return out;
}

QPoint DeploymentLayout::tile_position(int n) const
{
    return n >= 0 && n < count_ ? tiles_[static_cast<size_t>(n)] : QPoint();
}

std::vector<int> DeploymentLayout::drawn_links() const
{
    std::vector<int> out;
    for (int k = 0; k < count_; ++k)
        if (k != 0 || count_ == kMaxDspTiles)
            out.push_back(k);
    return out;
}

QRect tile_frame_rect() { return ltrb(5, 1, 64, 220); }

QRect tile_cell_rect(int cell)
{
    if (cell < 0 || cell >= kTileCells)
        return QRect();
    // Cells 32 and 33 are the two extra cells below the left and right columns.
    if (cell == 2 * kTileCellRows)
        return ltrb(0, 190, 10, 199);
    if (cell == 2 * kTileCellRows + 1)
        return ltrb(58, 190, 68, 199);
    const int i = cell / kTileCellRows;
    const int j = cell % kTileCellRows;
    // Cell 17 gives column 1 and row 1, which is QRect(58, 29, 10, 9).
    return ltrb(58 * i, 10 * j + 19, 58 * i + 10, 10 * j + 28);
}

QString tile_caption_up(int n) { return QStringLiteral("ID #%1").arg(n); }
QString tile_caption_down(int n) { return QStringLiteral("Ring #%1").arg(n); }
QString tile_name(int n) { return QStringLiteral("DSP%1").arg(n); }
