// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The window: its widgets at their fixed places, keys, menu and error dialog.

#include "main_window.h"

#include "accessibility.h"
#include "input_methods.h"
#include "key_names.h"
#include "key_triads.h"
#include "signature_picture.h"
#include "sound_player.h"
#include "window_colours.h"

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

// What the user reads, and a screen reader hears, when nothing could be heard.
constexpr std::array<std::pair<keyconv::sound::Outcome, const char *>, 5> soundMessages = {{
    {keyconv::sound::Outcome::NoLibrary, "没有声音：缺少 libpulse0"},
    {keyconv::sound::Outcome::NoServer, "没有声音：声音服务没有运行"},
    {keyconv::sound::Outcome::NoDevice, "没有声音：没有可用的输出设备"},
    {keyconv::sound::Outcome::ServerLost, "没有声音：声音服务中断了"},
    {keyconv::sound::Outcome::Failed, "没有声音：声音服务出错"},
}};
// The window's own word, when the server keeps the player waiting.
constexpr const char *notAnswering = "没有声音：声音服务没有响应";
// How long a server may take to start playing before the user is told.
constexpr int answerMilliseconds = 2000;

std::array<double, 3> triadFrequencies(const keyconv::SoundingKey &key)
{
    return {keyconv::frequency(key.triad[0].midi), keyconv::frequency(key.triad[1].midi),
            keyconv::frequency(key.triad[2].midi)};
}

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
    connect(this, &MainWindow::displayTextChanged, contentEntry, [this](const QString &text) {
        contentEntry->setText(text);
        // The display keeps the bare letter; the tooltip spells the key out.
        const QString spelled = QString::fromStdString(keyconv::fullKeyName(text.toStdString()));
        contentEntry->setToolTip(spelled);
        contentEntry->setAccessibleDescription(spelled);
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

    // Below the keypad, shown only when a play could not be heard.
    soundMessage = new QLabel(this);
    soundMessage->hide();
    QStringList messages;
    for (const auto &[outcome, message] : soundMessages)
        messages << QString::fromUtf8(message);
    messages << QString::fromUtf8(notAnswering);
    placements.push_back({soundMessage, QRect(10, 262, 250, 20), messages});
    auto *listen = new QShortcut(QKeySequence(Qt::Key_P), this);
    connect(listen, &QShortcut::activated, this, &MainWindow::playKeys);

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
    announcer = new keyconv::Announcer(this);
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
    keyconv::buttonClick(caption.toStdString(), operations);
}

bool MainWindow::hasKeysToHear() const
{
    return keyconv::keysToHear(contentVar.toStdString()).has_value();
}

void MainWindow::playKeys()
{
    const std::optional<keyconv::KeyPair> keys = keyconv::keysToHear(contentVar.toStdString());
    if (!keys)
        return;
    if (!player) {
        // Told on the player's thread; shown on this one.
        player = std::make_unique<keyconv::sound::SoundPlayer>(
            [this](unsigned play, keyconv::sound::Outcome outcome) {
                QMetaObject::invokeMethod(
                    this, [this, play, outcome] { showSoundOutcome(play, outcome); },
                    Qt::QueuedConnection);
            });
    }
    soundMessage->hide();
    latestPlay = player->play(
        keyconv::sound::twoKeysPhrase(triadFrequencies(keys->from), triadFrequencies(keys->to)));
    // A stopped server keeps the player waiting without a word: say so.
    QTimer::singleShot(answerMilliseconds, this, [this, play = latestPlay] {
        if (play == latestPlay && latestPlayAnswered != play)
            showSoundMessage(QString::fromUtf8(notAnswering));
    });
}

void MainWindow::showSoundOutcome(unsigned play, keyconv::sound::Outcome outcome)
{
    // An answer about a play that a newer one has replaced tells nothing.
    if (play != latestPlay)
        return;
    latestPlayAnswered = play;
    if (outcome == keyconv::sound::Outcome::Started) {
        soundMessage->hide();
        return;
    }
    const auto message =
        std::find_if(soundMessages.begin(), soundMessages.end(),
                     [outcome](const auto &entry) { return entry.first == outcome; });
    if (message != soundMessages.end())
        showSoundMessage(QString::fromUtf8(message->second));
}

// One line below the keypad, also spoken; nothing modal, and the display
// keeps its text.
void MainWindow::showSoundMessage(const QString &text)
{
    soundMessage->setText(text);
    soundMessage->show();
    announcer->announce(text);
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
    QMessageBox box(QMessageBox::NoIcon, title, message, QMessageBox::NoButton, this);
    // A title and a close control: a message box has no use for minimize or
    // maximize, and a minimized modal box would leave the window blocked.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
    box.setIconPixmap(errorPicture);
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    // Wide enough for Qt's own title bar on Wayland, which centres the title
    // and cuts it off at its minimize button: below 176 pixels "错误" shows
    // as "错". (A message box sizes itself, so the width goes into its grid.)
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        grid->addItem(new QSpacerItem(errorBoxWidth, 0), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    box.exec();
}
