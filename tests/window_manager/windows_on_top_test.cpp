// Windows that stay on top, opened while another window of the program is the one the user
// works in, through the started program with the processor simulator, on an X server with a
// window manager: "Version Check" open (Help), then "Store preset" (Compile) or "VR Calibration"
// (Tools). The window that stays on top stands above every window of the program that does not,
// and a click on its button where the X server shows it reaches it ("Store" starts the store).
#include "box_clicker.h"
#include "identified_program_fixture.h"
#include "support/pump.h"

#include "comm/store_steps.h"
#include "comm/ui/config_form.h"
#include "comm/ui/getver_form.h"
#include "comm/ui/rs232_adj_form.h"
#include "platform/msgbox.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QStringList>

#include <functional>

namespace {
constexpr int kStackingLimitMs = 5000;
} // namespace

class WindowsOnTop : public IdentifiedProgramOnServer {
protected:
    // The program's windows that show, do not stay on top and stand above `w` on the server.
    QStringList standing_above(QWidget* w) const
    {
        QStringList out;
        const int own = x.stack_index(uint32_t(w->winId()));
        for (QWidget* other : QApplication::topLevelWidgets()) {
            if (other == w || !other->isVisible() || !other->testAttribute(Qt::WA_WState_Created)
                || other->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
                continue;
            const Qt::WindowType type = other->windowType();
            if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
                continue;
            const uint32_t id = uint32_t(other->winId());
            if (x.viewable(id) && x.stack_index(id) > own)
                out << other->objectName();
        }
        return out;
    }
};

TEST_F(WindowsOnTop, AWindowThatStaysOnTopOpensAboveTheWindowTheUserWorksIn)
{
    struct on_top_case_s {
        const char* name;
        std::function<QAction*()> command;
        std::function<QWidget*()> window;
    };
    const on_top_case_s cases[] = {
        {"VR Calibration", [this] { return MainForm->VRadjust1; },
         [this]() -> QWidget* { return shell.windows.RS232_adj_Fm; }},
        // Last: the store it starts leaves the processor on line.
        {"Store preset", [this] { return MainForm->Configure1; },
         [this]() -> QWidget* { return shell.windows.ConfigForm; }},
    };
    for (const on_top_case_s& c : cases) {
        SCOPED_TRACE(c.name);
        MainForm->VerCheck1->trigger();
        TGetVer_Form* versions = shell.windows.GetVer_Form;
        ASSERT_TRUE(shown_by_server(x, versions));
        // The user works in Version Check: a click inside it, beside its controls.
        x.click(x.to_root(uint32_t(versions->winId()), QPoint(3, 3)));
        deliver_posted();
        c.command()->trigger();
        QWidget* on_top = c.window();
        ASSERT_TRUE(shown_by_server(x, on_top));
        QStringList above;
        // The window manager stacks it as it maps it: it is above once it has done so.
        const bool stands_above = pump_until([&] {
            above = standing_above(on_top);
            return above.isEmpty();
        }, kStackingLimitMs);
        EXPECT_TRUE(stands_above) << "under " << above.join(QStringLiteral(", ")).toStdString();
        if (on_top == shell.windows.ConfigForm) {
            TConfigForm* store = shell.windows.ConfigForm;
            click_on_server(x, store->Store_Btn);
            EXPECT_TRUE(pump_until([&] { return store->steps().running(); }, kStackingLimitMs))
                << "a click on Store where the server shows it starts the store";
            run_store_steps(store->steps());
            continue;
        }
        on_top->close();
        versions->close();
        deliver_posted();
    }
}
