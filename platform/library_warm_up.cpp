/*
 * Runs one library's first-use work on a thread started at construction; the destructor joins that
 * thread, so the destructor is the only place the owner waits.
 */
#include "platform/library_warm_up.h"

#include <QImageReader>

#include <fontconfig/fontconfig.h>

namespace platform {

LibraryWarmUp::LibraryWarmUp(void (*work)()) : thread_(work) {}

LibraryWarmUp::~LibraryWarmUp()
{
    thread_.join();
}

LibraryWarmUp LibraryWarmUp::font_config()
{
    return LibraryWarmUp([] { FcInit(); });
}

LibraryWarmUp LibraryWarmUp::picture_formats()
{
    return LibraryWarmUp([] { QImageReader::supportedImageFormats(); });
}

} // namespace platform
