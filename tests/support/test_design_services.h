#pragma once
// The shell's design services as the tests use them: each answer can be replaced by a test.
#include "app/shell_design_services.h"

#include <functional>

struct TestDesignServices : ShellDesignServices {
    using ShellDesignServices::ShellDesignServices;

    std::function<bool(bool warn)> check;           // the off-line check in place of the link's
    std::function<void(dsp_node_s*)> show;          // showing a module window
    std::function<void()> on_compile_started;
    std::function<void(DspDesign&)> on_design_compiled;
    std::function<int(const QByteArray&)> measure;  // a title's width in place of the font's

    bool check_offline(bool warn) override { return check ? check(warn) : ShellDesignServices::check_offline(warn); }
    void show_module_window(dsp_node_s* m) override
    {
        if (show)
            show(m);
        else
            ShellDesignServices::show_module_window(m);
    }
    void compile_started() override
    {
        if (on_compile_started)
            on_compile_started();
        else
            ShellDesignServices::compile_started();
    }
    void design_compiled(DspDesign& design) override
    {
        if (on_design_compiled)
            on_design_compiled(design);
    }
    int title_text_width(const QByteArray& text) const override
    {
        return measure ? measure(text) : ShellDesignServices::title_text_width(text);
    }
};
