// Saves in the started program that keep what the user has. Before a save replaces a file it
// reads the bytes it is about to write as the program reads the file again (File > Open, the
// preset manager's Open, the return to a preset slot): a design, a BRIX system, a preset
// manager file or a slot's design that the program could not open again never replaces the
// good one, and the user reads that it was not saved and why. A save through a symbolic link
// writes the file the link names (a design, a preset manager file, the 3rd Party export), all
// or nothing, and the link stays.
#include "app_fixture.h"
#include "support/file_bytes.h"
#include "support/module_type_ids.h"

#include "comm/ui/fm_amx_form.h"
#include "core/doc/brix_document.h"
#include "core/doc/document.h"
#include "core/doc/document_commands.h"
#include "core/doc/pm_file.h"
#include "dsp/compile_driver.h"
#include "dsp/deployment_layout.h"
#include "dsp/design_editor.h"
#include "dsp/ui/design_window_table.h"
#include "dsp/ui/dspd_form.h"
#include "dsp/ui/md_form.h"
#include "platform/native_files.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <string>

#include <unistd.h>

namespace {

// The names in a folder, hidden files, folders and dangling links included, sorted.
QString names_in_folder(const QString& folder)
{
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)
        .join(QLatin1Char(' '));
}

// What a symbolic link holds as it was written; "(no link)" when the path is none.
std::string symbolic_link_text(const QString& path)
{
    QByteArray text(4096, '\0');
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), text.data(), size_t(text.size()));
    return n < 0 ? std::string("(no link)") : text.left(n).toStdString();
}

bool make_symbolic_link(const QString& link, const QString& text)
{
    return ::symlink(QFile::encodeName(text).constData(), QFile::encodeName(link).constData()) == 0;
}

// Saves of the started program through its menus, the save dialog answering `answer`.
class ProgramSaves : public StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        finish_splash();
        ASSERT_TRUE(dir.isValid());
        MainForm->documents().hooks().file_dialog = [this](const file_dialog_request_s&) { return answer; };
    }
    void TearDown() override
    {
        platform::set_saved_bytes_hook(nullptr);
        StartedProgram::TearDown();
    }

    // An inverter dropped on the design window at (x, 20): the design is modified.
    void drop_module_at(int x)
    {
        TDSPDForm* form = current_dsp_window();
        ASSERT_NE(form, nullptr);
        ASSERT_NE(form->editor().drop_module(kInvertType, "Invert", x, 20), nullptr);
        ASSERT_EQ(ctx.design_modified(), 1);
    }
    int module_count() const
    {
        const TDSPDForm* form = shell.design_windows.current();
        return form ? int(form->design().modules().size()) : -1;
    }
    // File > Save As, the dialog answering path.
    void save_as(const QString& path)
    {
        answer = path;
        MainForm->SaveAsBRIXSystem1->trigger();
    }
    // File > Save (offered while the design is modified).
    void save()
    {
        ASSERT_TRUE(MainForm->SaveBRIXSystem1->isEnabled());
        MainForm->SaveBRIXSystem1->trigger();
    }
    // The boxes shown end with the stop box that says what was not saved to path, and why.
    void expect_not_saved(const QString& what, const QString& path, const QString& reason)
    {
        ASSERT_FALSE(boxes.calls.empty()) << "the user was told nothing";
        const platform::MsgBoxCall& box = boxes.calls.back();
        EXPECT_EQ(box.caption, QStringLiteral("Error"));
        EXPECT_EQ(box.icon, platform::MsgIcon::Stop);
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("%1 was not saved to \"%2\"").arg(what, path)))
            << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(reason)) << box.text.toStdString() << "\nlacks: " << reason.toStdString();
    }

    QTemporaryDir dir;
    QString answer;
};

class RefusedSaveProgram : public ProgramSaves {};
class SaveThroughLinkProgram : public ProgramSaves {};

} // namespace

