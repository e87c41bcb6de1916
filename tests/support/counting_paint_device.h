#pragma once
// A paint device that draws nothing and counts what a paint asks of it: the pixels of the
// images drawn, and where the glyphs of the texts drawn lie (its engine's own text drawing
// turns each run of glyphs into their outlines).
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QRectF>

#include <climits>
#include <cstdint>
#include <set>

class CountingEngine : public QPaintEngine {
public:
    CountingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { image_pixels += pixels(r); }
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
        image_pixels += pixels(r);
    }
    void drawPath(const QPainterPath& path) override
    {
        const QRectF r = state->transform().mapRect(path.boundingRect());
        text_bounds = text_bounds.isNull() ? r : text_bounds.united(r);
        text_rows.insert(int(r.top()) / 40);
        text_width += r.width();
    }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLineF*, int) override {}

    int64_t image_pixels = 0;
    QRectF text_bounds;     // of every glyph drawn
    std::set<int> text_rows; // the 40-pixel rows in which glyphs were drawn
    double text_width = 0;   // the widths of the glyph runs drawn, together

private:
    static int64_t pixels(const QRectF& r) { return int64_t(r.width()) * int64_t(r.height()); }
};

class CountingDevice : public QPaintDevice {
public:
    explicit CountingDevice(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable CountingEngine engine;

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return size_.width() * 254 / 960;
        case PdmHeightMM: return size_.height() * 254 / 960;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 96; // the resolutions
        }
    }

private:
    QSize size_;
};
