#pragma once
// Making the model of a graph window from its layout texts: the graph type of text 1 chooses
// the class, the three texts build its frame and axes. Plain code, no widgets.
#include "controls/graph/graph_model.h"

#include <memory>

// A fresh, unbuilt model of a graph type (0 to 8), or none for another type.
std::unique_ptr<GraphModel> make_graph_model(int32_t type);

// Reads the type, makes the model and builds it from the texts. Returns an empty text and the
// model in `out`, or an error naming the module (and `out` untouched).
QString build_graph_model(const QByteArray& text1, const QByteArray& text2,
                          const QByteArray& text3, const QString& module,
                          std::unique_ptr<GraphModel>* out);
