/*
 * Turns a design into compiled tables and commits them. compile_design and compile_silent run the
 * refusal checks, sort the nodes with sort_node_list and pass them to run_compile_passes. That
 * function builds a compile_result_s inside a CompileContext, apart from the design, running line
 * assignment, block entries, hash tables, parameter bindings, the DSP table and, optionally, the
 * MCU table in that order. Each stage runs only while the context has not failed. Only a non-null
 * result reaches commit_compile_result. compile_design also reports to a progress sink and shows
 * the result's notes; compile_silent does neither and can keep the design's MCU pools.
 */
#include "dsp/compile_driver.h"

#include "core/design_context.h"
#include "dsp/dsp_design_host.h"
#include "dsp/mcu_table.h"
#include "platform/debug_log.h"


std::unique_ptr<compile_result_s> run_compile_passes(DspDesign& design, const std::vector<dsp_node_s*>& sorted,
                                                   CompileProgress* progress, QString* error, bool with_mcu)
{
    // The context holds the result under construction, the failure state read by c.failed() and
    // the error text that a failing pass leaves for the caller.
    CompileContext c(design, progress);
    // Both store-table phases are reported as complete, with 10 and 15 as their second values,
    // before any pass runs.
    if (progress) {
        progress->begin_store_table();
        progress->show_store_table_progress(100.0f, 10.0f, QStringLiteral("DSP address initialing"));
        progress->begin_store_table();
        progress->show_store_table_progress(100.0f, 15.0f, QStringLiteral("MCU address initialing"));
    }
    // assign_lines runs first, and a failure there skips every other pass.
    assign_lines(c, sorted);
    // The four passes after line assignment run as a group; the MCU table below also needs all of
    // them to have succeeded.
    if (!c.failed()) {
        reset_block_entries(c);
        init_hash_tables(c, true);
        reset_parameter_bindings(c);
        build_dsp_table(c, sorted);
    }
    // With with_mcu false the MCU pools of the result are never built; compile_silent then swaps
    // the design's own pools into it.
    if (!c.failed() && with_mcu)
        build_mcu_table(c);
    // On failure the text goes to the caller's string when one is given, keep_spare_tables
    // receives the partial result, and null tells the caller there is nothing to commit.
    if (c.failed()) {
        if (error)
            *error = c.error;
        keep_spare_tables(design, c.result);
        return nullptr;
    }
    // The result is moved out of the context into a heap object that the caller holds until it
    // commits.
    return std::make_unique<compile_result_s>(std::move(c.result));
}

int compile_design(DspDesign& design, int mode, CompileProgress* progress, QString* error)
{
    // Reports the text to the progress sink and to the error string (each only when given) and
    // yields kCompileRefused, so every check can return it directly.
    auto refuse = [&](const QString& text) {
        if (progress)
            progress->show_compile_error(text);
        if (error)
            *error = text;
        return kCompileRefused;
    };
    // The checks run in a fixed order: on-line state, system loop, DSP0 load, resource placement.
    // The first one that fails picks the message.
    if (!design.services().check_offline(true))
        return refuse(compile_text::on_line);
    if (design.find_system_loop())
        return refuse(compile_text::loop);
    // The limit is strict: a load of 103.5 is refused, while exactly 103 passes.
    if (design.usage()[0].load > kCompileLoadLimit)
        return refuse(compile_text::performance);
    // Only resource_no_path and resource_insufficient refuse; every other value goes on to the
    // compile.
    switch (design.check_resource(mode)) {
    case resource_no_path:
        return refuse(compile_text::no_path);
    case resource_insufficient:
        return refuse(compile_text::resources);
    default:
        break;
    }

    const std::vector<dsp_node_s*> sorted = sort_node_list(design);
    // compile_started is signalled only after every refusal check has passed.
    design.services().compile_started();
    if (progress) {
        progress->begin_display_address();
        // The second value is 5 % of the first. With kDisplayPositions 512, i = 256 gives 50 and
        // 2.5, and the last step (i = 511) gives about 99.8 and 4.99, so the call after the loop
        // reports the round 100 and 5.
        for (int i = 0; i < kDisplayPositions; ++i) {
            const float task = static_cast<float>(i) * 100.0f / kDisplayPositions;
            progress->show_display_address_progress(task, task * 5.0f * 0.01f);
        }
        progress->show_display_address_progress(100.0f, 5.0f);
    }

    QString failure;
    std::unique_ptr<compile_result_s> result = run_compile_passes(design, sorted, progress, &failure);
    // A failed pass is reported like a refusal, with the pass's own error text.
    if (!result)
        return refuse(failure);

    // The notes are copied out before the result is handed to commit_compile_result, so the
    // warning shown at the end reads this copy.
    const QStringList notes = result->notes;
    design.tables.display_list.clear();
    commit_compile_result(design, *result);
    // Each dump writes only while its debug log is being read.
    design.tables.show_dsp_table();
    design.tables.show_mcu_table();
    design.tables.show_hash_table();
    design.services().set_compiled(1);
    design.services().set_modified(1);
    if (progress)
        progress->show_compile_success();
    design.services().design_compiled(design);
    // What the tables leave out of the design is said once, after the success.
    if (!notes.isEmpty())
        design.services().message(QStringLiteral("Warning"), notes.join(QLatin1Char('\n')), design_box_icon::none);
    return kCompiled;
}

int compile_silent(DspDesign& design, bool with_mcu, QString* error)
{
    // Only the loop check runs before the resource estimate; the on-line check and the load limit
    // of compile_design are not applied here.
    if (design.find_system_loop()) {
        if (error)
            *error = compile_text::loop;
        return kCompileRefused;
    }
    // The display list is emptied and compile_started is signalled before the resource check, so
    // both happen even when the estimate refuses.
    design.tables.display_list.clear();
    design.services().compile_started();
    // The mode is the context's editor_kind. Any result other than resource_placed refuses:
    // resource_no_path picks its own text, and every other value gets the resources text.
    const int placed = design.check_resource(static_cast<int>(design.context().editor_kind));
    if (placed != resource_placed) {
        if (error)
            *error = placed == resource_no_path ? compile_text::no_path : compile_text::resources;
        return kCompileRefused;
    }
    const std::vector<dsp_node_s*> sorted = sort_node_list(design);
    // No progress sink is passed; the caller's error string goes straight to the passes.
    std::unique_ptr<compile_result_s> result = run_compile_passes(design, sorted, nullptr, error, with_mcu);
    if (!result)
        return kCompileRefused;
    if (!with_mcu) {
        // The MCU table of the design stays until the rebuilt bindings build it.
        design_pools_s& kept = design.tables.pools;
        design_pools_s& made = result->tables.pools;
        // After the four swaps the committed result carries the design's current MCU pools, and
        // the design's object holds the unbuilt ones from the passes.
        std::swap(made.mcu_sysinfo, kept.mcu_sysinfo);
        std::swap(made.mcu_cmd_list, kept.mcu_cmd_list);
        std::swap(made.mcu_param, kept.mcu_param);
        std::swap(made.mcu_display, kept.mcu_display);
    }
    commit_compile_result(design, *result);
    design.services().set_compiled(1);
    design.services().set_modified(1);
    return kCompiled;
}
