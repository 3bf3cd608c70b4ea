// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// The key signature picture, read back from its pixels.

#include "dialog_watcher.h"
#include "key_names.h"
#include "signature_picture.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// What a reader finds on a picture of a grand staff: the ten staff lines and
// the accidentals right of the clefs, each with the staff step it marks.
struct Reading
{
    QList<qreal> lines; // centre of each staff line, top to bottom
    struct Mark
    {
        bool treble;
        int step; // lines and spaces up from the staff's bottom line
        bool flat;
    };
    QList<Mark> marks;  // left to right within each staff
    QList<QRect> clefs; // left to right: the tall symbols between the brace and the marks
};

class StaffReader
{
public:
    explicit StaffReader(const QImage &picture)
        : width(picture.width())
        , height(picture.height())
        , ink(static_cast<size_t>(width * height))
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ink[index(x, y)] = qAlpha(picture.pixel(x, y)) > 64; // thin strokes count too
    }

    Reading read()
    {
        Reading reading;
        findLines(reading);
        if (reading.lines.size() != 10)
            return reading;
        removeLines();
        findMarks(reading);
        return reading;
    }

private:
    size_t index(int x, int y) const { return static_cast<size_t>(y * width + x); }
    bool at(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height && ink[index(x, y)];
    }

    // A staff line is a band of rows inked across most of the width.
    void findLines(Reading &reading)
    {
        for (int y = 0; y < height; ++y) {
            int count = 0;
            for (int x = 0; x < width; ++x)
                count += at(x, y);
            const bool line = count > width * 7 / 10;
            if (line && (lineRows.isEmpty() || lineRows.last().second != y - 1))
                lineRows.append({y, y});
            else if (line)
                lineRows.last().second = y;
        }
        for (const auto &[top, bottom] : std::as_const(lineRows))
            reading.lines << (top + bottom) / 2.0;
    }

    // Staff removal: a line's pixels go, except where a symbol crosses it.
    void removeLines()
    {
        for (const auto &[top, bottom] : std::as_const(lineRows))
            for (int x = 0; x < width; ++x) {
                const bool crossed = at(x, top - 1) && at(x, bottom + 1);
                if (!crossed)
                    for (int y = top; y <= bottom; ++y)
                        ink[index(x, y)] = false;
            }
    }

    struct Blob
    {
        QRect box;
        QList<QPoint> pixels;
    };

    QList<Blob> blobs() const
    {
        QList<Blob> found;
        std::vector<bool> seen(ink.size(), false);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (!at(x, y) || seen[index(x, y)])
                    continue;
                Blob blob;
                QList<QPoint> pending{{x, y}};
                seen[index(x, y)] = true;
                while (!pending.isEmpty()) {
                    const QPoint p = pending.takeLast();
                    blob.pixels << p;
                    blob.box |= QRect(p, QSize(1, 1));
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            if (at(p.x() + dx, p.y() + dy) &&
                                !seen[index(p.x() + dx, p.y() + dy)]) {
                                seen[index(p.x() + dx, p.y() + dy)] = true;
                                pending << QPoint(p.x() + dx, p.y() + dy);
                            }
                }
                found << blob;
            }
        return found;
    }

    void findMarks(Reading &reading)
    {
        const qreal space = (reading.lines[4] - reading.lines[0]) / 4;
        QList<Blob> parts = blobs();
        // The brace, the system line and the clefs are taller than any
        // accidental; the accidentals stand to the right of all of them.
        int clefsEnd = 0;
        QList<QRect> tall;
        for (const Blob &part : std::as_const(parts)) {
            if (part.box.height() > 3.1 * space) {
                clefsEnd = std::max(clefsEnd, part.box.right());
                tall << part.box;
            }
        }
        // Of those, the brace is the leftmost, and the system line a hairline.
        std::sort(tall.begin(), tall.end(),
                  [](const QRect &a, const QRect &b) { return a.left() < b.left(); });
        for (qsizetype i = 1; i < tall.size(); ++i)
            if (tall[i].width() > space / 2)
                reading.clefs << tall[i];
        // Dots (the F clef's) are no accidentals.
        parts.erase(std::remove_if(parts.begin(), parts.end(),
                                   [clefsEnd, space](const Blob &b) {
                                       return b.box.left() <= clefsEnd ||
                                              (b.box.width() < 0.7 * space &&
                                               b.box.height() < 0.7 * space);
                                   }),
                    parts.end());
        // Accidentals stand apart across, so pieces that overlap or nearly
        // touch across, on one staff, are one symbol.
        const qreal between = (reading.lines[4] + reading.lines[5]) / 2;
        std::sort(parts.begin(), parts.end(),
                  [](const Blob &a, const Blob &b) { return a.box.left() < b.box.left(); });
        QList<Blob> symbols;
        for (const Blob &part : std::as_const(parts)) {
            auto joined = std::find_if(symbols.begin(), symbols.end(), [&](const Blob &s) {
                const int reach = static_cast<int>(0.3 * space);
                return part.box.left() <= s.box.right() + reach &&
                       part.box.right() + reach >= s.box.left() &&
                       (part.box.center().y() < between) == (s.box.center().y() < between);
            });
            if (joined == symbols.end()) {
                symbols << part;
            } else {
                joined->box |= part.box;
                joined->pixels += part.pixels;
            }
        }
        for (const Blob &symbol : std::as_const(symbols)) {
            // A flat has one stem, a sharp two.
            QMap<int, int> columnInk;
            for (const QPoint &p : symbol.pixels)
                ++columnInk[p.x()];
            int stems = 0;
            bool inStem = false;
            for (int x = symbol.box.left(); x <= symbol.box.right(); ++x) {
                const bool stem = columnInk.value(x) >= 0.55 * symbol.box.height();
                stems += stem && !inStem;
                inStem = stem;
            }
            const bool flat = stems == 1;

            // A sharp is centred on its note. A flat's note is the middle of
            // its bowl, which runs from where the symbol widens to its foot.
            qreal centre = (symbol.box.top() + symbol.box.bottom()) / 2.0;
            if (flat) {
                QMap<int, QPair<int, int>> rows; // each row's leftmost and rightmost ink
                for (const QPoint &p : symbol.pixels) {
                    const auto row = rows.find(p.y());
                    if (row == rows.end())
                        rows.insert(p.y(), {p.x(), p.x()});
                    else
                        *row = {std::min(row->first, p.x()), std::max(row->second, p.x())};
                }
                const auto bowlTop =
                    std::find_if(rows.cbegin(), rows.cend(), [&symbol](const auto &span) {
                        return span.second - span.first + 1 >= 0.6 * symbol.box.width();
                    });
                centre = (bowlTop.key() + symbol.box.bottom()) / 2.0;
            }
            const bool treble = centre < between;
            const qreal bottomLine = treble ? reading.lines[4] : reading.lines[9];
            const int step = static_cast<int>(std::lround((bottomLine - centre) / (space / 2)));

            reading.marks << Reading::Mark{treble, step, flat};
        }
    }

    int width;
    int height;
    std::vector<bool> ink;
    QList<QPair<int, int>> lineRows;
};

