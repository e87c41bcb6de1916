// Saves on a file system without unnamed temporary files (network shares): each save writes a
// named temporary file beside its target, and every save first removes the leftovers of saves
// whose program ended. A running save's file is never taken for such a leftover.
#include "platform/native_files.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Every save takes the named temporary file while a test runs; the hook is cleared after it.
class NamedSaveFiles : public ::testing::Test {
protected:
    void SetUp() override { platform::set_unnamed_save_files(false); }
    void TearDown() override
    {
        platform::set_save_file_made_hook(nullptr);
        platform::set_unnamed_save_files(true);
    }
    // The names in the test's folder, hidden ones included.
    QString folder_entries() const
    {
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.sort();
        return names.join(QLatin1Char(' '));
    }
    QTemporaryDir dir;
};

// What the hook saw: another program's save sweeping the folder the moment this save's
// temporary file appeared.
struct sweep_at_creation_s {
    int calls = 0;
    int removed = 0;
    bool file_kept = true;
};
sweep_at_creation_s g_sweep_at_creation;

void sweep_folder_at_creation(const QString& temporary_file)
{
    ++g_sweep_at_creation.calls;
    g_sweep_at_creation.removed += platform::remove_stale_save_files(QFileInfo(temporary_file).path());
    g_sweep_at_creation.file_kept = g_sweep_at_creation.file_kept && QFileInfo::exists(temporary_file);
}

} // namespace

// Another save sweeps the folder at the very moment this save has made its temporary file:
// the file is that of a running save, not a leftover; it stays and the save succeeds.
TEST_F(NamedSaveFiles, ASweepTheMomentASaveMakesItsFileLeavesThatFileAlone)
{
    g_sweep_at_creation = {};
    platform::set_save_file_made_hook(&sweep_folder_at_creation);
    const QString path = dir.filePath(QStringLiteral("design.orv"));
    QString error;
    EXPECT_TRUE(platform::write_file_atomically(path, "the design", &error)) << error.toStdString();
    EXPECT_EQ(g_sweep_at_creation.calls, 1) << "the save took the named temporary file";
    EXPECT_EQ(g_sweep_at_creation.removed, 0);
    EXPECT_TRUE(g_sweep_at_creation.file_kept);
    EXPECT_EQ(file_bytes(path), QByteArray("the design"));
    EXPECT_EQ(folder_entries(), QStringLiteral("design.orv"));
}

// Many saves at once into one folder, each sweeping it first: every save succeeds, every file
// holds what its last save wrote, and no temporary file is left.
TEST_F(NamedSaveFiles, ConcurrentSavesIntoOneFolderAllSucceedAndLeaveNothingBehind)
{
    constexpr int kSavers = 6;
    constexpr int kSavesEach = 400;
    std::mutex failures_lock;
    QStringList failures;
    std::atomic<int> done{0};
    std::vector<std::thread> savers;
    for (int t = 0; t < kSavers; ++t)
        savers.emplace_back([&, t] {
            const QString own = dir.filePath(QStringLiteral("design%1.orv").arg(t));
            const QString shared = dir.filePath(QStringLiteral("shared.orv"));
            for (int i = 0; i < kSavesEach; ++i) {
                QString error;
                const QString& path = i % 2 ? shared : own;
                if (platform::write_file_atomically(path, QByteArray::number(t) + ':' + QByteArray::number(i), &error))
                    ++done;
                else {
                    const std::lock_guard<std::mutex> hold(failures_lock);
                    failures << error;
                }
            }
        });
    for (std::thread& s : savers)
        s.join();
    EXPECT_EQ(done.load(), kSavers * kSavesEach) << failures.size() << " failed, the first: "
                                                 << failures.value(0).toStdString();
    QStringList expected{QStringLiteral("shared.orv")};
    for (int t = 0; t < kSavers; ++t) {
        expected << QStringLiteral("design%1.orv").arg(t);
        EXPECT_EQ(file_bytes(dir.filePath(QStringLiteral("design%1.orv").arg(t))),
                  QByteArray::number(t) + ':' + QByteArray::number(kSavesEach - 2));
    }
    expected.sort();
    EXPECT_EQ(folder_entries(), expected.join(QLatin1Char(' ')));
}
