#pragma once
// The compile driver: the single entry that turns a single-processor design into compiled
// tables. It refuses on line, when the design contains a signal loop, when the last load
// estimate of DSP0 is above 103 % and when the partition finds no input-to-output path or too
// few resources; otherwise it runs the DSP passes and the MCU table builder on fresh compiled tables, reports each step to a
// progress sink, and swaps them into the design whole only when every pass succeeded. A failing pass (a
// missing parameter row, a table that breaks its rules, an exhausted pool, an unresolved
// label) reports a message naming the module and table and leaves the previous tables, the
// parameter rows' bindings and the compiled flag as they were.
// Plain code (QtCore); the Compile dialog (dsp/ui/fm_compile_form.h) is one progress sink.
#include "dsp/dsp_compiler.h"

#include <QString>


namespace compile_text {
inline const QString on_line = QStringLiteral("You can't compile in on-line status");
inline const QString loop = QStringLiteral("System contain loop");
inline const QString performance = QStringLiteral("DSP performance exceeded");
inline const QString no_path = QStringLiteral("No input-output path");
inline const QString resources = QStringLiteral("Resource insufficient");
inline const QString no_window = QStringLiteral("No working edit window ");
inline const QString brix_system = QStringLiteral("A BRIX system cannot be compiled.");
} // namespace compile_text

// DSP0 load of the last estimate above which a compile is refused (percent).
inline constexpr float kCompileLoadLimit = 103.0f;
// Positions of the display list reset by a compile.
inline constexpr int kDisplayPositions = 512;


// Result of a compile: 0 compiled, -1 refused or failed.
inline constexpr int kCompiled = 0;
inline constexpr int kCompileRefused = -1;

// Compiles `design` (mode: the document kind, 1 for a single-processor design). The
// refusal or failure text goes to progress->show_compile_error and to `error`; success
// empties the design's display list, ends with show_compile_success, and tells the status
// window "Compiled" and "Modified" through the design services; the notes of the result
// (bindings the tables leave out) follow in one "Warning" box.
int compile_design(DspDesign& design, int mode, CompileProgress* progress, QString* error = nullptr);

// The silent compile after a design was rebuilt from the processor's tables: no progress,
// no refusal shown; the estimate runs with the context's `editor_kind` as its mode and a non-zero result
// ends it (the design stays uncompiled). `with_mcu` also builds the MCU table (after the
// channel bindings were rebuilt). 0 compiled, -1 otherwise (`error` says why).
int compile_silent(DspDesign& design, bool with_mcu, QString* error = nullptr);

// The passes of a compile without the refusals and without touching the design: the
// result of a successful run, or null with `error` set (tests and the silent compile).
std::unique_ptr<compile_result_s> run_compile_passes(DspDesign& design, const std::vector<dsp_node_s*>& sorted,
                                                   CompileProgress* progress, QString* error,
                                                   bool with_mcu = true);
