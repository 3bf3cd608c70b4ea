// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The window in process: layout, presses, keys, dialog, screen-reader view.

#include "dialog_watcher.h"
#include "main_window.h"
#include "signature_picture.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointingDevice>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolTip>

namespace {

// These captions do double duty. button() finds a button by its exact text, and the mode captions
// are also what a press appends to the display, as in "D" giving "D转成大调". Changing a caption in
// the window means changing it here too, or button() aborts the run.
const QString toMajor = QStringLiteral("转成大调");
const QString toMinor = QStringLiteral("转成小调");
const QString convert = QStringLiteral("转换");
const QString smiley = QStringLiteral("^_^");
// Reached by pressing the smiley and then to-minor: "^_^开心" is 5 characters and "转成小调" adds 4, so
// 9 in all. The tests that use it make it with those two presses, so the constant has to stay
// equal to what they produce.
const QString longestText = QStringLiteral("^_^开心转成小调");

// Dark enough to be glyph ink on a light button or field.
bool isInk(QRgb pixel)
{
    // qGray gives a weighted brightness from 0 for black to 255 for white. Text edges blended with
    // a light background often come out above the limit and do not count, so the measured ink is
    // the dark core of the strokes.
    return qGray(pixel) < 110;
}

} // namespace

// Qt Test runs each private slot as a test, once for each row its _data partner adds, with init()
// before and cleanup() after every row. Each row therefore starts from a new window with an empty
// display, and no test may count on what an earlier one pressed. The helpers stand under plain
// "private" so that they are not taken for tests. Most tests press buttons through click() and
// then compare the display, the accessible objects or the dialogs the watcher recorded.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsEmptyFixedAndTitled();
    void eachButtonHandsOverItsOwnCaption_data();
    void eachButtonHandsOverItsOwnCaption();
    void runsOneConversionEndToEnd();
    void refusesASecondModeWithTheErrorDialog_data();
    void refusesASecondModeWithTheErrorDialog();
    void placesEveryWidgetAtItsRectangle_data();
    void placesEveryWidgetAtItsRectangle();
    void stacksTheBackdropBelowEverything();
    void displayIsReadOnly();
    void displayShowsTheLongestTextWhole();
    void displayMenuCopiesInChinese();
    void displayMenuOffersListeningOnlyToAResult_data();
    void displayMenuOffersListeningOnlyToAResult();
    void backdropIsAWhiteBandThatNeverShowsText();
    void everyCaptionFitsItsButton();

    void keysPressTheirButtons_data();
    void keysPressTheirButtons();
    void keysWorkWhereverFocusIs_data();
    void keysWorkWhereverFocusIs();
    void keyboardRefusalIsDismissedByKey_data();
    void keyboardRefusalIsDismissedByKey();
    void tooltipsNameTheKeys_data();
    void tooltipsNameTheKeys();
    void screenReadersHearChineseNamesInReadingOrder();
    void displayTooltipSpellsTheFullKey_data();
    void displayTooltipSpellsTheFullKey();
    void everyWriteIsAnnouncedWhereverFocusIs_data();
    void everyWriteIsAnnouncedWhereverFocusIs();
    void theSoundLineIsAnnouncedAsItChanges();
    void theLineGoesWithTheSound_data();
    void theLineGoesWithTheSound();
    void whyNothingIsHeardGoesWithTheNextRequest_data();
    void whyNothingIsHeardGoesWithTheNextRequest();
    void pReleasedInAnotherWindowPlaysAgain();
    void displayReadsWholeByLineWordAndCharacter();
    void displayReadsAsAReaderExpectsAtEveryOffset_data();
    void displayReadsAsAReaderExpectsAtEveryOffset();
    void onlyTheDisplayExposesTheDisplayText();
    void displayTooltipShowsTheSignature();
    void touchOnTheDisplayShowsWhatHoverAndRightClickDo_data();
    void touchOnTheDisplayShowsWhatHoverAndRightClickDo();
    void tapsPressTheButtons();

private:
    QPushButton *button(const QString &caption) const;
    void click(const QString &caption);
    void clickAll(const QStringList &captions);
    // The tests take the window's QLineEdit to be the display. A second line edit in the window
    // could make this lookup return the wrong one.
    QLineEdit *display() const { return window->findChild<QLineEdit *>(); }
    // findChild gives the first label it meets, so this depends on the backdrop coming before the
    // sound line among the window's children. soundLine() in turn depends on this one, as it takes
    // the label that is not the backdrop.
    QLabel *backdrop() const { return window->findChild<QLabel *>(); }
    QAccessibleInterface *announcer() const;
    QLabel *soundLine() const;
    void touch(QWidget *target, QPoint at, QPoint moveBy, int holdMilliseconds);

    // Both objects live for one test row: init() makes them and cleanup() resets them in the
    // opposite order.
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<DialogWatcher> dialogs;
};

// Runs before every row. A QVERIFY that fails here makes Qt Test skip the test function itself, so
// the tests can use the window without checking that it came up.
void TestMainWindow::init()
{
    // The watcher is made before the window, so a dialog raised while the window is being built or
    // shown would already be met and recorded.
    dialogs = std::make_unique<DialogWatcher>();
    window = std::make_unique<MainWindow>();
    window->show();
    // The clicks go to the window's native handle and some tests read its pixels, so the window
    // has to be exposed before a test begins.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

// Every dialog a test did not collect with take() fails it here. A test that provokes a dialog on
// purpose must therefore take it before it ends.
void TestMainWindow::cleanup()
{
    // The window goes first, while the watcher is still there to meet a dialog raised on closing.
    // The record is then taken before the watcher that holds it is destroyed.
    window.reset();
    const auto unexpected = dialogs->take();
    dialogs.reset();
    // value(0) yields a default Seen when the list is empty, where first() would not be allowed.
    // The message can thus be put together even when there is nothing to report.
    QVERIFY2(unexpected.isEmpty(),
             qPrintable(QStringLiteral("unexpected dialog: ") + unexpected.value(0).title + u' ' +
                        unexpected.value(0).text));
}

// The notification that carries what the window says to a screen reader.
QAccessibleInterface *TestMainWindow::announcer() const
{
    // Searches the direct children in the accessibility tree by role, not the widgets by class, so
    // a test reads the object as a screen reader would find it. Returns null when none has the
    // role, which callers check before use.
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(window.get());
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->role() == QAccessible::Notification)
            return root->child(i);
    return nullptr;
}

// The line below the keypad: what plays, or why nothing is heard.
QLabel *TestMainWindow::soundLine() const
{
    // Only direct children are searched, which leaves out labels nested inside other widgets. The
    // result is right as long as the window has two labels of its own, the backdrop and this line,
    // as the order expected in stacksTheBackdropBelowEverything() has it.
    for (QLabel *label : window->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        if (label != backdrop())
            return label;
    return nullptr;
}

// Does not return null: a missing caption ends the whole run through qFatal, so callers use the
// pointer directly. The match is on the full text, so a mnemonic marker added to a caption would
// also count as missing.
QPushButton *TestMainWindow::button(const QString &caption) const
{
    QPushButton *found = nullptr;
    for (QPushButton *candidate : window->findChildren<QPushButton *>()) {
        if (candidate->text() == caption) {
            // The search goes on after the first match just for this check. With two equal
            // captions a click could land on the wrong button and a test could pass or fail for no
            // visible reason.
            if (found)
                qFatal("two buttons are captioned %s", qPrintable(caption));
            found = candidate;
        }
    }
    if (!found)
        qFatal("no button is captioned %s", qPrintable(caption));
    return found;
}

// Clicks through the window system at the button's place, as a pointer does,
// so that a covered button or a window blocked by a dialog takes no click.
void TestMainWindow::click(const QString &caption)
{
    QPushButton *target = button(caption);
    // mouseClick on a window handle wants window coordinates, hence mapTo. For "C" at (20, 80), 50
    // by 20 in size, the local centre is (24, 9) and the click lands at (44, 89).
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      target->mapTo(window.get(), target->rect().center()));
}

void TestMainWindow::clickAll(const QStringList &captions)
{
    // Presses in list order, and later presses build on the text left by earlier ones: "C",
    // to-minor, convert goes through "C" and "C转成小调" to "a小调".
    for (const QString &caption : captions)
        click(caption);
}

