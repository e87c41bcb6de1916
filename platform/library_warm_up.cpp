#include "platform/library_warm_up.h"

#include <QImageReader>

#include <fontconfig/fontconfig.h>

namespace platform {

FontConfigWarmUp::FontConfigWarmUp() : thread_([] { FcInit(); }) {}

FontConfigWarmUp::~FontConfigWarmUp()
{
    thread_.join();
}

PictureFormatsWarmUp::PictureFormatsWarmUp() : thread_([] { QImageReader::supportedImageFormats(); }) {}

PictureFormatsWarmUp::~PictureFormatsWarmUp()
{
    thread_.join();
}

} // namespace platform
