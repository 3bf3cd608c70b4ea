// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// The window under the desktop as its user set it up: their font size, a dark
// palette, an input method.

#include "dialog_watcher.h"
#include "main_window.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <memory>

namespace {

const QString toMinor = QStringLiteral("转成小调");
const QString longestText = QStringLiteral("^_^开心转成小调");

// Glyph ink on a light button or field: dark, where the widget is light.
bool isInk(QRgb pixel)
{
    return qGray(pixel) < 110;
}

// The smallest rectangle holding every ink pixel of the image inside `area`.
QRect inkBox(const QImage &image, const QRect &area)
{
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (isInk(image.pixel(x, y)))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// The ink a text leaves when nothing cuts it: drawn black on white, in the
// given font, with room to spare, at the given device pixel ratio.
QSize wholeInk(const QString &text, const QFont &font, qreal dpr)
{
    const QFontMetrics metrics(font);
    const QSize room(metrics.horizontalAdvance(text) * 2 + 40, metrics.height() * 3);
    QImage image((QSizeF(room) * dpr).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(QPoint(0, 0), room), Qt::AlignCenter, text);
    painter.end();
    return inkBox(image, image.rect()).size();
}

// Restores the application's font and palette when a test is done with them.
class DesktopSettings
{
public:
    DesktopSettings()
        : font(QApplication::font())
        , palette(QApplication::palette())
    {}
    ~DesktopSettings()
    {
        QApplication::setFont(font);
        QApplication::setPalette(palette);
    }
    DesktopSettings(const DesktopSettings &) = delete;
    DesktopSettings &operator=(const DesktopSettings &) = delete;

private:
    QFont font;
    QPalette palette;
};

std::unique_ptr<MainWindow> shownWindow()
{
    auto window = std::make_unique<MainWindow>();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qFatal("the window was not shown");
    return window;
}

QPalette paletteOf(const QColor &window, const QColor &text, const QColor &base,
                   const QColor &button, const QColor &highlight)
{
    QPalette palette(button, window);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
        palette.setColor(role, text);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, base);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

// What a platform theme does when the user's settings change, in qt6ct's
// order: the font, the style made anew, the palette, both again for the GUI
// side; then every widget is handed the whole palette (Debian 12's qt6ct does)
// and sent a ThemeChange, in the order QApplication lists them (a hash's:
// any order).
void deliverAsATheme(const QFont &font, const QPalette &palette, bool reversed)
{
    QApplication::setFont(font);
    QApplication::setStyle(QStyleFactory::create(QApplication::style()->name()));
    QApplication::setPalette(palette);
    QGuiApplication::setFont(font);
    QGuiApplication::setPalette(palette);
    QWidgetList widgets = QApplication::allWidgets();
    if (reversed)
        std::reverse(widgets.begin(), widgets.end());
    for (QWidget *widget : std::as_const(widgets)) {
        widget->setPalette(palette);
        QEvent themeChange(QEvent::ThemeChange);
        QApplication::sendEvent(widget, &themeChange);
    }
}

// The window showing a小调, as a picture.
QImage convertedPicture(MainWindow &window)
{
    for (const QString &caption : {QStringLiteral("C"), toMinor, QStringLiteral("转换")})
        window.press(caption);
    QApplication::processEvents();
    return window.grab().toImage();
}

qreal relativeLuminance(const QColor &colour)
{
    const auto linear = [](qreal c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

qreal contrast(const QColor &a, const QColor &b)
{
    const qreal la = relativeLuminance(a);
    const qreal lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class TestUserSettings : public QObject
{
    Q_OBJECT

private slots:
    void everyTextShowsWholeAtTheUsersFontSize_data();
    void everyTextShowsWholeAtTheUsersFontSize();
    void theBandFollowsThePalette_data();
    void theBandFollowsThePalette();
    void aThemeChangeWhileRunningEndsAsAFreshStart_data();
    void aThemeChangeWhileRunningEndsAsAFreshStart();
    void inputMethodsNeverWriteIntoTheDisplay();
};

void TestUserSettings::everyTextShowsWholeAtTheUsersFontSize_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("afterStart");

    const QString sameFamily;
    QTest::newRow("Qt's default") << sameFamily << 0 << false;
    QTest::newRow("10 pt") << sameFamily << 10 << false;
    QTest::newRow("11 pt") << sameFamily << 11 << false;
    QTest::newRow("12 pt") << sameFamily << 12 << false;
    QTest::newRow("14 pt") << sameFamily << 14 << false;
    QTest::newRow("18 pt") << sameFamily << 18 << false;
    QTest::newRow("14 pt, set while running") << sameFamily << 14 << true;
    // The desktops' own defaults, in their own fonts, and Qt's default size
    // in the two fonts Debian gives it.
    QTest::newRow("GNOME's Cantarell 11") << QStringLiteral("Cantarell") << 11 << false;
    QTest::newRow("KDE's Noto Sans 10") << QStringLiteral("Noto Sans") << 10 << false;
    QTest::newRow("Noto Sans at Qt's 9") << QStringLiteral("Noto Sans") << -9 << false;
    QTest::newRow("DejaVu Sans at Qt's 9") << QStringLiteral("DejaVu Sans") << -9 << false;
}

// Every caption, the display's longest text and the refusal dialog show
// whole, in the user's own size: the design grows by one factor instead.
void TestUserSettings::everyTextShowsWholeAtTheUsersFontSize()
{
    QFETCH(QString, family);
    QFETCH(int, pointSize);
    QFETCH(bool, afterStart);
    const DesktopSettings restore;
    QFont font = QApplication::font();
    if (!family.isEmpty()) {
        font.setFamily(family);
        QVERIFY2(QFontInfo(font).family() == family,
                 qPrintable(family + QStringLiteral(" is not installed")));
    }
    // A negative size is Qt's default size, where the design stands as it is.
    const bool defaultSize = pointSize <= 0;
    if (pointSize != 0)
        font.setPointSize(std::abs(pointSize));
    if (!afterStart)
        QApplication::setFont(font);
    const std::unique_ptr<MainWindow> window = shownWindow();
    if (afterStart)
        QApplication::setFont(font);
    QTRY_COMPARE(window->font().pointSize(), font.pointSize());

    // One factor for the whole design, the window fixed at its size; at
    // Qt's default font the design as it stands.
    const qreal scale = window->layoutScale();
    if (defaultSize)
        QCOMPARE(scale, 1.0);
    else
        QVERIFY(scale >= 1.0);
    const QSize size(qCeil(270 * scale - 1e-6), qCeil(300 * scale - 1e-6));
    QCOMPARE(window->size(), size);
    QCOMPARE(window->minimumSize(), size);
    QCOMPARE(window->maximumSize(), size);
    QCOMPARE(window->pos(), QPoint(200, 100));
    QPushButton *convertButton = nullptr;
    for (QPushButton *btn : window->findChildren<QPushButton *>())
        if (btn->text() == QStringLiteral("转换"))
            convertButton = btn;
    QVERIFY(convertButton != nullptr);
    QCOMPARE(convertButton->geometry(), QRect(qRound(200 * scale), qRound(200 * scale),
                                              qCeil(50 * scale - 1e-6), qCeil(30 * scale - 1e-6)));

    // Each caption's ink is the whole caption's, clear of the button's frame.
    for (QPushButton *btn : window->findChildren<QPushButton *>()) {
        const QImage image = btn->grab().toImage();
        const qreal dpr = image.devicePixelRatio();
        const int frame = qCeil(dpr);
        const QRect ink = inkBox(image, image.rect().adjusted(frame, frame, -frame, -frame));
        const QSize whole = wholeInk(btn->text(), btn->font(), dpr);
        const QString what = btn->text() + QStringLiteral(": ink %1x%2, whole %3x%4")
                                               .arg(ink.width())
                                               .arg(ink.height())
                                               .arg(whole.width())
                                               .arg(whole.height());
        QVERIFY2(std::abs(ink.width() - whole.width()) <= frame &&
                     std::abs(ink.height() - whole.height()) <= frame,
                 qPrintable(what));
        QVERIFY2(inkBox(image, image.rect()) == ink,
                 qPrintable(btn->text() + QStringLiteral(": touches the frame")));
    }

    // The display's longest text: all of it, not scrolled or cut.
    window->press(QStringLiteral("^_^"));
    window->press(toMinor);
    auto *field = window->findChild<QLineEdit *>();
    QCOMPARE(field->text(), longestText);
    field->deselect();
    field->clearFocus(); // no cursor among the ink
    const QImage image = field->grab().toImage();
    const qreal dpr = image.devicePixelRatio();
    const int frame = qCeil(dpr);
    const QRect ink = inkBox(image, image.rect().adjusted(frame, frame, -frame, -frame));
    const QSize whole = wholeInk(longestText, field->font(), dpr);
    QVERIFY2(std::abs(ink.width() - whole.width()) <= frame &&
                 std::abs(ink.height() - whole.height()) <= frame,
             qPrintable(QStringLiteral("display: ink %1x%2, whole %3x%4")
                            .arg(ink.width())
                            .arg(ink.height())
                            .arg(whole.width())
                            .arg(whole.height())));

    // The refusal dialog: its message and button whole in the same font.
    DialogWatcher dialogs;
    dialogs.setWhileOpen([] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        for (const QLabel *label : box->findChildren<QLabel *>()) {
            if (label->text().isEmpty())
                continue;
            // On a small screen a long message may wrap: whole is all its lines.
            const bool whole =
                label->wordWrap()
                    ? label->height() >= label->heightForWidth(label->width())
                    : label->width() >= label->fontMetrics().horizontalAdvance(label->text()) &&
                          label->height() >= label->fontMetrics().height();
            QVERIFY2(whole, qPrintable(label->text()));
        }
        for (const QPushButton *btn : box->findChildren<QPushButton *>())
            QVERIFY2(btn->width() >= btn->fontMetrics().horizontalAdvance(btn->text()),
                     qPrintable(btn->text()));
    });
    window->press(toMinor);
    QCOMPARE(dialogs.take().size(), 1);

    // The line below the keypad: what each of the fourteen results plays,
    // and why nothing is heard (no server answers here), all of it.
    qputenv("PULSE_SERVER", "unix:/nonexistent/key-converter-test");
    QLabel *line = nullptr; // the backdrop, the other label, fills its background
    for (QLabel *label : window->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        if (!label->autoFillBackground())
            line = label;
    QVERIFY(line != nullptr);
    // What is cut off the line's text, said; nothing when it shows whole.
    const auto cutOff = [&line] {
        const QImage image = line->grab().toImage();
        const QRect ink = inkBox(image, image.rect());
        const QSize whole = wholeInk(line->text(), line->font(), image.devicePixelRatio());
        const int slack = qCeil(image.devicePixelRatio());
        if (std::abs(ink.width() - whole.width()) <= slack &&
            std::abs(ink.height() - whole.height()) <= slack)
            return QString();
        return QStringLiteral("'%1': ink %2x%3, whole %4x%5 in %6x%7")
            .arg(line->text())
            .arg(ink.width())
            .arg(ink.height())
            .arg(whole.width())
            .arg(whole.height())
            .arg(line->width())
            .arg(line->height());
    };
    // Why nothing is heard, after one play with time to fail.
    for (const QString &caption :
         {QStringLiteral("B"), QStringLiteral("转成大调"), QStringLiteral("转换")})
        window->press(caption);
    window->playKeys();
    QTRY_COMPARE(line->text(), QStringLiteral("没有声音：声音服务没有运行"));
    const QString cut = cutOff();
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
    // What each result plays, as the line shows it at once.
    for (const char *letter : {"C", "D", "E", "F", "G", "A", "B"}) {
        const QString note = QString::fromLatin1(letter);
        for (const QString &mode : {toMinor, QStringLiteral("转成大调")}) {
            for (const QString &caption : {note, mode, QStringLiteral("转换")})
                window->press(caption);
            window->playKeys();
            QVERIFY2(line->isVisible() && line->text().startsWith(QStringLiteral("试听：")),
                     qPrintable(note + mode + QStringLiteral(": ") + line->text()));
            const QString cut = cutOff();
            QVERIFY2(cut.isEmpty(), qPrintable(cut));
        }
    }
    qunsetenv("PULSE_SERVER");
}

void TestUserSettings::theBandFollowsThePalette_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("afterStart");

    QTest::newRow("Qt's light palette") << QApplication::palette() << false << false;
    // The colours of the dark themes people use, as Qt receives them.
    const QPalette fusionDark =
        paletteOf(QColor(0x30, 0x30, 0x30), QColor(0xff, 0xff, 0xff), QColor(0x3a, 0x3a, 0x3a),
                  QColor(0x30, 0x30, 0x30), QColor(0x2a, 0x82, 0xda)); // qt6ct's darker
    const QPalette adwaitaDark =
        paletteOf(QColor(0x35, 0x35, 0x35), QColor(0xee, 0xee, 0xec), QColor(0x2d, 0x2d, 0x2d),
                  QColor(0x35, 0x35, 0x35), QColor(0x15, 0x53, 0x9e)); // GTK's Adwaita:dark
    const QPalette breezeDark =
        paletteOf(QColor(0x20, 0x23, 0x26), QColor(0xfc, 0xfc, 0xfc), QColor(0x14, 0x16, 0x18),
                  QColor(0x29, 0x2c, 0x30), QColor(0x3d, 0xae, 0xe9)); // KDE's Breeze Dark
    QTest::newRow("qt6ct's darker") << fusionDark << true << false;
    QTest::newRow("Adwaita dark") << adwaitaDark << true << false;
    QTest::newRow("Breeze Dark") << breezeDark << true << false;
    QTest::newRow("Breeze Dark, switched to while running") << breezeDark << true << true;
    // A palette whose own text colour would read poorly on its fields.
    QPalette murky = fusionDark;
    murky.setColor(QPalette::Text, QColor(0x60, 0x60, 0x60));
    QTest::newRow("dark with murky field text") << murky << true << false;
    // Text that WCAG's lower bar (4.5:1) would pass but that reads at 5:1.
    QPalette dim = fusionDark;
    dim.setColor(QPalette::Base, QColor(0x30, 0x30, 0x30));
    dim.setColor(QPalette::Text, QColor(0xa0, 0xa0, 0xa0));
    QTest::newRow("dark with dim field text, 5:1") << dim << true << false;
}

// The band behind the display: white in a light palette, the palette's
// field colour in a dark one; the display's text reads at 7:1 or better.
void TestUserSettings::theBandFollowsThePalette()
{
    QFETCH(QPalette, palette);
    QFETCH(bool, dark);
    QFETCH(bool, afterStart);
    const DesktopSettings restore;
    if (!afterStart)
        QApplication::setPalette(palette);
    const std::unique_ptr<MainWindow> window = shownWindow();
    if (afterStart)
        QApplication::setPalette(palette);
    window->press(QStringLiteral("^_^"));
    window->press(toMinor);
    QApplication::processEvents();

    const QColor band = dark ? palette.color(QPalette::Base) : QColor(Qt::white);
    const QColor windowColour = palette.color(QPalette::Window);
    auto *backdrop = window->findChild<QLabel *>();
    const QRect bandRect = backdrop->geometry();
    const QImage shot = window->grab().toImage();
    const qreal dpr = shot.devicePixelRatio();
    QList<QRect> covered;
    for (QWidget *w : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w != backdrop)
            covered << w->geometry().adjusted(-1, -1, 1, 1);
    int inBand = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QPointF at((x + 0.5) / dpr, (y + 0.5) / dpr);
            if (std::abs(at.y() - bandRect.height()) < 1.0 ||
                std::any_of(covered.begin(), covered.end(),
                            [&](const QRect &r) { return r.contains(at.toPoint()); }))
                continue;
            const bool isBand = at.y() < bandRect.height();
            const QColor expected = isBand ? band : windowColour;
            QVERIFY2(shot.pixel(x, y) == expected.rgb(),
                     qPrintable(QStringLiteral("pixel %1,%2 is %3, expected %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(QColor(shot.pixel(x, y)).name(), expected.name())));
            inBand += isBand ? 1 : 0;
        }
    }
    QVERIFY(inBand > shot.width() * shot.height() / 3);
    if (dark) {
        // No light slab: nothing of the window's own is lighter than its text.
        QVERIFY(relativeLuminance(band) < 0.2);
    }

    // The display's text, as drawn, against the field it is drawn on.
    auto *field = window->findChild<QLineEdit *>();
    field->deselect();
    field->clearFocus();
    const QImage image = field->grab().toImage();
    const int frame = qCeil(image.devicePixelRatio()) + 1;
    const QColor background(image.pixel(image.width() - 1 - frame, image.height() / 2));
    qreal best = 1;
    for (int y = frame; y < image.height() - frame; ++y)
        for (int x = frame; x < image.width() - frame; ++x)
            best = std::max(best, contrast(QColor(image.pixel(x, y)), background));
    QVERIFY2(best >= 7.0, qPrintable(QStringLiteral("the display's text reads at %1:1 on %2")
                                         .arg(best)
                                         .arg(background.name())));

    // The band stays silent to a reader whatever it is painted.
    QCOMPARE(backdrop->palette().color(QPalette::WindowText),
             backdrop->palette().color(QPalette::Window));
}

void TestUserSettings::aThemeChangeWhileRunningEndsAsAFreshStart_data()
{
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("darkPalette");
    QTest::addColumn<bool>("reversed");

    for (const bool reversed : {false, true}) {
        const char *order = reversed ? ", widgets told in reverse" : "";
        QTest::addRow("18 pt and a dark palette%s", order) << 18 << true << reversed;
        QTest::addRow("a dark palette alone%s", order) << 0 << true << reversed;
        QTest::addRow("18 pt alone%s", order) << 18 << false << reversed;
    }
}

// Whatever a theme changes while the program runs, and in whatever order its
// widgets hear of it, the window ends as a start with those settings shows
// it: the same size, band, display colours, and no stray text.
void TestUserSettings::aThemeChangeWhileRunningEndsAsAFreshStart()
{
    QFETCH(int, pointSize);
    QFETCH(bool, darkPalette);
    QFETCH(bool, reversed);
    const DesktopSettings restore;
    QFont font = QApplication::font();
    if (pointSize > 0)
        font.setPointSize(pointSize);
    const QPalette palette = darkPalette
                                 ? paletteOf(QColor(0x22, 0x20, 0x20), QColor(0xff, 0xff, 0xff),
                                             QColor(0x3d, 0x3d, 0x3d), QColor(0x44, 0x44, 0x44),
                                             QColor(0x2a, 0x82, 0xda))
                                 : QApplication::palette();

    QImage changedWhileRunning;
    {
        const std::unique_ptr<MainWindow> window = shownWindow();
        convertedPicture(*window);
        deliverAsATheme(font, palette, reversed);
        QApplication::processEvents();
        changedWhileRunning = window->grab().toImage();
    }
    const std::unique_ptr<MainWindow> window = shownWindow();
    const QImage freshStart = convertedPicture(*window);
    QCOMPARE(changedWhileRunning.size(), freshStart.size());
    if (changedWhileRunning != freshStart) {
        changedWhileRunning.save(QStringLiteral("changed-while-running.png"));
        freshStart.save(QStringLiteral("fresh-start.png"));
        QFAIL("the window changed while running differs from a fresh start (pictures saved)");
    }
}

// With an input method on (fcitx5 or ibus in Chinese mode), the read-only
// display says it takes no text, and nothing composed or committed enters it.
void TestUserSettings::inputMethodsNeverWriteIntoTheDisplay()
{
    const std::unique_ptr<MainWindow> window = shownWindow();
    window->press(QStringLiteral("C"));
    auto *field = window->findChild<QLineEdit *>();
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());

    QInputMethodQueryEvent enabled(Qt::ImEnabled);
    QApplication::sendEvent(field, &enabled);
    QCOMPARE(enabled.value(Qt::ImEnabled).toBool(), false);
    // What else an input method asks is still answered.
    QInputMethodQueryEvent others(Qt::ImQueryAll);
    QApplication::sendEvent(field, &others);
    QCOMPARE(others.value(Qt::ImEnabled).toBool(), false);
    QCOMPARE(others.value(Qt::ImSurroundingText).toString(), QStringLiteral("C"));
    QVERIFY(others.value(Qt::ImCursorRectangle).toRect().isValid());

    const QImage before = field->grab().toImage();
    QInputMethodEvent preedit(QStringLiteral("c"), {{QInputMethodEvent::Cursor, 1, 1, QVariant()}});
    QApplication::sendEvent(field, &preedit);
    QCOMPARE(field->text(), QStringLiteral("C"));
    QCOMPARE(field->grab().toImage(), before); // nothing composed shows
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("从"));
    QApplication::sendEvent(field, &commit);
    QCOMPARE(field->text(), QStringLiteral("C"));
    QCOMPARE(window->displayText(), QStringLiteral("C"));

    // Keys still reach the window: C, Down, Return converts.
    QTest::keyClick(field, Qt::Key_C);
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_COMPARE(field->text(), QStringLiteral("a小调"));

    // Selecting and copying still work.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a小调"));
    QCOMPARE(field->text(), QStringLiteral("a小调"));
}

QTEST_MAIN(TestUserSettings)
#include "tst_user_settings.moc"
