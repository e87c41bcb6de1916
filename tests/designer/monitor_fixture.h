#pragma once
// A Monitor window and the tool palette over a fresh program (module windows made from the
// test tables), driven by real mouse and key events offscreen.
#include "module_tables.h"
#include "module_window_fixture.h"

#include "app/design_windows.h"
#include "app/msg_form.h"
#include "controls/bmp_knob.h"
#include "core/ui/tree_form.h"
#include "dsp/ui/dspd_form.h"
#include "controls/control_registry.h"
#include "core/doc/doc_panel_sections.h"
#include "core/document_reader.h"
#include "designer/image_form.h"
#include "designer/mode_form.h"
#include "designer/panel/panel_session.h"

#include <QImage>
#include <QKeyEvent>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace montest {

// A Monitor section as the document writes it.
inline QByteArray bytes_of(const monitor_section_s& s)
{
    QByteArray out;
    write_monitor_section(out, s);
    return out;
}

using namespace mwtest;

class MonitorTest : public ModuleWindowTest {
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        monitor = std::make_unique<TImageForm>(shell.panels, shell.label_texts);
        shell_objects_s objects = shell.objects();
        objects.output = &output;
        monitor->set_shell_objects(objects);
        monitor->move(0, 0);
        palette = std::make_unique<TModeForm>(shell.panels);
    }
    void TearDown() override
    {
        palette.reset();
        monitor.reset();
        ModuleWindowTest::TearDown();
    }

    PanelSession& session() { return shell.panels; }

    // A Monitor section read back from its bytes over the design's rows; what the reader
    // complains of fails the test.
    monitor_section_s read_back(const QByteArray& bytes)
    {
        DocReader in(bytes);
        monitor_section_s s;
        EXPECT_TRUE(read_monitor_section(in, static_cast<int32_t>(parameter_table.size()), s))
            << in.error().message().toStdString();
        return s;
    }

    // A design window of the single design, with the status window and the "Components" palette
    // it reports to, as the main window makes them; null when it cannot be made.
    TDSPDForm* open_design_window()
    {
        shell.design_windows.set_slot(kSingleDesignSlot, nullptr);
        MSGForm = new TMSGForm;
        MSGForm->set_design_context(&ctx);
        shell.windows.TreeForm = new TTreeForm;
        shell.windows.TreeForm->set_library(&shell.library);
        return new_dsp_window(shell, true);
    }
    // Frees what open_design_window() made.
    void close_design_window()
    {
        close_dsp_window(shell);
        delete shell.windows.TreeForm;
        shell.windows.TreeForm = nullptr;
        delete MSGForm;
        MSGForm = nullptr;
    }
    PanelModel& model() { return monitor->editor().model(); }
    QWidget* canvas() const { return monitor->canvas(); }

    // Mouse events on the panel (client points) and on a placed control (its own points).
    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton) { send_mouse(canvas(), QEvent::MouseButtonPress, p.x(), p.y(), b, b); }
    void move_to(QPoint p, Qt::MouseButtons held = Qt::LeftButton)
    {
        send_mouse(canvas(), QEvent::MouseMove, p.x(), p.y(), Qt::NoButton, held);
    }
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton) { send_mouse(canvas(), QEvent::MouseButtonRelease, p.x(), p.y(), b, Qt::NoButton); }
    void click_at(QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        press(p, b);
        release(p, b);
    }
    void drag(QPoint from, QPoint to)
    {
        press(from);
        move_to(to);
        release(to);
    }
    // A right click on the panel: the insert point of Paste and "AddLabel".
    void right_click(QPoint p) { click_at(p, Qt::RightButton); }
    void key(Qt::Key k, QWidget* to = nullptr)
    {
        const QString text = k >= Qt::Key_A && k <= Qt::Key_Z ? QString(QChar(u'a' + (k - Qt::Key_A))) : QString();
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(to ? to : canvas(), &e);
    }

    // A tool of the palette pressed with its own button (edit mode follows).
    void use_tool(panel_tool t)
    {
        if (session().palette().tool() != t)
            palette->tool_button(t)->click();
        ASSERT_EQ(session().palette().tool(), t);
        ASSERT_TRUE(session().palette().edit_mode());
    }

    // Copies a row's main control into the control clipboard, as its "Copy" item does.
    void copy_row(int row) { control_clipboard.push_back({row, control_class_name(main_control(row))}); }
    // Pastes the clipboard at a point, through the panel's popup item.
    std::vector<QWidget*> paste_at(QPoint p)
    {
        const size_t before = monitor->placed_controls().size();
        right_click(p);
        monitor->Paste1->trigger();
        const std::vector<QWidget*> all = monitor->placed_controls();
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }

    // The panel as it shows.
    QImage panel_image() const { return monitor->scroll_area()->viewport()->grab().toImage(); }

    // A bitmap file of a colour and size in the test's folder.
    QString bitmap_file(const QString& name, QSize size, QColor colour)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        const QString path = files.filePath(name);
        img.save(path, "BMP");
        return path;
    }
    // Loads a picture at the last right-click point through the popup's "LoadPicture".
    void load_picture(const QString& path)
    {
        monitor->choose_picture_file = [path] { return path; };
        monitor->LoadPicture2->trigger();
    }

    QTemporaryDir files;
    std::unique_ptr<TImageForm> monitor;
    std::unique_ptr<TModeForm> palette;
};

} // namespace montest
