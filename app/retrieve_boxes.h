#pragma once
// The boxes about a preset's retrieve (a table the rebuild refuses, what it left out, the
// processor not found, its firmware not fitting). They are found inside the link's receive and
// timer steps and shown once the step has returned. During "Retrieve all presets" each names
// its preset ("Preset 2: ...") and the next preset waits until it is answered, so that no
// preset begins (its save question) over a box still open.
#include "platform/msgbox.h"

#include <QString>

class RetrieveSteps;

// Shows the box on the next turn of the event loop; `retrieve` (may be null) is held back from
// its next preset until the box is answered.
void show_retrieve_box(RetrieveSteps* retrieve, const QString& caption, const QString& text, platform::MsgIcon icon);
