#pragma once
// The design context's document flags, sample rate and current preset slot as the tests use
// them by name: read through the context's getter, written through its setter (which announces
// the change, as the program's own writers do).
#include "core/design_context.h"

template <auto Get, auto Set>
class context_flag {
public:
    explicit context_flag(DesignContext& context) : context_(context) {}
    operator int() const { return static_cast<int>((context_.*Get)()); }
    context_flag& operator=(int value)
    {
        (context_.*Set)(value);
        return *this;
    }
    context_flag(const context_flag&) = delete;
    context_flag& operator=(const context_flag&) = delete;

private:
    DesignContext& context_;
};

using design_compiled_flag = context_flag<&DesignContext::design_compiled, &DesignContext::set_design_compiled>;
using design_modified_flag = context_flag<&DesignContext::design_modified, &DesignContext::set_design_modified>;
using pm_file_modified_flag = context_flag<&DesignContext::pm_file_modified, &DesignContext::set_pm_file_modified>;
using sample_rate_code_flag = context_flag<&DesignContext::sample_rate_code, &DesignContext::set_sample_rate_code>;
using current_preset_slot_flag =
    context_flag<&DesignContext::current_preset_slot, &DesignContext::set_current_preset_slot>;
