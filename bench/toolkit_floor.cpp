// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The least Qt Widgets program the converter can be compared with: a
// 270x300 window holding one push button captioned "转换".
#include <QApplication>
#include <QPushButton>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(270, 300);
    window.move(200, 100);
    auto *button = new QPushButton(QStringLiteral("转换"), &window);
    button->setGeometry(200, 200, 50, 30);
    window.show();
    return QApplication::exec();
}
