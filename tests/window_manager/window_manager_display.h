#pragma once
// The display (":N") of the X server that the test process started with its window manager.
#include <QString>

QString window_manager_display();
