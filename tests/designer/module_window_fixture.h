#pragma once
// Common set-up of the module window tests: a fresh program (design data, control registry,
// module windows, output queue), a program folder of its own (the build's installation files
// linked into it, plus the tables a test writes), the shared control bitmaps, the main window
// with its Window menu, the module catalogue and library, and an empty parameter table. Modules are made either through the design model
// (placing a catalogue type, as a drop does) or straight from a table written by the test.
#include "app/main_form.h"
#include "app/shell.h"
#include "controls/graphic_globe.h"
#include "core/orv.h"
#include "designer/component_form.h"
#include "designer/module_window_services.h"
#include "dsp/block_parameters.h"
#include "dsp/dsp_design_host.h"
#include "dsp/dsp_design.h"
#include "dsp/dsp_output.h"
#include "dsp/fn_library.h"
#include "platform/paths.h"
#include "support/msgbox_recorder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include "support/attached_test_link.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace mwtest {

// Catalogue rows of the starter types, used only where the installed catalogue lacks them.
struct starter_type_s {
    const char* name;        // catalogue column 1 (the palette text, the window's caption)
    int32_t type_id;         // catalogue column 16
    const char* table;       // element table
    const char* catalogue_row;
};

inline const std::vector<starter_type_s>& starter_types()
{
    static const std::vector<starter_type_s> types = {
        {"Delay_1output", 4, "El_Delay_1output",
         "Delay_1output,2,,El_Delay_1output,Fn_Delay_1output,Delay,70,20,1,1,,3,0,0E,0E,4"},
        {"BigMixer_1", 32, "El_BigMixer_1",
         "BigMixer_1,2,,El_BigMixer_1,Fn_BigMixer_1,Mixer 4x4,70,50,4,4,,3,0,0000E,0000E,32"},
        {"Eq_4_Band", 66, "El_Eq_4_Band",
         "Eq_4_Band,2,,El_Eq_4_Band,Fn_Eq_4_Band,EQ 4 Band,70,20,1,1,,3,0,0E,0E,66"},
        {"Compressor", 45, "El_Compressor",
         "Compressor,2,,El_Compressor,Fn_Compressor,Compressor,70,20,1,1,,3,0,0E,0E,45"},
        {"Filter_High_Low_Pass", 72, "El_Filter_High_Low_Pass",
         "Filter_High_Low_Pass,2,,El_Filter_High_Low_Pass,Fn_Filter_High_Low_Pass,HL Pass,70,20,1,1,,3,0,0E,0E,72"},
        {"5*1", 196, "El_Selector_5",
         "5*1,2,,El_Selector_5,Fn_Selector_5,Selector 5,70,50,5,1,,3,0,00000E,0E,196"},
        {"Filter_Band_Pass", 73, "El_Filter_Band_Pass",
         "Filter_Band_Pass,2,,El_Filter_Band_Pass,Fn_Filter_Band_Pass,Band Pass,70,20,1,1,,3,0,0E,0E,73"},
        {"Filter_Crossover_2_Way", 77, "El_Filter_Crossover_2_Way",
         "Filter_Crossover_2_Way,2,,El_Filter_Crossover_2_Way,Fn_Filter_Crossover_2_Way,Crossover 2,70,30,1,2,,3,0,0E,00E,77"},
        {"Filter_Crossover_3_Way", 78, "El_Filter_Crossover_3_Way",
         "Filter_Crossover_3_Way,2,,El_Filter_Crossover_3_Way,Fn_Filter_Crossover_3_Way,Crossover 3,70,40,1,3,,3,0,0E,000E,78"},
        {"Comp-Limiter", 46, "El_Comp_Limiter",
         "Comp-Limiter,2,,El_Comp_Limiter,Fn_Comp_Limiter,Comp-Limiter,70,20,1,1,,3,0,0E,0E,46"},
    };
    return types;
}

