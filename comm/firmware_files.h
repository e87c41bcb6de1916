#pragma once
// Firmware files of the update windows: the MCU firmware text file (address lines "@hhhh",
// hexadecimal data lines, "q"), the DSP code file (one integer per line), the default files
// of each hardware variant and the rule by which a chosen file's name selects the hardware
// it is meant for. Readers return what they read or an error text with its 1-based line.
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <vector>

constexpr int kMaxSegmentBytes = 0xFFFF;        // the loader's read frame carries a 16-bit count
constexpr qint64 kMaxFirmwareFileBytes = 16 << 20; // a larger file is refused before reading

// Hardware a firmware file is meant for.
enum class FirmwareTarget : int32_t { Standard = 1, Advanced = 2 };

// One segment of an MCU firmware file: an address line and the data lines after it.
struct firmware_segment_s {
    int32_t address = 0;
    int32_t byte_count = 0;
    int32_t index = 0; // position in the segment list
    QByteArray bytes;
};

struct mcu_file_s {
    std::vector<firmware_segment_s> segments;
    QString error; // empty when the file was read
    int line = 0;  // 1-based line of the error (0: none)
    bool ok() const { return error.isEmpty(); }
};

struct dsp_code_s {
    QByteArray image; // two bytes per line, low byte first
    QString error;
    int line = 0;
    bool ok() const { return error.isEmpty(); }
};

// Splits a text into lines at CR, LF or CR LF; a final line end gives no empty last line.
QList<QByteArray> split_text_lines(const QByteArray& text);

// Integer text as the update windows read it: leading spaces, a sign, then decimal digits, or
// hexadecimal digits after "0x", "0X" or "$", and nothing after the digits (no space, tab or
// control character). False when the text is not one or does not fit 32 bits.
bool firmware_text_to_int(const QByteArray& text, int32_t* out);
// The conversion's message for a text that is not an integer (the text as shown_bytes
// shows it).
QString invalid_integer_text(const QByteArray& text);

// Bytes of a file as a message shows them: printable ASCII characters as they are, every
// other byte (and the backslash) as \xNN; at most kShownBytes bytes, then "...".
constexpr int kShownBytes = 32;
QString shown_bytes(const QByteArray& bytes);

// Parses the lines of an MCU firmware file. The first line must be exactly "@8000" or
// "@1200"; spaces are removed from every line; "q" lines carry nothing. An address line
// takes two to four hexadecimal digits after "@" (further characters are not read); a data
// line is pairs of hexadecimal digits (the last one alone when the count is odd). Anything
// else there (a tab, VT, FF or other control character included), a segment of more than
// kMaxSegmentBytes bytes, or a file without a single data byte stops it with the line's
// number (0 for the whole file); the segments read so far are kept.
mcu_file_s parse_mcu_lines(const QList<QByteArray>& lines);

// Converts the lines of a DSP code file into the code image (each value's 16 bits, low byte
// first, negative values as two's complement). Refuses an empty file, a line that is not an
// integer (firmware_text_to_int) and a value outside -32768..65535, naming the line.
dsp_code_s dsp_code_from_lines(const QList<QByteArray>& lines);

// An error of a reader as shown: "Line n: " and the text (the text alone without a line).
QString firmware_error_text(const QString& error, int line);

// Reads a regular file of at most kMaxFirmwareFileBytes into *out; false with *error
// otherwise: "Can't open <path>: no such file." for a path that names nothing, the platform's
// sentence for a folder, FIFO, device or larger file ("... It is not a regular file (a FIFO).").
bool read_firmware_file(const QString& path, QByteArray* out, QString* error);

// The two hardware variants of the update window.
struct firmware_variant_s {
    FirmwareTarget own_target;
    const char* normal_file;  // default MCU file of "Update "
    const char* clear_file;   // default MCU file of "Clear MCU Data"
};
const firmware_variant_s& firmware_variant(FirmwareTarget own);
constexpr const char* kDspCodeFileName = "dsp_update";

// The target of a chosen MCU file: the variant's own when its name (without folder) is
// exactly one of the variant's two default names, the other hardware otherwise.
FirmwareTarget firmware_target_for_file(const firmware_variant_s& variant, const QString& path);
// Program folder + name.
QString default_firmware_path(const QString& program_folder, const char* name);
