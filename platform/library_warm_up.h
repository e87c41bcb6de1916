#pragma once
// Warms what the libraries under the first screen read once per process, each on a thread of
// its own, while the main thread connects to the window system and makes the splash: the font
// configuration (read when the first text is measured) and the list of picture-format
// plug-ins (scanned when the first icon or picture is read). They hold none of the program's
// state; the main thread never waits for them except at their destruction, and a library
// asked first by the main thread still answers, reading it there as before.
#include <thread>

namespace platform {

// One warm-up on its thread, joined by the destructor.
class LibraryWarmUp {
public:
    // Reads the font configuration: made before the application object.
    static LibraryWarmUp font_config();
    // Lists the picture formats: made after the application object (it finds the plug-ins
    // through it) and destroyed before it.
    static LibraryWarmUp picture_formats();

    ~LibraryWarmUp();
    LibraryWarmUp(const LibraryWarmUp&) = delete;
    LibraryWarmUp& operator=(const LibraryWarmUp&) = delete;

private:
    explicit LibraryWarmUp(void (*work)());

    std::thread thread_;
};

} // namespace platform
