// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The Wayland maximize guard's decisions, fed the state reports and
// configured sizes a compositor brings in the orders a busy machine can bring
// them, without the compositor and its timing: a fixed window, maximized or
// made full screen, takes the size it is given, unbounded, and back to
// normal it has its own size and bounds again.

#include "configured_sizes.h"

#include <QTest>

#include <deque>
#include <functional>

namespace {

constexpr QSize fixedSize(270, 300);
constexpr QSize screen(1920, 1080);
constexpr QSize unboundedSize((1 << 24) - 1, (1 << 24) - 1);

// A window as Qt on Wayland has it: a configure's size applied at once, its
// size signals then too; its state reported when the test says; a change of
// bounds that leaves the size outside them resizes it; and what the guard
// leaves for the event loop's next turn runs when the test settles it.
class ModelWindow : public keyconv::SizedWindow
{
public:
    ModelWindow() { guard.emplace(*this); }

    QSize size() const override { return current; }
    QSize minimumSize() const override { return minimum; }
    QSize maximumSize() const override { return maximum; }
    Qt::WindowStates states() const override { return state; }
    std::optional<QSize> screenSize() const override { return screen; }
    void resize(QSize to) override { apply(to); }
    void setMinimumSize(QSize bound) override
    {
        minimum = bound;
        apply(current.expandedTo(minimum).boundedTo(maximum));
    }
    void setMaximumSize(QSize bound) override
    {
        maximum = bound;
        apply(current.expandedTo(minimum).boundedTo(maximum));
    }

    // The compositor's configure, its size applied.
    void configure(QSize configured) { apply(configured); }
    // Qt's report of the window's state.
    void report(Qt::WindowState reported)
    {
        state = reported;
        guard->stateReported(reported);
        later.push_back([this] { guard->stateSettled(); });
    }
    // The event loop takes in everything queued.
    void settle()
    {
        while (!later.empty()) {
            const std::function<void()> next = later.front();
            later.pop_front();
            next();
        }
    }

private:
    void apply(QSize to)
    {
        if (to == current)
            return;
        current = to;
        guard->sizeChanged();
        later.push_back([this] { guard->sizeSettled(); });
    }

    QSize current = fixedSize;
    QSize minimum = fixedSize;
    QSize maximum = fixedSize;
    Qt::WindowStates state = Qt::WindowNoState;
    std::deque<std::function<void()>> later;
    std::optional<keyconv::ConfiguredSizes> guard;
};

QSize sizeOf(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    return {parts.value(0).toInt(), parts.value(1).toInt()};
}

} // namespace

class TestConfiguredSizes : public QObject
{
    Q_OBJECT

private slots:
    void windowTakesItsSizeBack_data();
    void windowTakesItsSizeBack();
};

void TestConfiguredSizes::windowTakesItsSizeBack_data()
{
    // Each step: "configure WxH" (the compositor's size, applied), "normal",
    // "maximized" or "full screen" (Qt's state report), "settle" (the event
    // loop's turn), "expect WxH fixed" (its size, and its bounds at it) or
    // "expect WxH free" (its size, and no bounds). The window is fixed at
    // 270x300 on a 1920x1080 screen.
    QTest::addColumn<QStringList>("steps");
    const auto row = [](const char *name, const char *steps) {
        QTest::newRow(name) << QString::fromUtf8(steps).split(QStringLiteral(", "));
    };
    row("full screen, back at the full-screen size (sway's crossed configure)",
        "configure 1920x1080, full screen, settle, expect 1920x1080 free, "
        "normal, settle, expect 270x300 fixed");
    row("full screen, back at its own size",
        "configure 1920x1080, full screen, settle, expect 1920x1080 free, "
        "configure 270x300, normal, settle, expect 270x300 fixed");
    row("made full screen without a size, back without one",
        "full screen, settle, expect 1920x1080 free, normal, settle, expect 270x300 fixed");
    row("both reports after the configure that ends full screen",
        "configure 1920x1080, configure 270x300, full screen, normal, settle, "
        "expect 270x300 fixed");
    row("the full-screen report settled after the configure back",
        "configure 1920x1080, full screen, configure 1920x1080, normal, settle, "
        "expect 270x300 fixed");
    row("maximized, and back", "configure 800x600, maximized, settle, expect 800x600 free, "
                               "configure 270x300, normal, settle, expect 270x300 fixed");
    row("a focus change reported normal in the middle of a maximize",
        "configure 800x600, maximized, normal, settle, maximized, settle, expect 800x600 free, "
        "configure 270x300, normal, settle, expect 270x300 fixed");
    row("maximized, full screen, maximized, back at the maximized size",
        "configure 800x600, maximized, settle, configure 1920x1080, full screen, settle, "
        "expect 1920x1080 free, configure 800x600, maximized, settle, expect 800x600 free, "
        "normal, settle, expect 270x300 fixed");
    row("another size configured while normal",
        "configure 500x400, normal, settle, expect 270x300 fixed");
}

// Wherever the window has been, back to normal it is at its own size, fixed
// there: a window left at the screen's size and unbounded would keep it on
// the desktop as a huge window that cannot be made its size again.
void TestConfiguredSizes::windowTakesItsSizeBack()
{
    QFETCH(QStringList, steps);
    ModelWindow window;
    for (const QString &step : std::as_const(steps)) {
        if (step.startsWith(QLatin1String("configure ")))
            window.configure(sizeOf(step.mid(10)));
        else if (step == QLatin1String("normal"))
            window.report(Qt::WindowNoState);
        else if (step == QLatin1String("maximized"))
            window.report(Qt::WindowMaximized);
        else if (step == QLatin1String("full screen"))
            window.report(Qt::WindowFullScreen);
        else if (step == QLatin1String("settle"))
            window.settle();
        else if (step.startsWith(QLatin1String("expect "))) {
            const QStringList expected = step.mid(7).split(QLatin1Char(' '));
            const QSize size = sizeOf(expected.value(0));
            const bool fixed = expected.value(1) == QLatin1String("fixed");
            const auto shown = [](QSize s) {
                return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
            };
            const QString at = QStringLiteral("at '%1': size %2, bounds %3 to %4")
                                   .arg(step, shown(window.size()), shown(window.minimumSize()),
                                        shown(window.maximumSize()));
            QVERIFY2(window.size() == size, qPrintable(at));
            QVERIFY2(window.minimumSize() == (fixed ? size : QSize(0, 0)), qPrintable(at));
            QVERIFY2(window.maximumSize() == (fixed ? size : unboundedSize), qPrintable(at));
        } else
            QFAIL(qPrintable(QStringLiteral("unknown step '%1'").arg(step)));
    }
}

QTEST_APPLESS_MAIN(TestConfiguredSizes)
#include "tst_configured_sizes.moc"