// A design whose bytes the reader would refuse (made so by the writer, or by an edit that went
// past what the reader takes) does not replace the saved design: File > Save keeps the file, the
// user reads that the design was not saved and the reader's reason, and the design stays open,
// modified, under its name. Once the bytes are sound again the save goes through.
TEST_F(RefusedSaveProgram, a_design_the_program_could_not_open_again_leaves_the_saved_file_as_it_was)
{
    const QString path = dir.filePath(QStringLiteral("kept.orv"));
    drop_module_at(20);
    save_as(path);
    ASSERT_TRUE(boxes.calls.empty()) << boxes.describe();
    ASSERT_EQ(ctx.design_modified(), 0);
    const QByteArray kept = file_bytes(path);
    const QString caption = MainForm->windowTitle();

    struct Case {
        const char* what;
        std::function<void(QByteArray&)> alter; // the writer's fault; null: the edit below
        int32_t dsp_bit;                        // set on row 0 when not 0
        QString reason;
    };
    const Case cases[] = {
        {"the format version of another program", [](QByteArray& b) { b[0] = 17; }, 0,
         QStringLiteral("File version:17 is not match.")},
        {"the last section cut short", [](QByteArray& b) { b.chop(3); }, 0,
         QStringLiteral("The design file is damaged (")},
        {"a parameter row's bit past the word", nullptr, 16,
         QStringLiteral("row 0: dsp_bit 16 (-1 to 15 allowed)")},
    };
    int x = 120;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drop_module_at(x += 100);
        const int modules = module_count();
        platform::set_saved_bytes_hook(c.alter);
        const int32_t bit_before = ctx.parameter_table.at(0).dsp_bit;
        if (c.dsp_bit != 0)
            ctx.parameter_table.at(0).dsp_bit = c.dsp_bit;
        boxes.calls.clear();
        save();
        EXPECT_EQ(file_bytes(path), kept);
        EXPECT_EQ(names_in_folder(dir.path()), QStringLiteral("kept.orv")) << "no temporary file stays";
        ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
        expect_not_saved(QStringLiteral("The design"), path, c.reason);
        EXPECT_EQ(ctx.design_modified(), 1) << "the design is still unsaved";
        EXPECT_EQ(module_count(), modules);
        EXPECT_EQ(ctx.current_file_name, path);
        EXPECT_EQ(MainForm->windowTitle(), caption);
        ctx.parameter_table.at(0).dsp_bit = bit_before;
        platform::set_saved_bytes_hook(nullptr);
    }

    // Sound again, the save writes the design, which opens again.
    boxes.calls.clear();
    save();
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    EXPECT_EQ(ctx.design_modified(), 0);
    EXPECT_NE(file_bytes(path), kept);
    const int modules = module_count();
    ASSERT_TRUE(MainForm->documents().load_design_file(path)) << boxes.describe();
    EXPECT_EQ(module_count(), modules);
}

// "File has been modified. Save changes?" answered Yes before File > New: the save is refused,
// so New does not go on and the design stays open with its file.
TEST_F(RefusedSaveProgram, a_refused_save_at_the_save_question_keeps_the_design_open)
{
    const QString path = dir.filePath(QStringLiteral("asked.orv"));
    drop_module_at(20);
    save_as(path);
    const QByteArray kept = file_bytes(path);
    drop_module_at(140);
    const int modules = module_count();
    platform::set_saved_bytes_hook([](QByteArray& b) { b.chop(1); });
    boxes.calls.clear();
    MainForm->NewBRIXSystem1->trigger(); // File > New
    ASSERT_EQ(boxes.calls.size(), 2u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].text, document_text::modified_question);
    expect_not_saved(QStringLiteral("The design"), path, QStringLiteral("The design file is damaged ("));
    EXPECT_EQ(module_count(), modules) << "New did not go on";
    EXPECT_EQ(ctx.current_file_name, path);
    EXPECT_EQ(ctx.design_modified(), 1);
    EXPECT_EQ(file_bytes(path), kept);
}

