#pragma once
// Address access, request supervision and link control are members of the link object
// (comm/serial_link.h; defined in address_access.cpp). This header stays for the files that
// still include it and goes with comm/link_compat.h.
#include "comm/link_compat.h"
