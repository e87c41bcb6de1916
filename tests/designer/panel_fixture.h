/*
 * Builds one Monitor editor over a shared session and sizes its window to 638 by 473. It gathers
 * every control id that the editor reports as deleted. Its helpers turn palette clicks and mouse
 * presses into single calls, so tests can be written as tools, clicks and drags.
 */
#pragma once
// A panel session with a Monitor-window editor and a text measurer of fixed metrics, for the
// panel model tests.
#include "designer/panel/panel_editing.h"
#include "designer/panel/panel_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// gtest calls this overload to print a paint_op_s when an expectation on paint ops fails; the kind
// is printed as its integer value.
inline void PrintTo(const paint_op_s& op, std::ostream* os)
{
    *os << "{kind " << int(op.kind) << ", item " << op.item << ", (" << op.rect.left << ", " << op.rect.top << ", "
        << op.rect.right << ", " << op.rect.bottom << ")}";
}

// 7 pixels per character (8 when bold), 13 pixels high.
class FixedMeasure : public LabelTextMeasure {
public:
    QSize text_size(const label_look_s& look, const QByteArray& text) const override
    {
        // For example, "Knob" measures 28 by 13 in plain style and 32 by 13 in bold.
        const int per_char = look.font_style == kLabelBold ? 8 : 7;
        return {per_char * static_cast<int>(text.size()), 13};
    }
};

inline rect_s rect_xywh(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }

struct panel_fixture : ::testing::Test {
    FixedMeasure measure;
    PanelSession session;
    // Declared after measure and session, so both already exist when the editor is built from
    // them.
    std::unique_ptr<PanelEditor> monitor = std::make_unique<PanelEditor>(panel_kind::monitor, session, measure);
    std::vector<panel_control_id> deleted;

    panel_fixture()
    {
        monitor->set_window_size({638, 473});
        // Appends rather than replaces, so the ids from several deletions pile up in the order
        // they were reported.
        monitor->controls_deleted = [this](const std::vector<panel_control_id>& ids) {
            deleted.insert(deleted.end(), ids.begin(), ids.end());
        };
    }
    PanelModel& model() { return monitor->model(); }
    // Edit mode with the given tool down.
    void use_tool(panel_tool t)
    {
        // click_tool is called only when another tool is down. An ASSERT failing here returns from
        // this helper, not from the calling test.
        if (session.palette().tool() != t)
            session.click_tool(t);
        ASSERT_TRUE(session.palette().edit_mode());
        ASSERT_EQ(session.palette().tool(), t);
    }
    void click(QPoint p, panel_button b = panel_button::left)
    {
        monitor->mouse_down(b, p);
        monitor->mouse_up(b, p);
    }
    void drag(QPoint from, QPoint to)
    {
        // Exactly one move is sent, so the editor sees the whole offset in one step.
        monitor->mouse_down(panel_button::left, from);
        monitor->mouse_move(to);
        monitor->mouse_up(panel_button::left, to);
    }
};
