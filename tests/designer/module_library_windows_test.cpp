// Every registered module type, placed in a real design window between the Input and the
// Output module (every input fed, every output reaching the Output, through a 16 x 16 mixer
// where a type has more outputs than the Output has inputs), compiles; every row that its
// function table binds gets its DSP address; its control window binds every row to a control
// (the level group's rows through the second-level window), fits a 1366 x 768 screen, and its
// graph buttons open their graph windows. Each window goes to the gallery as
// library_<type id>_<name>.png.
#include "module_window_fixture.h"
#include "support/gallery.h"

#include "app/design_windows.h"
#include "app/msg_form.h"
#include "controls/grp_btn.h"
#include "controls/simple_controls.h"
#include "core/ui/tree_form.h"
#include "dsp/compile_driver.h"
#include "dsp/fundef_table.h"
#include "dsp/ui/dspd_form.h"
#include "support/module_type_ids.h"

#include <QTreeWidgetItemIterator>

#include <cctype>
#include <set>

using namespace mwtest;

namespace {

constexpr int kScreenWidth = 1366, kScreenHeight = 768;
constexpr int kTitleBar = 30; // the frame's caption above the client area
constexpr int kEdgeMargin = 4; // room between a control and the window's right and bottom edges
constexpr int32_t kMixer16 = 34;

const fn_descriptor_s& registered_type(int index)
{
    return fn_catalogue()[static_cast<size_t>(registration_order()[static_cast<size_t>(index)])];
}

std::string picture_name(const fn_descriptor_s& d)
{
    std::string name = (d.type_id == kInputType || d.type_id == kOutputType ? d.description : d.name).toStdString();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return std::to_string(d.type_id) + "_" + name;
}

class ModuleLibraryWindows : public ModuleWindowTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        shell.design_windows.set_slot(kSingleDesignSlot, nullptr);
        MSGForm = new TMSGForm;
        MSGForm->set_design_context(&ctx);
        form = new_dsp_window(shell, true);
        ASSERT_NE(form, nullptr);
    }
    void TearDown() override
    {
        close_dsp_window(shell);
        delete MSGForm;
        MSGForm = nullptr;
        ModuleWindowTest::TearDown();
    }

    dsp_node_s* place(int32_t type, int x, int y)
    {
        DspDesign& d = form->design();
        dsp_node_s* m = d.add_module(type, QByteArray(), false, 0, x, y);
        if (m)
            d.create_component_form(m, QByteArray());
        return m;
    }

    // Input -> the type -> Output with every pin wired; the module of the type.
    dsp_node_s* place_wired(int32_t type)
    {
        DspDesign& d = form->design();
        dsp_node_s* in = place(kInputType, 20, 20);
        if (type == kInputType || type == kOutputType) {
            dsp_node_s* out = place(kOutputType, 400, 20);
            for (int k = 0; k < 8; ++k)
                EXPECT_NE(d.connect(in, k, out, k), nullptr);
            return type == kInputType ? in : out;
        }
        dsp_node_s* m = place(type, 160, 20);
        dsp_node_s* out = place(kOutputType, 600, 20);
        if (!m || !in || !out)
            return nullptr;
        for (int i = 0; i < m->input_count; ++i)
            EXPECT_NE(d.connect(in, i % 8, m, i), nullptr) << "input " << i;
        if (m->output_count <= 8) {
            for (int j = 0; j < m->output_count; ++j)
                EXPECT_NE(d.connect(m, j, out, j), nullptr) << "output " << j;
        } else {
            dsp_node_s* mixer = place(kMixer16, 400, 20);
            for (int j = 0; j < m->output_count; ++j)
                EXPECT_NE(d.connect(m, j, mixer, j), nullptr) << "output " << j;
            for (int k = 0; k < 8; ++k)
                EXPECT_NE(d.connect(mixer, k, out, k), nullptr);
        }
        return m;
    }

    void expect_fits_screen(const QWidget* w, const std::string& what)
    {
        EXPECT_LE(w->width(), kScreenWidth) << what;
        EXPECT_LE(w->height() + kTitleBar, kScreenHeight) << what;
    }
    // No control ends at the window's right or bottom edge (the Invert window's button did).
    void expect_margins(const QWidget* w, const std::string& what)
    {
        for (const QWidget* c : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (c->isWindow() || !c->isVisibleTo(w))
                continue;
            EXPECT_LE(c->geometry().right(), w->width() - 1 - kEdgeMargin) << what << ": " << c->metaObject()->className();
            EXPECT_LE(c->geometry().bottom(), w->height() - 1 - kEdgeMargin) << what << ": " << c->metaObject()->className();
        }
    }

    TDSPDForm* form = nullptr;
};