// A display field showing c小调 with its spelled key, hovered: sets the
// tooltip that comes up.
void hoverOverCSharpMinor(QLineEdit &field, QLabel *&tip)
{
    new keyconv::SignatureToolTip(&field);
    field.setText(QStringLiteral("c小调"));
    field.setToolTip(QStringLiteral("升c小调，4个升号"));
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), field.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&field, &help);
    QTRY_VERIFY((tip = shownToolTip()) != nullptr);
}

} // namespace

class TestSignaturePicture : public QObject
{
    Q_OBJECT

private slots:
    void engravesEachSignature_data();
    void engravesEachSignature();
    void drawsInTheInkItIsGiven();
    void tooltipPictureIsSharpAtTheScreensScale();
    void withoutTheMusicFontTheTooltipIsTextAlone();
};

void TestSignaturePicture::engravesEachSignature_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<bool>("flats");
    QTest::addColumn<QList<int>>("trebleSteps");
    QTest::addColumn<QList<int>>("bassSteps");

    // Sharps F C G D A on the treble staff: top line, third space, the space
    // above the staff, fourth line, second space; flats B E A D: middle line,
    // fourth space, second space, fourth line. The bass staff has each two
    // steps lower.
    const QList<int> sharps = {8, 5, 9, 6, 3};
    const QList<int> flatSteps = {4, 7, 3, 6};
    const auto lower = [](QList<int> steps) {
        for (int &step : steps)
            step -= 2;
        return steps;
    };
    const struct
    {
        const char *result;
        bool flats;
        int count;
    } rows[] = {
        {"a小调", false, 0}, {"C大调", false, 0}, {"e小调", false, 1}, {"G大调", false, 1},
        {"b小调", false, 2}, {"D大调", false, 2}, {"f小调", false, 3}, {"c小调", false, 4},
        {"g小调", false, 5}, {"d小调", true, 1},  {"F大调", true, 1},  {"B大调", true, 2},
        {"E大调", true, 3},  {"A大调", true, 4},
    };
    for (const qreal scale : {1.0, 2.0}) {
        for (const auto &row : rows) {
            const QList<int> treble = (row.flats ? flatSteps : sharps).mid(0, row.count);
            QTest::addRow("%s at %g", row.result, scale)
                << QString::fromUtf8(row.result) << scale << row.flats << treble << lower(treble);
        }
    }
}