void TestMainWindow::startsEmptyFixedAndTitled()
{
    QCOMPARE(display()->text(), QString());
    // The text is held in the field and also reported by the window, and the tests compare both so
    // that the two cannot drift apart unseen.
    QCOMPARE(window->displayText(), QString());
    QCOMPARE(window->windowTitle(), QStringLiteral("大小调转换器"));
    QCOMPARE(window->size(), QSize(270, 300));
    // Minimum and maximum equal to the size is what makes the window fixed. Checking the size
    // alone would pass for a window the user can still stretch.
    QCOMPARE(window->minimumSize(), QSize(270, 300));
    QCOMPARE(window->maximumSize(), QSize(270, 300));
    QCOMPARE(window->pos(), QPoint(200, 100));

    // Converting nothing changes nothing and raises no dialog.
    click(convert);
    QCOMPARE(display()->text(), QString());
}

void TestMainWindow::eachButtonHandsOverItsOwnCaption_data()
{
    // "before" is pressed to set the stage, "caption" is the one press under test, and "shown" is
    // the text it must leave.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");

    for (const char *note : {"C", "D", "E", "F", "G", "A", "B"}) {
        const QString letter = QString::fromLatin1(note);
        QTest::newRow(note) << QStringList{} << letter << letter;
    }
    QTest::newRow("smiley") << QStringList{} << smiley << QStringLiteral("^_^开心");
    QTest::newRow("to major") << QStringList{QStringLiteral("D")} << toMajor
                              << QStringLiteral("D转成大调");
    QTest::newRow("to minor") << QStringList{QStringLiteral("D")} << toMinor
                              << QStringLiteral("D转成小调");
    // F with to-major is read as F minor, whose relative major is A flat. The display shows the
    // bare letter, hence "A大调"; the accidental appears in the tooltip, which
    // displayTooltipSpellsTheFullKey() checks.
    QTest::newRow("convert") << QStringList{QStringLiteral("F"), toMajor} << convert
                             << QStringLiteral("A大调");
}

void TestMainWindow::eachButtonHandsOverItsOwnCaption()
{
    QFETCH(QStringList, before);
    QFETCH(QString, caption);
    QFETCH(QString, shown);

    clickAll(before);
    // The spy is created after the preparing presses, so its count covers the tested press alone.
    // A count of 1 rules out both a press that writes nothing and one that writes twice.
    QSignalSpy writes(window.get(), &MainWindow::displayTextChanged);
    click(caption);
    QCOMPARE(writes.size(), 1);
    QCOMPARE(display()->text(), shown);
    QCOMPARE(window->displayText(), shown);
    QCOMPARE(backdrop()->text(), shown);
}

void TestMainWindow::runsOneConversionEndToEnd()
{
    click(QStringLiteral("G"));
    QCOMPARE(display()->text(), QStringLiteral("G"));
    click(toMinor);
    QCOMPARE(display()->text(), QStringLiteral("G转成小调"));
    click(convert);
    QCOMPARE(display()->text(), QStringLiteral("e小调"));
    click(toMajor);
    QCOMPARE(display()->text(), QStringLiteral("e小调转成大调"));
    // The text is a finished result followed by a new mode, and convert leaves it as it stands.
    // The row thus pins that a result cannot be converted again by adding a mode to it.
    click(convert);
    QCOMPARE(display()->text(), QStringLiteral("e小调转成大调"));
    click(toMinor);
    // The text already ends in a mode, so another one is refused with a dialog. Taking the record
    // both proves that exactly one came up and keeps cleanup() from failing on it.
    QCOMPARE(dialogs->take().size(), 1);
    QCOMPARE(display()->text(), QStringLiteral("e小调转成大调"));
}

void TestMainWindow::refusesASecondModeWithTheErrorDialog_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("refused");

    // The first two rows show that the refusal does not depend on which mode comes second: after
    // "C转成小调" both to-major and to-minor are turned down. The other two show that no note is
    // needed for it.
    QTest::newRow("request, other mode") << QStringList{QStringLiteral("C"), toMinor} << toMajor;
    QTest::newRow("request, same mode") << QStringList{QStringLiteral("C"), toMinor} << toMinor;
    QTest::newRow("mode alone") << QStringList{toMajor} << toMinor;
    QTest::newRow("smiley and mode") << QStringList{smiley, toMinor} << toMajor;
}

void TestMainWindow::refusesASecondModeWithTheErrorDialog()
{
    QFETCH(QStringList, before);
    QFETCH(QString, refused);

    clickAll(before);
    // The text before the refused press is the yardstick for everything after it, both while the
    // dialog is open and once it has closed.
    const QString kept = display()->text();
    QSignalSpy writes(window.get(), &MainWindow::displayTextChanged);

    // While the dialog is open the window takes no press.
    bool windowBlocked = false;
    // The watcher calls this while the box is up. The click on "B" goes through the window system,
    // so the modal box should swallow it. The flag starts out false and is set in here alone, so
    // it also fails the test when the callback did not run.
    dialogs->setWhileOpen([&] {
        click(QStringLiteral("B"));
        windowBlocked = display()->text() == kept;
    });
    // The box runs its own event loop inside this press. The watcher records and dismisses it
    // there, so by the time the click returns the record can be taken.
    click(refused);

    const auto seen = dialogs->take();
    QCOMPARE(seen.size(), 1);
    const DialogWatcher::Seen &dialog = seen.first();
    // This box is built for its icon and not shown, so the watcher does not meet it. Giving it the
    // same parent lets it choose its icon picture under the same style and scale as the real one.
    QVERIFY(dialog.isMessageBox);
    // The error icon, as a critical message box of this window shows it.
    const QMessageBox critical(QMessageBox::Critical, QString(), QString(), QMessageBox::NoButton,
                               window.get());
    QVERIFY(!dialog.iconPicture.isNull());
    QCOMPARE(dialog.iconPicture, critical.iconPixmap().toImage());
    QCOMPARE(dialog.title, QStringLiteral("错误"));
    QCOMPARE(dialog.text, QStringLiteral("不允许连续转调"));
    QVERIFY(dialog.modal);
    QCOMPARE(dialog.parent, window.get());
    QCOMPARE(dialog.buttons.size(), 1);
    QVERIFY(windowBlocked);

    // The spy was set up before the refused press, so a count of 0 covers the press, the time the
    // dialog was open and its dismissal.
    QCOMPARE(writes.size(), 0);
    QCOMPARE(display()->text(), kept);

    // The refusal leaves a request convertible.
    if (kept == QStringLiteral("C转成小调")) {
        // Reached by the two rows that start from C and to-minor. The other rows hold no request
        // that could be converted.
        click(convert);
        QCOMPARE(display()->text(), QStringLiteral("a小调"));
    }
}

void TestMainWindow::placesEveryWidgetAtItsRectangle_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("rect");

    QTest::newRow("convert") << convert << QRect(200, 200, 50, 30);
    const QStringList keypad = {
        QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"),
        QStringLiteral("G"), QStringLiteral("A"), QStringLiteral("B"), smiley};
    // Paired with the keypad list by index, two columns at x 20 and 90 and rows 50 apart. Index 2,
    // "E", gets (20, 130), so its rectangle is (20, 130, 50, 20). The two lists must keep the same
    // length and order.
    const QList<QPoint> keypadCorners = {{20, 80},  {90, 80},  {20, 130}, {90, 130},
                                         {20, 180}, {90, 180}, {20, 230}, {90, 230}};
    for (int i = 0; i < keypad.size(); ++i)
        QTest::newRow(qPrintable(keypad[i])) << keypad[i] << QRect(keypadCorners[i], QSize(50, 20));
    QTest::newRow("to major") << toMajor << QRect(200, 100, 50, 30);
    QTest::newRow("to minor") << toMinor << QRect(200, 130, 50, 30);
}

void TestMainWindow::placesEveryWidgetAtItsRectangle()
{
    QFETCH(QString, caption);
    QFETCH(QRect, rect);
    QCOMPARE(button(caption)->geometry(), rect);
}

