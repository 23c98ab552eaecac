/*
 * Tests the text-file layer used by imports and exports. Decode and Encode map between strings and
 * a single-byte code page, either by a built-in table or by the platform's converter, and
 * characters outside the page become '?'. Writer writes tab-joined fields ending in CR LF and logs
 * the characters it replaced. It keeps the target file untouched until commit and leaves no other
 * file behind on cancel. Reader picks its encoding from a byte-order mark and ends lines at CR, LF
 * or CR LF. It also reports the line number, whether the last line was ended and the percent read,
 * and can rewind to read the file again. UpperCase keeps capitals inside the code page.
 */
#include "core/exchange/text_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "store/log.h"

using namespace TextFile;

namespace {

// A file that can't be opened reads as an empty array, so a missing file fails the comparison
// instead of stopping the test.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Because this helper returns void, a failed ASSERT ends only the helper; the test goes on and
// fails later on the missing bytes.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// All 256 byte values are decoded one character each, then encoded back to the same bytes with
// nothing reported unwritable. This proves the table is a one-to-one map.
TEST(TextFileTest, TheTableReadsAndWritesEveryByteAsThePlatformDoes) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
    const QString viaTable = Decode(all, Converter::Table);
    ASSERT_EQ(viaTable.size(), 256);
    // Spot checks of the table: 0x80 reads as the euro sign, 0x9F as capital Y with diaeresis, and
    // 0xF1 as the same code point.
    EXPECT_EQ(viaTable.at(0x80), QChar(0x20AC));
    EXPECT_EQ(viaTable.at(0x9F), QChar(0x0178));
    EXPECT_EQ(viaTable.at(0xF1), QChar(0x00F1));
    QString unwritable;
    EXPECT_EQ(Encode(viaTable, &unwritable, Converter::Table), all);
    EXPECT_TRUE(unwritable.isEmpty());
    // The table half has run by now; only the comparison with the platform needs a converter to
    // exist.
    if (!PlatformConverterAvailable()) GTEST_SKIP() << "no platform converter to compare with";
    const QString viaPlatform = Decode(all, Converter::Platform);
    for (int b = 0; b < 256; ++b) {
        // The five bytes the code page leaves open are read differently by converters; only the
        // defined ones must agree.
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
        EXPECT_EQ(viaTable.at(b), viaPlatform.at(b)) << "byte " << b;
        // A null pointer for the unwritable list is allowed; single-character encodes must give
        // back the same byte.
        EXPECT_EQ(Encode(viaTable.mid(b, 1), nullptr, Converter::Platform), all.mid(b, 1)) << "byte " << b;
    }
}

TEST(TextFileTest, CharactersOutsideTheCodePageBecomeAQuestionMark) {
    for (Converter c : {Converter::Platform, Converter::Table}) {
        QString unwritable;
        // A Greek letter, a character outside the basic plane (two UTF-16 units), a euro sign.
        const QString text = QStringLiteral("PE\u00d1A \u03a9 \U0001F600 \u20ac");
        EXPECT_EQ(Encode(text, &unwritable, c), QByteArray("PE\xd1" "A ? ? \x80"));
        // The replaced characters are collected in order and appear whole, not as one '?' per
        // unit.
        EXPECT_EQ(unwritable, QStringLiteral("\u03a9\U0001F600"));
    }
}

TEST(TextFileTest, WriterEndsLinesWithCrLfLogsWhatItReplacedAndKeepsTheOldFileUntilCommit) {
    QTemporaryDir dir;
    Log log;
    QDir().mkpath(dir.filePath(QStringLiteral("log")));
    log.setFolder(dir.filePath(QStringLiteral("log")));
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    writeBytes(path, "previous");
    {
        Writer w(path, &log);
        QString error;
        ASSERT_TRUE(w.open(&error)) << error.toStdString();
        // writeFields joins the fields with a tab. Ć lies outside the code page and is written as
        // '?'.
        ASSERT_TRUE(w.writeFields({QStringLiteral("A"), QStringLiteral("\u0106ETKOVI\u0106")}, &error));
        // Until commit, the written line must not reach the target file.
        EXPECT_EQ(readBytes(path), QByteArray("previous"));
        w.cancel();
    }
    EXPECT_EQ(readBytes(path), QByteArray("previous"));
    // QDir::Files leaves out the log folder, so the only file allowed after cancel is the
    // untouched out.txt.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.txt")});

    Writer w(path, &log);
    QString error;
    ASSERT_TRUE(w.open(&error));
    ASSERT_TRUE(w.writeFields({QStringLiteral("A"), QStringLiteral("\u0106ETKOVI\u0106")}, &error));
    ASSERT_TRUE(w.writeLine(QStringLiteral("PE\u00d1A"), &error));
    ASSERT_TRUE(w.commit(&error));
    // Worked bytes: "A", tab, "?ETKOVI?", CR LF, then P, E, 0xD1, A, CR LF.
    EXPECT_EQ(readBytes(path), QByteArray("A\t?ETKOVI?\r\nPE\xd1" "A\r\n"));
    log.waitForPurge();
    const QString logged = QString::fromUtf8(readBytes(log.currentFileName()));
    EXPECT_TRUE(logged.contains(QStringLiteral("line 1")) && logged.contains(QStringLiteral("\u0106\u0106")))
        << logged.toStdString();
}

