#include "core/doc/document.h"

#include "core/doc/doc_param_section.h"
#include "platform/binio.h"
#include "platform/native_files.h"

#include <QFile>

#include <cerrno>
#include <cstring>

using namespace platform;

QByteArray write_design_document(const design_document_s& doc)
{
    QByteArray out;
    write_document_header(out, doc.sample_rate_code);
    write_picture_list(out, doc.pictures);
    write_dsp_section(out, doc.dsp);
    write_parameter_table(out, doc.params);
    write_third_party_section(out, doc.dsp.compiled != 0, doc.third_party, doc.params);
    write_monitor_section(out, doc.monitor);
    return out;
}

bool read_document_header(DocReader& in, uint16_t& sample_rate_code, doc_error_s& error)
{
    in.set_section(QStringLiteral("header"));
    int32_t version = 0;
    uint16_t rate = 0;
    uint32_t magic = 0;
    bool ok = in.i32(version, "the format version");
    if (ok && version != kDocumentVersion)
        ok = in.fail(doc_error_kind::version, QStringLiteral("format version %1").arg(version));
    ok = ok && in.u16(rate, "the sample-rate code") && in.u32(magic, "the magic number");
    if (ok && magic != kDocumentMagic)
        ok = in.fail(doc_error_kind::magic, QStringLiteral("magic number 0x%1").arg(magic, 8, 16, QLatin1Char('0')));
    if (ok && rate != kSampleRate48k && rate != kSampleRate96k)
        ok = in.fail(doc_error_kind::sample_rate, QStringLiteral("sample-rate code %1").arg(rate));
    if (!ok) {
        error = in.error();
        error.version = version;
        return false;
    }
    sample_rate_code = rate;
    return true;
}

void write_document_header(QByteArray& out, uint16_t sample_rate_code)
{
    put_i32le(out, kDocumentVersion);
    put_u16le(out, sample_rate_code);
    put_u32le(out, kDocumentMagic);
}

bool read_design_document(const QByteArray& data, design_document_s& doc, doc_error_s& error,
                          const document_read_options& options)
{
    DocReader in(data);
    doc = design_document_s{};
    if (!read_document_header(in, doc.sample_rate_code, error)) return false;

    bool ok = read_picture_list(in, doc.pictures) && read_dsp_section(in, doc.dsp, options);
    const qsizetype params_at = in.pos();
    ok = ok && read_parameter_table(in, doc.params, 1); // a single-processor design: unit 0
    if (ok) {
        QString reason;
        if (!check_dsp_section_rows(doc.dsp, static_cast<int32_t>(doc.params.size()), &reason)) {
            in.set_section(QStringLiteral("DSP design"));
            ok = in.fail_at(params_at, reason);
        }
    }
    ok = ok && read_third_party_section(in, doc.dsp.compiled != 0, doc.third_party, doc.params);
    ok = ok && read_monitor_section(in, static_cast<int32_t>(doc.params.size()), doc.monitor);
    if (!ok) {
        error = in.error();
        return false;
    }
    error = doc_error_s{};
    return true;
}

namespace {

// Why a file operation failed: the file's own reason when it has one, else the system's for
// the error number the failing call left.
QString failure_reason(const QFileDevice& file, int system_error)
{
    if (file.error() != QFileDevice::NoError && !file.errorString().isEmpty()
        && file.errorString() != QLatin1String("Unknown error"))
        return file.errorString();
    if (system_error != 0) return QString::fromLocal8Bit(std::strerror(system_error));
    return file.errorString();
}

} // namespace

namespace {

// Opens the file for writing, unbuffered: each write reaches the file system at once, so a full
// disk fails the write that meets it, with its reason. (Written through a buffer, the last bytes
// would go out only while the file is closed or committed, where a failure goes unreported.)
bool open_for_writing(QFileDevice& file, const QString& path, QString* error)
{
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return true;
    if (error) *error = QStringLiteral("Cannot create file \"%1\". %2").arg(path, failure_reason(file, errno));
    return false;
}

// Writes every byte. A write may take only part of the bytes (the disk filled up); writing the
// rest then fails with the system's reason, which a short count alone does not carry.
bool write_all(QFileDevice& file, const QString& path, const QByteArray& bytes, QString* error)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        errno = 0;
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            const int system_error = errno;
            if (error) *error = QStringLiteral("Cannot write file \"%1\". %2").arg(path, failure_reason(file, system_error));
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

bool write_scratch_file(const QString& path, const QByteArray& bytes, QString* error)
{
    if (platform::path_has_raw_bytes(path)) return save_file_bytes(path, bytes, error);
    QFile file(path);
    if (!open_for_writing(file, path, error) || !write_all(file, path, bytes, error)) return false;
    file.close();
    return true;
}

bool save_file_bytes(const QString& path, const QByteArray& bytes, QString* error)
{
    return platform::write_file_atomically(path, bytes, error);
}

QString larger_than_opened(qint64 size, qint64 max_bytes)
{
    return QStringLiteral("The file would hold %1 bytes; the program opens at most %2 bytes.").arg(size).arg(max_bytes);
}

bool load_file_bytes(const QString& path, QByteArray& bytes, QString* error, qint64 max_bytes)
{
    return platform::read_regular_file(path, max_bytes, bytes, error);
}
