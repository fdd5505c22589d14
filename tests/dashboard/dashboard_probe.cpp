// Times the dashboard as a user meets it, in a real window. Run by hand under a display
// (tools/measure-dashboard runs it under Xvfb at scale factors 1 and 2):
//   dashboard_probe first-frame   the first present() after launch to the window's first
//                                 painted frame, and process start to that frame
//   dashboard_probe typing        50 keys typed into a 100 KB memo, 60 ms apart: the
//                                 longest wait of a key (its handling and the repaint it
//                                 causes), and each save's time after the last key
// Data and settings live in a temporary folder.
#include "base/system_time_source.h"
#include "dashboard/dashboard_controller.h"
#include "dashboard/memo/memo_panel.h"
#include "dashboard/todo/todo_list.h"
#include "data/model.h"
#include "data/secure_store.h"
#include "reminders/fake/fake_reminders_store.h"
#include "tests/support/dummy_keychain.h"
#include "tests/support/memory_settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <sys/stat.h>
#include <time.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

using namespace zaz;

namespace {

// Milliseconds since the process started, from the kernel's record of its start.
double msSinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string field;
    for (int index = 0; index < 22 && stat >> field; ++index) { }
    const double startTicks = std::stod(field);
    std::ifstream uptimeFile("/proc/uptime");
    double uptime = 0;
    uptimeFile >> uptime;
    return (uptime - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

// Notes when a window of ours has finished painting a frame: an expose of its window, or
// an update request of its top-level widget, handled means the widgets painted and the
// backing store was flushed to the window.
class FrameWatcher : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        bool frame = false;
        if (event->type() == QEvent::Expose && receiver->isWindowType())
            frame = static_cast<QWindow *>(receiver)->isExposed();
        else if (event->type() == QEvent::UpdateRequest && receiver->isWidgetType())
            frame = static_cast<QWidget *>(receiver)->isWindow();
        const bool result = QApplication::notify(receiver, event);
        if (frame)
            ++frames;
        return result;
    }
    int frames = 0;
};

// Processor time of this thread, the one that runs the interface, in milliseconds: what
// the work costs whatever else the machine is busy with.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

ino_t inodeOf(const QString &path)
{
    struct stat info { };
    return ::stat(path.toLocal8Bit().constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

int main(int argc, char **argv)
{
    FrameWatcher app(argc, argv);
    const QString mode = app.arguments().value(1, QStringLiteral("first-frame"));
    QTemporaryDir folder;
    const QString dataFile = folder.filePath("personal-data.bin");
    SecureStore store(std::make_unique<DummyKeychain>(), dataFile);
    Model model(store);
    if (mode == u"typing") {
        // 100 KB of memo: lines of Japanese and Latin text.
        QString text;
        while (text.toUtf8().size() < 100 * 1024)
            text += QStringLiteral("%1行目：明日の会議の資料を準備する。Call the office at 10.\n").arg(text.size());
        StoredData data;
        data.notes = {Note(text)};
        model.setStored(data);
    }
    zaz::SystemTimeSource time;
    zaz::MemorySettings settings;
    zaz::FakeRemindersStore reminders;
    zaz::TodoList todoList({reminders, settings, model, time, [] {}});
    zaz::DashboardController dashboard({model, settings, time, todoList});

    if (mode == u"first-frame") {
        QElapsedTimer clock;
        clock.start();
        const double started = msSinceProcessStart();
        const double cpuBefore = threadCpuMs();
        dashboard.present();
        while (app.frames == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        std::printf("present() to first frame: %.1f ms (processor %.1f ms); process start to first frame: %.1f ms\n",
            elapsed, threadCpuMs() - cpuBefore, started + elapsed);
        return 0;
    }

    dashboard.present();
    if (!QTest::qWaitForWindowExposed(dashboard.window()))
        return 1;
    QPlainTextEdit *editor = dashboard.memo()->editor();
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    QTest::qWait(500);
    const ino_t before = inodeOf(dataFile);
    double longestWait = 0;
    double longestCpu = 0;
    QElapsedTimer sinceLastKey;
    for (int key = 0; key < 50; ++key) {
        QElapsedTimer wait;
        wait.start();
        const double cpuBefore = threadCpuMs();
        const int framesBefore = app.frames;
        QTest::keyClick(editor, char('a' + key % 26));
        while (app.frames == framesBefore)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        longestWait = std::max(longestWait, double(wait.nsecsElapsed()) / 1e6);
        longestCpu = std::max(longestCpu, threadCpuMs() - cpuBefore);
        sinceLastKey.start();
        QTest::qWait(60);
        if (inodeOf(dataFile) != before)
            std::printf("saved while typing, after key %d\n", key + 1);
    }
    // Saves from here on, each noted when the data file is replaced.
    ino_t last = inodeOf(dataFile);
    QList<double> saves;
    while (sinceLastKey.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const ino_t now = inodeOf(dataFile);
        if (now != last) {
            saves << double(sinceLastKey.nsecsElapsed()) / 1e6;
            last = now;
        }
    }
    std::printf("longest key wait: %.2f ms (processor %.2f ms) over 50 keys; saves after the last key:", longestWait,
        longestCpu);
    for (double at : saves)
        std::printf(" %.0f ms", at);
    std::printf(" (%lld in all)\n", static_cast<long long>(saves.size()));
    return 0;
}
