#pragma once
// The module library described once per family: every registered module type with its
// catalogue row, panel layout and function-definition table.
#include "tools/gen_library/tables.h"

#include <QList>

#include <vector>

namespace gen {

// A DSP function of a generated table, as data/Data/dsp_functions.txt lists it.
struct dsp_function_s {
    int number = 0;
    bool real_time = true;
    Bytes table;
    Bytes what;
};

// A generated pair of tables (one per distinct name).
struct table_pair_s {
    Bytes element_name; // without ".csv"
    Bytes element;
    Bytes function_name;
    Bytes function;
};

// One row of the module catalogue: a folder (type id -1) or a module type.
struct catalogue_row_s {
    Bytes name;       // column 1
    int level = 0;    // column 2
    Bytes element;    // column 4
    Bytes function;   // column 5
    Bytes title;      // column 6
    int min_height = 0;
    int inputs = 0, outputs = 0;
    int kinds = 3;    // column 12: bit 0 single-processor design, bit 1 BRIX system
    Bytes input_pins, output_pins;
    int type_id = -1;
};

struct library_s {
    std::vector<catalogue_row_s> catalogue;
    std::vector<table_pair_s> tables;
    std::vector<dsp_function_s> functions;
};

// Builds the whole library.
library_s build_library();

} // namespace gen