// A BRIX system whose bytes the reader would refuse keeps the saved .brx.
TEST_F(RefusedSaveProgram, a_brix_system_the_program_could_not_open_again_leaves_the_saved_file_as_it_was)
{
    ctx.set_design_modified(0);
    MainForm->BRIX_New->trigger();
    auto* md = qobject_cast<TMDForm*>(shell.design_windows.slot(kDeploymentSlot));
    ASSERT_NE(md, nullptr);
    ASSERT_NE(md->add_dsp_box(kBrixUnitEntry, 40, 30), nullptr);
    const QString path = dir.filePath(QStringLiteral("hall.brx"));
    save_as(path);
    ASSERT_TRUE(boxes.calls.empty()) << boxes.describe();
    const QByteArray kept = file_bytes(path);
    ASSERT_TRUE(is_brix_document(kept));

    ASSERT_NE(md->add_dsp_box(kBrixUnitEntry, 190, 50), nullptr);
    ctx.set_design_modified(1);
    platform::set_saved_bytes_hook([](QByteArray& b) { b.append('\0'); });
    save();
    EXPECT_EQ(file_bytes(path), kept);
    EXPECT_EQ(names_in_folder(dir.path()), QStringLiteral("hall.brx"));
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    expect_not_saved(QStringLiteral("The BRIX system"), path, QStringLiteral("1 byte follows the last section"));
    EXPECT_EQ(ctx.design_modified(), 1);
    EXPECT_EQ(md->tile_count(), 2);
}

// A preset manager file the preset manager's Open would refuse keeps the saved .opm.
TEST_F(RefusedSaveProgram, a_preset_manager_file_the_program_could_not_open_again_leaves_the_saved_file_as_it_was)
{
    drop_module_at(20);
    save_as(dir.filePath(QStringLiteral("one.orv")));
    const QString path = dir.filePath(QStringLiteral("set.opm"));
    answer = path;
    MainForm->MI_pm_saveas->trigger();
    ASSERT_TRUE(boxes.calls.empty()) << boxes.describe();
    const QByteArray kept = file_bytes(path);
    ASSERT_FALSE(kept.isEmpty());

    struct Case {
        const char* what;
        std::function<void(QByteArray&)> alter;
        QString reason;
    };
    const Case cases[] = {
        {"another magic number", [](QByteArray& b) { b[0] = char(b[0] ^ 1); }, pm_text::bad_magic},
        {"more than the reader takes", [](QByteArray& b) { b.append(QByteArray(kMaxPmFileBytes, 'x')); },
         QStringLiteral("at most %1 bytes").arg(kMaxPmFileBytes)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The slot's design saved under another name: the preset manager file is modified.
        drop_module_at(140);
        save_as(dir.filePath(QStringLiteral("%1.orv").arg(c.what)));
        ASSERT_EQ(ctx.pm_file_modified(), 1);
        platform::set_saved_bytes_hook(c.alter);
        boxes.calls.clear();
        ASSERT_TRUE(MainForm->MI_pm_save->isEnabled());
        MainForm->MI_pm_save->trigger();
        platform::set_saved_bytes_hook(nullptr);
        EXPECT_EQ(file_bytes(path), kept);
        ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
        expect_not_saved(QStringLiteral("The preset manager file"), path, c.reason);
        EXPECT_EQ(ctx.pm_file_modified(), 1) << "still unsaved";
    }
}

// Leaving a preset slot keeps its design in the slot's working file, which the return to the
// slot reads: a design that could not be read from there is not left; the slot stays open with
// its design and the user reads why. Once the bytes are sound the switch and the way back work.
TEST_F(RefusedSaveProgram, a_slot_whose_design_could_not_be_read_back_from_its_working_file_is_not_left)
{
    drop_module_at(20);
    drop_module_at(140);
    const int modules = module_count();
    platform::set_saved_bytes_hook([](QByteArray& b) { b[0] = 17; });
    boxes.calls.clear();
    MainForm->MI_preset2->trigger();
    platform::set_saved_bytes_hook(nullptr);
    EXPECT_EQ(ctx.current_preset_slot(), 0);
    EXPECT_EQ(module_count(), modules);
    EXPECT_EQ(ctx.design_modified(), 1);
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].caption, QStringLiteral("Error"));
    EXPECT_TRUE(boxes.calls[0].text.startsWith(QStringLiteral("Preset 1 stays open"))) << boxes.describe();
    EXPECT_TRUE(boxes.calls[0].text.contains(QStringLiteral("File version:17 is not match."))) << boxes.describe();

    boxes.calls.clear();
    MainForm->MI_preset2->trigger();
    EXPECT_EQ(ctx.current_preset_slot(), 1);
    MainForm->MI_preset1->trigger();
    EXPECT_EQ(ctx.current_preset_slot(), 0);
    EXPECT_EQ(module_count(), modules);
    EXPECT_EQ(ctx.design_modified(), 1);
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