void TestMainWindow::stacksTheBackdropBelowEverything()
{
    QCOMPARE(display()->geometry(), QRect(10, 10, 250, 20));

    // Creation order is stacking order: the backdrop first, then the display,
    // the convert button, the keypad and the mode buttons.
    QStringList order;
    // children() also holds objects that match none of the branches, such as the carrier of the
    // screen-reader notification. They are passed over, so the list below names the placed widgets
    // and labels alone.
    for (QObject *child : window->children()) {
        // The backdrop is a QLabel too, so it has to be told apart before the branch for labels,
        // or it would be listed as a sound message.
        if (child == backdrop())
            order << QStringLiteral("backdrop");
        else if (qobject_cast<QLabel *>(child))
            order << QStringLiteral("sound message");
        else if (qobject_cast<QLineEdit *>(child))
            order << QStringLiteral("display");
        else if (auto *btn = qobject_cast<QPushButton *>(child))
            order << btn->text();
    }
    QCOMPARE(order, (QStringList{QStringLiteral("backdrop"), QStringLiteral("display"), convert,
                                 QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E"),
                                 QStringLiteral("F"), QStringLiteral("G"), QStringLiteral("A"),
                                 QStringLiteral("B"), smiley, toMajor, toMinor,
                                 QStringLiteral("sound message")}));

    // No two placed widgets overlap, and all lie inside the window.
    QList<QWidget *> placed;
    // The backdrop is left out because it lies under the other widgets by design, and hidden
    // widgets because they take up no place on screen at this point.
    for (QWidget *w : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w != backdrop() && w->isVisible())
            placed << w;
    for (int i = 0; i < placed.size(); ++i) {
        QVERIFY(window->rect().contains(placed[i]->geometry()));
        // Starting at i + 1 compares each pair once and no widget with itself. Rectangles that
        // merely touch do not intersect: to-major covers y 100 to 129 and to-minor begins at 130.
        for (int j = i + 1; j < placed.size(); ++j)
            QVERIFY2(!placed[i]->geometry().intersects(placed[j]->geometry()),
                     qPrintable(placed[i]->objectName() + placed[j]->objectName()));
    }
}

void TestMainWindow::displayIsReadOnly()
{
    click(QStringLiteral("A"));
    QLineEdit *field = display();
    QVERIFY(field->isReadOnly());
    field->setFocus();
    // None of these characters is a key of the keypad. A letter such as "c" typed here would press
    // its button, as keysWorkWhereverFocusIs() shows for a focused display, and the text would
    // change for another reason than editing.
    QTest::keyClicks(field, QStringLiteral("xyz 123"));
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Delete);
    // Pasting is tried besides typing and deleting, as it is a separate way for text to get into a
    // line edit.
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field->text(), QStringLiteral("A"));
    QCOMPARE(window->displayText(), QStringLiteral("A"));

    // Still selectable, as a read-only field should be.
    field->selectAll();
    QCOMPARE(field->selectedText(), QStringLiteral("A"));
}

// The rows walk through the states the display can be in. A result counts while it stands alone:
// "a小调" offers listening, "a小调转成大调" no longer does.
void TestMainWindow::displayMenuOffersListeningOnlyToAResult_data()
{
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<bool>("offered");
    QTest::newRow("empty") << QStringList{} << false;
    QTest::newRow("note") << QStringList{QStringLiteral("C")} << false;
    QTest::newRow("request") << QStringList{QStringLiteral("C"), toMinor} << false;
    QTest::newRow("smiley") << QStringList{smiley} << false;
    QTest::newRow("mode alone") << QStringList{toMajor} << false;
    QTest::newRow("result") << QStringList{QStringLiteral("C"), toMinor, convert} << true;
    QTest::newRow("result then mode")
        << QStringList{QStringLiteral("C"), toMinor, convert, toMajor} << false;
    QTest::newRow("E flat major") << QStringList{QStringLiteral("C"), toMajor, convert} << true;
}

// 试听 plays the two keys of a result; with nothing to play it is there,
// disabled, and says which key plays it.
void TestMainWindow::displayMenuOffersListeningOnlyToAResult()
{
    QFETCH(QStringList, presses);
    QFETCH(bool, offered);
    clickAll(presses);
    QLineEdit *field = display();
    // The request is delivered to the field as an event, with the same point given in local and in
    // global coordinates, since the handler may need either.
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(20, 10),
                              field->mapToGlobal(QPoint(20, 10)));
    QApplication::sendEvent(field, &request);
    QMenu *menu = nullptr;
    // The menu is awaited, not expected at once. The extra parentheses let the assignment stand
    // inside the macro, which evaluates it again at every try until a menu is there.
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    // The entry is third, after copy and select all. value(2) gives null for a shorter menu, so
    // the next check fails cleanly instead of reading past the end.
    QAction *listen = menu->actions().value(2);
    QVERIFY(listen != nullptr);
    QCOMPARE(listen->text(), QStringLiteral("试听"));
    QCOMPARE(listen->shortcut(), QKeySequence(Qt::Key_P));
    QCOMPARE(listen->isEnabled(), offered);
    // The menu entry and the window's own answer must agree, or the menu would offer a play that P
    // does not give, or the reverse.
    QCOMPARE(window->hasKeysToHear(), offered);
    // An open popup would take the clicks and keys that follow, so each test that opens the menu
    // closes it.
    menu->close();
}

void TestMainWindow::displayMenuCopiesInChinese()
{
    QLineEdit *field = display();
    QMenu *menu = nullptr;
    // On the empty display there is nothing to select or copy; the menu
    // opens where it was asked for, at the pointer on the field.
    const QPoint pointer(60, 12);
    QContextMenuEvent onEmpty(QContextMenuEvent::Mouse, pointer, field->mapToGlobal(pointer));
    QApplication::sendEvent(field, &onEmpty);
    // The pointer is fetched anew after each request, since a menu that was closed may be gone by
    // the time the next one opens.
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QCOMPARE(menu->pos(), field->mapToGlobal(pointer));
    QVERIFY(!menu->actions().at(0)->isEnabled());
    QVERIFY2(!menu->actions().at(1)->isEnabled(), "全选 on an empty display");
    menu->close();

    clickAll({QStringLiteral("C"), toMinor, convert});
    // Emptied first, so that "a小调" found at the end must have come from this copy and not from
    // something left there earlier.
    QGuiApplication::clipboard()->clear();
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(20, 10),
                              field->mapToGlobal(QPoint(20, 10)));
    QApplication::sendEvent(field, &request);

    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QCOMPARE(menu->pos(), field->mapToGlobal(QPoint(20, 10)));
    QStringList entries;
    for (const QAction *action : menu->actions())
        entries << action->text();
    QCOMPARE(entries,
             (QStringList{QStringLiteral("复制"), QStringLiteral("全选"), QStringLiteral("试听")}));
    QAction *copy = menu->actions().at(0);
    QAction *selectAll = menu->actions().at(1);
    // The select-all action is triggered in this menu, but copying is tried in a freshly opened
    // one, where the enabled state reflects the selection just made.
    QVERIFY(!copy->isEnabled()); // nothing selected yet
    selectAll->trigger();
    menu->close();

    // The same event object serves twice because sendEvent leaves ownership with the caller.
    QApplication::sendEvent(field, &request);
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    copy = menu->actions().at(0);
    QVERIFY(copy->isEnabled());
    copy->trigger();
    menu->close();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a小调"));
    // Copying must leave the text in place; a cut would fill the clipboard just as well but empty
    // the display.
    QCOMPARE(field->text(), QStringLiteral("a小调"));
}

void TestMainWindow::displayShowsTheLongestTextWhole()
{
    clickAll({smiley, toMinor});
    QLineEdit *field = display();
    QCOMPARE(field->text(), longestText);

    // Rebuilds by hand the option a line edit passes to its style, with the frame width included,
    // so that the style can tell how much room is left for text inside the frame.
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->rect();
    option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
    const QRect contents =
        field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    // The comparison is strict, so at least one pixel stays free beside the text. The height below
    // may fill its room exactly.
    QVERIFY2(field->fontMetrics().horizontalAdvance(longestText) < contents.width(),
             "the longest display text must fit the field");
    QVERIFY(field->fontMetrics().height() <= contents.height());
}

