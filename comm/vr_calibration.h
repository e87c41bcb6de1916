#pragma once
// "VR Calibration": one two-byte request per button through the link's client request queue.
// "Minimum" and "Maximum" send A0 n 01 and A0 n 00 for the analogue input n (1..8) through the
// model's own client; "Save" sends C4 20 00 through the main window's client, whose callbacks
// report in the "System Status" log and end the request here (request_ended()).
//
// A press takes effect at the next tick of Timer1 (1000 ms) when the link is on line for
// operation or its port is closed; while the port is open otherwise (connecting, or a link
// that a previous request opened still closing) the press waits, so that the queue does not
// send into a link that is about to close. While another operation holds the port (PortUse)
// the press ends at that tick, saying which ("Minimum" and "Maximum" log "VR adjust fail").
// The buttons stay disabled from the press until the client's completion or failure. Timer1's
// handler calls Timer1Timer(), which tests run through the link's manual clock.
#include "comm/link_errors.h"
#include "comm/port_use.h"
#include "comm/request_queue.h"

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>

class ClientLink;
class LinkSession;
class RequestQueue;

namespace platform {
class ClockTimer;
}

constexpr int kVrTimerMs = 1000;
constexpr int kVrFirst = 1;
constexpr int kVrLast = 8;
constexpr uint8_t kVrRequestCode = 0xA0;
constexpr uint8_t kVrSaveCode = 0x20;

class VrCalibration : public QObject {
    Q_OBJECT
public:
    // Registers the model's client with the link's request queue, which it reaches through the
    // session (`link.access().requests()`) rather than taking it as a parameter of its own. The
    // queue keeps a pointer to the client: the shell ends the link right after its windows, with
    // no event between.
    explicit VrCalibration(LinkSession& link, QObject* parent = nullptr);
    ~VrCalibration() override;

    // The main window's request-queue client, through which "Save" goes (-1: none).
    void set_save_slot(int slot) { save_slot_ = slot; }
    int save_slot() const { return save_slot_; }
    int own_slot() const { return own_slot_; }

    // "Minimum" (minimum true) and "Maximum" for the input vr (1..8); false, and nothing sent,
    // for another number or while a press waits or a request runs.
    bool press_adjust(int vr, bool minimum);
    // "Save": C4 20 00 through the main window's client; false without one or while busy.
    bool press_save();
    // Timer1 (1000 ms): hands the payload to the queue once the port is free.
    void Timer1Timer();
    // Completion and failure of the model's own client (the log line, buttons enabled).
    void vr_adjust_succeeded();
    void vr_adjust_failed();
    // The main window's client answered "Save" (its callbacks log the result): buttons enabled.
    void request_ended();

    // From a press until the request's completion or failure.
    bool busy() const { return busy_; }

    // The request of the last press: byte 0 the input (0x20 for "Save"), byte 1 the mode (1
    // minimum, 0 maximum or "Save"); the client it goes through.
    std::array<uint8_t, 2> payload{};
    int client_slot = -1;
    platform::ClockTimer* Timer1;

signals:
    // "Minimum", "Maximum" and "Save" are enabled (true) or disabled.
    void buttons_enabled(bool on);
    // A line of the window's log.
    void log_line(const QString& line);
    // A message for a box (another operation holds the port).
    void error(LinkError code, const QString& detail = QString());
    // Refused while another operation holds the port (the window words it).
    void port_in_use(const port_refusal_s& refusal);

private:
    void start_press(int slot, uint8_t byte0, uint8_t byte1);
    void end_request();

    ClientLink& link_;
    RequestQueue& requests_;
    comm_client_s client_;
    int own_slot_ = -1;
    int save_slot_ = -1;
    bool busy_ = false;
};
