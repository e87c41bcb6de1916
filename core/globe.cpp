// Records of the shared design data (rows, binding nodes, group levels).
#include "core/globe.h"