void TestMainWindow::backdropIsAWhiteBandThatNeverShowsText()
{
    clickAll({smiley, toMinor});
    QCOMPARE(backdrop()->text(), longestText);
    QApplication::processEvents();

    // The band spans the window's width, ten lines of its font high.
    const QRect band = backdrop()->geometry();
    QCOMPARE(band.topLeft(), QPoint(0, 0));
    QCOMPARE(band.width(), window->width());
    // Derived from the label's own font, so the check holds on machines whose default font is
    // larger or smaller. The next line makes sure that the band still ends inside the window.
    QCOMPARE(band.height(), 10 * QFontMetrics(backdrop()->font()).lineSpacing());
    QVERIFY(band.height() < window->height());

    // The label alone paints nothing but white, whatever text it holds.
    const QImage label = backdrop()->grab().toImage();
    for (int y = 0; y < label.height(); ++y)
        for (int x = 0; x < label.width(); ++x)
            QVERIFY2(label.pixel(x, y) == qRgb(255, 255, 255),
                     qPrintable(QStringLiteral("backdrop pixel %1,%2 not white").arg(x).arg(y)));

    // In the window: white in the band, the default background below it,
    // wherever no other widget covers the window.
    const QImage shot = window->grab().toImage();
    // The picture is in device pixels while the geometries are in logical ones. At a ratio of 2
    // the 270 by 300 window gives 540 by 600 pixels, so every coordinate must be converted before
    // it is compared.
    const qreal dpr = shot.devicePixelRatio();
    QCOMPARE(shot.size(), (QSizeF(270, 300) * dpr).toSize());
    const QRgb windowColor = window->palette().color(QPalette::Window).rgb();
    QList<QRect> covered;
    // Grown by one pixel on every side, so that a widget's border blended into the background at
    // fractional scaling is not mistaken for a wrong colour.
    for (QWidget *w : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w != backdrop())
            covered << w->geometry().adjusted(-1, -1, 1, 1);
    int checked = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            // The centre of the device pixel in logical units: at a ratio of 2, x = 3 becomes 3.5
            // / 2 = 1.75.
            const QPointF at((x + 0.5) / dpr, (y + 0.5) / dpr);
            // Pixels within one logical pixel of the band's lower edge are skipped, as at a
            // fractional ratio one of them can be part white and part background.
            const bool onEdge = std::abs(at.y() - band.height()) < 1.0;
            if (onEdge || std::any_of(covered.begin(), covered.end(),
                                      [&](const QRect &r) { return r.contains(at.toPoint()); }))
                continue;
            const QRgb expected = at.y() < band.height() ? qRgb(255, 255, 255) : windowColor;
            QVERIFY2(shot.pixel(x, y) == expected,
                     qPrintable(QStringLiteral("pixel %1,%2 is %3")
                                    .arg(x)
                                    .arg(y)
                                    .arg(QColor(shot.pixel(x, y)).name())));
            ++checked;
        }
    }
    // Guards the loop itself: if the skip rules left out nearly everything, the comparisons would
    // pass without having looked at the window. More than half of its pixels must have been
    // compared.
    QVERIFY(checked > shot.width() * shot.height() / 2);
}

void TestMainWindow::everyCaptionFitsItsButton()
{
    for (QPushButton *btn : window->findChildren<QPushButton *>()) {
        const QString caption = btn->text();
        QStyleOptionButton option;
        option.initFrom(btn);
        option.text = caption;
        // The style is asked for the room inside the button's own border and padding, so the
        // caption is measured against what is usable and not against the whole button.
        const QRect contents =
            btn->style()->subElementRect(QStyle::SE_PushButtonContents, &option, btn);
        const QFontMetrics metrics = btn->fontMetrics();
        QVERIFY2(metrics.horizontalAdvance(caption) <= contents.width(), qPrintable(caption));
        QVERIFY2(metrics.height() <= contents.height(), qPrintable(caption));

        // On screen: the ink stays off the button's one-pixel frame, and is centred.
        const QImage image = btn->grab().toImage();
        const qreal dpr = image.devicePixelRatio();
        // One logical pixel of frame in device pixels, rounded up: a ratio of 1.5 gives 2.
        // Rounding down would leave part of the frame inside the area searched for ink.
        const int frame = qCeil(dpr);
        // Starts as a null rectangle. Uniting it with the first ink pixel yields that pixel, and
        // each further one widens it to the bounding box of the caption.
        QRect ink;
        for (int y = frame; y < image.height() - frame; ++y)
            for (int x = frame; x < image.width() - frame; ++x)
                if (isInk(image.pixel(x, y)))
                    ink |= QRect(x, y, 1, 1);
        // Checked before the margins are computed, as an empty rectangle would give margins that
        // mean nothing.
        QVERIFY2(!ink.isEmpty(), qPrintable(caption + QStringLiteral(": no caption drawn")));
        // A second pass over the frame band, which the search above left out: dark pixels there
        // would mean that a caption runs into the border.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const bool inFrameBand = x < frame || y < frame || x >= image.width() - frame ||
                                         y >= image.height() - frame;
                if (inFrameBand)
                    QVERIFY2(!isInk(image.pixel(x, y)),
                             qPrintable(caption + QStringLiteral(": ink touches the frame")));
            }
        }
        // Margins are counted in whole pixels on both sides. In a 50 pixel wide image with ink
        // from 12 to 36, left is 12 and right is 50 - 1 - 36 = 13, a difference of 1 and within
        // the limit of 2.
        const int left = ink.left();
        const int right = image.width() - 1 - ink.right();
        const int top = ink.top();
        const int bottom = image.height() - 1 - ink.bottom();
        QVERIFY2(std::abs(left - right) <= qCeil(2 * dpr),
                 qPrintable(caption + QStringLiteral(": not centred across")));
        // Twice the slack of the horizontal check, since the ink of a line of text need not sit in
        // the middle of the font's height: "^_^" and a capital letter fill different parts of it.
        QVERIFY2(std::abs(top - bottom) <= qCeil(4 * dpr),
                 qPrintable(caption + QStringLiteral(": not centred down")));
    }
}

void TestMainWindow::keysPressTheirButtons_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");

    // The key goes into an int column, so the codes added one by one below are converted with
    // int() to match the type QFETCH asks for.
    const QList<QPair<int, QString>> notes = {
        {Qt::Key_C, QStringLiteral("C")}, {Qt::Key_D, QStringLiteral("D")},
        {Qt::Key_E, QStringLiteral("E")}, {Qt::Key_F, QStringLiteral("F")},
        {Qt::Key_G, QStringLiteral("G")}, {Qt::Key_A, QStringLiteral("A")},
        {Qt::Key_B, QStringLiteral("B")}};
    for (const auto &[key, letter] : notes)
        QTest::newRow(qPrintable(letter)) << QStringList{} << key << letter << letter;
    QTest::newRow("^") << QStringList{} << int(Qt::Key_AsciiCircum) << smiley
                       << QStringLiteral("^_^开心");
    QTest::newRow("up") << QStringList{QStringLiteral("C")} << int(Qt::Key_Up) << toMajor
                        << QStringLiteral("C转成大调");
    QTest::newRow("down") << QStringList{QStringLiteral("C")} << int(Qt::Key_Down) << toMinor
                          << QStringLiteral("C转成小调");
    // Main Return and the keypad's Enter are different key codes in Qt, so each needs its own row
    // to prove that it converts.
    QTest::newRow("return") << QStringList{QStringLiteral("E"), toMinor} << int(Qt::Key_Return)
                            << convert << QStringLiteral("c小调");
    QTest::newRow("enter") << QStringList{QStringLiteral("C"), toMajor} << int(Qt::Key_Enter)
                           << convert << QStringLiteral("E大调");
}

void TestMainWindow::keysPressTheirButtons()
{
    QFETCH(QStringList, before);
    QFETCH(int, key);
    QFETCH(QString, caption);
    QFETCH(QString, shown);

    clickAll(before);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // Watches the button itself, so the test proves that the key works through a press of the
    // button and not by changing the text directly.
    QSignalSpy clicked(button(caption), &QPushButton::clicked);
    // The key is sent to the window, not to a button, as for a user who has not chosen any focus.
    QTest::keyClick(window.get(), Qt::Key(key));
    QVERIFY2(button(caption)->isDown(), "the key shows as a press of its button");
    // The button is still down right after the key and the text is written afterwards, so the
    // result is awaited. Once it is there, the button must have been clicked once and come up
    // again.
    QTRY_COMPARE(display()->text(), shown);
    QCOMPARE(clicked.size(), 1);
    QVERIFY(!button(caption)->isDown());
}

void TestMainWindow::keysWorkWhereverFocusIs_data()
{
    QTest::addColumn<QString>("focused");
    QTest::newRow("display") << QString();
    QTest::newRow("note button") << QStringLiteral("B");
    QTest::newRow("mode button") << toMajor;
    QTest::newRow("convert button") << convert;
}

void TestMainWindow::keysWorkWhereverFocusIs()
{
    QFETCH(QString, focused);

    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // An empty name stands for the display, which has no caption that button() could look up.
    QWidget *target = focused.isEmpty() ? static_cast<QWidget *>(display()) : button(focused);
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());

    // "E", Down, Return: the road to c小调 by keyboard alone.
    QTest::keyClick(target, Qt::Key_E);
    QTRY_COMPARE(display()->text(), QStringLiteral("E"));
    // Sent to whatever holds the focus now, as a keyboard would, since the previous press may have
    // moved it. Awaiting the text between keys keeps one press from overlapping the next.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTRY_COMPARE(display()->text(), QStringLiteral("E转成小调"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(display()->text(), QStringLiteral("c小调"));
}

void TestMainWindow::keyboardRefusalIsDismissedByKey_data()
{
    QTest::addColumn<int>("dismiss");
    // The enum travels through the table as an int and is cast back in the test before it is given
    // to the watcher.
    QTest::newRow("return") << int(DialogWatcher::Dismiss::PressReturn);
    QTest::newRow("escape") << int(DialogWatcher::Dismiss::PressEscape);
}

