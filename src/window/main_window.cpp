// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The window: its widgets at their fixed places, keys, menu and error dialog.

#include "main_window.h"

#include "accessibility.h"
#include "input_methods.h"
#include "key_names.h"
#include "key_triads.h"
#include "listening.h"
#include "modal_dialog.h"
#include "signature_picture.h"
#include "touch_gestures.h"
#include "window_colours.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace {

QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Keyboard access and screen-reader names; the captions themselves stay bare.
struct ButtonAccess
{
    std::string_view caption;
    int key = 0;
    const char *keyName = nullptr;
    const char *accessibleName = nullptr;
};

constexpr std::array<ButtonAccess, 11> buttonAccess = {{
    {"C", Qt::Key_C, "C", "音名 C"},
    {"D", Qt::Key_D, "D", "音名 D"},
    {"E", Qt::Key_E, "E", "音名 E"},
    {"F", Qt::Key_F, "F", "音名 F"},
    {"G", Qt::Key_G, "G", "音名 G"},
    {"A", Qt::Key_A, "A", "音名 A"},
    {"B", Qt::Key_B, "B", "音名 B"},
    {"^_^", Qt::Key_AsciiCircum, "^", "笑脸"},
    {"转成大调", Qt::Key_Up, "上方向键", "转成大调"},
    {"转成小调", Qt::Key_Down, "下方向键", "转成小调"},
    {"转换", Qt::Key_Return, "回车键", "转换"},
}};

const ButtonAccess &accessFor(std::string_view caption)
{
    return *std::find_if(buttonAccess.begin(), buttonAccess.end(),
                         [caption](const ButtonAccess &a) { return a.caption == caption; });
}

// What a screen reader says for a display text: the text as shown, and for a
// conversion result the key as a musician spells it.
QString spokenText(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("空");
    QString spelled = QString::fromStdString(keyconv::fullKeyName(text.toStdString()));
    if (spelled.isEmpty())
        return text;
    if (spelled.startsWith(text))
        return spelled;
    return text + QStringLiteral("，即") + spelled;
}

