#pragma once
// Runs a piece of a test under a C locale whose decimal point is not ".", as a user's desktop
// can set it (QApplication takes the user's locale at start). The locales are made for the
// test process with localedef from small definitions written here, so no installed locale is
// needed: "comma" (decimal point ",", thousands "."), as German or French desktops have it,
// and "arabic_point" (decimal point U+066B, two bytes in UTF-8), as Persian desktops have it.
// Qt's default locale is German meanwhile. Everything is restored when the guard goes.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>
#include <string>

namespace testlocale {

enum class decimal_point { comma, arabic };

namespace detail {

inline bool write_file(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A character map of ASCII plus the two Arabic number separators.
inline QByteArray charmap()
{
    QByteArray m = "<code_set_name> TESSALY-TEST\n<comment_char> %\n<escape_char> /\n"
                   "<mb_cur_min> 1\n<mb_cur_max> 2\nCHARMAP\n";
    for (int c = 0; c < 128; ++c) {
        const QByteArray hex2 = QByteArray::number(c, 16).rightJustified(2, '0');
        m += "<U00" + hex2.toUpper() + "> /x" + hex2 + "\n";
    }
    m += "<U066B> /xd9/xab\n<U066C> /xd9/xac\nEND CHARMAP\n";
    return m;
}

inline QByteArray numeric_source(const char* point, const char* thousands)
{
    return QByteArray("LC_NUMERIC\ndecimal_point \"") + point + "\"\nthousands_sep \"" + thousands
         + "\"\ngrouping 3;3\nEND LC_NUMERIC\n";
}

// The folder that holds the compiled locales; empty when localedef failed (why in *error).
inline const QString& locale_folder(QString* error)
{
    static QTemporaryDir dir;
    static QString made;
    static QString failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        const QDir d(dir.path());
        write_file(d.filePath("test.cm"), charmap());
        write_file(d.filePath("comma.src"), numeric_source("<U002C>", "<U002E>"));
        write_file(d.filePath("arabic.src"), numeric_source("<U066B>", "<U066C>"));
        bool ok = dir.isValid();
        for (const char* name : {"comma", "arabic"}) {
            QProcess p;
            p.start(QStringLiteral("localedef"),
                    {QStringLiteral("-c"), QStringLiteral("-i"), d.filePath(QLatin1String(name) + ".src"), QStringLiteral("-f"),
                     d.filePath("test.cm"), d.filePath(QLatin1String(name) + "_point")});
            // localedef warns about the categories the definitions leave out: only its output counts.
            if (!p.waitForFinished(60000) || !QFileInfo::exists(d.filePath(QLatin1String(name) + "_point/LC_NUMERIC"))) {
                ok = false;
                failure = QStringLiteral("localedef could not make the %1 locale: %2 %3")
                              .arg(QLatin1String(name), p.errorString(), QString::fromLocal8Bit(p.readAllStandardError().left(400)));
            }
        }
        if (ok) made = dir.path();
    }
    if (error) *error = failure;
    return made;
}

} // namespace detail

// Switches LC_NUMERIC (and Qt's default locale) while it lives. ok() tells whether the C
// locale really has the wanted decimal point; error() says why not.
class ScopedDecimalPoint {
public:
    explicit ScopedDecimalPoint(decimal_point point)
    {
        old_c_ = std::setlocale(LC_NUMERIC, nullptr);
        const QString& folder = detail::locale_folder(&error_);
        if (folder.isEmpty()) return;
        const QByteArray old_locpath = qgetenv("LOCPATH");
        const bool had_locpath = qEnvironmentVariableIsSet("LOCPATH");
        qputenv("LOCPATH", QFile::encodeName(folder));
        const char* name = point == decimal_point::comma ? "comma_point" : "arabic_point";
        const char* set = std::setlocale(LC_NUMERIC, name);
        if (had_locpath) qputenv("LOCPATH", old_locpath);
        else qunsetenv("LOCPATH");
        if (!set) {
            error_ = QStringLiteral("setlocale refused the test locale %1").arg(QLatin1String(name));
            return;
        }
        expected_ = point == decimal_point::comma ? std::string(",") : std::string("\xd9\xab");
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        ok_ = std::localeconv()->decimal_point == expected_;
        if (!ok_) error_ = QStringLiteral("the test locale's decimal point is not the expected one");
    }
    ~ScopedDecimalPoint()
    {
        std::setlocale(LC_NUMERIC, old_c_.c_str());
        QLocale::setDefault(old_qt_);
    }
    ScopedDecimalPoint(const ScopedDecimalPoint&) = delete;
    ScopedDecimalPoint& operator=(const ScopedDecimalPoint&) = delete;

    bool ok() const { return ok_; }
    const QString& error() const { return error_; }

private:
    std::string old_c_;
    QLocale old_qt_;
    std::string expected_;
    bool ok_ = false;
    QString error_;
};

} // namespace testlocale