// File > Save As onto a symbolic link, then File > Save: the file the link names holds the
// design, the link stays as it was made, and nothing else is left in the folders; a link
// whose target is not there yet makes the target, as saves always did.
TEST_F(SaveThroughLinkProgram, a_design_saved_through_a_link_goes_into_the_file_the_link_names)
{
    struct Case {
        const char* what;
        const char* link_text;   // of link.orv
        const char* second_link; // sub/second.orv's text, when there is one
        const char* target;      // the file written, from the case's folder
        bool target_there;       // an older design is there
        const char* names;       // of the case's folder afterwards
    };
    const Case cases[] = {
        {"a link by a full path", "", nullptr, "real.orv", true, "link.orv real.orv"},
        {"a relative link", "real.orv", nullptr, "real.orv", true, "link.orv real.orv"},
        {"a chain of two links", "sub/second.orv", "../real.orv", "real.orv", true, "link.orv real.orv sub"},
        {"a link into another folder", "../elsewhere/real.orv", nullptr, "../elsewhere/real.orv", true, "link.orv"},
        {"a link whose target is not there yet", "real.orv", nullptr, "real.orv", false, "link.orv real.orv"},
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("elsewhere")));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = dir.filePath(QStringLiteral("case%1").arg(n++));
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
        const QString target = QDir::cleanPath(folder + QLatin1Char('/') + QLatin1String(c.target));
        QFile::remove(target);
        if (c.target_there) {
            QFile older(target);
            ASSERT_TRUE(older.open(QIODevice::WriteOnly));
            older.write("an older design");
        }
        const QString link = folder + QStringLiteral("/link.orv");
        const QString link_text = *c.link_text ? QLatin1String(c.link_text) : target;
        ASSERT_TRUE(make_symbolic_link(link, link_text));
        if (c.second_link)
            ASSERT_TRUE(make_symbolic_link(folder + QStringLiteral("/sub/second.orv"), QLatin1String(c.second_link)));
        else
            ASSERT_TRUE(QDir(folder).rmdir(QStringLiteral("sub")));

        drop_module_at(20 + 100 * n);
        boxes.calls.clear();
        save_as(link);
        EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
        EXPECT_EQ(ctx.current_file_name, link);
        EXPECT_EQ(symbolic_link_text(link), link_text.toStdString()) << "the link stays";
        if (c.second_link) {
            EXPECT_EQ(symbolic_link_text(folder + QStringLiteral("/sub/second.orv")), c.second_link);
            EXPECT_EQ(names_in_folder(folder + QStringLiteral("/sub")), QStringLiteral("second.orv"));
        }
        EXPECT_EQ(file_bytes(target), MainForm->documents().document_bytes());
        EXPECT_EQ(names_in_folder(folder), QLatin1String(c.names));

        // Edited and saved again under the link's name.
        drop_module_at(60 + 100 * n);
        save();
        EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
        EXPECT_EQ(symbolic_link_text(link), link_text.toStdString());
        EXPECT_EQ(file_bytes(target), MainForm->documents().document_bytes());
        EXPECT_EQ(names_in_folder(folder), QLatin1String(c.names));
        EXPECT_EQ(names_in_folder(dir.filePath(QStringLiteral("elsewhere"))),
                  QLatin1String(QByteArray(c.target).contains("elsewhere") ? "real.orv" : ""));
        QFile::remove(dir.filePath(QStringLiteral("elsewhere/real.orv")));
    }
}

