/*
 * One process-wide copy of the shell objects, replaced whole by set_window_objects.
 */
#include "core/ui/shell_objects.h"

namespace {
shell_objects_s g_objects;
}

const shell_objects_s& window_objects() { return g_objects; }

void set_window_objects(const shell_objects_s& objects) { g_objects = objects; }
