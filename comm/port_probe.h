#pragma once
// The list of serial ports with what the probe learnt about each, and the parser of the
// processor's answer to the identify frame.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

struct port_node_s {
    QString name;
    QByteArray device_type = "Null"; // the three type letters and a zero once identified
    bool identified = false;
    bool on_line = false;            // the protocol port is open on it
};

class PortList {
public:
    std::vector<port_node_s> nodes;
    QStringList port_names;

    // Takes a fresh enumeration: new names get nodes, vanished ones lose theirs. When the
    // remembered port vanished, *remembered becomes the first listed port (or empty).
    // True when something changed.
    bool update(const QStringList& fresh, QString* remembered);
    int find(const QString& name) const;
    int count() const { return int(nodes.size()); }
    bool empty() const { return nodes.empty(); }
};

// The answer AA C7 sequence B0 t0 t1 t2 00 chk, looked for byte by byte: only the start,
// the length C7, the code B0, the type letters B/O, R, X/V (in this order) and the
// closing zero count. Neither the sequence nor the checksum is checked.
class ProbeParser {
public:
    void reset();
    // Takes one byte; true when the answer is complete.
    bool feed(uint8_t byte);
    bool in_frame() const { return in_frame_; }
    bool answered() const { return answered_; }
    // probe_name_length characters of the name (e.g. "ORV" and a zero byte).
    QByteArray device_type() const;

private:
    bool in_frame_ = false;
    uint8_t name_[4] = {0, 0, 0, 0};
    int name_length_ = 0;
    int letters_ = 0; // type letters seen in order
    bool third_seen_ = false;
    bool answered_ = false;
};

// The identify frame sent raw by the probe: B0 with sequence 0.
extern const QByteArray probe_frame;