constexpr int errorBoxWidth = 200;

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent)
    , operations{
          [this] { return contentVar.toStdString(); },
          [this](const std::string &text) { setDisplayText(QString::fromStdString(text)); },
          [this](const std::string &title, const std::string &message) {
              showError(QString::fromStdString(title), QString::fromStdString(message));
          },
      }
{
    keyconv::installAccessibility();
    move(200, 100);
    setWindowTitle(QStringLiteral("大小调转换器"));

    // A panel, white or in a dark palette's field colour: bound to the display
    // text, but drawn in its own background colour so that the text never shows. It
    // asks for 60 average characters by 10 lines of its font, stacked against
    // the top edge and centred, never wider than the window (see layOut).
    l = new QLabel(this);
    keyconv::treatAsDecoration(l);
    l->setAutoFillBackground(true);
    l->setAlignment(Qt::AlignCenter);
    l->setFont(QFont(QStringLiteral("Arial"), 12));
    connect(this, &MainWindow::displayTextChanged, l, &QLabel::setText);

    contentEntry = new QLineEdit(this);
    keyconv::readWhole(contentEntry);
    contentEntry->setReadOnly(true);
    keyconv::keepInputMethodsOut(contentEntry);
    QStringList longestTexts; // a smiley followed by a mode caption
    for (const std::string_view mode : keyconv::operators)
        longestTexts << toQString(keyconv::smileyText) + toQString(mode);
    placements.push_back({contentEntry, QRect(10, 10, 250, 20), longestTexts});
    contentEntry->setAccessibleName(QStringLiteral("调名显示"));
    contentEntry->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(contentEntry, &QLineEdit::customContextMenuRequested, this,
            &MainWindow::showDisplayMenu);
    new keyconv::SignatureToolTip(contentEntry);
    // Touch has no hover and no right button: a tap shows the tooltip and a
    // long press opens the menu.
    new keyconv::TouchGestures(contentEntry);
    connect(this, &MainWindow::displayTextChanged, contentEntry, [this](const QString &text) {
        contentEntry->setText(text);
        // The display keeps the bare letter; the tooltip spells the key out.
        const QString spelled = QString::fromStdString(keyconv::fullKeyName(text.toStdString()));
        contentEntry->setToolTip(spelled);
        // What a screen reader says on focus: the key, and how to hear it.
        contentEntry->setAccessibleDescription(
            spelled.isEmpty() ? spelled : spelled + QStringLiteral("。按 P 试听，Esc 停止"));
    });

    btnCompute = addButton(keyconv::convertCaption, QRect(200, 200, 50, 30));
    auto *enter = new QShortcut(QKeySequence(Qt::Key_Enter), btnCompute);
    connect(enter, &QShortcut::activated, btnCompute, [this] { btnCompute->animateClick(); });

    for (int i = 0; i < static_cast<int>(keyconv::operator_.size()); ++i) {
        const int row = i / 2;
        const int column = i % 2;
        addButton(keyconv::operator_[i], QRect(20 + 70 * column, 80 + 50 * row, 50, 20));
    }
    for (int i = 0; i < static_cast<int>(keyconv::operators.size()); ++i) {
        addButton(keyconv::operators[i], QRect(200, 100 + 30 * i, 50, 30));
    }

    // Below the keypad: what is heard, or why nothing is.
    auto *soundLine = new QLabel(this);
    placements.push_back({soundLine, QRect(10, 262, 250, 20), keyconv::Listening::lineTexts()});
    QList<int> requestKeys{Qt::Key_Enter};
    for (const ButtonAccess &access : buttonAccess)
        requestKeys << access.key;
    // Created before the announcer below, whose words of the display come
    // after what this says.
    announcer = new keyconv::Announcer(this);
    listening = new keyconv::Listening(
        this, soundLine, announcer,
        [this] { return keyconv::keysToHear(contentVar.toStdString()); }, requestKeys);
    // Laptops without a Menu key open a context menu with Shift+F10. Qt 6.11
    // on X11 (with testing's keyboard data) reports that key with Alt as well.
    for (const QKeySequence &keys :
         {QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_F10)}) {
        auto *menuKey = new QShortcut(keys, this);
        connect(menuKey, &QShortcut::activated, this, &MainWindow::openFocusMenu);
    }

    // Creation order puts the convert button first; Tab walks the window the
    // way it reads instead: display, keypad, modes, convert.
    QWidget *previous = contentEntry;
    for (QPushButton *btn : findChildren<QPushButton *>(Qt::FindDirectChildrenOnly)) {
        if (btn != btnCompute) {
            setTabOrder(previous, btn);
            previous = btn;
        }
    }
    setTabOrder(previous, btnCompute);

    layOut();
    followPalette();
    l->installEventFilter(this);
    contentEntry->installEventFilter(this);

    // Every write is spoken wherever the focus is; the display field alone,
    // unfocused, would go unheard.
    connect(this, &MainWindow::displayTextChanged, announcer,
            [this](const QString &text) { announcer->announce(spokenText(text)); });
}

MainWindow::~MainWindow() = default;

QPushButton *MainWindow::addButton(std::string_view caption, const QRect &geometry)
{
    const QString text = toQString(caption);
    auto *btn = new QPushButton(text, this);
    placements.push_back({btn, geometry, {text}});
    const ButtonAccess &access = accessFor(caption);
    btn->setShortcut(QKeySequence(access.key));
    btn->setToolTip(QStringLiteral("快捷键：") + QString::fromUtf8(access.keyName));
    btn->setAccessibleName(QString::fromUtf8(access.accessibleName));
    // Each button hands over its own caption, captured here per button.
    connect(btn, &QPushButton::clicked, this, [this, text] { press(text); });
    return btn;
}

// Every widget at its design rectangle, the whole design grown by the one
// factor at which the user's font fits everywhere: the window keeps its
// proportions and stays fixed in size.
void MainWindow::layOut()
{
    designScale = keyconv::fittingScale(placements);
    // fixed minimum and maximum: the window cannot be resized
    setFixedSize(keyconv::scaled(keyconv::designSize, designScale));
    for (const keyconv::Placement &placement : placements)
        placement.widget->setGeometry(keyconv::scaled(placement.design, designScale));

    const QFontMetrics backdropMetrics = l->fontMetrics();
    const int backdropWidth =
        std::min(qRound(60 * backdropMetrics.averageCharWidth() * designScale), width());
    l->setGeometry((width() - backdropWidth) / 2, 0, backdropWidth,
                   qRound(10 * backdropMetrics.lineSpacing() * designScale));
}

