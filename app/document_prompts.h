#pragma once
// The messages and questions of the document commands as the main window shows them: message
// boxes with the commands' captions and texts (stop icon for messages, warning icon for
// questions).
#include "core/doc/document_commands.h"

class QWidget;

// Sets the show_message and ask hooks to message boxes on `parent`.
void use_message_boxes(document_hooks_s& hooks, QWidget* parent = nullptr);