// Preset manager > Save as onto a relative link: the file the link names holds the list of
// the slots' documents; the link stays.
TEST_F(SaveThroughLinkProgram, a_preset_manager_file_saved_through_a_link_goes_into_the_file_the_link_names)
{
    drop_module_at(20);
    save_as(dir.filePath(QStringLiteral("one.orv")));
    const QString target = dir.filePath(QStringLiteral("sets/real.opm"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sets")));
    {
        QFile older(target);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("an older list");
    }
    const QString link = dir.filePath(QStringLiteral("set.opm"));
    ASSERT_TRUE(make_symbolic_link(link, QStringLiteral("sets/real.opm")));
    answer = link;
    boxes.calls.clear();
    MainForm->MI_pm_saveas->trigger();
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    EXPECT_EQ(symbolic_link_text(link), "sets/real.opm");
    pm_paths paths;
    for (int i = 0; i < kPresetSlots; ++i)
        paths[size_t(i)] = ctx.preset_slots[size_t(i)].file_name;
    EXPECT_EQ(paths[0], dir.filePath(QStringLiteral("one.orv")));
    EXPECT_EQ(file_bytes(target), write_pm_file(paths));
    EXPECT_EQ(names_in_folder(dir.path()), QStringLiteral("one.orv set.opm sets"));
    EXPECT_EQ(names_in_folder(dir.filePath(QStringLiteral("sets"))), QStringLiteral("real.opm"));
    EXPECT_EQ(ctx.pm_file_modified(), 0);
}

// "Save to file" of the 3rd Party Control window onto a chain of two links: the file at the
// chain's end holds the export; both links stay.
TEST_F(SaveThroughLinkProgram, the_third_party_export_saved_through_links_goes_into_the_file_they_name)
{
    TFm_amx* amx = shell.windows.Fm_amx;
    ASSERT_NE(amx, nullptr);
    MainForm->MI_3rd_control->trigger();
    TDSPDForm* form = current_dsp_window();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(place_chain(form->design(), {{kInputType, 20}, {kInvertType, 140}, {kOutputType, 260}}).size(), 3u);
    QString error;
    ASSERT_EQ(compile_design(form->design(), 1, nullptr, &error), kCompiled) << error.toStdString();
    ThirdPartyTable& table = amx->table();
    int picked = 0;
    for (int g = 1; g < table.row_count() && picked < 2; ++g)
        if (table.has_selection(g) && table.click_select(g) == ThirdPartyTable::click_result::selected)
            ++picked;
    ASSERT_EQ(picked, 2);
    ASSERT_FALSE(table.begin_store().isEmpty());
    amx->store_result(0);
    ASSERT_TRUE(amx->Bt_save->isEnabled());

    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("exports/older")));
    const QString target = dir.filePath(QStringLiteral("exports/older/table.txt"));
    {
        QFile older(target);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("an older export");
    }
    const QString link = dir.filePath(QStringLiteral("table.txt"));
    ASSERT_TRUE(make_symbolic_link(link, QStringLiteral("exports/latest.txt")));
    ASSERT_TRUE(make_symbolic_link(dir.filePath(QStringLiteral("exports/latest.txt")), target));
    amx->ask_export_path = [&] { return link; };
    boxes.calls.clear();
    QTest::mouseClick(amx->Bt_save, Qt::LeftButton);
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    EXPECT_EQ(symbolic_link_text(link), "exports/latest.txt");
    EXPECT_EQ(symbolic_link_text(dir.filePath(QStringLiteral("exports/latest.txt"))), target.toStdString());
    EXPECT_EQ(file_bytes(target), table.export_bytes());
    EXPECT_TRUE(file_bytes(target).startsWith("Machine filename: "));
    EXPECT_EQ(names_in_folder(dir.filePath(QStringLiteral("exports"))), QStringLiteral("latest.txt older"));
    EXPECT_EQ(names_in_folder(dir.filePath(QStringLiteral("exports/older"))), QStringLiteral("table.txt"));
}
