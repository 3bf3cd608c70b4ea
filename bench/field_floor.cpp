// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The toolkit floor plus one read-only QLineEdit: shows what the display
// field alone costs at start-up (QLineEdit::setReadOnly announces the state to
// accessibility, which brings up Qt's AT-SPI bridge before the window maps).
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(270, 300);
    window.move(200, 100);
    auto *field = new QLineEdit(&window);
    field->setReadOnly(true);
    field->setGeometry(10, 10, 250, 20);
    auto *button = new QPushButton(QStringLiteral("转换"), &window);
    button->setGeometry(200, 200, 50, 30);
    window.show();
    return QApplication::exec();
}
