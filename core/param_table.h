#pragma once
// The operations that keep the parameter rows and everything that names them consistent are
// members of DesignContext (core/design_context.h): set_param_widgets, release_button_group,
// remove_module_params; the channel bindings' model half as well. This header is kept for the
// includes that only need the context.
#include "core/design_context.h"