// The band is white in a light palette and the palette's field colour in a
// dark one; the display's text keeps a contrast a reader can rely on. Each
// sets only the roles it owns, so that the rest follows the window.
void MainWindow::followPalette()
{
    const QColor band = keyconv::bandColour(palette());
    QPalette backdrop;
    backdrop.setColor(QPalette::Window, band);
    backdrop.setColor(QPalette::WindowText, band);
    l->setPalette(backdrop);

    QPalette field;
    field.setColor(QPalette::Text, keyconv::displayTextColour(palette()));
    contentEntry->setPalette(field);
}

bool MainWindow::followsPalette() const
{
    const QColor band = keyconv::bandColour(palette());
    return l->palette().color(QPalette::Window) == band &&
           l->palette().color(QPalette::WindowText) == band &&
           contentEntry->palette().color(QPalette::Text) == keyconv::displayTextColour(palette());
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        layOut();
    else if (event->type() == QEvent::PaletteChange)
        followPalette();
    QWidget::changeEvent(event);
}

// A platform theme that changes the user's settings while the program runs
// (qt6ct, say) tells every widget in its own order, and the band or the
// display can be handed the whole new palette after the window has set their
// colours: they are set again once the theme is done.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == l || watched == contentEntry) && event->type() == QEvent::PaletteChange &&
        !followsPalette()) {
        QTimer::singleShot(0, this, [this] {
            if (!followsPalette())
                followPalette();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::press(const QString &caption)
{
    // The sound belongs to the result on show: a new request ends it, and
    // what the line below the keypad says of it.
    listening->stop();
    keyconv::buttonClick(caption.toStdString(), operations);
}

bool MainWindow::hasKeysToHear() const
{
    return keyconv::keysToHear(contentVar.toStdString()).has_value();
}

void MainWindow::playKeys()
{
    listening->play();
}

void MainWindow::stopKeys()
{
    listening->stop();
}

// What the Menu key does: the focused widget's context menu, at its middle.
void MainWindow::openFocusMenu()
{
    QWidget *focused = QApplication::focusWidget();
    if (focused == nullptr || focused->window() != this)
        return;
    const QPoint middle = focused->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, middle, focused->mapToGlobal(middle));
    QApplication::sendEvent(focused, &event);
}

void MainWindow::setDisplayText(const QString &text)
{
    contentVar = text;
    emit displayTextChanged(contentVar);
}

// The field's menu offers what a read-only field can do, in Chinese like
// the rest of the window (Qt's standard menu would be in English).
void MainWindow::showDisplayMenu(const QPoint &position)
{
    auto *menu = new QMenu(contentEntry);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copy = menu->addAction(QStringLiteral("复制"), contentEntry, &QLineEdit::copy);
    copy->setEnabled(contentEntry->hasSelectedText());
    QAction *selectAll =
        menu->addAction(QStringLiteral("全选"), contentEntry, &QLineEdit::selectAll);
    selectAll->setEnabled(!contentEntry->text().isEmpty());
    QAction *listen = menu->addAction(QStringLiteral("试听"), this, &MainWindow::playKeys);
    listen->setShortcut(QKeySequence(Qt::Key_P));
    listen->setShortcutVisibleInContextMenu(true);
    listen->setEnabled(hasKeysToHear());
    menu->popup(contentEntry->mapToGlobal(position));
}

void MainWindow::showError(const QString &title, const QString &message)
{
    // One picture of the error icon for every refusal: given the icon itself,
    // Qt 6.8 keeps one more copy of its picture for each new box until exit.
    const qreal scale = devicePixelRatio();
    if (errorPicture.isNull() || errorPicture.devicePixelRatio() != scale) {
        const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        errorPicture = style()
                           ->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this)
                           .pixmap(QSize(side, side), scale);
    }
    auto *box = new QMessageBox(QMessageBox::NoIcon, title, message, QMessageBox::NoButton, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A title and a close control: a message box has no use for minimize or
    // maximize, and a minimized modal box would leave the window blocked.
    box->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint);
    box->setIconPixmap(errorPicture);
    box->addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    // Wide enough for Qt's own title bar on Wayland, which centres the title
    // and cuts it off at its minimize button: below 176 pixels "错误" shows
    // as "错". (A message box sizes itself, so the width goes into its grid.)
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) {
        grid->addItem(new QSpacerItem(errorBoxWidth, 0), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    keyconv::showModally(box);
}
