#include "core/globe.h"

