// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// How the program presents itself to the desktop session, tested in process.
#include "startup_checks.h"
#include "window_icon.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTest>

class TestDesktopSession : public QObject
{
    Q_OBJECT

private slots:
    void identityLeadsTheDesktopToTheLauncher();
    void iconShowsTheWholeDesign_data();
    void iconShowsTheWholeDesign();
};

// The desktop matches the running window to its launcher and icon by the
// application id (on Wayland, the app id is the desktop file name).
void TestDesktopSession::identityLeadsTheDesktopToTheLauncher()
{
    keyconv::setApplicationIdentity();
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral(KEYCONV_APP_ID));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral(KEYCONV_APP_ID));
    const QList<QSize> sizes = QGuiApplication::windowIcon().availableSizes();
    QVERIFY(!sizes.isEmpty());
    QVERIFY(sizes.first().width() >= 32 && sizes.first().height() >= 32);
}

void TestDesktopSession::iconShowsTheWholeDesign_data()
{
    // Each colour of the design and the box it fills on the 64-pixel icon: the
    // launcher icon's 128-unit grid at half size (packaging/icon.svg).
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QRect>("box");
    QTest::newRow("blue tile") << QStringLiteral("blue") << QRect(QPoint(4, 4), QPoint(59, 59));
    QTest::newRow("white note") << QStringLiteral("white") << QRect(QPoint(15, 15), QPoint(39, 48));
    QTest::newRow("yellow arrows")
        << QStringLiteral("yellow") << QRect(QPoint(41, 33), QPoint(52, 50));
}

// The whole design shows, at its size and place: a picture drawn at another
// scale shows only a corner of it, or a shrunken copy.
void TestDesktopSession::iconShowsTheWholeDesign()
{
    QFETCH(QString, colour);
    QFETCH(QRect, box);

    const QImage icon = keyconv::programIcon()
                            .pixmap(QSize(64, 64), 1.0)
                            .toImage()
                            .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(icon.size(), QSize(64, 64));
    const auto is = [&colour](QRgb p) {
        const int r = qRed(p), g = qGreen(p), b = qBlue(p);
        if (qAlpha(p) < 250)
            return false;
        if (colour == QLatin1String("blue"))
            return b > r + 60 && b > g + 25;
        if (colour == QLatin1String("white"))
            return r > 235 && g > 235 && b > 235;
        return r > 200 && g > 150 && b < 140; // yellow
    };
    QRect found;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (is(icon.pixel(x, y)))
                found |= QRect(x, y, 1, 1);
    const auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
    QVERIFY2(near(found.left(), box.left()) && near(found.top(), box.top()) &&
                 near(found.right(), box.right()) && near(found.bottom(), box.bottom()),
             qPrintable(QStringLiteral("%1 fills %2,%3 to %4,%5; the design has %6,%7 to %8,%9")
                            .arg(colour)
                            .arg(found.left())
                            .arg(found.top())
                            .arg(found.right())
                            .arg(found.bottom())
                            .arg(box.left())
                            .arg(box.top())
                            .arg(box.right())
                            .arg(box.bottom())));
    // Outside the rounded tile the icon is transparent.
    for (const QPoint corner : {QPoint(0, 0), QPoint(63, 0), QPoint(0, 63), QPoint(63, 63),
                                QPoint(5, 5), QPoint(58, 58), QPoint(1, 32), QPoint(62, 32)})
        QCOMPARE(qAlpha(icon.pixel(corner)), 0);
}

QTEST_MAIN(TestDesktopSession)
#include "tst_desktop_session.moc"
