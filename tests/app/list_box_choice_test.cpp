// A list box entry chosen in any way a user can choose one (a click on an entry of the open
// list, a drag into it, Up/Down then Return or Enter in it, keys or the wheel on the closed box,
// a click on the entry already shown) is what the processor gets on line, once, and what "Store
// preset" stores off line; a fresh start of the program shows it after "Data synchronize".
// Leaving the open list with Escape or a click beside it changes nothing and writes nothing.
// The processor reports its meters and its answers are paced as on a 115200-baud line.
#include "processor_words_fixture.h"

#include "support/as_user.h"

#include <QTemporaryDir>

#include <functional>
#include <string>

using namespace words;

namespace {

// How the user chooses the entry `row` of a list box.
struct list_way_s {
    const char* name;
    std::function<::testing::AssertionResult(QComboBox*, int row)> choose;
    int on_line;  // the entry chosen on line (Slope shows entry 1, "24 dB", as compiled)
    int off_line; // the entry chosen off line, then stored
    bool chooses; // false: the list is left without a choice (the entry is only pointed at)
    bool through_mirror = false; // on line through the box's Monitor mirror
};

void PrintTo(const list_way_s& w, std::ostream* os)
{
    *os << w.name;
}

const list_way_s kListWays[] = {
    {"ClickOnAnEntry", as_user::pick_by_click, 2, 3, true},
    {"DragOntoAnEntry", as_user::pick_by_drag, 2, 0, true},
    {"DownAndReturnInTheList", [](QComboBox* b, int r) { return as_user::pick_by_keys(b, r, Qt::Key_Return); }, 2, 3,
     true},
    {"UpAndEnterInTheList", [](QComboBox* b, int r) { return as_user::pick_by_keys(b, r, Qt::Key_Enter); }, 0, 2,
     true},
    {"KeysOnTheClosedBox", as_user::step_closed, 0, 3, true},
    {"WheelOnTheClosedBox", as_user::wheel_closed, 2, 0, true},
    {"ClickOnTheEntryShown", as_user::pick_by_click, 1, 1, true},
    {"EscapeInTheList", as_user::leave_list_with_escape, 2, 3, false},
    {"ClickBesideTheList", as_user::leave_list_by_click_beside, 0, 3, false},
    {"ClickOnAnEntryOfAMonitorMirror", as_user::pick_by_click, 3, 0, true, true},
};

} // namespace

class ListBoxChoice : public ProcessorWords, public ::testing::WithParamInterface<list_way_s> {
protected:
    void SetUp() override
    {
        ProcessorWords::SetUp();
        sim_pty->set_pace(115200);
    }
    // The filter's "Slope" box in its module window.
    TORVComboBox* slope()
    {
        dsp_node_s* filter = module_at(module_types::kHighLowPass, 160, 20);
        return filter ? control_of<TORVComboBox>(filter, "Slope") : nullptr;
    }
    // Every module window shown (the meters of the shown windows are in the display list).
    void show_module_windows()
    {
        for (dsp_node_s* m : design().modules())
            shell.module_windows.show(m);
    }
    // The Monitor mirror of the box: copied from its window and pasted onto the Monitor.
    void paste_mirror(TORVComboBox* box)
    {
        MainForm->ShowImageControlWindow1->trigger();
        TImageForm* monitor = MainForm->monitor_window();
        ASSERT_TRUE(monitor && monitor->isVisible());
        box->popup_item(QStringLiteral("&Copy"))->trigger();
        monitor->editor().mouse_down(panel_button::right, {10, 30});
        monitor->Paste1Click();
        ASSERT_EQ(monitor->placed_controls().size(), 1u);
    }
    TORVComboBox* mirror()
    {
        TImageForm* monitor = MainForm->monitor_window();
        if (!monitor || monitor->placed_controls().empty())
            return nullptr;
        return monitor->placed_controls().front()->findChild<TORVComboBox*>();
    }
    // One meter report of the processor reaches the program.
    void processor_reports()
    {
        int frames_taken = 0;
        const QMetaObject::Connection c = QObject::connect(
            &link(), &LinkSession::display_values_received, &link(),
            [&](int, int, const QByteArray&) { ++frames_taken; });
        const int frames = (int(sim().display_list().size()) + 4) / 5;
        sim().move_meters();
        const bool reported = run_until([&] { return frames_taken >= frames; });
        QObject::disconnect(c);
        ASSERT_TRUE(reported) << "the meter report of " << frames << " frame(s) did not arrive";
    }
    // The word the processor is to hold for the box's entry.
    uint16_t word_of_entry(const TORVComboBox* box, int entry) const
    {
        parameterlist r = *ctx.row(box->para_idx());
        r.value = box->items()[size_t(entry)].value;
        return expected_field(r).bits;
    }
    // What the box shows: the entry's name and the row's value.
    static std::string shows(const TORVComboBox* box)
    {
        return box->currentText().toStdString();
    }
};

