#pragma once
// Warms what the libraries under the first screen read once per process, each on a thread of
// its own, while the main thread connects to the window system and makes the splash: the font
// configuration (read when the first text is measured) and the list of picture-format
// plug-ins (scanned when the first icon or picture is read). They hold none of the program's
// state; the main thread never waits for them except at their destruction, and a library
// asked first by the main thread still answers, reading it there as before.
#include <thread>

namespace platform {

// Made before the application object: reads the font configuration.
class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

private:
    std::thread thread_;
};

// Made after the application object (it finds the plug-ins through it) and destroyed before
// it: lists the picture formats.
class PictureFormatsWarmUp {
public:
    PictureFormatsWarmUp();
    ~PictureFormatsWarmUp();
    PictureFormatsWarmUp(const PictureFormatsWarmUp&) = delete;
    PictureFormatsWarmUp& operator=(const PictureFormatsWarmUp&) = delete;

private:
    std::thread thread_;
};

} // namespace platform
