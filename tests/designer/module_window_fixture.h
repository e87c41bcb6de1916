#pragma once
// Common set-up of the module window tests: a program folder of its own (the build's
// installation files linked into it, plus the tables a test writes), the shared control
// bitmaps, the main window with its Window menu and output queue, the module catalogue and
// library, and an empty parameter table. Modules are made either through the design model
// (placing a catalogue type, as a drop does) or straight from a table written by the test.
#include "controls/graphic_globe.h"
#include "core/channel_binding.h"
#include "core/globe.h"
#include "app/main_form.h"
#include "core/orv.h"
#include "core/param_table.h"
#include "designer/component_form.h"
#include "designer/module_window_services.h"
#include "dsp/block_parameters.h"
#include "dsp/design_services.h"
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
        {"Selector_5", 196, "El_Selector_5",
         "Selector_5,2,,El_Selector_5,Fn_Selector_5,Selector 5,70,50,5,1,,3,0,00000E,0E,196"},
    };
    return types;
}

// A program folder of the test's own: every installation file of the build linked in, the
// catalogue copied (with the starter rows it lacks appended), and room for test tables.
class test_home {
public:
    test_home()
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
    ~test_home() { qputenv("TESSALY_HOME", old_); }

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

class ModuleWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!control_bitmaps_loaded()) {
            QString error;
            ASSERT_TRUE(load_control_bitmaps(&error)) << error.toStdString();
        }
        reset_design_services();
        install_module_window_services();
        load_module_catalogue(nullptr);
        init_dsp_function_lib();
        editor_kind = 1;
        device_on_line = 0;
        parameter_table.clear();
        control_clipboard.clear();
        button_groups.clear();
        clear_ttl_lists();
        main = std::make_unique<TMainForm>();
        MainForm = main.get();
        // As the main window's first showing leaves it: the default knob face first.
        picture_list = QStringList{platform::program_file(QStringLiteral("05.bmp"))};
        design_form = std::make_unique<QWidget>();
        design_form->move(100, 100);
        design_windows[kSingleDesignSlot] = design_form.get();
        design = std::make_unique<DspDesign>();
        clear_sent_dsp_rows();
        clear_sent_mcu_rows();
        boxes.calls.clear();
    }

    void TearDown() override
    {
        for (auto& m : nodes)
            delete m->module_window;
        nodes.clear();
        types.clear();
        design.reset();
        design_windows[kSingleDesignSlot] = nullptr;
        design_form.reset();
        control_clipboard.clear();
        button_groups.clear();
        clear_ttl_lists();
        parameter_table.clear();
        MainForm = nullptr;
        main.reset();
        free_dsp_function_lib();
        delete module_catalogue;
        module_catalogue = nullptr;
        reset_design_services();
        editor_kind = 1;
        device_on_line = 0;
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
        module_first_row = static_cast<int32_t>(parameter_table.size());
        build_block_parameters(*node, static_cast<int32_t>(id), static_cast<int32_t>(d.brix_unit));
        dsp_node_s* m = node.get();
        types.push_back(std::move(type));
        nodes.push_back(std::move(node));
        return m;
    }
    // The module's window: mode 0 (just placed) or, `loaded`, mode 1 (rows from a document).
    TComponentForm* make_window(dsp_node_s* m, bool loaded = false, const char* name = "Test")
    {
        return create_module_control_window(m->owner ? *m->owner : *design, m, name, loaded);
    }
    TComponentForm* make_module(const QString& table, uint32_t id = 0x00050000, const char* name = "Test",
                                bool loaded = false, DspDesign* in = nullptr)
    {
        return make_window(make_rows(table, id, in), loaded, name);
    }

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

    // Rows queued for output, then what one tick of the 50 ms timer sends, in order.
    std::vector<int> queued() const { return main->dsp_output_queue().rows(); }
    std::vector<int> tick_output()
    {
        clear_sent_dsp_rows();
        main->dsp_output_queue().tick();
        return sent_dsp_rows();
    }

    MsgBoxRecorder boxes;
    test_home home;
    std::unique_ptr<TMainForm> main;
    std::unique_ptr<QWidget> design_form;
    std::unique_ptr<DspDesign> design;
    std::vector<std::unique_ptr<fn_descriptor_s>> types;
    std::vector<std::unique_ptr<dsp_node_s>> nodes;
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

// The Window menu's windows.
inline bool listed_in_window_menu(QWidget* w)
{
    return MainForm && MainForm->window_menu_windows().contains(w);
}

} // namespace mwtest