void TestSignaturePicture::engravesEachSignature()
{
    QFETCH(QString, result);
    QFETCH(qreal, scale);
    QFETCH(bool, flats);
    QFETCH(QList<int>, trebleSteps);
    QFETCH(QList<int>, bassSteps);

    const auto signature = keyconv::keySignature(result.toStdString());
    QVERIFY(signature);
    const QImage picture = keyconv::signaturePicture(*signature, Qt::black, scale);
    QVERIFY2(!picture.isNull(), "no music font: install fonts-freefont-ttf");
    QCOMPARE(picture.size(), (QSizeF(keyconv::signaturePictureSize) * scale).toSize());
    QCOMPARE(picture.devicePixelRatio(), scale);

    const Reading reading = StaffReader(picture).read();
    QCOMPARE(reading.lines.size(), 10);
    QList<int> treble;
    QList<int> bass;
    for (const Reading::Mark &mark : reading.marks) {
        (mark.treble ? treble : bass) << mark.step;
        QVERIFY2(mark.flat == flats,
                 flats ? "a sharp where a flat belongs" : "a flat where a sharp belongs");
    }
    QCOMPARE(treble, trebleSteps);
    QCOMPARE(bass, bassSteps);

    // The G clef, the taller, on the upper staff, its curl round the G line;
    // the F clef on the lower, beginning at its top line.
    QCOMPARE(reading.clefs.size(), 2);
    QRect gClef = reading.clefs[0];
    QRect fClef = reading.clefs[1];
    if (fClef.height() > gClef.height())
        std::swap(gClef, fClef);
    const qreal space = (reading.lines[4] - reading.lines[0]) / 4;
    const qreal gLine = reading.lines[3];
    QVERIFY2(gClef.top() < reading.lines[0] && gClef.bottom() > reading.lines[4] &&
                 gClef.top() > reading.lines[0] - 2 * space &&
                 gClef.bottom() < reading.lines[4] + 2 * space && gClef.contains(gClef.x(), gLine),
             "the G clef is not on the upper staff");
    QVERIFY2(std::abs(fClef.top() - reading.lines[5]) <= space / 2 &&
                 fClef.bottom() > reading.lines[7] && fClef.bottom() < reading.lines[9] + space,
             "the F clef is not on the lower staff");
}

void TestSignaturePicture::drawsInTheInkItIsGiven()
{
    const QColor light(240, 240, 240);
    const QImage picture = keyconv::signaturePicture(*keyconv::keySignature("c小调"), light, 1);
    int inked = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (qAlpha(pixel) == 255) {
                QCOMPARE(QColor(pixel), light);
                ++inked;
            }
        }
    QVERIFY(inked > 500);
}