TEST(TextFileTest, TheByteOrderMarkSelectsTheEncodingAndAnyLineEndEndsALine) {
    const QString pena = QStringLiteral("PE\u00d1A\tYUMA");
    const QString lukasz = QStringLiteral("\u0141UKASZ");
    // Writes the mark FF FE for little end first or FE FF for big end first, then each UTF-16 unit
    // as two bytes in that order.
    const auto utf16 = [](const QString& text, bool little) {
        QByteArray out = little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (const QChar c : text) {
            const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
            out.append(little ? lo : hi);
            out.append(little ? hi : lo);
        }
        return out;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList lines;
        Reader::Encoding encoding;
        // lastEnded tells whether the final line was followed by a line end; it is false when the
        // file stops inside the last line.
        bool lastEnded;
    } cases[] = {
        {"code page, CR LF and LF", "NAME\tCITY\r\nPE\xd1" "A\tYUMA\nLAST\r\n", {"NAME\tCITY", pena, "LAST"},
         Reader::Encoding::CodePage, true},
        {"code page, CR only", "NAME\tCITY\rPE\xd1" "A\tYUMA\rLAST", {"NAME\tCITY", pena, "LAST"},
         Reader::Encoding::CodePage, false},
        {"UTF-8 mark", "\xEF\xBB\xBFNAME\tCITY\r\nPE\xc3\x91" "A\tYUMA\r\n\xc5\x81UKASZ\r\n",
         {"NAME\tCITY", pena, lukasz}, Reader::Encoding::Utf8, true},
        {"UTF-16 little end first", utf16(QStringLiteral("NAME\tCITY\r\n") + pena + QStringLiteral("\r") + lukasz, true),
         {"NAME\tCITY", pena, lukasz}, Reader::Encoding::Utf16, false},
        {"UTF-16 big end first", utf16(QStringLiteral("NAME\tCITY\n") + pena + QStringLiteral("\n") + lukasz + "\r\n", false),
         {"NAME\tCITY", pena, lukasz}, Reader::Encoding::Utf16, true},
        {"blank lines kept", "A\r\n\r\n\rB\n", {"A", "", "", "B"}, Reader::Encoding::CodePage, true},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("in.txt"));
        writeBytes(path, c.bytes);
        Reader r(path);
        QString error;
        ASSERT_TRUE(r.open(&error));
        QStringList lines;
        QString line;
        while (r.next(&line)) lines << line;
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(r.encoding(), c.encoding);
        // After the last line, lineNumber equals the number of lines returned, with blank lines
        // counted.
        EXPECT_EQ(r.lineNumber(), c.lines.size());
        EXPECT_EQ(r.lineEnded(), c.lastEnded);
        // percent reaches 100 once every byte has been read, whatever the encoding.
        EXPECT_EQ(r.percent(), 100);
        EXPECT_TRUE(r.error().isEmpty());
    }

    Reader missing(dir.filePath(QStringLiteral("none.txt")));
    QString error;
    // A missing file fails open and fills in a message instead of leaving it empty.
    EXPECT_FALSE(missing.open(&error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(TextFileTest, LinesLongerThanTheReadBufferAndACarriageReturnAtItsEdgeStayWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.txt"));
    // The CR of the first line is the last byte of the first read, its LF the first of the next.
    const QByteArray first((1 << 16) - 1, 'x');
    const QByteArray second(200000, 'y');
    // If the CR LF split across two reads were taken as two line ends, an extra empty line would
    // appear between the x's and the y's.
    writeBytes(path, first + "\r\n" + second + "\r\nEND");
    Reader r(path);
    QString error;
    ASSERT_TRUE(r.open(&error));
    QString line;
    ASSERT_TRUE(r.next(&line));
    EXPECT_EQ(line.size(), first.size());
    ASSERT_TRUE(r.next(&line));
    // The 200000-byte second line is longer than one read and must still come back as one line.
    EXPECT_EQ(line, QString::fromLatin1(second));
    ASSERT_TRUE(r.next(&line));
    EXPECT_EQ(line, QStringLiteral("END"));
    // "END" has no line end after it, so lineEnded is false for the last line.
    EXPECT_FALSE(r.lineEnded());
    EXPECT_FALSE(r.next(&line));

    // A UTF-16 file is decoded a read at a time: a character of two units cut between two reads,
    // and a line end right after it, come out whole; so does the second reading.
    const QString longLine = QString(32767, QLatin1Char('x')) + QStringLiteral("😀");
    const QString text = longLine + QStringLiteral("\r\n") + QString(40000, QLatin1Char('z')) + QStringLiteral("\nEND");
    QByteArray bytes("\xFF\xFE");
    // Writes the UTF-16 text little end first after an FF FE mark, two bytes per unit.
    for (const QChar c : text) bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    writeBytes(path, bytes);
    Reader wide(path);
    ASSERT_TRUE(wide.open(&error));
    for (int reading = 0; reading < 2; ++reading) {
        SCOPED_TRACE(reading);
        QStringList lines;
        int lastPercent = 0;
        while (wide.next(&line)) {
            lines << line;
            // percent may only grow while lines are read.
            EXPECT_GE(wide.percent(), lastPercent);
            lastPercent = wide.percent();
        }
        ASSERT_EQ(lines.size(), 3);
        EXPECT_TRUE(lines[0] == longLine) << lines[0].size() << " " << lines[0].right(4).toStdString();
        EXPECT_TRUE(lines[1] == QString(40000, QLatin1Char('z'))) << lines[1].size();
        EXPECT_EQ(lines[2], QStringLiteral("END"));
        EXPECT_EQ(wide.percent(), 100);
        EXPECT_TRUE(wide.error().isEmpty());
        // The rewind must succeed so that the second pass of the loop reads the same three lines.
        ASSERT_TRUE(wide.rewind());
    }
}

// A second reading of the same open file, as an import that reads its file twice does: from the
// first line again, the byte-order mark skipped again, whatever the first reading had buffered.
TEST(TextFileTest, ARewoundReaderGivesTheSameLinesAgain) {
    // 65546 bytes of 'w', so that one line runs past the first read.
    const QByteArray wide((1 << 16) + 10, 'w');  // more than one read of the file
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList lines;
        // readFirst lines are read before the rewind, which leaves the reader either in the middle
        // of its buffer or at the end of the file.
        int readFirst;  // lines read before the rewind
    } cases[] = {
        {"code page, stopped within the buffer", "HEAD\r\n" + wide + "\r\nPE\xd1" "A\r\nEND",
         {"HEAD", QString::fromLatin1(wide), QStringLiteral("PE\u00d1A"), "END"}, 1},
        {"code page, read to the end", "HEAD\r\n" + wide + "\r\nEND\r\n", {"HEAD", QString::fromLatin1(wide), "END"}, 3},
        {"UTF-8 mark", "\xEF\xBB\xBFPE\xc3\x91" "A\nEND\n", {QStringLiteral("PE\u00d1A"), "END"}, 2},
        {"UTF-16 mark", QByteArray("\xFF\xFEO\0N\0E\0\r\0\n\0T\0W\0O\0", 18), {"ONE", "TWO"}, 1},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("in.txt"));
        writeBytes(path, c.bytes);
        Reader r(path);
        QString error;
        ASSERT_TRUE(r.open(&error));
        QString line;
        for (int i = 0; i < c.readFirst; ++i) ASSERT_TRUE(r.next(&line));
        ASSERT_TRUE(r.rewind());
        // Rewinding resets the line count as well as the position.
        EXPECT_EQ(r.lineNumber(), 0);
        QStringList lines;
        while (r.next(&line)) lines << line;
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(r.percent(), 100);
        EXPECT_TRUE(r.error().isEmpty());
    }
}

// Worked case: ß and µ stay as they are, ÿ becomes Ÿ (the code page's byte 0x9F), and ñ and é
// become Ñ and É; ASCII letters are raised as usual.
TEST(TextFileTest, UpperCaseStaysWithinTheCodePage) {
    // "ß" has no single capital, the capital of "µ" is Greek; "ÿ" has one in the code page.
    EXPECT_EQ(UpperCase(QStringLiteral("stra\u00dfe \u00b5 \u00ff pe\u00f1a jos\u00e9@x.org")),
              QStringLiteral("STRA\u00dfE \u00b5 \u0178 PE\u00d1A JOS\u00c9@X.ORG"));
}

}  // namespace
