// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// What a screen reader meets: the whole-text display, announcements, silence.

#include "accessibility.h"

#include "page_announcement.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QLineEdit>
#include <QTextBoundaryFinder>
#include <QTextDocument>

namespace keyconv {
namespace {

// These names tie the marking functions below to the factory, which reads them back as dynamic
// properties. A widget without the property gives an invalid variant, which counts as false.
const char *const wholeTextProperty = "keyconv_readWhole";
const char *const decorationProperty = "keyconv_decoration";

// A read-only line edit's text, as one uniform run.
class WholeTextField : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit WholeTextField(QLineEdit *field)
        : QAccessibleWidget(field, QAccessible::EditableText)
    {}

    // Qt reaches the text methods only through this cast. The result is a void pointer, so the
    // static_cast must first adjust it to the second base class.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return field()->text();
        return QAccessibleWidget::text(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Both flags are read from the field on each call, so they follow a later setReadOnly and
        // never contradict each other.
        state.readOnly = field()->isReadOnly();
        state.editable = !field()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // A line edit has at most one selection, so only index 0 can give a range. The end is
        // exclusive: three characters selected from 2 give 2 and 5.
        if (selectionIndex == 0 && field()->hasSelectedText()) {
            *startOffset = field()->selectionStart();
            *endOffset = *startOffset + field()->selectionLength();
        }
    }
    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        // There is no second selection to add, so this replaces the present one.
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            field()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            field()->setSelection(startOffset, endOffset - startOffset);
    }

    int cursorPosition() const override { return field()->cursorPosition(); }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }

    QString text(int startOffset, int endOffset) const override
    {
        return field()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(field()->text().size()); }

    // By character, word, sentence or line. A single-line field is one line
    // and one paragraph; Qt's generic search never ends on a line without a
    // line break, so pieces are found here.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                         int *endOffset) const override
    {
        QString content = field()->text();
        const int count = static_cast<int>(content.size());
        // An offset equal to the length is let through: it is the cursor's place after the last
        // character. Offsets of -1 mark an invalid request.
        if (offset < 0 || offset > count) {
            *startOffset = *endOffset = -1;
            return {};
        }
        // Tested before the end of the text is, so that a cursor after the last character still
        // gets the whole line rather than nothing.
        if (isWholeLine(boundary)) {
            *startOffset = 0;
            *endOffset = count;
            return content;
        }
        // No character or word starts here. An empty text also ends here, so the finder below
        // always has something to search.
        if (offset == count) {
            *startOffset = *endOffset = count;
            return {};
        }
        QTextBoundaryFinder finder(finderType(boundary), content);
        finder.setPosition(offset);
        // In "ab cd" by word, offset 1 steps back to 0 and gives "ab"; offset 2 is itself a
        // boundary and gives the space, 2 to 3.
        const qsizetype start = finder.isAtBoundary() ? offset : finder.toPreviousBoundary();
        // The step back moved the finder, so the end is sought from the offset again.
        finder.setPosition(offset);
        const qsizetype end = finder.toNextBoundary();
        *startOffset = start < 0 ? 0 : static_cast<int>(start);
        *endOffset = end < 0 ? count : static_cast<int>(end);
        return content.mid(*startOffset, *endOffset - *startOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                             int *endOffset) const override
    {
        // Called for its offsets alone: they show where the piece at the offset begins.
        textAtOffset(offset, boundary, startOffset, endOffset);
        if (*startOffset <= 0) {
            *startOffset = *endOffset = (*startOffset < 0 ? -1 : 0);
            return {};
        }
        // The character just before that start lies in the previous piece. In "ab cd" by word,
        // offset 3 starts at 3, so offset 2 is looked up and gives the space. The start is passed
        // by value, so the call may overwrite it.
        return textAtOffset(*startOffset - 1, boundary, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                            int *endOffset) const override
    {
        textAtOffset(offset, boundary, startOffset, endOffset);
        // The end is exclusive, so it is also where the next piece begins, unless it is the end of
        // the text. An invalid offset stays -1.
        if (*endOffset < 0 || *endOffset >= characterCount()) {
            *startOffset = *endOffset = (*endOffset < 0 ? -1 : characterCount());
            return {};
        }
        return textAtOffset(*endOffset, boundary, startOffset, endOffset);
    }

    QRect characterRect(int offset) const override
    {
        const QString content = field()->text();
        if (offset < 0 || offset >= content.size())
            return {};
        const QFontMetrics metrics = field()->fontMetrics();
        const QRect contents = field()->contentsRect();
        // The character's left edge is the width of the text before it, measured in the field's
        // own font.
        const int x = contents.x() + textMargin + metrics.horizontalAdvance(content.left(offset));
        const QRect local(x, contents.y() + (contents.height() - metrics.height()) / 2,
                          metrics.horizontalAdvance(content.mid(offset, 1)), metrics.height());
        // Accessibility works in screen coordinates, the field in its own; offsetAtPoint converts
        // the other way.
        return {field()->mapToGlobal(local.topLeft()), local.size()};
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return field()->cursorPositionAt(field()->mapFromGlobal(point));
    }
    void scrollToSubstring(int /*startIndex*/, int endIndex) override
    {
        // A line edit scrolls to keep its cursor in view, so the cursor really moves here.
        field()->setCursorPosition(endIndex);
    }

    // One font, one colour: the run covers the whole text.
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        const int count = characterCount();
        // The end position counts as inside the run, as in textAtOffset.
        if (offset < 0 || offset > count) {
            *startOffset = *endOffset = -1;
            return {};
        }
        *startOffset = 0;
        *endOffset = count;
        return {};
    }

private:
    static constexpr int textMargin = 2; // QLineEdit's horizontal text margin
    static bool isWholeLine(QAccessible::TextBoundaryType boundary)
    {
        return boundary == QAccessible::LineBoundary ||
               boundary == QAccessible::ParagraphBoundary || boundary == QAccessible::NoBoundary;
    }
    static QTextBoundaryFinder::BoundaryType finderType(QAccessible::TextBoundaryType boundary)
    {
        switch (boundary) {
        case QAccessible::WordBoundary:
            return QTextBoundaryFinder::Word;
        case QAccessible::SentenceBoundary:
            return QTextBoundaryFinder::Sentence;
        // Characters are taken as graphemes, so a letter and its combining marks are read as one
        // piece.
        default:
            return QTextBoundaryFinder::Grapheme;
        }
    }
    // The cast holds because the factory makes this interface only for a QLineEdit.
    QLineEdit *field() const { return static_cast<QLineEdit *>(widget()); }
};

