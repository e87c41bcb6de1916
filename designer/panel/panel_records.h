#pragma once
// The pictures and labels of a panel model as the document's records, and back. Coordinates
// are written as the model holds them (panel coordinates), so a document saved while the
// window is scrolled reopens with everything where it was. The window loads picture bitmaps;
// the model only needs their sizes.
#include "core/doc/doc_panel_sections.h"
#include "designer/panel/panel_labels.h"
#include "designer/panel/panel_model.h"

#include <QSize>

#include <vector>

picture_record_s picture_record(const panel_picture_s& picture);
label_record_s label_record(const panel_label_s& label);

// Every picture and label of the model, in ring order.
std::vector<picture_record_s> picture_records(const PanelModel& model);
std::vector<label_record_s> label_records(const PanelModel& model);

// A picture read from the document: drawn at the stored rectangle (kept on the panel, as the
// model keeps everything); `loaded_size` is the size of the bitmap the window loaded for it.
// Returns its id.
int32_t add_picture_record(PanelModel& model, const picture_record_s& record, QSize loaded_size);
// A label read from the document: its edit box hidden at the stored place, its rectangle the
// stored one (both kept on the panel), its bitmap the rectangle's size (the window measures its
// text where it paints it; reading resolves no font), its frame width at most
// kMaxLabelLineWidth; not selected. Returns its id.
int32_t add_label_record(PanelModel& model, const label_record_s& record);
