#pragma once
// The edition's name as the texts that name the processor show it in this build ("can't
// connect to ORV" in the ORV build, "... KLT8" and "... QZ310" in the others).
#include "core/build_config.h"

#include <QString>

inline QString edition_text_name()
{
    switch (build::edition()) {
    case build::kEditionKLT8: return QStringLiteral("KLT8");
    case build::kEditionQZ310: return QStringLiteral("QZ310");
    default: return QStringLiteral("ORV");
    }
}
