// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The window's side of hearing the keys.

#pragma once

#include <QObject>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QLabel;
class QWidget;

namespace keyconv {
class Announcer;
struct KeyPair;
namespace sound {
class SoundPlayer;
enum class Outcome : std::uint8_t;
} // namespace sound

// P (and 试听 in the display's menu) plays the two keys of the result on
// show: the key the request started from, then the result's. One press plays
// once, however long the key is held. Escape stops it, and so does any new
// request, from the moment its key goes down. While it plays, the line below
// the keypad says what is heard; when nothing can be heard, it says why, until
// the next request. A screen reader hears each line once, and finds it only
// while it is shown.
class Listening : public QObject
{
    Q_OBJECT

public:
    // `keys` gives the pair of keys the display shows, if any; `requestKeys`
    // are the window's keys that make a new request.
    Listening(QWidget *window, QLabel *line, Announcer *announcer,
              std::function<std::optional<KeyPair>()> keys, QList<int> requestKeys);
    ~Listening() override;

    // Texts as wide and as tall as every text the line can show, for fitting
    // the window to them with the fonts the window first draws.
    static QStringList lineTexts();

    void play();
    // Ends the sound and what the line says of it.
    void stop();
    bool playing() const { return nowPlaying != 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handleListenKey(const QKeyEvent *key);
    void showOutcome(unsigned playNumber, sound::Outcome outcome);
    void showLine(const QString &text);
    void clearLine();

    QWidget *window;
    QLabel *line;
    Announcer *announcer;
    std::function<std::optional<KeyPair>()> keys;
    QList<int> requestKeys;
    std::unique_ptr<sound::SoundPlayer> player; // made on the first play
    unsigned nowPlaying = 0;                    // the player's number of the play the line tells of
    bool listenKeyDown = false;
    std::uint64_t listenKeyReleasedAt = 0;
};

} // namespace keyconv
