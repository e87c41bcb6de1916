#pragma once
// The pictures of a design window's modules, kept by module id. The plain picture (body,
// title lines, pin triangles) is drawn when a module first shows and again when its size,
// title or pins change; the shown picture (the plain one with the selection frame, pin marks
// and pin numbers) is drawn again only when the selection, a pin mark or a pin's use changed.
// The module records hold the geometry only (dsp/module_picture.h).
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <cstdint>
#include <unordered_map>
#include <vector>

struct dsp_node_s;

namespace module_colour {
inline const QColor body{117, 172, 255};
inline const QColor edit_background{225, 240, 255};
inline const QColor wire_background{209, 255, 187};
inline const QColor loop_wire{255, 127, 0};
inline const QColor active_wire{127, 127, 255};
inline const QColor idle_wire{187, 187, 187};
inline const QColor unused_pin_number{238, 238, 238};
inline const QColor hover_label{127, 0, 255};
} // namespace module_colour

class ModulePictures {
public:
    // The module's shown picture, drawn first when it is missing or out of date.
    const QImage& shown(const dsp_node_s& m);
    // Forgets the pictures of modules that are not in `modules`.
    void keep_only(const std::vector<dsp_node_s*>& modules);
    void clear() { entries_.clear(); }
    int size() const { return static_cast<int>(entries_.size()); }
    // Plain and shown pictures drawn so far (a picture found up to date is not counted).
    int drawn() const { return drawn_; }

private:
    struct entry_s {
        QByteArray plain_key; // size, title lines and pins the plain picture was drawn with
        QImage plain;
        QByteArray shown_key; // selection, marks and used flags the shown picture was drawn with
        QImage shown;
    };

    void draw_plain(const dsp_node_s& m, entry_s& e);
    void draw_shown(const dsp_node_s& m, entry_s& e);

    std::unordered_map<uint32_t, entry_s> entries_;
    int drawn_ = 0;
};
