#include <gtest/gtest.h>

#include "core/shell/rtf_text.h"

TEST(NoticeText, RtfControlWordsAreRemoved) {
    struct Case {
        const char* rtf;
        QString text;
    };
    const Case cases[] = {
        {"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
         "\\pard\\f0\\fs20 First line\\par Second \\b bold\\b0  word\\par}",
         QStringLiteral("First line\nSecond bold word")},
        {"{\\rtf1 Caf\\'e9 \\{braces\\} and \\\\ slash\\tab end}", QStringLiteral("Caf\u00e9 {braces} and \\ slash\tend")},
        {"{\\rtf1{\\*\\generator Riched20;}\\uc1 Pe\\u241?a}", QStringLiteral("Pe\u00f1a")},
        {"{\\rtf1{\\info{\\title Secret}}Visible}", QStringLiteral("Visible")},
    };
    for (const Case& c : cases) EXPECT_EQ(RtfToPlainText(QString::fromLatin1(c.rtf)), c.text) << c.rtf;
}
