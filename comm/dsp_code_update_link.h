#pragma once
// The DSP code update's view of today's serial link.
#include "comm/dsp_code_update.h"

#include <QObject>

class LinkSession;

class SerialLinkDspUpdate : public QObject, public DspUpdateLink {
    Q_OBJECT
public:
    // Forwards the link's C2 42 results to the update; both outlive this object.
    SerialLinkDspUpdate(LinkSession& link, DspCodeUpdate* update = nullptr);
    void attach(DspCodeUpdate& update);

    bool device_on_line() const override;
    void open_link() override;
    void send_dsp_code(const QByteArray& image) override;
    void close_link_at_once() override;
    void resume_probing() override;
    void set_update_running(bool running) override;
    const platform::TimerClock& clock() const override;

private:
    LinkSession& link_;
    QMetaObject::Connection result_;
};
