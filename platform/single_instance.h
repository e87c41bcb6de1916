#pragma once
// One running copy per user and application title: a lock file in the user's runtime
// folder, and a local socket through which a second start asks the first to come forward.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLockFile;
class QLocalServer;

namespace platform {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& title, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock; false when another copy holds it.
    bool acquire();

    // Asks the running copy to restore and raise its main window; false when none answered.
    bool ask_running_copy_to_raise(int timeout_ms = 1000);

    // Called in the running copy when a second start asks to be raised.
    void set_raise_handler(std::function<void()> h) { raise_handler_ = std::move(h); }

    QString lock_path() const;
    QString server_name() const;

private:
    QString key_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
    std::function<void()> raise_handler_;
};

} // namespace platform
