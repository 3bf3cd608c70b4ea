// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// P, Escape, the line below the keypad and the player behind them.

#include "listening.h"

#include "accessibility.h"
#include "key_triads.h"
#include "sound_player.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>

namespace keyconv {
namespace {

// What the user reads, and a screen reader hears, when nothing could be heard.
constexpr std::array<std::pair<sound::Outcome, const char *>, 6> soundMessages = {{
    {sound::Outcome::NoLibrary, "没有声音：缺少 libpulse0"},
    {sound::Outcome::NoServer, "没有声音：声音服务没有运行"},
    {sound::Outcome::NoAnswer, "没有声音：声音服务没有响应"},
    {sound::Outcome::NoDevice, "没有声音：没有可用的输出设备"},
    {sound::Outcome::ServerLost, "没有声音：声音服务中断了"},
    {sound::Outcome::Failed, "没有声音：声音服务出错"},
}};

// What plays, spelled as the display's tooltip spells keys.
QString playingText(const KeyPair &keys)
{
    return QStringLiteral("试听：") + QString::fromStdString(keys.from.name) +
           QStringLiteral(" → ") + QString::fromStdString(keys.to.name);
}

// The key is P itself, with no modifier that would make it another command.
bool isListenKey(const QKeyEvent *key)
{
    return key->key() == Qt::Key_P &&
           (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == Qt::NoModifier;
}

// An X server that repeats a held key sends a release and a press at the
// same moment, which Qt does not always mark as a repeat.
constexpr std::uint64_t repeatPairMilliseconds = 5;

std::array<double, 3> triadFrequencies(const SoundingKey &key)
{
    return {frequency(key.triad[0].midi), frequency(key.triad[1].midi),
            frequency(key.triad[2].midi)};
}

} // namespace

Listening::Listening(QWidget *window, QLabel *line, Announcer *announcer,
                     std::function<std::optional<KeyPair>()> keys, QList<int> requestKeys)
    : QObject(window)
    , window(window)
    , line(line)
    , announcer(announcer)
    , keys(std::move(keys))
    , requestKeys(std::move(requestKeys))
{
    line->hide();
    qApp->installEventFilter(this);
}

Listening::~Listening() = default;

QStringList Listening::lineTexts()
{
    QStringList texts;
    for (const auto &[outcome, message] : soundMessages)
        texts << QString::fromUtf8(message);
    // The widest of the fourteen pairs' spelled names. Its arrow is drawn in
    // a font that nothing the window first shows needs (the captions' fonts
    // lack it: DejaVu Sans on Debian's desktops), and measured at start it
    // would open that font for a line that may never show (0.4 MB resident).
    // A Chinese character stands in for it, in the font the captions load
    // anyway, and no arrow is wider or taller than an ideograph's square.
    texts << QStringLiteral("试听：升g小调 口 降B大调");
    return texts;
}

void Listening::play()
{
    const std::optional<KeyPair> pair = keys();
    if (!pair)
        return;
    if (!player) {
        // Told on the player's thread; shown on this one.
        player = std::make_unique<sound::SoundPlayer>([this](unsigned play,
                                                             sound::Outcome outcome) {
            QMetaObject::invokeMethod(
                this, [this, play, outcome] { showOutcome(play, outcome); }, Qt::QueuedConnection);
        });
    }
    nowPlaying = player->play(
        sound::twoKeysPhrase(triadFrequencies(pair->from), triadFrequencies(pair->to)));
    showLine(playingText(*pair));
}

void Listening::stop()
{
    if (player)
        player->stop();
    nowPlaying = 0;
    clearLine();
}

bool Listening::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (type == QEvent::ShortcutOverride) {
        // A new request stops the sound as its key goes down; its button's
        // animated click comes a moment later.
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (nowPlaying != 0 && requestKeys.contains(key->key()) && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == window)
            stop();
        return false;
    }
    // Keys reach the window once, before any widget in it.
    if (watched != window->windowHandle())
        return false;
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return handleListenKey(static_cast<const QKeyEvent *>(event));
    case QEvent::FocusOut:
        // Its release went elsewhere.
        listenKeyDown = false;
        return false;
    default:
        return false;
    }
}

bool Listening::handleListenKey(const QKeyEvent *key)
{
    if (key->type() == QEvent::KeyPress && key->key() == Qt::Key_Escape &&
        key->modifiers() == Qt::NoModifier && nowPlaying != 0) {
        stop();
        return true;
    }
    if (!isListenKey(key))
        return false;
    if (key->type() == QEvent::KeyRelease) {
        listenKeyDown = false;
        listenKeyReleasedAt = key->timestamp();
        return true;
    }
    const bool repeat = key->isAutoRepeat() || listenKeyDown ||
                        (listenKeyReleasedAt != 0 &&
                         key->timestamp() - listenKeyReleasedAt <= repeatPairMilliseconds);
    listenKeyDown = true;
    if (!repeat)
        play();
    return true;
}

void Listening::showOutcome(unsigned playNumber, sound::Outcome outcome)
{
    // An answer about a play that a newer one replaced, or that was stopped,
    // tells nothing.
    if (playNumber != nowPlaying)
        return;
    if (outcome == sound::Outcome::Started)
        return;
    nowPlaying = 0;
    if (outcome == sound::Outcome::Played) {
        clearLine();
        return;
    }
    const auto message =
        std::find_if(soundMessages.begin(), soundMessages.end(),
                     [outcome](const auto &entry) { return entry.first == outcome; });
    if (message != soundMessages.end())
        showLine(QString::fromUtf8(message->second));
}

// One line below the keypad, also spoken once; nothing modal, and the
// display keeps its text.
void Listening::showLine(const QString &text)
{
    line->setText(text);
    line->show();
    announcer->announce(text);
}

void Listening::clearLine()
{
    announcer->withdraw(line->text());
    line->hide();
    line->clear();
}

} // namespace keyconv