void TestMainWindow::keyboardRefusalIsDismissedByKey()
{
    QFETCH(int, dismiss);
    dialogs->setDismiss(DialogWatcher::Dismiss(dismiss));

    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // On an empty display the mode stands alone as "转成大调". That is enough for the second mode,
    // sent with Down, to be refused.
    QTest::keyClick(window.get(), Qt::Key_Up);
    QTRY_COMPARE(display()->text(), toMajor);
    QTest::keyClick(window.get(), Qt::Key_Down);

    QList<DialogWatcher::Seen> seen;
    // take() empties the watcher's record, so each try adds what it got to the list. Assigning
    // instead would lose a dialog met on an earlier try, and the comma makes the emptiness test
    // the value that is awaited.
    QTRY_VERIFY((seen += dialogs->take(), !seen.isEmpty()));
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().text, QStringLiteral("不允许连续转调"));
    // A dialog can be on record while it is still open, so the test waits until it has gone before
    // reading the final text.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(display()->text(), toMajor);
}

void TestMainWindow::tooltipsNameTheKeys_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("keyName");
    for (const char *note : {"C", "D", "E", "F", "G", "A", "B"})
        QTest::newRow(note) << QString::fromLatin1(note) << QString::fromLatin1(note);
    QTest::newRow("smiley") << smiley << QStringLiteral("^");
    QTest::newRow("to major") << toMajor << QStringLiteral("上方向键");
    QTest::newRow("to minor") << toMinor << QStringLiteral("下方向键");
    QTest::newRow("convert") << convert << QStringLiteral("回车键");
}

void TestMainWindow::tooltipsNameTheKeys()
{
    QFETCH(QString, caption);
    QFETCH(QString, keyName);
    QPushButton *btn = button(caption);
    // The tooltip is compared whole, prefix included, so a button that names the wrong key or none
    // at all fails.
    QCOMPARE(btn->toolTip(), QStringLiteral("快捷键：") + keyName);
    QCOMPARE(btn->text(), caption); // no mnemonic marker crept into the caption
}

void TestMainWindow::screenReadersHearChineseNamesInReadingOrder()
{
    click(QStringLiteral("C"));
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(window.get());
    QVERIFY(root);
    QCOMPARE(root->text(QAccessible::Name), QStringLiteral("大小调转换器"));

    QStringList names;
    QStringList buttonNames;
    // Collects the names in child order, which is the order a screen reader reviews them in.
    // Objects with other roles, such as labels and the notification, are passed over.
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface *child = root->child(i);
        if (child->role() == QAccessible::EditableText) {
            names << child->text(QAccessible::Name);
            QCOMPARE(child->text(QAccessible::Value), QStringLiteral("C"));
            QVERIFY(child->state().readOnly);
        } else if (child->role() == QAccessible::PushButton) {
            names << child->text(QAccessible::Name);
        }
    }
    QCOMPARE(
        names,
        (QStringList{QStringLiteral("调名显示"), QStringLiteral("转换"), QStringLiteral("音名 C"),
                     QStringLiteral("音名 D"), QStringLiteral("音名 E"), QStringLiteral("音名 F"),
                     QStringLiteral("音名 G"), QStringLiteral("音名 A"), QStringLiteral("音名 B"),
                     QStringLiteral("笑脸"), toMajor, toMinor}));

    // Tab walks the display, then the keypad in reading order, then the modes
    // and finally the convert button.
    QStringList tabOrder;
    QWidget *w = display();
    // Twelve stops: the display, seven notes, the smiley, two modes and convert.
    for (int i = 0; i < 12; ++i) {
        auto *btn = qobject_cast<QPushButton *>(w);
        tabOrder << (btn ? btn->text() : QStringLiteral("display"));
        w = w->nextInFocusChain();
        // The focus chain also links widgets that Tab does not stop at, such as labels. It is a
        // ring, so the inner loop ends at the latest when it comes back to the display.
        while (!(w->focusPolicy() & Qt::TabFocus))
            w = w->nextInFocusChain();
    }
    QCOMPARE(tabOrder, (QStringList{QStringLiteral("display"), QStringLiteral("C"),
                                    QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"),
                                    QStringLiteral("G"), QStringLiteral("A"), QStringLiteral("B"),
                                    smiley, toMajor, toMinor, convert}));
}

void TestMainWindow::displayTooltipSpellsTheFullKey_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("tooltip");

    // "minor" is the mode asked for, not that of the note. For E with to-minor, E major has 4
    // sharps and its relative is C sharp minor, so the display shows "c小调" and the tooltip
    // "升c小调，4个升号".
    const struct
    {
        const char *note;
        bool minor;
        const char *shown;
        const char *tooltip;
    } rows[] = {
        {"C", true, "a小调", "a小调，无升降号"},   {"D", true, "b小调", "b小调，2个升号"},
        {"E", true, "c小调", "升c小调，4个升号"},  {"F", true, "d小调", "d小调，1个降号"},
        {"G", true, "e小调", "e小调，1个升号"},    {"A", true, "f小调", "升f小调，3个升号"},
        {"B", true, "g小调", "升g小调，5个升号"},  {"C", false, "E大调", "降E大调，3个降号"},
        {"D", false, "F大调", "F大调，1个降号"},   {"E", false, "G大调", "G大调，1个升号"},
        {"F", false, "A大调", "降A大调，4个降号"}, {"G", false, "B大调", "降B大调，2个降号"},
        {"A", false, "C大调", "C大调，无升降号"},  {"B", false, "D大调", "D大调，2个升号"},
    };
    for (const auto &row : rows) {
        const QString mode = row.minor ? toMinor : toMajor;
        QTest::addRow("%s%s", row.note, row.minor ? " minor" : " major")
            << QString::fromLatin1(row.note) << mode << QString::fromUtf8(row.shown)
            << QString::fromUtf8(row.tooltip);
    }
}

void TestMainWindow::displayTooltipSpellsTheFullKey()
{
    QFETCH(QString, note);
    QFETCH(QString, mode);
    QFETCH(QString, shown);
    QFETCH(QString, tooltip);

    clickAll({note, mode});
    // A note with a mode is a request, not yet a result, so there is nothing to spell out. This
    // also ensures that the tooltip found below came with the conversion.
    QCOMPARE(display()->toolTip(), QString());
    click(convert);
    QCOMPARE(display()->text(), shown); // the display keeps the bare letter
    QCOMPARE(display()->toolTip(), tooltip);
    // Heard on focus: the key, and the key that plays it.
    QCOMPARE(QAccessible::queryAccessibleInterface(display())->text(QAccessible::Description),
             tooltip + QStringLiteral("。按 P 试听，Esc 停止"));

    // Once the text is no longer a result, the tooltip goes with it.
    click(mode);
    QCOMPARE(display()->toolTip(), QString());
}

void TestMainWindow::everyWriteIsAnnouncedWhereverFocusIs_data()
{
    // "spoken" holds one entry for each press that was accepted. Where the spelled key differs
    // from the displayed one, as in "c小调，即升c小调", both are said; where they agree, as for a小调, the
    // key is said once.
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<QStringList>("spoken");

    QTest::newRow("note") << QStringList{QStringLiteral("C")} << QStringList{QStringLiteral("C")};
    QTest::newRow("request") << QStringList{QStringLiteral("C"), toMinor}
                             << QStringList{QStringLiteral("C"), QStringLiteral("C转成小调")};
    QTest::newRow("result without accidental")
        << QStringList{QStringLiteral("C"), toMinor, convert}
        << QStringList{QStringLiteral("C"), QStringLiteral("C转成小调"),
                       QStringLiteral("a小调，无升降号")};
    QTest::newRow("result spelled with a sharp")
        << QStringList{QStringLiteral("E"), toMinor, convert}
        << QStringList{QStringLiteral("E"), QStringLiteral("E转成小调"),
                       QStringLiteral("c小调，即升c小调，4个升号")};
    QTest::newRow("result spelled with a flat")
        << QStringList{QStringLiteral("C"), toMajor, convert}
        << QStringList{QStringLiteral("C"), QStringLiteral("C转成大调"),
                       QStringLiteral("E大调，即降E大调，3个降号")};
    // Converting an empty display changes no text but is still announced, so a blind user hears
    // that the press was taken.
    QTest::newRow("unchanged write on empty")
        << QStringList{convert} << QStringList{QStringLiteral("空")};
    QTest::newRow("smiley") << QStringList{smiley} << QStringList{QStringLiteral("^_^开心")};
    QTest::newRow("refused press is the dialog's alone")
        << QStringList{toMajor, toMinor} << QStringList{toMajor};
}

