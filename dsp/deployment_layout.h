#pragma once
// The layout of a BRIX system in the Machine Deployment window: up to four DSP tiles in
// placement order, the link lines that join each tile to the one placed before it (and, once
// four tiles exist, the last back to the first, closing the ring), dragging a tile with its
// links, and the geometry of a tile's picture. Plain code: the window places its tile widgets
// at these positions and draws these lines.
//
// Coordinates are client coordinates of the window's area; a tile's position is its top-left
// corner. A tile dropped or dragged stays wholly inside the area: never left of or above 0,
// never past its right or bottom edge (an area smaller than a tile holds it at 0). A tile of a
// document keeps the place it was saved at, wherever the area ends (the window shows as much
// area as its tiles reach), and a drag never takes it farther out than it lies.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

inline constexpr int kMaxDspTiles = 4;
inline constexpr int kTileWidth = 68;
inline constexpr int kTileHeight = 220;
// A link leaves a tile's right edge and enters the next tile's left edge at this height.
inline constexpr int kTileLinkY = 195;
// Two columns of 16 cells and two extra cells.
inline constexpr int kTileCellRows = 16;
inline constexpr int kTileCells = 2 * kTileCellRows + 2;

// The largest window a layout knows: the range of window coordinates. A tile place beyond
// kMaxTileLeft or kMaxTileTop can lie in no window.
inline constexpr int kMaxDeploymentArea = 32767;
inline constexpr int kMaxTileLeft = kMaxDeploymentArea - kTileWidth;
inline constexpr int kMaxTileTop = kMaxDeploymentArea - kTileHeight;

// The palette entry that places a DSP unit.
inline const QString kBrixUnitEntry = QStringLiteral("BRIX System");

// Texts of the Machine Deployment window.
namespace deployment_text {
inline const QString too_many = QStringLiteral("BRIX DSP need to be smaller than 4 piece");
inline const QString not_a_unit = QStringLiteral("Remote");
} // namespace deployment_text

// One link line, from (x1, y1) to (x2, y2).
struct tile_link_s {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const tile_link_s&) const = default;
};

// What a drop on the window did.
enum class tile_drop { placed, too_many, not_a_unit };
// Where a new tile goes: a drop keeps it inside the area; a tile read from a document keeps its
// stored place (within the largest area).
enum class tile_place { inside_area, as_stored };

class DeploymentLayout {
public:
    // The window's client size; tiles placed or moved from now on stay inside it (at most
    // kMaxDeploymentArea on either axis). The tiles already placed stay where they are.
    void set_area(QSize area);
    QSize area() const { return area_; }
    // The place nearest (x, y) at which a tile lies inside the area.
    QPoint place_inside(int64_t x, int64_t y) const;

    // A drop of the palette entry `text` at (x, y): with fewer than four tiles and the text
    // "BRIX System" a tile is placed there (moved inside the area where it would stick out;
    // as_stored: inside the largest area) with the next number, joined to the tile before it
    // (link n from tile n-1), and the fourth also to the first (link 0). Otherwise nothing
    // changes and the result says why.
    tile_drop add_tile(const QString& text, int32_t x, int32_t y, tile_place place = tile_place::inside_area);
    // Moves tile n by (dx, dy); a negative left or top becomes 0, and the tile stops at the
    // area's right and bottom edges, or where it lies when that is farther out. The links
    // touching the tile follow it. Nothing for a number that is not a placed tile.
    void move_tile(int n, int32_t dx, int32_t dy);
    // The size that holds every tile placed (empty without tiles).
    QSize extent() const;

    int tile_count() const { return count_; }
    // Top-left corner of tile n; (0, 0) for a number that is not a placed tile.
    QPoint tile_position(int n) const;
    // All four link records, by link number; a link not yet made is all zero.
    const std::array<tile_link_s, kMaxDspTiles>& links() const { return links_; }
    // The numbers of the links that are drawn: 1 .. count-1, and 0 once four tiles exist.
    std::vector<int> drawn_links() const;

    // Link n joins tile n-1 (n = 0: tile 3) to tile n at the link height.
    static tile_link_s link_between(QPoint from_tile, QPoint to_tile);

private:
    void update_link(int n);

    QSize area_{kMaxDeploymentArea, kMaxDeploymentArea};
    std::array<QPoint, kMaxDspTiles> tiles_{};
    std::array<tile_link_s, kMaxDspTiles> links_{};
    int count_ = 0;
};

// ---- the picture of a tile (68 x 220) ----------------------------------------------------------

// The frame: left, top, right, bottom (5, 1)-(64, 220) as a rectangle.
QRect tile_frame_rect();
// Cell 0..31: column i = cell / 16, row j = cell % 16 at (58i, 10j + 19)-(58i + 10, 10j + 28);
// cell 32 at (0, 190)-(10, 199), cell 33 at (58, 190)-(68, 199). An empty rectangle outside
// 0..33.
QRect tile_cell_rect(int cell);
// Where the upper and lower captions are drawn.
inline constexpr QPoint kTileCaptionUp{12, 2};
inline constexpr QPoint kTileCaptionDown{12, 186};
// Captions and name of tile n: "ID #n", "Ring #n", "DSPn".
QString tile_caption_up(int n);
QString tile_caption_down(int n);
QString tile_name(int n);