// A program folder of the test's own: every installation file of the build linked in, the
// catalogue copied (with the starter rows it lacks appended), and room for test tables.
class TestHome {
public:
    TestHome()
    {
        const QString bin = QStringLiteral(TESSALY_BIN_DIR);
        const QString root = dir_.path();
        for (const QString& entry : QDir(bin).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (entry == QLatin1String("Data"))
                continue;
            QFile::link(bin + QLatin1Char('/') + entry, root + QLatin1Char('/') + entry);
        }
        QDir(root).mkpath(QStringLiteral("Data"));
        const QDir data(bin + QStringLiteral("/Data"));
        for (const QString& f : data.entryList(QDir::Files)) {
            if (f == QLatin1String("Fun_Obj_table.csv"))
                continue;
            QFile::link(data.filePath(f), root + QStringLiteral("/Data/") + f);
        }
        QFile cat(data.filePath(QStringLiteral("Fun_Obj_table.csv")));
        QByteArray catalogue = cat.open(QIODevice::ReadOnly) ? cat.readAll() : QByteArray();
        if (!catalogue.isEmpty() && !catalogue.endsWith('\n'))
            catalogue += '\n';
        for (const auto& t : starter_types()) {
            const QByteArray id = "," + QByteArray::number(t.type_id);
            bool present = false;
            for (const QByteArray& line : catalogue.split('\n'))
                if (line.trimmed().endsWith(id) && line.split(',').value(3) == t.table)
                    present = true;
            if (!present)
                catalogue += QByteArray(t.catalogue_row) + '\n';
        }
        write(QStringLiteral("Data/Fun_Obj_table.csv"), catalogue);
        old_ = qgetenv("TESSALY_HOME");
        qputenv("TESSALY_HOME", root.toLocal8Bit() + '/');
    }
    ~TestHome() { qputenv("TESSALY_HOME", old_); }

    // Writes a file of the program folder (replacing a link of the same name).
    void write(const QString& relative, const QByteArray& content) const
    {
        const QString path = dir_.path() + QLatin1Char('/') + relative;
        QFile::remove(path);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(content);
    }
    // Writes an element table into the Data folder.
    void table(const QString& name, const QByteArray& content) const
    {
        write(QStringLiteral("Data/") + name + QStringLiteral(".csv"), content);
    }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray old_;
};

// The send path with the rows it was asked to send recorded.
struct RecordingOutput : ParameterOutput {
    using ParameterOutput::ParameterOutput;
    std::vector<int> dsp_rows, mcu_rows;
    void send_dsp_parameter(int row) override
    {
        dsp_rows.push_back(row);
        ParameterOutput::send_dsp_parameter(row);
    }
    void send_mcu_parameter(int row) override
    {
        mcu_rows.push_back(row);
        ParameterOutput::send_mcu_parameter(row);
    }
};

class ModuleWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!control_bitmaps_loaded()) {
            QString error;
            ASSERT_TRUE(load_control_bitmaps(&error)) << error.toStdString();
        }
        shell.library.load_catalogue();
        shell.library.init_dsp_function_lib();
        editor_kind = document_kind::single_design;
        set_on_line(false);
        // A designer works on the panels (nobody else puts them into edit mode).
        shell.session.logged_user.rights = kDesignerRights;
        main = std::make_unique<TMainForm>(shell);
        shell.windows.MainForm = main.get();
        // The program sends through the recording path.
        shell.output_in_use = &output;
        shell_objects_s objects = shell.objects();
        shell.module_windows.set_shell_objects(objects);
        shell.output_queue.set_sender([this](int row) { output.send_dsp_parameter(row); });
        // As the main window's first showing leaves it: the default knob face first.
        picture_list = QStringList{platform::program_file(QStringLiteral("05.bmp"))};
        design_form = std::make_unique<QWidget>();
        design_form->move(100, 100);
        shell.design_windows.set_slot(kSingleDesignSlot, design_form.get());
        design = std::make_unique<DspDesign>(shell.design_env());
        boxes.calls.clear();
    }

    void TearDown() override
    {
        for (auto& m : nodes)
            delete module_window(m.get());
        nodes.clear();
        types.clear();
        design.reset();
        shell.design_windows.set_slot(kSingleDesignSlot, nullptr);
        design_form.reset();
        shell.windows.MainForm = nullptr;
        main.reset();
        set_on_line(false);
    }

    // The rows of a module of a test table (as the module library builds them when a module is
    // placed); `id` is the module id, the design's unit number its DSP index.
    dsp_node_s* make_rows(const QString& table, uint32_t id = 0x00050000, DspDesign* in = nullptr)
    {
        DspDesign& d = in ? *in : *design;
        auto type = std::make_unique<fn_descriptor_s>();
        type->element_table_name = table.toLatin1();
        auto node = std::make_unique<dsp_node_s>();
        node->id = id;
        node->type = type.get();
        node->owner = &d;
        node->x = 40;
        node->y = 30;
        node->width = 70;
        QStringList errors;
        build_block_parameters(ctx, *node, static_cast<int32_t>(id), static_cast<int32_t>(d.brix_unit), &errors);
        for (const QString& e : errors) // as the design shows the reader's errors
            platform::message_box(QStringLiteral("Error"), e, platform::MsgIcon::Stop);
        dsp_node_s* m = node.get();
        types.push_back(std::move(type));
        nodes.push_back(std::move(node));
        return m;
    }
    // The module's window: mode 0 (just placed) or, `loaded`, mode 1 (rows from a document).
    // The module's title is `name` unless it has one.
    TComponentForm* make_window(dsp_node_s* m, bool loaded = false, const char* name = "Test")
    {
        if (m->title.isEmpty())
            m->title = name;
        return shell.module_windows.create(m->owner ? *m->owner : *design, m, name, loaded);
    }
    TComponentForm* make_module(const QString& table, uint32_t id = 0x00050000, const char* name = "Test",
                                bool loaded = false, DspDesign* in = nullptr)
    {
        return make_window(make_rows(table, id, in), loaded, name);
    }
    // A module's control window, null when none.
    TComponentForm* module_window(const dsp_node_s* m) { return shell.module_windows.window_of(m); }
    void show_module_control_window(dsp_node_s* m) { shell.module_windows.show(m); }

    // The last module made.
    dsp_node_s* last_node() const { return nodes.empty() ? nullptr : nodes.back().get(); }

    // Rows of the module whose window is `w`, in order.
    std::vector<int> rows_of(const TComponentForm* w) const
    {
        std::vector<int> rows;
        for (int i = 0; i < static_cast<int>(parameter_table.size()); ++i) {
            const auto& r = parameter_table[static_cast<size_t>(i)];
            if (r.module_id == static_cast<int32_t>(w->module_id) && r.dsp_index == w->dsp_number)
                rows.push_back(i);
        }
        return rows;
    }

    // The controls bound to a row.
    QWidget* main_control(int row) const { return shell.controls.main_control(row); }
    void add_mirror(int row, QWidget* mirror) { shell.controls.add_mirror(row, mirror); }
    void clear_mirrors(int row)
    {
        const std::vector<QWidget*> mirrors = shell.controls.mirrors(row);
        for (QWidget* m : mirrors)
            shell.controls.remove_mirror(row, m);
    }

    // The operations on rows and controls, by their own names.
    void set_param_widgets(uint8_t, int row, QWidget* sender) { ctx.announce_row_value(row, value_origin::document, sender); }
    void set_param_widgets_mode(int mode) { shell.controls.set_param_widgets_mode(mode); }
    IntrusiveRing<ttl_binding_s>& binding_ring(int kind) { return ctx.binding_ring(kind); }
    // The control a binding node stands for.
    QWidget* node_control(const ttl_binding_s& n) const { return shell.controls.binding_control(n); }
    // The second-level window of a module window's element group, null when none.
    static TComponentForm* level_window_of(const TComponentForm* w, const QByteArray& group)
    {
        for (const auto& [name, window] : w->level_windows)
            if (name == group)
                return window.data();
        return nullptr;
    }

    // Rows queued for output, then what one tick of the 50 ms timer sends, in order.
    std::vector<int> queued() const { return shell.output_queue.rows(); }
    std::vector<int> tick_output()
    {
        output.dsp_rows.clear();
        shell.output_queue.tick();
        return output.dsp_rows;
    }
    const std::vector<int>& sent_mcu_rows() const { return output.mcu_rows; }

    MsgBoxRecorder boxes;
    TestHome home;
    ProgramShell shell;
    AttachedTestLink test_link{shell};
    // The processor acknowledged (true) or the link is off line (false).
    void set_on_line(bool on) { test_link.set_on_line(on); }
    RecordingOutput output{shell.context, shell.link};
    DesignContext& ctx = shell.context;
    std::vector<parameterlist>& parameter_table = ctx.parameter_table;
    document_kind& editor_kind = ctx.editor_kind;
    QStringList& picture_list = ctx.picture_list;
    std::vector<CopyObject>& control_clipboard = ctx.control_clipboard;
    IntrusiveRing<button_group_s>& button_groups = ctx.button_groups;
    std::unique_ptr<TMainForm> main;
    // The shell's main window and status window, by their own names.
    TMainForm*& MainForm = shell.windows.MainForm;
    TMSGForm*& MSGForm = shell.windows.MSGForm;
    std::unique_ptr<QWidget> design_form;
    std::unique_ptr<DspDesign> design;
    std::vector<std::unique_ptr<fn_descriptor_s>> types;
    std::vector<std::unique_ptr<dsp_node_s>> nodes;

    // The Window menu's windows.
    bool listed_in_window_menu(QWidget* w) const { return MainForm && MainForm->window_menu_windows().contains(w); }
};

// The controls of a window of one class, in creation order.
template <class T>
std::vector<T*> controls_of(QWidget* w)
{
    const QList<T*> list = w->findChildren<T*>(QString(), Qt::FindDirectChildrenOnly);
    return std::vector<T*>(list.begin(), list.end());
}

inline void send_mouse(QWidget* w, QEvent::Type type, int x, int y, Qt::MouseButton button,
                       Qt::MouseButtons buttons)
{
    const QPointF local(x, y);
    QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

inline void click(QWidget* w, int x, int y)
{
    send_mouse(w, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
    send_mouse(w, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
}

} // namespace mwtest