// The notification that carries each write to a screen reader. (Whether it
// reaches the AT-SPI bus as a "showing" event is checked end to end.)
void TestMainWindow::everyWriteIsAnnouncedWhereverFocusIs()
{
    QFETCH(QStringList, presses);
    QFETCH(QStringList, spoken);

    QAccessibleInterface *notification = announcer();
    QVERIFY(notification);
    // The widget behind the notification, needed for the checks at the end that it stays out of
    // sight.
    auto *carrier = qobject_cast<QWidget *>(notification->object());
    QVERIFY(carrier);

    // Puts the focus away from the display, so what is heard cannot come from the display having
    // it.
    button(convert)->setFocus();
    QStringList heard;
    for (const QString &caption : std::as_const(presses)) {
        click(caption);
        // take() tells whether this press was refused and clears the record in one go. After a
        // refusal the notification still holds the earlier text, which would otherwise be counted
        // twice.
        if (dialogs->take().isEmpty())
            heard << notification->text(QAccessible::Name);
    }
    QCOMPARE(heard, spoken);

    // Invisible, no focus, no pointer: nothing changes for a sighted user.
    QVERIFY(!carrier->isVisible());
    QVERIFY(notification->state().invisible);
    QCOMPARE(carrier->focusPolicy(), Qt::NoFocus);
    QVERIFY(carrier->geometry().isEmpty());
}

// The line below the keypad is heard as it changes, wherever the focus is:
// what plays, then why nothing is heard (here no server answers, as on a
// desktop without sound).
void TestMainWindow::theSoundLineIsAnnouncedAsItChanges()
{
    // PulseAudio's client library takes its server address from this variable. The path names no
    // socket, so the connection fails, and it has to be set before the play is asked for.
    qputenv("PULSE_SERVER", "unix:/nonexistent/key-converter-test");
    QAccessibleInterface *notification = announcer();
    QVERIFY(notification);
    QLabel *line = nullptr;
    for (QLabel *label : window->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        if (label != backdrop())
            line = label;
    QVERIFY(line);

    clickAll({QStringLiteral("E"), toMinor, convert});
    button(convert)->setFocus();
    window->playKeys();
    // Read straight after the call, with no events handled in between, so the player's failure has
    // not yet had a chance to replace the line. The failure is then awaited below.
    QCOMPARE(line->text(), QStringLiteral("试听：E大调 → 升c小调"));
    QVERIFY(line->isVisible());
    QCOMPARE(notification->text(QAccessible::Name), line->text());
    QTRY_COMPARE(line->text(), QStringLiteral("没有声音：声音服务没有运行"));
    QCOMPARE(notification->text(QAccessible::Name), line->text());
    qunsetenv("PULSE_SERVER");
}

void TestMainWindow::displayReadsWholeByLineWordAndCharacter()
{
    clickAll({smiley, toMinor});
    QAccessibleTextInterface *text =
        QAccessible::queryAccessibleInterface(display())->textInterface();
    QVERIFY(text);
    const int count = text->characterCount();
    QCOMPARE(count, longestText.size());
    QCOMPARE(text->text(0, count), longestText);

    // Every offset lies in one run of attributes that spans the whole text.
    for (int offset = 0; offset < count; ++offset) {
        // Set to a value outside the text, so that a call which leaves the two untouched fails the
        // comparison.
        int start = -1;
        int end = -1;
        text->attributes(offset, &start, &end);
        QVERIFY2(start == 0 && end == count,
                 qPrintable(QStringLiteral("run at %1 is %2..%3").arg(offset).arg(start).arg(end)));
    }

    int start = -1;
    int end = -1;
    QCOMPARE(text->textAtOffset(0, QAccessible::LineBoundary, &start, &end), longestText);
    for (const auto boundary : {QAccessible::CharBoundary, QAccessible::WordBoundary}) {
        QString pieces;
        // Steps from the end of one piece to the start of the next, so the joined pieces equal the
        // text only if they leave no gap and do not overlap. The check inside keeps an empty piece
        // from looping forever.
        for (int offset = 0; offset < count; offset = end) {
            pieces += text->textAtOffset(offset, boundary, &start, &end);
            QVERIFY2(end > offset, "no progress through the text");
        }
        QCOMPARE(pieces, longestText);
    }
}

void TestMainWindow::displayReadsAsAReaderExpectsAtEveryOffset_data()
{
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<QString>("shown");

    // With no presses the count is 0. Then offset 0 is both start and end of the text, and each
    // query has to answer with an empty piece at 0..0.
    QTest::newRow("empty") << QStringList{} << QString();
    QTest::newRow("note") << QStringList{QStringLiteral("C")} << QStringLiteral("C");
    QTest::newRow("request") << QStringList{QStringLiteral("C"), toMinor}
                             << QStringLiteral("C转成小调");
    QTest::newRow("minor result") << QStringList{QStringLiteral("E"), toMinor, convert}
                                  << QStringLiteral("c小调");
    QTest::newRow("major result") << QStringList{QStringLiteral("C"), toMajor, convert}
                                  << QStringLiteral("E大调");
    QTest::newRow("mode alone") << QStringList{toMajor} << toMajor;
    QTest::newRow("smiley") << QStringList{smiley} << QStringLiteral("^_^开心");
    QTest::newRow("result and mode") << QStringList{QStringLiteral("C"), toMinor, convert, toMajor}
                                     << QStringLiteral("a小调转成大调");
    QTest::newRow("longest") << QStringList{smiley, toMinor} << longestText;
}

// How a screen reader moves through the display: by character, by word, by
// line and by paragraph, at every offset from the start to the end (where the
// caret sits after every write), before, at and after it. The display is one
// line and one paragraph.
void TestMainWindow::displayReadsAsAReaderExpectsAtEveryOffset()
{
    QFETCH(QStringList, presses);
    QFETCH(QString, shown);

    clickAll(presses);
    QCOMPARE(display()->text(), shown);
    QAccessibleTextInterface *text =
        QAccessible::queryAccessibleInterface(display())->textInterface();
    QVERIFY(text);
    const int count = static_cast<int>(shown.size());
    QCOMPARE(text->characterCount(), count);
    QCOMPARE(text->text(0, count), shown);

    // One answer of the text interface: the piece and the range it claims. Both are compared,
    // since a reader uses the range to find its next step even when the text is right.
    struct Piece
    {
        QString text;
        int start;
        int end;
        bool operator==(const Piece &other) const
        {
            return text == other.text && start == other.start && end == other.end;
        }
    };
    const auto describe = [](const Piece &p) {
        return QStringLiteral("'%1' %2..%3").arg(p.text).arg(p.start).arg(p.end);
    };
    using Query = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int *,
                                                        int *) const;
    const auto ask = [text](Query query, int offset, QAccessible::TextBoundaryType boundary) {
        // No expected piece has -2 as a bound, so a query that does not fill in its range is
        // caught instead of passing on a lucky initial value.
        Piece piece{QString(), -2, -2};
        piece.text = (text->*query)(offset, boundary, &piece.start, &piece.end);
        return piece;
    };
    // QVERIFY2 returns from this lambda and not from the test, so after a mismatch the loops go on
    // to the next query and offset.
    const auto expect = [&](const char *what, int offset, const Piece &got, const Piece &wanted) {
        QVERIFY2(got == wanted, qPrintable(QStringLiteral("%1 at offset %2: %3, expected %4")
                                               .arg(QLatin1String(what))
                                               .arg(offset)
                                               .arg(describe(got), describe(wanted))));
    };
    // Empty answers still need a position: before the first piece it is 0..0, after the last it is
    // count..count. For "C" the character before offset 0 is therefore empty at 0..0 and the one
    // after it empty at 1..1.
    const Piece nothingBefore{QString(), 0, 0};
    const Piece nothingAfter{QString(), count, count};

    // Runs up to and including count, the place behind the last character. For "C" at offset 1,
    // the character there is empty at 1..1 and the one before is "C" at 0..1.
    for (int offset = 0; offset <= count; ++offset) {
        // By character.
        expect("character", offset,
               ask(&QAccessibleTextInterface::textAtOffset, offset, QAccessible::CharBoundary),
               offset < count ? Piece{shown.mid(offset, 1), offset, offset + 1} : nothingAfter);
        expect("character before", offset,
               ask(&QAccessibleTextInterface::textBeforeOffset, offset, QAccessible::CharBoundary),
               offset > 0 ? Piece{shown.mid(offset - 1, 1), offset - 1, offset} : nothingBefore);
        expect("character after", offset,
               ask(&QAccessibleTextInterface::textAfterOffset, offset, QAccessible::CharBoundary),
               offset + 1 < count ? Piece{shown.mid(offset + 1, 1), offset + 1, offset + 2}
                                  : nothingAfter);

        // By line and by paragraph: the whole text, wherever the caret is.
        for (const auto boundary : {QAccessible::LineBoundary, QAccessible::ParagraphBoundary}) {
            // The expected range does not depend on the offset, so a display treated as having a
            // further line at its end would fail at offset count.
            expect("line or paragraph", offset,
                   ask(&QAccessibleTextInterface::textAtOffset, offset, boundary),
                   Piece{shown, 0, count});
            expect("line or paragraph before", offset,
                   ask(&QAccessibleTextInterface::textBeforeOffset, offset, boundary),
                   nothingBefore);
            expect("line or paragraph after", offset,
                   ask(&QAccessibleTextInterface::textAfterOffset, offset, boundary), nothingAfter);
        }
    }

    // By word: the words tile the text, each offset lies in its own word, and
    // the words before and after it are its neighbours.
    QList<Piece> words;
    // Takes the word boundaries from the interface itself, as where words break in Chinese text is
    // not laid down here. What is required is that each word starts where the last one ended and
    // makes progress; empty text gives no words.
    for (int offset = 0; offset < count; offset = words.last().end) {
        words << ask(&QAccessibleTextInterface::textAtOffset, offset, QAccessible::WordBoundary);
        QVERIFY2(
            words.last().start == offset && words.last().end > offset,
            qPrintable(QStringLiteral("word at %1: %2").arg(offset).arg(describe(words.last()))));
        QCOMPARE(words.last().text,
                 shown.mid(words.last().start, words.last().end - words.last().start));
    }
    for (int i = 0; i < words.size(); ++i) {
        // Asks from every offset inside the word, not just its start, so a reader whose caret
        // stands in the middle gets the same word and the same neighbours.
        for (int offset = words[i].start; offset < words[i].end; ++offset) {
            expect("word", offset,
                   ask(&QAccessibleTextInterface::textAtOffset, offset, QAccessible::WordBoundary),
                   words[i]);
            expect(
                "word before", offset,
                ask(&QAccessibleTextInterface::textBeforeOffset, offset, QAccessible::WordBoundary),
                i > 0 ? words[i - 1] : nothingBefore);
            expect(
                "word after", offset,
                ask(&QAccessibleTextInterface::textAfterOffset, offset, QAccessible::WordBoundary),
                i + 1 < words.size() ? words[i + 1] : nothingAfter);
        }
    }
}

