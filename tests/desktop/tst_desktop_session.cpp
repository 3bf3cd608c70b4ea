// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// How the program presents itself to the desktop session, tested in process.
#include "startup_checks.h"

#include <QGuiApplication>
#include <QIcon>
#include <QTest>

class TestDesktopSession : public QObject
{
    Q_OBJECT

private slots:
    void identityLeadsTheDesktopToTheLauncher();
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

QTEST_MAIN(TestDesktopSession)
#include "tst_desktop_session.moc"