TEST_P(ListBoxChoice, ReachesTheProcessorAndTheStoredPreset)
{
    const list_way_s& way = GetParam();
    ASSERT_NE(compile_with({module_types::kHighLowPass}), nullptr);
    show_module_windows();
    TORVComboBox* box = slope();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->currentIndex(), 1);
    if (way.through_mirror)
        paste_mirror(box);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list_box.orv"));
    MainForm->documents().hooks().file_dialog = [&](const file_dialog_request_s&) { return path; };
    ASSERT_TRUE(MainForm->documents().file_save_as());
    const int row = box->para_idx();
    const uint16_t address = uint16_t(ctx.row(row)->dsp_address);
    ASSERT_EQ(ctx.row(row)->dsp_bit, -1);
    const uint16_t compiled_word = image_word(compiled, address);
    ASSERT_EQ(compiled_word, word_of_entry(box, 1));

    // On line: the entry chosen goes out at once, once; the processor holds it.
    synchronise();
    processor_reports();
    TORVComboBox* chosen_in = way.through_mirror ? mirror() : box;
    ASSERT_NE(chosen_in, nullptr);
    const int on_line = way.chooses ? way.on_line : 1;
    size_t from = sent().size();
    ASSERT_TRUE(way.choose(chosen_in, way.on_line));
    processor_reports();
    send_queued();
    processor_reports();
    EXPECT_EQ(chosen_in->currentIndex(), on_line) << shows(chosen_in);
    EXPECT_EQ(box->currentIndex(), on_line) << shows(box);
    const std::vector<uint16_t> writes = writes_of(address, from);
    if (way.chooses) {
        EXPECT_EQ(writes, std::vector<uint16_t>{word_of_entry(box, on_line)})
            << "the box shows " << shows(chosen_in) << "; the processor was written these words";
    } else {
        EXPECT_TRUE(writes.empty()) << "the list left without a choice wrote " << writes.size() << " word(s)";
    }
    EXPECT_EQ(sim().dsp_word(address), word_of_entry(box, on_line)) << "the box shows " << shows(chosen_in);
    EXPECT_FLOAT_EQ(ctx.row(row)->value, box->items()[size_t(on_line)].value);

    // Off line: the entry chosen is what "Store preset" stores.
    go_off_line();
    const int off_line = way.chooses ? way.off_line : on_line;
    from = sim().received.size();
    ASSERT_TRUE(way.choose(box, way.off_line));
    shell.output_queue.tick();
    EXPECT_EQ(sim().received.size(), from) << "nothing goes to the processor off line";
    EXPECT_EQ(box->currentIndex(), off_line) << shows(box);
    EXPECT_FLOAT_EQ(ctx.row(row)->value, box->items()[size_t(off_line)].value) << "the box shows " << shows(box);
    store_preset();
    const int slot = ctx.current_preset_slot();
    EXPECT_EQ(image_word(sim().presets[size_t(slot)].dsp_table, address), word_of_entry(box, off_line))
        << "the box shows " << shows(box);
    EXPECT_EQ(sim().dsp_word(address), word_of_entry(box, off_line));
    const std::string stored = shows(box);
    go_off_line();

    // A fresh start opens the design as saved before the choices: "Data synchronize" shows
    // the entry stored.
    restart_program();
    ASSERT_TRUE(MainForm->documents().load_design_file(path)) << boxes.describe();
    show_module_windows();
    box = slope();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentIndex(), 1) << "as saved";
    synchronise();
    processor_reports();
    EXPECT_EQ(shows(box), stored);
    EXPECT_EQ(box->currentIndex(), off_line);
    EXPECT_FLOAT_EQ(ctx.row(box->para_idx())->value, box->items()[size_t(off_line)].value);
    if (way.through_mirror) {
        ASSERT_NE(mirror(), nullptr);
        EXPECT_EQ(shows(mirror()), stored);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, ListBoxChoice, ::testing::ValuesIn(kListWays),
                         [](const ::testing::TestParamInfo<list_way_s>& i) { return std::string(i.param.name); });
