#pragma once
// The design document: a 10-byte header (format version 18, sample-rate code, magic number)
// and the sections in their fixed order: picture list, DSP design, parameter table,
// "3rd Party Control", Monitor window with the group windows. There is no length around a
// section; each reader consumes exactly what its writer wrote.
//
// design_document_s holds a whole document as plain records. Reading builds a new one and
// fails without touching anything else, so a refused file leaves the open design as it was.
#include "core/doc/doc_panel_sections.h"
#include "core/doc/doc_third_party_section.h"
#include "core/document_reader.h"
#include "core/globe.h"
#include "dsp/dsp_section.h"

#include <QByteArray>
#include <QString>
#include <vector>

constexpr int32_t kDocumentVersion = 18;
constexpr uint32_t kDocumentMagic = 0x12345678u;
constexpr qsizetype kDocumentHeaderBytes = 10;
// Largest document (and working file) read: far above what the processor's design can fill.
constexpr qint64 kMaxDocumentFileBytes = 64LL * 1024 * 1024;
// Sample-rate codes.
constexpr uint16_t kSampleRate48k = 0;
constexpr uint16_t kSampleRate96k = 1;

struct design_document_s {
    uint16_t sample_rate_code = kSampleRate48k;
    std::vector<QByteArray> pictures; // picture list entries behind the default knob picture (1..)
    dsp_section_s dsp;                // dsp.compiled is the document's compiled flag
    std::vector<parameterlist> params;
    third_party_state_s third_party;
    monitor_section_s monitor;
    // The file it was read from (not part of the bytes): where its pictures are looked for
    // when their stored paths do not exist. Empty when unknown.
    QString source_path;
};

using document_read_options = dsp_section_read_options_s;

// The 10-byte header: format version 18, the sample-rate code, the magic number.
void write_document_header(QByteArray& out, uint16_t sample_rate_code);
// Reads and checks the header; false with the error of the version, the magic number or the
// sample-rate code (the version read is in error.version).
bool read_document_header(DocReader& in, uint16_t& sample_rate_code, doc_error_s& error);

// The whole document as bytes.
QByteArray write_design_document(const design_document_s& doc);

// Reads a whole document. On failure returns false, error says why (the version and magic
// refusals carry their own texts) and doc is unspecified. Trailing bytes after the last section
// are ignored (working files may hold them).
bool read_design_document(const QByteArray& data, design_document_s& doc, doc_error_s& error,
                          const document_read_options& options = {});

// Writes bytes to a file in full or not at all (platform::write_file_atomically): the old file
// stays when writing fails (a full disk too), and a save cut short leaves no temporary file that
// the next save into the folder does not remove. On failure returns false with a sentence
// naming the file and the system's reason ("No space left on device").
bool save_file_bytes(const QString& path, const QByteArray& bytes, QString* error);
// Writes bytes into a scratch file of the running program (a preset slot's working file): the
// file is replaced in place and not flushed to the disk, as nothing needs it after the program.
// Failures give the same sentences as save_file_bytes; the file may then hold part of the bytes.
bool write_scratch_file(const QString& path, const QByteArray& bytes, QString* error);
// The reason bytes of `size` would not be opened by a reader that takes at most max_bytes.
QString larger_than_opened(qint64 size, qint64 max_bytes);
// Reads a whole file, which must be a regular file of at most max_bytes bytes (a FIFO, a device
// or a larger file is refused without being read); false with a sentence naming the file and
// the reason.
bool load_file_bytes(const QString& path, QByteArray& bytes, QString* error,
                     qint64 max_bytes = kMaxDocumentFileBytes);