// The picture the tooltip shows is drawn in the tooltip's text colour, for
// the screen's scale, rounded up (1.5 draws at 2), in whole device pixels:
// its staff lines are solid rows with nothing half-inked beside them.
void TestSignaturePicture::tooltipPictureIsSharpAtTheScreensScale()
{
    if (qEnvironmentVariableIsSet("KEYCONV_TEST_WITHOUT_MUSIC_FONT"))
        QSKIP("needs the music font");
    QLineEdit field;
    QLabel *tip = nullptr;
    hoverOverCSharpMinor(field, tip);
    if (QTest::currentTestFailed())
        return;

    // Shown at its logical size, from a PNG drawn at the scale rounded up.
    const QString html = tip->text();
    QVERIFY2(html.contains(QStringLiteral("width=\"%1\" height=\"%2\"")
                               .arg(keyconv::signaturePictureSize.width())
                               .arg(keyconv::signaturePictureSize.height())),
             qPrintable(html.left(200)));
    // Below the picture, the key that plays the two keys.
    QVERIFY2(html.endsWith(QStringLiteral("<br>按 P 试听</div>")), qPrintable(html.right(80)));
    const QString marker = QStringLiteral("data:image/png;base64,");
    const qsizetype start = html.indexOf(marker) + marker.size();
    QVERIFY(start >= marker.size());
    const QByteArray png =
        QByteArray::fromBase64(html.mid(start, html.indexOf(u'"', start) - start).toLatin1());
    const QImage picture = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32);

    // Drawn in the tooltip's own text colour, which reads on its background.
    const QColor ink = tip->palette().color(QPalette::ToolTipText);
    const QColor paper = tip->palette().color(QPalette::ToolTipBase);
    const auto luminance = [](const QColor &c) {
        const auto linear = [](qreal v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const qreal contrast = (std::max(luminance(ink), luminance(paper)) + 0.05) /
                           (std::min(luminance(ink), luminance(paper)) + 0.05);
    QVERIFY2(contrast >= 4.5,
             qPrintable(QStringLiteral("tooltip ink on paper: %1:1").arg(contrast)));
    int inked = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (qAlpha(pixel) != 255)
                continue;
            QVERIFY2(QColor(pixel).rgb() == ink.rgb(),
                     qPrintable(QStringLiteral("ink %1, the tooltip's text is %2")
                                    .arg(QColor(pixel).name(), ink.name())));
            ++inked;
        }
    }
    QVERIFY(inked > 500);
    const qreal scale = field.devicePixelRatioF();
    const int drawn = static_cast<int>(std::ceil(scale));
    QCOMPARE(picture.size(), keyconv::signaturePictureSize * drawn);

    // Staff lines: rows inked solid across most of the width, each as thick as
    // the drawn scale, with no partly inked row on either side.
    const auto solid = [&picture](int y) {
        int count = 0;
        for (int x = 0; x < picture.width(); ++x)
            count += qAlpha(picture.pixel(x, y)) == 255;
        return count > picture.width() * 7 / 10;
    };
    const auto halfInked = [&picture](int y) {
        int count = 0;
        for (int x = picture.width() / 2; x < picture.width() * 9 / 10; ++x) {
            const int alpha = qAlpha(picture.pixel(x, y));
            count += alpha > 0 && alpha < 255;
        }
        return count;
    };
    QList<QPair<int, int>> lines; // first and last row of each line
    for (int y = 0; y < picture.height(); ++y) {
        if (!solid(y))
            continue;
        if (!lines.isEmpty() && lines.last().second == y - 1)
            lines.last().second = y;
        else
            lines.append({y, y});
    }
    QCOMPARE(lines.size(), 10);
    for (const auto &[top, bottom] : std::as_const(lines)) {
        QCOMPARE(bottom - top + 1, drawn);
        QVERIFY2(
            halfInked(top - 1) < picture.width() / 10 &&
                halfInked(bottom + 1) < picture.width() / 10,
            qPrintable(
                QStringLiteral("the staff line at rows %1-%2 is blurred").arg(top).arg(bottom)));
    }
}

// Run by the test of that name, on a font configuration without FreeSerif.
void TestSignaturePicture::withoutTheMusicFontTheTooltipIsTextAlone()
{
    if (!qEnvironmentVariableIsSet("KEYCONV_TEST_WITHOUT_MUSIC_FONT"))
        QSKIP("runs as tst_signature_picture_without_music_font");

    QVERIFY(keyconv::signaturePicture(*keyconv::keySignature("c小调"), Qt::black, 1).isNull());

    QLineEdit field;
    QLabel *tip = nullptr;
    hoverOverCSharpMinor(field, tip);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(tip->text(), QStringLiteral("升c小调，4个升号\n按 P 试听"));
}

QTEST_MAIN(TestSignaturePicture)
#include "tst_signature_picture.moc"