void TestMainWindow::onlyTheDisplayExposesTheDisplayText()
{
    clickAll({QStringLiteral("E"), toMinor, convert});
    const QString shown = display()->text();

    // Walks what a screen reader's review meets: every object that is shown
    // (the notification carrier never is).
    QStringList holders;
    // A queue of objects still to visit, starting at the window. Children are appended as their
    // parent is handled, so the tree is walked level by level.
    QList<QAccessibleInterface *> pending{QAccessible::queryAccessibleInterface(window.get())};
    while (!pending.isEmpty()) {
        QAccessibleInterface *iface = pending.takeFirst();
        // Leaves out the object and everything below it. The notification carrier holds the
        // announced text, so without this it would be listed as a second holder.
        if (iface->state().invisible)
            continue;
        for (QAccessible::Text kind :
             {QAccessible::Name, QAccessible::Value, QAccessible::Description}) {
            // Searches for the displayed text inside longer ones as well: a description with
            // "升c小调" contains "c小调" and counts.
            if (iface->text(kind).contains(shown))
                holders << QString::fromLatin1(iface->object()->metaObject()->className());
        }
        for (int i = 0; i < iface->childCount(); ++i)
            pending << iface->child(i);
    }
    // The line edit can match through its value and again through its description. One entry per
    // class is enough to show that nothing but the display holds the text.
    holders.removeDuplicates();
    QCOMPARE(holders, QStringList{QStringLiteral("QLineEdit")});
}

// A desktop without sound: no server answers, and every play ends by saying so.
struct NoSoundServer
{
    NoSoundServer() { qputenv("PULSE_SERVER", "unix:/nonexistent/key-converter-test"); }
    // Runs on every way out of the test, also when a failed check returns early, so later tests do
    // not inherit the dead address. It unsets the variable and does not bring back an earlier
    // value.
    ~NoSoundServer() { qunsetenv("PULSE_SERVER"); }
    // A copy's destructor would clear the variable while the first object still counts on it.
    NoSoundServer(const NoSoundServer &) = delete;
    NoSoundServer &operator=(const NoSoundServer &) = delete;
};

void TestMainWindow::theLineGoesWithTheSound_data()
{
    // A key of 0 means that the row clicks the button named in "clicked" instead.
    QTest::addColumn<int>("key"); // through the window system, as a keyboard's
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << QString() << QStringLiteral("c小调");
    QTest::newRow("a note's key") << int(Qt::Key_D) << QString() << QStringLiteral("D");
    QTest::newRow("a mode's key") << int(Qt::Key_Down) << QString()
                                  << QStringLiteral("c小调转成小调");
    QTest::newRow("a note clicked") << 0 << QStringLiteral("D") << QStringLiteral("D");
    QTest::newRow("convert clicked") << 0 << convert << QStringLiteral("c小调");
}

// Whatever ends the sound ends what the line says of it, on the screen and
// for a screen reader reviewing the window: nothing goes on saying what
// plays over silence.
void TestMainWindow::theLineGoesWithTheSound()
{
    QFETCH(int, key);
    QFETCH(QString, clicked);
    QFETCH(QString, shown);
    // Declared before the play and kept to the end of the test, so the address is still in force
    // when the player tries to connect.
    const NoSoundServer noServer;
    QAccessibleInterface *notification = announcer();
    QVERIFY(notification);
    QLabel *line = soundLine();
    QVERIFY(line);

    clickAll({QStringLiteral("E"), toMinor, convert});
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window->windowHandle(), Qt::Key_P);
    const QString playing = QStringLiteral("试听：E大调 → 升c小调");
    QCOMPARE(line->text(), playing);
    QCOMPARE(notification->text(QAccessible::Name), playing);

    // At once, before the player can say anything of the play.
    if (key != 0)
        QTest::keyClick(window->windowHandle(), Qt::Key(key));
    else
        click(clicked);
    // The notification may by now hold the next announcement, such as the note just pressed, so
    // its name is not required to be empty, just not to speak of the play any more.
    const auto saysNothingOfThePlay = [&] {
        return !line->isVisible() && !notification->text(QAccessible::Name).startsWith(u"试听");
    };
    QVERIFY2(saysNothingOfThePlay(),
             qPrintable(QStringLiteral("the line shows '%1' (%2), the screen reader finds '%3'")
                            .arg(line->text(), line->isVisible() ? u"shown" : u"hidden",
                                 notification->text(QAccessible::Name))));
    // A key's press of its button writes a little later, so the text is awaited here, while the
    // line had to be gone at once.
    QTRY_COMPARE(window->displayText(), shown);
    // What the player says later of the stopped play changes nothing.
    QTest::qWait(300);
    QVERIFY2(!line->isVisible(), qPrintable(line->text()));
    QVERIFY(saysNothingOfThePlay());
}

void TestMainWindow::whyNothingIsHeardGoesWithTheNextRequest_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a note") << QStringLiteral("D") << QStringLiteral("D");
    QTest::newRow("a mode") << toMinor << QStringLiteral("c小调转成小调");
    QTest::newRow("convert") << convert << QStringLiteral("c小调");
    QTest::newRow("smiley") << smiley << QStringLiteral("^_^开心");
}

// Why a play was not heard belongs to the play: the next request clears it,
// below the keypad and for a screen reader.
void TestMainWindow::whyNothingIsHeardGoesWithTheNextRequest()
{
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    const NoSoundServer noServer;
    QAccessibleInterface *notification = announcer();
    QVERIFY(notification);
    QLabel *line = soundLine();
    QVERIFY(line);

    clickAll({QStringLiteral("E"), toMinor, convert});
    window->playKeys();
    const QString why = QStringLiteral("没有声音：声音服务没有运行");
    // The reason has to be on the line before the next press; otherwise the test would show the
    // clearing of a running play, which theLineGoesWithTheSound() covers.
    QTRY_COMPARE(line->text(), why);
    QVERIFY(line->isVisible());

    click(caption);
    QCOMPARE(window->displayText(), shown);
    QVERIFY2(
        !line->isVisible(),
        qPrintable(QStringLiteral("the line still says '%1' under '%2'").arg(line->text(), shown)));
    // Compared with the old reason alone, as the announcement that takes its place differs from
    // row to row.
    QVERIFY2(notification->text(QAccessible::Name) != why,
             "the screen reader still finds why the last play was not heard");
}

