// Measures what the animated character costs while nothing else happens: shows it in a
// frameless translucent window as the companion does and reports CPU time, repaints and
// resident memory. Run by hand under a real display (e.g. xvfb-run):
//   character_idle_probe [seconds] [motion] [resource folder]
#include "base/resource_path.h"
#include "base/system_time_source.h"
#include "companion/character_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

using namespace zaz;

namespace {

// Process user plus system CPU time in seconds; the whole-second and microsecond parts are summed
// separately.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Peak resident size of the process, which getrusage reports in kibibytes on Linux.
long maxResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false only observes the event, so every paint still reaches the view.
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Arguments in order: the seconds to measure (20 if absent, 0 if not a number), the motion
    // name and the resource folder.
    const int seconds = args.size() > 1 ? args.at(1).toInt() : 20;
    const QString motion = args.size() > 2 ? args.at(2) : QStringLiteral("default");
    const QString root = args.size() > 3 ? args.at(3) : resource(QString()).value_or(QString());

    // The locator never reports a file as absent, so a missing file only shows up when it is read.
    const ResourceLocator locate = [root](const QString &path) { return std::optional<QString>(root + '/' + path); };
    const AnimationTable motions = readAnimationFile(locate(QStringLiteral("data/animations-v1.9.json")));
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.resize(112, 161);
    zaz::SystemTimeSource time;
    CharacterView view(std::make_unique<FlipBook>(motions, locate, time.oneShotTimer()), &window);
    view.resize(window.size());
    view.play(motion);
    PaintCounter counter;
    view.installEventFilter(&counter);
    window.show();

    // Let start-up settle before measuring.
    QTimer::singleShot(2000, &app, [&] {
        // The baselines are taken after the settling delay, so start-up loading and the first
        // paints stay out of the figures.
        const double cpuAtStart = cpuSeconds();
        const int paintsAtStart = counter.paints;
        QElapsedTimer wall;
        wall.start();
        // The baselines and the timer are copied in because they are locals of the outer lambda,
        // which has returned by the time this one runs.
        QTimer::singleShot(seconds * 1000, &app, [&, cpuAtStart, paintsAtStart, wall] {
            const double elapsed = double(wall.elapsed()) / 1000;
            std::printf("motions %lld, playing \"%s\" (%lld frames)\n", static_cast<long long>(motions.size()),
                qPrintable(view.currentMotion()), static_cast<long long>(view.flipBook().frames().size()));
            // The CPU share is CPU seconds over wall seconds, times 100: 0.3 s of CPU across 20 s
            // prints 1.50 %.
            std::printf("%.1f s: cpu %.2f %%, %d repaints (%.2f/s), max resident %ld KiB\n", elapsed,
                100 * (cpuSeconds() - cpuAtStart) / elapsed, counter.paints - paintsAtStart,
                (counter.paints - paintsAtStart) / elapsed, maxResidentKiB());
            app.quit();
        });
    });
    return app.exec();
}