// A widget a screen reader should pass over: no name, no text.
class Decoration : public QAccessibleWidget
{
public:
    explicit Decoration(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Client) // AT-SPI: a filler
    {}
    QString text(QAccessible::Text /*type*/) const override { return {}; }
};

// A tooltip is heard as its text: a picture in it (the key signature) adds
// nothing, where Qt's own label would add an object character.
class ToolTipText : public QAccessibleWidget
{
public:
    explicit ToolTipText(QLabel *label)
        : QAccessibleWidget(label, QAccessible::ToolTip)
    {}
    QString text(QAccessible::Text type) const override
    {
        if (type != QAccessible::Name)
            return QAccessibleWidget::text(type);
        QTextDocument document;
        // The tooltip may be rich text. Plain text taken from the document keeps an object
        // replacement character for each picture, which is removed before the ends are trimmed.
        document.setHtml(static_cast<QLabel *>(widget())->text());
        return document.toPlainText().remove(QChar::ObjectReplacementCharacter).trimmed();
    }
};

// Adds only the role. The name comes from the base class, which reads the accessible name that
// announce() sets.
class Notification : public QAccessibleWidget
{
public:
    explicit Notification(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Notification)
    {}
};

// Qt calls this when it needs an interface for an object. The first match wins, so a line edit
// marked both ways reads as a whole text; null leaves the object to Qt's other factories.
QAccessibleInterface *programInterfaces(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget == nullptr)
        return nullptr;
    // The tooltip's class is private to Qt, so it can be known only by its name.
    if (className == QLatin1String("QTipLabel"))
        if (auto *label = qobject_cast<QLabel *>(widget))
            return new ToolTipText(label);
    if (widget->property(wholeTextProperty).toBool())
        if (auto *field = qobject_cast<QLineEdit *>(widget))
            return new WholeTextField(field);
    if (widget->property(decorationProperty).toBool())
        return new Decoration(widget);
    // Announcer declares no Q_OBJECT, so neither the class name nor qobject_cast can tell it from
    // a plain QWidget.
    if (dynamic_cast<Announcer *>(widget) != nullptr)
        return new Notification(widget);
    return nullptr;
}

} // namespace

void installAccessibility()
{
    // A static local is initialised once, so later calls do not add the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(programInterfaces);
        return true;
    }();
    Q_UNUSED(installed);
}

void readWhole(QLineEdit *field)
{
    // This only leaves a mark. Qt keeps the interface it first creates for a widget, so a mark set
    // after that changes nothing.
    field->setProperty(wholeTextProperty, true);
}

void treatAsDecoration(QWidget *widget)
{
    widget->setProperty(decorationProperty, true);
}

Announcer::Announcer(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(QRect());
    // Hidden explicitly, because a child that is not would appear when its parent is shown.
    hide();
}

void Announcer::announce(const QString &text)
{
    // The notification's name is what is spoken; showing it is what makes a
    // screen reader speak, whichever object has the focus.
    setAccessibleName(text);
    // The event only reports a showing; the widget itself stays hidden. The name is set first
    // because a reader may ask for it as soon as the event arrives.
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    announceOnPage(text);
}

void Announcer::withdraw(const QString &text)
{
    // If A and then B were announced, withdrawing A leaves B in place. An empty text, as from
    // clearing a line that shows nothing, has nothing to withdraw.
    if (!text.isEmpty() && accessibleName() == text)
        setAccessibleName(QString());
}

} // namespace keyconv
