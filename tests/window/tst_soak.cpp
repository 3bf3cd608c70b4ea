// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// Many random presses through the real window, held to the press rule.

#include "dialog_watcher.h"
#include "main_window.h"
#include "text_classes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Resident set size of this process, from /proc/self/statm.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * 4096;
}

} // namespace

// Drives the window with many random presses through its buttons, with
// captions no button bears mixed in, and holds every press to the rule's own
// prediction of the next text and of each refusal.
class TestSoak : public QObject
{
    Q_OBJECT

private slots:
    void randomPressesKeepTheDisplaySound();
};

void TestSoak::randomPressesKeepTheDisplaySound()
{
    const int presses = qEnvironmentVariableIntValue("SOAK_PRESSES") > 0
                            ? qEnvironmentVariableIntValue("SOAK_PRESSES")
                            : 20000;
    DialogWatcher dialogs;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QList<QPushButton *> buttons = window.findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), 11);
    const QStringList unknownCaptions = {QString(),
                                         QStringLiteral("c"),
                                         QStringLiteral("H"),
                                         QStringLiteral("转成"),
                                         QStringLiteral("转换 "),
                                         QStringLiteral("a小调")};

    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u, %d presses", seed, presses);
    QRandomGenerator random(seed);
    QElapsedTimer clock;
    clock.start();
    qint64 rssAfterWarmUp = 0;
    int refusals = 0;

    for (int i = 0; i < presses; ++i) {
        const std::string before = window.displayText().toStdString();
        QString caption;
        // One press in twenty hands over a caption no button bears.
        if (random.bounded(20) == 0) {
            caption = unknownCaptions[random.bounded(unknownCaptions.size())];
            window.press(caption);
        } else {
            QPushButton *btn = buttons[random.bounded(buttons.size())];
            caption = btn->text();
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                              btn->mapTo(&window, btn->rect().center()));
        }
        QApplication::processEvents();

        const std::string after = window.displayText().toStdString();
        const int dialogsSeen = static_cast<int>(dialogs.take().size());
        const testing_support::Prediction expected =
            testing_support::predictPress(before, caption.toStdString());
        if (dialogsSeen != (expected.refused ? 1 : 0) || after != expected.text) {
            QFAIL(qPrintable(
                QStringLiteral("press %1 (seed %2): '%3' + '%4' gave '%5', %6 dialogs")
                    .arg(i)
                    .arg(seed)
                    .arg(QString::fromStdString(before), caption, QString::fromStdString(after))
                    .arg(dialogsSeen)));
        }
        refusals += dialogsSeen;
        if (i == 999)
            rssAfterWarmUp = residentBytes();
    }

    const qint64 rssAtEnd = residentBytes();
    qInfo(
        "%d presses, %d refused, in %lld ms; RSS after 1000 presses %lld KiB, at the end %lld KiB",
        presses, refusals, clock.elapsed(), rssAfterWarmUp / 1024, rssAtEnd / 1024);
    QVERIFY(refusals > 0);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed memory in quarantine, so RSS says nothing
    // here; LeakSanitizer checks for leaks at exit instead.
    qInfo("RSS growth not judged under AddressSanitizer");
#else
    QVERIFY2(rssAtEnd - rssAfterWarmUp < 1024 * 1024, "memory grew by 1 MiB or more");
#endif
}

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