TEST_P(ModuleLibraryWindows, PlacedCompiledAndEveryRowBound)
{
    const fn_descriptor_s& t = registered_type(GetParam());
    SCOPED_TRACE(t.name.constData());
    const std::string picture = picture_name(t);
    dsp_node_s* m = place_wired(t.type_id);
    ASSERT_NE(m, nullptr);
    form->design().design_changed(0);
    QString error;
    ASSERT_EQ(compile_design(form->design(), 1, nullptr, &error), kCompiled) << error.toStdString();

    // Every row whose text the function table binds has its DSP address.
    ASSERT_NE(m->type, nullptr);
    fundef_error_s fe;
    const fundef_table_s* fn = shell.library.fundef_tables.load(m->type->definition_table_name, &fe);
    ASSERT_NE(fn, nullptr) << fe.describe(m->type->definition_table_name).toStdString();
    std::set<QByteArray> labels;
    for (const auto& r : fn->rows)
        if (r.keyword == fn_keyword::variable || r.keyword == fn_keyword::variable_indirect)
            labels.insert(r.label);
    int bound = 0;
    for (const parameterlist& r : parameter_table) {
        if (r.module_id != static_cast<int32_t>(m->id) || !labels.count(r.display_text))
            continue;
        EXPECT_EQ(r.output_target, 0) << r.display_text.constData() << " (" << r.level_link << ", " << r.level_channel
                                      << ", " << r.eq_band << ")";
        ++bound;
    }
    EXPECT_GT(bound, 0);

    // The control window: every row has its control, the level group's in the second-level
    // window.
    TComponentForm* w = module_window(m);
    ASSERT_NE(w, nullptr);
    show_module_control_window(m);
    ASSERT_TRUE(w->isVisible());
    expect_fits_screen(w, "module window");
    expect_margins(w, "module window");
    save_gallery(w, QString::fromStdString("library_" + picture));
    for (Tleve_button* level : w->findChildren<Tleve_button*>()) {
        level->click();
        auto* second = qobject_cast<TComponentForm*>(level->level_window);
        ASSERT_NE(second, nullptr);
        expect_fits_screen(second, "second-level window");
        expect_margins(second, "second-level window");
        save_gallery(second, QString::fromStdString("library_" + picture + "_level"));
    }
    const std::vector<int> rows = rows_of(w);
    ASSERT_FALSE(rows.empty());
    for (int r : rows)
        EXPECT_NE(main_control(r), nullptr) << "row " << r << " " << parameter_table[static_cast<size_t>(r)].display_text.constData();

    // Graph buttons open their graph windows.
    int graphs = 0;
    for (TGraphButtonBase* g : w->findChildren<TGraphButtonBase*>()) {
        g->click();
        ASSERT_NE(g->graph_window(), nullptr);
        EXPECT_TRUE(g->graph_window()->isVisible());
        expect_fits_screen(g->graph_window(), "graph window");
        save_gallery(g->graph_window(), QString::fromStdString("library_" + picture + "_graph" + std::to_string(graphs++)));
    }
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

INSTANTIATE_TEST_SUITE_P(AllRegisteredTypes, ModuleLibraryWindows, ::testing::Range(0, kRegisteredTypes),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return picture_name(registered_type(info.param));
                         });

} // namespace

namespace {

class ModuleLibraryPalette : public ModuleWindowTest {};

// The palette of a single-processor design offers every registered type in its family's
// folder: the root, 25 folders and 104 types.
TEST_F(ModuleLibraryPalette, OffersEveryTypeInItsFolder)
{
    TTreeForm tree;
    tree.set_library(&shell.library);
    tree.load_component_tree(document_kind::single_design);
    QTreeWidget* view = tree.DSP_RTView;
    int items = 0;
    std::set<QString> names;
    for (QTreeWidgetItemIterator it(view); *it; ++it) {
        ++items;
        names.insert((*it)->text(0));
    }
    EXPECT_EQ(items, 1 + 25 + 104);
    for (const fn_descriptor_s* d : shell.library.module_registry)
        EXPECT_TRUE(names.count(QString::fromLatin1(d->catalogue_name))) << d->type_id;
    view->setVisible(true);
    view->expandAll();
    tree.resize(280, 760);
    tree.show();
    save_gallery(&tree, QStringLiteral("library_palette"));
}

} // namespace