// P held while the user switches to another window (Alt+Tab) is released
// there: back in the window, the next P plays.
void TestMainWindow::pReleasedInAnotherWindowPlaysAgain()
{
    const NoSoundServer noServer;
    QLabel *line = soundLine();
    QVERIFY(line);
    // P delivered at once, with nothing else handled before the line is
    // read: with no server, a play's failure may come back within the
    // moment QTest takes to process events after a key.
    const auto pressP = [this] {
        // Built by hand and sent synchronously, where keyClick would add a release and handle
        // events. It is not marked as an auto-repeat, so it stands for a real press.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, QStringLiteral("p"));
        QCoreApplication::sendEvent(window->windowHandle(), &press);
    };
    clickAll({QStringLiteral("E"), toMinor, convert});
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));

    // No release follows: as far as this window knows, P is still down when the other window takes
    // over.
    pressP();
    const QString playing = QStringLiteral("试听：E大调 → 升c小调");
    QCOMPARE(line->text(), playing);
    QTRY_COMPARE(line->text(), QStringLiteral("没有声音：声音服务没有运行"));

    QWidget other;
    // Moved 300 to the right, which clears the 270 wide window, so neither covers the other.
    other.setGeometry(window->geometry().translated(300, 0));
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // The release goes to the other window and the first one does not get it. If that one kept
    // counting P as held, the second press would be ignored.
    QTest::keyRelease(other.windowHandle(), Qt::Key_P);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));

    QTest::qWait(20); // a new press, not a held key's repeat
    pressP();
    QVERIFY2(line->text() == playing,
             qPrintable(QStringLiteral("back in the window, P plays nothing: the line says '%1'")
                            .arg(line->text())));
    QTest::keyRelease(window->windowHandle(), Qt::Key_P);
    QTRY_COMPARE(line->text(), QStringLiteral("没有声音：声音服务没有运行"));
}

// Hovering the display over a result shows the spelled key with the
// signature's picture under it; a screen reader hears the text alone.
void TestMainWindow::displayTooltipShowsTheSignature()
{
    // Sends the event Qt creates when the pointer has rested on a widget, which spares the test a
    // real pointer and the waiting time.
    const auto hover = [this] {
        const QPoint at(20, 10);
        QHelpEvent help(QEvent::ToolTip, at, display()->mapToGlobal(at));
        QApplication::sendEvent(display(), &help);
    };

    clickAll({QStringLiteral("E"), toMinor, convert});
    hover();
    QLabel *tip = nullptr;
    QTRY_VERIFY((tip = shownToolTip()));
    QVERIFY(tip->text().contains(QStringLiteral("升c小调，4个升号")));
    QVERIFY(tip->text().contains(QStringLiteral("<img src=\"data:image/png;base64,")));
    // Size is the evidence that the picture was really loaded and laid out: a tooltip with a
    // broken image would still contain the tag but be too low.
    QVERIFY2(tip->sizeHint().height() >=
                 keyconv::signaturePictureSize.height() + tip->fontMetrics().height(),
             "the picture stands under the text");
    // Heard: the key and the key that plays it; nothing of the picture.
    QCOMPARE(QAccessible::queryAccessibleInterface(tip)->text(QAccessible::Name).simplified(),
             QStringLiteral("升c小调，4个升号 按 P 试听"));
    // The property keeps the plain text while the tooltip on screen is built with the picture and
    // the hint about P, so code that reads the property gets no markup.
    QCOMPARE(display()->toolTip(), QStringLiteral("升c小调，4个升号"));

    // No result, no tooltip.
    click(toMajor);
    hover();
    QTRY_VERIFY(!shownToolTip());
}

// A finger on `target`: down at `at`, moved by `moveBy`, held, then lifted.
void TestMainWindow::touch(QWidget *target, QPoint at, QPoint moveBy, int holdMilliseconds)
{
    // Static, so one touch screen is registered for the whole run and shared by every call.
    static QPointingDevice *const screen =
        QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    QWidget *top = target->window();
    // Touch points are given in coordinates of the top-level window, so the point inside the
    // target has to be mapped first.
    const QPoint down = target->mapTo(top, at);
    QTest::touchEvent(top, screen).press(0, down, top);
    // Without a movement no move event is sent at all. With one, it follows 50 ms after the touch
    // and the hold time is counted after it, so a hold of 800 keeps the finger down for about 850
    // ms.
    if (!moveBy.isNull()) {
        QTest::qWait(50);
        QTest::touchEvent(top, screen).move(0, down + moveBy, top);
    }
    QTest::qWait(holdMilliseconds);
    QTest::touchEvent(top, screen).release(0, down + moveBy, top);
}

void TestMainWindow::touchOnTheDisplayShowsWhatHoverAndRightClickDo_data()
{
    QTest::addColumn<QPoint>("moveBy");
    QTest::addColumn<int>("hold");
    QTest::addColumn<bool>("tooltip");
    QTest::addColumn<bool>("menu");
    // The holds lie well to either side of a long press, 80 ms and 800 ms. A shift of (2, 1) must
    // still count as holding still, while 40 pixels across must cancel both the tooltip and the
    // menu.
    QTest::newRow("tap") << QPoint() << 80 << true << false;
    QTest::newRow("tap with a tremble") << QPoint(2, 1) << 80 << true << false;
    QTest::newRow("long press") << QPoint() << 800 << false << true;
    QTest::newRow("long press with a tremble") << QPoint(2, 1) << 800 << false << true;
    QTest::newRow("swipe") << QPoint(40, 0) << 80 << false << false;
    QTest::newRow("held, then moved away") << QPoint(40, 0) << 800 << false << false;
}

// Touch has no hover and no right button: a tap on a result shows the
// tooltip's spelled key and staff, and a finger held still opens the menu,
// which stays open when the finger lifts. A finger that moves does neither.
void TestMainWindow::touchOnTheDisplayShowsWhatHoverAndRightClickDo()
{
    QFETCH(QPoint, moveBy);
    QFETCH(int, hold);
    QFETCH(bool, tooltip);
    QFETCH(bool, menu);
    clickAll({QStringLiteral("E"), toMinor, convert});
    // A tooltip left over from before would be taken for the one the touch should bring, so the
    // test waits until there is none.
    QToolTip::hideText();
    QTRY_VERIFY(!shownToolTip());

    touch(display(), QPoint(30, 10), moveBy, hold);
    // Whatever is to come has come within the tooltip's own short delay.
    QTest::qWait(200);
    // Both outcomes are compared in every row, also when they are expected to be missing, so a
    // long press that brings the tooltip along with the menu fails.
    QLabel *tip = shownToolTip();
    QCOMPARE(tip != nullptr, tooltip);
    if (tip) {
        QVERIFY(tip->text().contains(QStringLiteral("升c小调，4个升号")));
        QVERIFY(tip->text().contains(QStringLiteral("<img src=\"data:image/png;base64,")));
    }
    // Looked up after the finger has been lifted, which is what shows that the release did not
    // close the menu again.
    auto *opened = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QCOMPARE(opened != nullptr, menu);
    if (opened) {
        QStringList entries;
        for (const QAction *action : opened->actions())
            entries << action->text();
        QCOMPARE(entries, (QStringList{QStringLiteral("复制"), QStringLiteral("全选"),
                                       QStringLiteral("试听")}));
        QVERIFY2(opened->actions().at(2)->isEnabled(), "试听 for a result");
        // At the finger, as a right click puts it at the pointer.
        QCOMPARE(opened->pos(), display()->mapToGlobal(QPoint(30, 10)));
        opened->close();
    }
    // A touch is not a mouse press: nothing selected, the text unchanged.
    QVERIFY(!display()->hasSelectedText());
    QCOMPARE(display()->text(), QStringLiteral("c小调"));
    QToolTip::hideText();
}

// A tap on a button presses it, as a click does.
void TestMainWindow::tapsPressTheButtons()
{
    // The three taps make up a whole conversion: "C", then "C转成小调", then "a小调". A single tap that
    // failed to press its button would leave another text.
    for (const QString &caption : {QStringLiteral("C"), toMinor, convert})
        touch(button(caption), button(caption)->rect().center(), QPoint(), 50);
    QTRY_COMPARE(display()->text(), QStringLiteral("a小调"));
}

// Supplies main() with a QApplication and runs the slots of the class. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
