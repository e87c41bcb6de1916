#include "core/globe.h"

uint8_t device_on_line = 0;
uint8_t retrieve_in_progress = 0;
