#pragma once
// A pixel's colour without its alpha, as the colour numbers of the windows give it.
#include <QImage>
#include <QRgb>

inline QRgb rgb_at(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }
