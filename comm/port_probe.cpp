/*
 * Keeps the serial port list in step with fresh enumerations and recognises the processor's answer
 * to the identify frame one byte at a time. The parser keeps its state between calls until reset()
 * is called.
 */
#include "comm/port_probe.h"

const QByteArray probe_frame = QByteArray::fromHex("aac300b073");

bool PortList::update(const QStringList& fresh, QString* remembered)
{
    // Each fresh name is removed from this copy as it is found, so the names left over are the
    // ones that vanished.
    QStringList old = port_names;
    bool changed = false;
    for (const QString& name : fresh) {
        if (old.removeOne(name))
            continue;
        nodes.push_back(port_node_s{name});
        changed = true;
    }
    for (const QString& gone : old) {
        const int i = find(gone);
        if (i >= 0)
            nodes.erase(nodes.begin() + i);
        changed = true;
    }
    port_names = fresh;
    // Example: the remembered COM3 vanished and nodes now hold COM1 and COM4, so it becomes COM1,
    // the oldest node still listed.
    if (remembered && old.contains(*remembered))
        *remembered = nodes.empty() ? QString() : nodes.front().name;
    return changed;
}

int PortList::find(const QString& name) const
{
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name)
            return int(i);
    return -1;
}

void ProbeParser::reset()
{
    in_frame_ = false;
    answered_ = false;
    third_seen_ = false;
    letters_ = 0;
}

bool ProbeParser::feed(uint8_t b)
{
    // 0xAA opens a frame even in the middle of one; bytes before it are ignored and return the
    // earlier answer state.
    if (b == 0xAA)
        in_frame_ = true;
    if (!in_frame_)
        return answered_;
    switch (b) {
    case 0xC7:
        std::fill(std::begin(name_), std::end(name_), 0);
        letters_ = 0;
        break;
    case 0xB0:
        // From B0 on, device_type returns four bytes; before any B0 it returns none.
        name_length_ = 4;
        break;
    case 'B':
    case 'O':
        // Letters count only in order, so a letter seen out of turn is ignored.
        if (letters_ == 0) {
            name_[0] = b;
            letters_ = 1;
        }
        break;
    case 'R':
        if (letters_ == 1) {
            name_[1] = b;
            letters_ = 2;
        }
        break;
    case 'X':
    case 'V':
        if (letters_ == 2) {
            name_[2] = b;
            letters_ = 3;
            third_seen_ = true;
        }
        break;
    case 0x00:
        // A zero closes the answer only after the third letter, so an earlier zero, such as a
        // sequence byte of 00, is ignored.
        if (third_seen_) {
            name_[3] = 0;
            in_frame_ = false;
            answered_ = true;
        }
        break;
    default:
        break;
    }
    return answered_;
}

QByteArray ProbeParser::device_type() const
{
    return QByteArray(reinterpret_cast<const char*>(name_), name_length_);
}
